/*
 * Registers the shape, line, image, region, page break and barcode components with the report's
 * component registry and removes them again, both from a single table.
 */
#include "report/components/ppGraphicsReg.h"

#include "report/components/pp2DBarCode.h"
#include "report/components/ppBarCode.h"
#include "report/components/ppImage.h"
#include "report/components/ppShape.h"
#include "report/components/ppPageBreak.h"
#include "report/components/ppRegion.h"
#include "report/model/ppRegComponent.h"

namespace {

// Both functions below walk this table, so a class added here is registered and unregistered
// without further changes.
const TClassInfo* const kComponents[] = {&TppShape::ClassInfo(), &TppLine::ClassInfo(), &TppImage::ClassInfo(),
                                         &TppDBImage::ClassInfo(), &TppRegion::ClassInfo(), &TppPageBreak::ClassInfo(),
                                         &TppBarCode::ClassInfo(), &TppDBBarCode::ClassInfo(),
                                         &Tpp2DBarCode::ClassInfo(), &TppDB2DBarCode::ClassInfo()};

}  // namespace

void ppRegisterGraphicComponents() {
  for (const TClassInfo* c : kComponents) ppRegisterStandardComponent(*c);
}

void ppUnRegisterGraphicComponents() {
  for (const TClassInfo* c : kComponents) ppUnRegisterComponent(c);
}
