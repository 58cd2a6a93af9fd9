/*
 * Keeps the report's text component classes registered through one table, which the register and
 * unregister functions both walk, so the two stay in step. The calc class stays out of the table
 * and goes through plain class registration instead.
 */
#include "report/components/ppTextsReg.h"

#include "report/components/ppCalc.h"
#include "report/components/ppCtrls.h"
#include "report/components/ppDBCalc.h"
#include "report/components/ppDBText.h"
#include "report/components/ppMemo.h"
#include "report/components/ppRichText.h"
#include "report/components/ppVar.h"
#include "report/model/ppRegComponent.h"

namespace {

// A class added here is picked up by both functions below.
const TClassInfo* const kComponents[] = {&TppLabel::ClassInfo(), &TppDBText::ClassInfo(), &TppDBCalc::ClassInfo(),
                                         &TppSystemVariable::ClassInfo(), &TppVariable::ClassInfo(),
                                         &TppMemo::ClassInfo(), &TppDBMemo::ClassInfo(),
                                         &TppRichText::ClassInfo(), &TppDBRichText::ClassInfo()};

}  // namespace

void ppRegisterTextComponents() {
  for (const TClassInfo* c : kComponents) ppRegisterStandardComponent(*c);
  RegisterClass(TppCalc::ClassInfo());
}

void ppUnRegisterTextComponents() {
  for (const TClassInfo* c : kComponents) ppUnRegisterComponent(c);
  UnRegisterClass(TppCalc::ClassInfo());
}
