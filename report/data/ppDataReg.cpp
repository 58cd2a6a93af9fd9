/*
 * Hands the class records of the persistent data classes to RegisterClass one by one, so it has to
 * run before a stream that names these classes is read.
 */
#include "report/data/ppDataReg.h"

#include "report/data/ppASField.h"
#include "report/data/ppDBPipe.h"
#include "report/data/ppField.h"
#include "report/data/ppParameter.h"

void ppRegisterData() {
  for (const TClassInfo* cls :
       {&TppField::ClassInfo(), &TppMasterFieldLink::ClassInfo(), &TppParameter::ClassInfo(),
        &TppParameterList::ClassInfo(), &TppDBPipeline::ClassInfo(), &TppChildDBPipeline::ClassInfo(),
        &TppChildDataSource::ClassInfo(), &TppAutoSearchField::ClassInfo(), &TppAutoSearchGroup::ClassInfo(),
        &TppAutoSearchGroups::ClassInfo()})
    RegisterClass(*cls);
}
