/*
 * Works out where the headless print dialog sends its output and pairs each dialog role's class
 * with its headless class. Init derives both output flags from DeviceType, so DeviceType must be
 * set before it runs. The table holds pointers to class information, which the entries at the end
 * define with each class's name and ancestor.
 */
#include "report/model/ppHeadlessForms.h"

#include "report/model/ppDeviceClasses.h"
#include "report/model/ppProducer.h"

void TppHeadlessPrintDialog::Init() {
  const TClassInfo* device = ppDeviceClassForName(DeviceType);
  // Both flags are overwritten, with false as well as true, so values set before Init do not last.
  PrintToFile = ppIsFileDeviceClass(device);
  PrintToArchive = ppIsArchiveDeviceClass(device);
}

const std::vector<std::pair<const TClassInfo*, const TClassInfo*>>& ppHeadlessFormClasses() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference. In each pair the role's class comes first and its headless class second; a new role
  // needs its pair here as well as its class information below.
  static const std::vector<std::pair<const TClassInfo*, const TClassInfo*>> classes = {
      {&TppCustomPreviewer::ClassInfo(), &TppHeadlessPreviewer::ClassInfo()},
      {&TppCustomPrintDialog::ClassInfo(), &TppHeadlessPrintDialog::ClassInfo()},
      {&TppCustomCancelDialog::ClassInfo(), &TppHeadlessCancelDialog::ClassInfo()},
      {&TppCustomAutoSearchDialog::ClassInfo(), &TppHeadlessAutoSearchDialog::ClassInfo()},
      {&TppCustomNoDataDialog::ClassInfo(), &TppHeadlessNoDataDialog::ClassInfo()},
      {&TppCustomTemplateErrorDialog::ClassInfo(), &TppHeadlessTemplateErrorDialog::ClassInfo()},
      {&TppCustomTemplateDialog::ClassInfo(), &TppHeadlessTemplateDialog::ClassInfo()},
      {&TppCustomEmailDialog::ClassInfo(), &TppHeadlessEmailDialog::ClassInfo()},
  };
  return classes;
}

// The second template argument names the ancestor. It is the role class that stands first in the
// matching pair above, so the two places have to agree.
IMPLEMENT_CLASSINFO(TppHeadlessPreviewer,
                    (TClassInfo::Define<TppHeadlessPreviewer, TppCustomPreviewer>("TppHeadlessPreviewer")))
IMPLEMENT_CLASSINFO(TppHeadlessPrintDialog,
                    (TClassInfo::Define<TppHeadlessPrintDialog, TppCustomPrintDialog>("TppHeadlessPrintDialog")))
IMPLEMENT_CLASSINFO(TppHeadlessCancelDialog,
                    (TClassInfo::Define<TppHeadlessCancelDialog, TppCustomCancelDialog>("TppHeadlessCancelDialog")))
IMPLEMENT_CLASSINFO(TppHeadlessAutoSearchDialog,
                    (TClassInfo::Define<TppHeadlessAutoSearchDialog, TppCustomAutoSearchDialog>(
                        "TppHeadlessAutoSearchDialog")))
IMPLEMENT_CLASSINFO(TppHeadlessNoDataDialog,
                    (TClassInfo::Define<TppHeadlessNoDataDialog, TppCustomNoDataDialog>("TppHeadlessNoDataDialog")))
IMPLEMENT_CLASSINFO(TppHeadlessTemplateErrorDialog,
                    (TClassInfo::Define<TppHeadlessTemplateErrorDialog, TppCustomTemplateErrorDialog>(
                        "TppHeadlessTemplateErrorDialog")))
IMPLEMENT_CLASSINFO(TppHeadlessTemplateDialog,
                    (TClassInfo::Define<TppHeadlessTemplateDialog, TppCustomTemplateDialog>(
                        "TppHeadlessTemplateDialog")))
IMPLEMENT_CLASSINFO(TppHeadlessEmailDialog,
                    (TClassInfo::Define<TppHeadlessEmailDialog, TppCustomEmailDialog>("TppHeadlessEmailDialog")))
