/*
 * Hooks the report model into the services it shares with the platform in one call: class
 * registration, the module entry and the printer resolution.
 */
#include "report/model/ppModelReg.h"

#include "report/model/daDataView.h"
#include "report/model/ppFonts.h"
#include "report/model/ppGroup.h"
#include "report/model/ppPrinter.h"
#include "report/model/ppPrinterSetup.h"
#include "report/model/ppProducer.h"
#include "report/model/ppReport.h"
#include "report/model/ppResourceManager.h"
#include "report/model/ppSettings.h"
#include "report/model/ppUnits.h"

// Has to run before a stream that names one of these classes is read. A further model class that
// streams should know needs its entry in this list.
void ppRegisterModel() {
  for (const TClassInfo* cls :
       {&TppFont::ClassInfo(), &TdaDataView::ClassInfo(), &TppGroup::ClassInfo(), &TppPDFSettings::ClassInfo(),
        &TppEmailSettings::ClassInfo(), &TppPreviewFormSettings::ClassInfo(), &TppTextSearchSettings::ClassInfo(),
        &TppBackgroundPrintSettings::ClassInfo(), &TppOutlineSettings::ClassInfo(),
        &TppOutlineReportSettings::ClassInfo(), &TppProducer::ClassInfo(), &TppPrinterSetup::ClassInfo(),
        &TppChildReport::ClassInfo(), &TppReport::ClassInfo()})
    RegisterClass(*cls);
  // The producer's texts.
  ppRegisterModule("rbPrint");
  // Hands over the function itself, not a resolution worked out here.
  ppSetPrinterResolutionFunc(&ppPrinterResolution);
}
