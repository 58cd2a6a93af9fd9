/*
 * Drives one report's job from the call to Print through to its clean-up. Print chooses by device
 * name between a preview window and a printer, file or background job; the foreground routes meet
 * in PrintJob, which starts the publisher, requests the pages and ends the job. FProducing,
 * FJobStarted and FCancelled carry the job's state between these steps and the callbacks of the
 * dialogs. Devices, the print dialog and the setup snapshot last for one job and go in CleanUp,
 * while a preview job ends when its window closes. The rest guards settings, fires events, and
 * reads, converts and copies templates.
 */
#include "report/model/ppProducer.h"

#include "platform/core/Application.h"
#include "platform/core/Filer.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Threads.h"
#include "report/model/ppDeviceClasses.h"
#include "report/model/ppPrinter.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppForms.h"
#include "report/model/ppUtils.h"

namespace {

// The text and the number belong together and change together: Loaded stamps both on the report,
// and a template with a lower number is converted.
constexpr const char* kCurrentVersion = "10.09";
constexpr int32_t kCurrentVersionNo = 10090;
constexpr int kNoPrinterString = 1020;  // "Windows cannot print due to a problem with the current printer setup."
constexpr const char* kConversionMessage = "This report will be converted to 4.0 format before printing.";

// Held in a function static, so it exists from the first call on, even when another unit registers
// its handler during static initialisation.
TppBackgroundPrintHandler& BackgroundPrintHandler() {
  static TppBackgroundPrintHandler handler;
  return handler;
}

// True when the class or one of its ancestors has that name: the device
// classes of other units are known by name only.
bool DescendsFrom(const TClassInfo* aClass, std::string_view aClassName) {
  for (const TClassInfo* c = aClass; c; c = c->Parent())
    if (c->ClassName() == aClassName) return true;
  return false;
}

// The printer a printer device prints on; none for no device.
TppPrinter* PrinterOf(IppDevice* aDevice) {
  // The interface is cross-cast to TObject because published properties are read by name from the
  // object. A "Printer" property holding something else gives null.
  if (!aDevice) return nullptr;
  return dynamic_cast<TppPrinter*>(ppGetObjectPropValue(dynamic_cast<TObject*>(aDevice), "Printer"));
}

}  // namespace

// A null class, such as that of an unregistered device, gives false here and in the tests below.
bool ppIsScreenDeviceClass(const TClassInfo* aClass) { return DescendsFrom(aClass, "TppScreenDevice"); }
bool ppIsArchiveDeviceClass(const TClassInfo* aClass) { return DescendsFrom(aClass, "TppArchiveDevice"); }
// Archive devices are left out even if they descend from TppFileDevice, so that without a print
// dialog CreateFileDevice finds at most one of its two cases true.
bool ppIsFileDeviceClass(const TClassInfo* aClass) {
  return DescendsFrom(aClass, "TppFileDevice") && !ppIsArchiveDeviceClass(aClass);
}
bool ppIsTextFileDeviceClass(const TClassInfo* aClass) { return DescendsFrom(aClass, "TppTextFileDevice"); }

// Replaces the handler for all reports. With an empty one, InternalPrintInBackground throws.
void ppSetBackgroundPrintHandler(TppBackgroundPrintHandler aHandler) { BackgroundPrintHandler() = std::move(aHandler); }

// Construction.

TppProducer::TppProducer(TComponent* aOwner)
    : TppRelative(aOwner),
      FBackgroundPrintSettings(std::make_unique<TppBackgroundPrintSettings>(this)),
      FEmailSettings(std::make_unique<TppEmailSettings>(this)),
      FIcon(std::make_unique<TIcon>()),
      FPDFSettings(std::make_unique<TppPDFSettings>(this)),
      FPreviewFormSettings(std::make_unique<TppPreviewFormSettings>(this)),
      FPrinterSetup(std::make_unique<TppPrinterSetup>(this)),
      FTextSearchSettings(std::make_unique<TppTextSearchSettings>(this)) {
  // The publisher is held by plain pointer and deleted in the destructor. Its page requests come
  // back through PageRequest, which fires OnPageRequest.
  FPublisher = ppCreatePublisher(this, TppPublisherPageRequestEvent(this, &TppProducer::PageRequest));
  // The setup holds no printer of its own choice here: it asks back through GetPrinter, and its
  // changes reach the report through the handlers below.
  FPrinterSetup->OnGetPrinter = TppGetPrinterEvent(this, &TppProducer::SetupGetPrinter);
  FPrinterSetup->OnPageDefChanging = TppPageDefChangingEvent(this, &TppProducer::CanChangePageDef);
  FPrinterSetup->OnPageDefChange = TNotifyEvent(this, &TppProducer::PrinterSetupPageDefChange);
  FPrinterSetup->OnPrinterChange = TNotifyEvent(this, &TppProducer::PrinterSetupChange);
  FPreviewFormSettings->OnChange = TNotifyEvent(this, &TppProducer::PreviewFormSettingsChange);
}

TppProducer::~TppProducer() {
  // Open windows go first, without calling back into a report that is going.
  if (TppCustomPreviewer* preview = FPreviewForm) {
    // The field is cleared and the handlers detached before Close, since PreviewFormCloseQuery
    // would otherwise run DoAfterPrint and the user's events on a report being destroyed.
    FPreviewForm = nullptr;
    preview->OnCloseQuery = {};
    preview->OnNotify = {};
    preview->OnDestroy = {};
    preview->Close();
    delete preview;
  }
  if (TppCustomCancelDialog* dialog = FCancelDialog) {
    FCancelDialog = nullptr;
    dialog->OnCloseQuery = {};
    dialog->OnNotify = {};
    dialog->Close();
    delete dialog;
  }
  delete FPrintDialog;
  // The devices were given the publisher in PrintToPrinter, so they are deleted before it.
  // Deleting a null pointer does nothing, so no tests are needed.
  delete FFileDevice;
  delete FPrinterDevice;
  delete FPublisher;
  // These two objects are members and outlive this body, so their callbacks are cut before the
  // report is gone.
  FPrinterSetup->OnGetPrinter = {};
  FPreviewFormSettings->OnChange = {};
}

// Settings.

void TppProducer::SetAllowPrintToArchive(bool aValue) {
  // A locked report drops the new value silently, without an exception. The other setters that
  // test PrintSettingsLocked() do the same.
  if (!PrintSettingsLocked()) FAllowPrintToArchive = aValue;
}

void TppProducer::SetAllowPrintToFile(bool aValue) {
  if (!PrintSettingsLocked()) FAllowPrintToFile = aValue;
}

void TppProducer::SetArchiveFileName(const std::string& aValue) {
  if (PrintSettingsLocked()) return;
  FArchiveFileName = aValue;
  // Reset clears FJobStarted, so the next StartJob resets the publisher and does not go on with
  // the state of the previous archive. While FPrinting is set, Reset changes nothing.
  Reset();
  FPublisher->ResetDevices();
}

void TppProducer::SetIcon(TIcon* aValue) {
  if (!PrintSettingsLocked()) AssignIcon(aValue);
}

// Does not test the lock, so that Transfer can copy an icon in any state. Null counts as an empty
// icon.
void TppProducer::AssignIcon(const TIcon* aValue) {
  // An empty icon is not copied but started afresh: its image cannot be decoded.
  if (aValue && !aValue->Empty())
    FIcon->Assign(aValue);
  else
    FIcon = std::make_unique<TIcon>();
}

void TppProducer::SetModalCancelDialog(bool aValue) {
  if (!PrintSettingsLocked()) FModalCancelDialog = aValue;
}

void TppProducer::SetModalPreview(bool aValue) {
  if (!PrintSettingsLocked()) FModalPreview = aValue;
}

void TppProducer::SetShowCancelDialog(bool aValue) {
  if (!PrintSettingsLocked()) FShowCancelDialog = aValue;
}

void TppProducer::SetShowPrintDialog(bool aValue) {
  if (!PrintSettingsLocked()) FShowPrintDialog = aValue;
}

void TppProducer::SetTextFileName(const std::string& aValue) {
  if (!PrintSettingsLocked()) FTextFileName = aValue;
}

void TppProducer::SetTextFileType(TppFileType aValue) {
  if (!PrintSettingsLocked()) FTextFileType = aValue;
}

void TppProducer::SetDeviceType(const std::string& aValue) {
  // A template may name a device that is registered later, or never; a caller
  // naming one that is not there learns it at once, and the report keeps its device.
  if (!Streaming() && !ppDeviceClassForName(aValue)) {
    // The status is set before the throw, so a caller that swallows the exception can still read
    // the reason. FDeviceType is untouched. A name accepted while streaming is checked again in
    // PrintToPrinter.
    FPrintStatus = TppPrintStatus::psNoDevice;
    throw EPrintError("No device is registered under the name \"" + aValue + "\".");
  }
  FDeviceType = aValue;
}

// The index is the position in kNames, which must keep the order of kIdents in ReadDevice:
// "dvFile" is at 2 and so becomes "TextFile". An index outside 0 to 3 is ignored.
void TppProducer::SetLegacyDevice(int aKind) {
  static const char* const kNames[] = {"Printer", "Screen", "TextFile", "ArchiveFile"};
  if (aKind >= 0 && aKind < 4) SetDeviceType(kNames[aKind]);
}

void TppProducer::SetLanguage(TppLanguageType aValue) {
  if (PrintSettingsLocked()) return;
  TppResourceManager* manager = ppGetResourceManager();
  if (!manager || !manager->SetLanguage(aValue)) {
    // A language that cannot be set leaves the current one in place. A template being loaded falls
    // back to lgDefault instead, so that loading goes on with a defined language.
    if (!Streaming()) return;
    aValue = TppLanguageType::lgDefault;
    if (manager) manager->SetLanguage(aValue);
  }
  FLanguage = aValue;
  FLanguageIndex = static_cast<int>(aValue);
}

void TppProducer::LanguageChanged() { FTextSearchSettings->LanguageChanged(); }

void TppProducer::SetPrinterSetup(TppPrinterSetup* aValue) {
  if (!aValue) return;
  // The old page definition is copied by value, since Assign overwrites the one FPrinterSetup
  // holds. Comparing both afterwards decides whether the layout changed or just other settings: a
  // switch of orientation alone counts as a page change. While streaming, neither notification is
  // sent.
  TppPageDef pageDef;
  pageDef.Assign(FPrinterSetup->PageDef());
  const TPrinterOrientation orientation = FPrinterSetup->GetOrientation();
  FPrinterSetup->Assign(aValue);
  if (Streaming()) return;
  if (pageDef.IsEqual(*FPrinterSetup->PageDef()) && orientation == FPrinterSetup->GetOrientation())
    PrinterSetupChanged();
  else
    PageDefChanged();
}

// Leaves the flag as the caller set it, so this class vetoes no page change.
void TppProducer::CanChangePageDef(TObject*, TppPageDef*, bool&) {}
void TppProducer::PrinterSetupPageDefChange(TObject*) { PageDefChanged(); }
void TppProducer::PrinterSetupChange(TObject*) { PrinterSetupChanged(); }

// Besides a device context the printer needs a name other than "Screen", since that one prints no
// paper.
bool TppProducer::CanPrintTo(TppPrinter& aPrinter) {
  return aPrinter.GetDC() && aPrinter.PrinterName() != "Screen";
}

void TppProducer::SetupGetPrinter(TObject*, TppPrinter*& aPrinter) { aPrinter = GetPrinter(); }

TppPrinter* TppProducer::GetPrinter() {
  // The report's own printer comes first, then that of the current job's device, then the shared
  // one. The own printer takes over the current setup at each call, so later changes to
  // FPrinterSetup reach it.
  if (FPrinter) {
    FPrinter->SetPrinterSetup(*FPrinterSetup);
    return FPrinter.get();
  }
  // Every text measured asks: the device's printer was looked up when it was made.
  if (FPrinterDevice && FPrinterDevicePrinter) return FPrinterDevicePrinter;
  TppPrinter* shared = ppGetSharedPrinter();
  if (ppInMainThread()) {
    if (shared) shared->SetPrinterSetup(*FPrinterSetup);
    return shared;
  }
  // Off the main thread the shared printer is not used: the producer makes its own.
  if (!shared) return nullptr;
  // Once made, this printer is kept and answers later calls too, including those from the main
  // thread.
  FPrinter = std::make_unique<TppPrinter>();
  FPrinter->SetPrinterSetup(*FPrinterSetup);
  return FPrinter.get();
}

void TppProducer::ProcessMessages() {
  if (FEnableProcessMessages) Application::ProcessMessages();
}

// Handler firers.

void TppProducer::DoAfterPrint() {
  // evAfterPrint goes out before the AfterPrint handler and evPrintEnd after it. LeavePrinting
  // sends nothing if EnterPrinting has not run since the last time.
  LeavePrinting();
  if (AfterPrint) AfterPrint(this);
  // The job is over: listeners such as a code module's end program hear of it.
  NotifyReportEnd();
}

void TppProducer::DoBeforePrint() {
  if (BeforePrint) BeforePrint(this);
}

void TppProducer::DoOnCancel() {
  // FCancelled and FJobStarted are cleared before listeners and OnCancel run, so they meet a
  // report ready for a new job. EndJob has already read FCancelled by then.
  Reset();
  SendEventNotify(this, TppEventID::evOnCancel, nullptr);
  if (OnCancel) OnCancel(this);
}

void TppProducer::DoOnCancelDialogCreate() {
  if (OnCancelDialogCreate) OnCancelDialogCreate(this);
  SendEventNotify(this, TppEventID::evOnCancelDialogCreate, nullptr);
}

void TppProducer::DoOnCancelDialogClose() {
  if (OnCancelDialogClose) OnCancelDialogClose(this);
  SendEventNotify(this, TppEventID::evOnCancelDialogClose, nullptr);
}

void TppProducer::DoOnPageRequest(TObject* aPageRequest) {
  if (OnPageRequest) OnPageRequest(this, aPageRequest);
  SendEventNotify(this, TppEventID::evOnPageRequest, nullptr);
}

void TppProducer::DoOnAssignPreviewFormSettings() {
  if (OnAssignPreviewFormSettings) OnAssignPreviewFormSettings(this);
  SendEventNotify(this, TppEventID::evOnAssignPreviewFormSettings, nullptr);
}

void TppProducer::DoOnPreviewFormCreate() {
  // Language and icon are set before the handlers run, so a handler can still replace them.
  // FPreviewForm must exist.
  FPreviewForm->SetLanguageIndex(FLanguageIndex);
  if (!FIcon->Empty()) FPreviewForm->SetIcon(FIcon.get());
  if (OnPreviewFormCreate) OnPreviewFormCreate(this);
  SendEventNotify(this, TppEventID::evOnPreviewFormCreate, nullptr);
}

void TppProducer::DoOnPreviewFormClose() {
  // A running job is cancelled before the handlers hear of the closing, so that no pages are
  // requested for a window that is going.
  if (FPrinting) Cancel();
  if (OnPreviewFormClose) OnPreviewFormClose(this);
  SendEventNotify(this, TppEventID::evOnPreviewFormClose, nullptr);
}

void TppProducer::DoOnPrintDialogCreate() {
  if (OnPrintDialogCreate) OnPrintDialogCreate(this);
  SendEventNotify(this, TppEventID::evOnPrintDialogCreate, nullptr);
}

void TppProducer::DoOnPrintDialogClose() {
  if (OnPrintDialogClose) OnPrintDialogClose(this);
  SendEventNotify(this, TppEventID::evOnPrintDialogClose, nullptr);
}

void TppProducer::DoOnPrintingComplete() {
  if (OnPrintingComplete) OnPrintingComplete(this);
}

void TppProducer::DoOnSaveText(TObject* aField, std::string& aText) {
  // The text is passed by reference: the handler may rewrite it, and the listeners then get the
  // changed text.
  if (OnSaveText) OnSaveText(this, aField, aText);
  SendEventNotifyWith(TppEventID::evOnSaveText, aText);
}

void TppProducer::SaveTextHandler(TObject*, TObject* aField, std::string& aText) { DoOnSaveText(aField, aText); }

void TppProducer::SetOnSaveTextName(const std::string& aMethodName) {
  OnSaveText = TppSaveTextEvent::FromMethod(ppMethodForName(Owner(), aMethodName));
}

void TppProducer::EnterPrinting() {
  // FInPrintState makes the two notifications alternate: a second EnterPrinting without a
  // LeavePrinting between them sends nothing, and the same holds the other way round.
  if (FInPrintState) return;
  FInPrintState = true;
  SendEventNotify(this, TppEventID::evBeforePrint, nullptr);
}

void TppProducer::LeavePrinting() {
  if (!FInPrintState) return;
  FInPrintState = false;
  SendEventNotify(this, TppEventID::evAfterPrint, nullptr);
}

void TppProducer::NotifyReportStart() {
  // FProducing is raised just for the notification and then gets its former value back, also when
  // a listener throws, so a call during a job does not end that state.
  const bool producing = FProducing;
  FProducing = true;
  try {
    SendEventNotify(this, TppEventID::evPrintStart, nullptr);
  } catch (...) {
    FProducing = producing;
    throw;
  }
  FProducing = producing;
}

void TppProducer::NotifyReportEnd() { SendEventNotify(this, TppEventID::evPrintEnd, nullptr); }

// Print route.

const TClassInfo* TppProducer::DeviceClass() const { return ppDeviceClassForName(FDeviceType); }

// A screen job stays open after its pages are made, and PreviewFormCloseQuery finishes it. An
// unknown device counts as one that finishes here.
bool TppProducer::FinishesOnEndJob() const { return !ppIsScreenDeviceClass(DeviceClass()); }

void TppProducer::Print() {
  // Shows the message and clears the flag, so StartJob does not show it again for the same job.
  if (FConvertedFromPre40) ConversionNotice(false);
  InternalPrint();
}

void TppProducer::InternalPrint() {
  // Stays raised until CleanUp, PreviewFormCloseQuery or a failed start lowers it.
  FProducing = true;
  FPrintStatus = TppPrintStatus::psPrinting;
  // One rule for device names everywhere: "screen" from a template previews.
  if (SameText(FDeviceType, ppScreenDeviceName))
    PreviewRoute();
  else
    PrintToPrinter();
}

void TppProducer::ConversionNotice(bool aRunJob) {
  // During printing no message is shown and the flag stays set for a later call.
  if (FPrinting) return;
  Application::MessageBox(kConversionMessage, Application::Title(), MB_OK | MB_ICONINFORMATION);
  FConvertedFromPre40 = false;
  // Print wants just the message. StartJob passes true, and the job's steps then run from here.
  if (!aRunJob) return;
  DoBeforePrint();
  if (!FJobStarted && !FCancelled) FPublisher->Reset();
  FJobStarted = true;
  FCancelled = false;
  FPublisher->RequestPages();
  if (FCancelled) FPublisher->CancelJob();
  if (!ppIsScreenDeviceClass(DeviceClass())) {
    DoAfterPrint();
    DoOnPrintingComplete();
  }
}

void TppProducer::PreviewRoute() {
  // One preview per report: a second call leaves the open window as it is.
  if (FPreviewForm) return;
  FPreviewForm = ppCreateForm<TppCustomPreviewer>(nullptr);
  if (!FPreviewForm) {
    FProducing = false;
    FPrintStatus = TppPrintStatus::psPreviewFailed;
    return;
  }
  FPreviewForm->OnCloseQuery = TNotifyEvent(this, &TppProducer::PreviewFormCloseQuery);
  FPreviewForm->OnDestroy = TNotifyEvent(this, &TppProducer::PreviewFormDestroy);
  FPreviewForm->OnNotify = TNotifyEvent(this, &TppProducer::PreviewFormNotify);
  FPreviewForm->SetReport(this);
  // The handler runs before the settings are applied, so what it changes in them still reaches the
  // window.
  DoOnAssignPreviewFormSettings();
  ApplyPreviewFormSettings();
  DoOnPreviewFormCreate();
  if (FModalPreview) {
    // ShowModal does not return until the window closes, so the job has to start from the
    // activation event. The non-modal branch can call PrintJob itself after Show.
    FPreviewForm->OnActivate = TNotifyEvent(this, &TppProducer::PreviewFormActivate);
    FPreviewForm->ShowModal();
    // The modal run is over: the window goes.
    if (FPreviewForm) FPreviewForm->Release();
  } else {
    FPreviewForm->Show();
    PrintJob();
  }
  ProcessMessages();
}

// The percentage is passed on for zsPercentage alone, since other zoom settings work out their own
// scale. Init comes last, when the values it may use are set.
void TppProducer::ApplyPreviewFormSettings() {
  const TppPreviewFormSettings& settings = *FPreviewFormSettings;
  FPreviewForm->SetZoomSetting(settings.GetZoomSetting());
  if (settings.GetZoomSetting() == TppZoomSettingType::zsPercentage)
    FPreviewForm->SetZoomPercentage(settings.GetZoomPercentage());
  FPreviewForm->SetWindowState(settings.GetWindowState());
  if (settings.GetWindowState() == TWindowState::wsMaximized) FPreviewForm->SetDefaultPositionOnly(true);
  FPreviewForm->Init();
}

void TppProducer::PreviewFormActivate(TObject*) {
  // The device is tested again because the handlers run since the route was chosen may have set
  // another one.
  if (SameText(FDeviceType, ppScreenDeviceName)) PrintJob();
}

void TppProducer::PreviewFormCloseQuery(TObject*) {
  // Does for a preview what EndJob does for other devices: AfterPrint fires here, before the
  // window's own close events.
  FProducing = false;
  DoAfterPrint();
  DoOnPreviewFormClose();
}

void TppProducer::PreviewFormDestroy(TObject*) { FPreviewForm = nullptr; }
// The form's notification is taken as a request to cancel. EndJob later sees FCancelled and fires
// OnCancel.
void TppProducer::PreviewFormNotify(TObject*) { Cancel(); }

void TppProducer::PreviewFormSettingsChange(TObject*) {
  // Changes made while the window is open show at once; otherwise PreviewRoute applies them at the
  // next preview.
  if (FPreviewForm) ApplyPreviewFormSettings();
}

void TppProducer::PrintToPrinter() {
  // A cancel dialog still in place means a job is running, and a second one is refused through the
  // status.
  if (FCancelDialog) {
    FPrintStatus = TppPrintStatus::psJobRunning;
    return;
  }
  if (!DeviceClass()) {
    // Nothing printed: the caller can tell from PrintStatus, and the report is idle again.
    FProducing = false;
    FPrintStatus = TppPrintStatus::psNoDevice;
    return;
  }
  FPrinterSetupChanged = false;
  // The dialog and the printer may change the setup during the job. CleanUp puts this copy back
  // unless FSavePrinterSetup is set.
  FPrinterSetupSnapshot = std::make_unique<TppPrinterSetup>(this);
  FPrinterSetupSnapshot->Assign(FPrinterSetup.get());

  // Made for file jobs too, since the print dialog takes its printer from this device. The printer
  // is also kept in FPrinterDevicePrinter, so GetPrinter need not look up the property each time.
  FPrinterDevice = CreateDevice(ppDeviceClassForName(std::string(ppPrinterDeviceName)));
  TppPrinter* printer = PrinterOf(FPrinterDevice);
  FPrinterDevicePrinter = printer;
  if (FPrinterDevice) {
    FPrinterDevice->SetActive(true);
    if (printer) printer->SetPrinterSetup(*FPrinterSetup);
  }

  // A preview from the designer shows the dialog even if FShowPrintDialog is off.
  if (HasState(ppstDesignPreview) || FShowPrintDialog) CreatePrintDialog();
  if (FPrintDialog) {
    const TModalResult result = FPrintDialog->ShowModal();
    DoOnPrintDialogClose();
    // Taken over before the result is tested, so the background choice is kept even when the
    // dialog is cancelled.
    FBackgroundPrintSettings->SetActive(FPrintDialog->GetBackgroundPrintSettings().GetActive());
    if (result != mrOk) {
      FPrintStatus = TppPrintStatus::psDialogCancelled;
      CleanUp();
      return;
    }
  }

  const bool background = FBackgroundPrintSettings->GetActive();
  IppDevice* device = nullptr;
  if (!background) {
    // The dialog's device wins over FDeviceType. Null means that the job does not go to a file or
    // archive. Background jobs skip this, as their handler gets the device name and file names
    // instead.
    IppDevice* fileDevice = CreateFileDevice(FPrintDialog ? ppDeviceClassForName(FPrintDialog->DeviceType) : DeviceClass());
    if (fileDevice && FFileDevice) {
      // The new device has no other holder yet, so it is deleted before the throw. The one in
      // FFileDevice stays for CleanUp.
      delete fileDevice;
      throw EReruduDezuvevError("TppProducer.PrintToPrinter: The file device has already been created.");
    }
    if (fileDevice) FFileDevice = fileDevice;
  }
  // A file device goes first, so printing to a file does not depend on a usable printer.
  if (FFileDevice) {
    device = FFileDevice;
  } else if (printer && CanPrintTo(*printer)) {
    device = FPrinterDevice;
    if (FPrintDialog) FPrinterDevice->SetPageRequest(&FPrintDialog->PageRequest);
  } else {
    Application::MessageBox(ppLoadStr(kNoPrinterString), Application::Title(), MB_OK | MB_ICONWARNING);
    FPrintStatus = TppPrintStatus::psNoPrinter;
    CleanUp();
    return;
  }

  // The publisher must be linked before RunJob, which starts it and requests the pages.
  device->SetPublisher(Publisher());
  DeviceCreated(device->Device());
  // The user may have chosen another printer or paper in the dialog, so the printer's setup is
  // copied back to the report. The printer is not null here, since this device is chosen after
  // that test.
  if (device == FPrinterDevice) SetPrinterSetup(&printer->GetPrinterSetup());

  // Cached pages were laid out for the old paper. If the snapshot was Letter and the dialog chose
  // A4, they are dropped now, and FPrinterSetupChanged makes CleanUp drop the A4 pages as well
  // when the old setup returns.
  if (!FPrinterSetup->HasSamePaper(*FPrinterSetupSnapshot)) {
    FPrinterSetupChanged = true;
    ClearCacheAndReset();
  }

  // A background job returns without waiting for its pages, so a cancel dialog would have nothing
  // to stop.
  if (FShowCancelDialog && !background) CreateCancelDialog();
  try {
    RunJob();
  } catch (...) {
    // CleanUp just closes the dialog. It is released here, on both ways out, and clearing the
    // pointer lets the next PrintToPrinter start.
    if (FCancelDialog) FCancelDialog->Release();
    FCancelDialog = nullptr;
    throw;
  }
  if (FCancelDialog) FCancelDialog->Release();
  FCancelDialog = nullptr;
}

void TppProducer::ClearCacheAndReset() {
  // FProducing is false just for these calls and then gets its former value back, so a job in
  // progress can go on.
  const bool producing = FProducing;
  FProducing = false;
  FPublisher->ClearCache();
  Reset();
  FProducing = producing;
}

IppDevice* TppProducer::CreateDevice(const TClassInfo* aDeviceClass) {
  if (!aDeviceClass) return nullptr;
  TObject* object = aDeviceClass->Create(this);
  auto* device = dynamic_cast<IppDevice*>(object);
  // A class registered as a device may create something that is not an IppDevice. That object is
  // deleted and the caller gets null, as for a null class.
  if (!device) {
    delete object;
    return nullptr;
  }
  device->SetLanguageIndex(FLanguageIndex);
  return device;
}

IppDevice* TppProducer::CreateFileDevice(const TClassInfo* aDeviceClass) {
  IppDevice* device = nullptr;
  // With a dialog its check boxes decide, otherwise the class does. If neither case holds the
  // result is null, and PrintToPrinter uses the printer.
  const bool toFile = FPrintDialog ? FPrintDialog->PrintToFile : ppIsFileDeviceClass(aDeviceClass);
  const bool toArchive = FPrintDialog ? FPrintDialog->PrintToArchive : ppIsArchiveDeviceClass(aDeviceClass);
  if (toFile) {
    device = CreateDevice(aDeviceClass);
    if (!device) return nullptr;
    TObject* object = dynamic_cast<TObject*>(device);
    if (ppIsTextFileDeviceClass(aDeviceClass)) {
      // Devices are known by class name, so each property is tested before it is set. One that
      // lacks a property keeps its own behaviour.
      if (ppHasProperty(object, "OnSaveText"))
        ppSetMethodPropValue(object, "OnSaveText", TppSaveTextEvent(this, &TppProducer::SaveTextHandler).Method());
      if (ppHasProperty(object, "TextFileType")) ppSetOrdPropValue(object, "TextFileType", static_cast<int>(FTextFileType));
    }
    // A device without such a property gives null and is skipped. The settings are assigned into
    // the device's own object.
    if (auto* settings = dynamic_cast<TPersistent*>(ppGetObjectPropValue(object, "PDFSettings")))
      settings->Assign(FPDFSettings.get());
    if (ppHasProperty(object, "FileName"))
      SetStrProp(object, "FileName", FPrintDialog ? FPrintDialog->TextFileName : FTextFileName);
  } else if (toArchive) {
    // The dialog can ask for an archive while its DeviceType names another device, so the archive
    // class is looked up by its fixed name.
    device = CreateDevice(FPrintDialog ? ppDeviceClassForName("ArchiveFile") : aDeviceClass);
    if (!device) return nullptr;
    if (TObject* object = dynamic_cast<TObject*>(device); ppHasProperty(object, "FileName"))
      SetStrProp(object, "FileName", FPrintDialog ? FPrintDialog->ArchiveFileName : FArchiveFileName);
  }
  // The pages chosen in the dialog apply to the device. The request stays part of the dialog,
  // which CleanUp therefore keeps until the job is over.
  if (device && FPrintDialog) device->SetPageRequest(&FPrintDialog->PageRequest);
  return device;
}

void TppProducer::CreatePrintDialog() {
  FPrintDialog = ppCreateForm<TppCustomPrintDialog>(nullptr);
  if (!FPrintDialog) return;  // as if the dialog were switched off
  // From here to Init the dialog receives the report's values, so FPrinterDevice must have been
  // created first. OnPrintDialogCreate fires after Init and can still change them.
  FPrintDialog->Designing = Owner() && Owner()->InState(TComponentStateItem::csDesigning);
  FPrintDialog->SetReport(this);
  FPrintDialog->DeviceType = FDeviceType;
  FPrintDialog->Printer = PrinterOf(FPrinterDevice);
  FPrintDialog->SetLanguageIndex(FLanguageIndex);
  FPrintDialog->AllowPrintToArchive = FAllowPrintToArchive;
  FPrintDialog->AllowPrintToFile = FAllowPrintToFile;
  FPrintDialog->ArchiveFileName = FArchiveFileName;
  FPrintDialog->SetBackgroundPrintSettings(*FBackgroundPrintSettings);
  FPrintDialog->TextFileName = FTextFileName;
  FPrintDialog->PageRequest.SetPageRequested(FCurrentPage);
  if (!FIcon->Empty()) FPrintDialog->SetIcon(FIcon.get());
  FPrintDialog->Init();
  DoOnPrintDialogCreate();
}

void TppProducer::CreateCancelDialog() {
  FCancelDialog = ppCreateForm<TppCustomCancelDialog>(nullptr);
  if (!FCancelDialog) return;  // as if the dialog were switched off
  // PrintToPrinter has chosen the device by now, and it gets the dialog before the job starts.
  // Handlers are attached before anything is shown.
  FCancelDialog->SetReport(this);
  FCancelDialog->SetLanguageIndex(FLanguageIndex);
  FCancelDialog->OnNotify = TNotifyEvent(this, &TppProducer::CancelDialogNotify);
  FCancelDialog->OnCloseQuery = TNotifyEvent(this, &TppProducer::CancelDialogCloseQuery);
  FCancelDialog->AllowPrintCancel = true;
  if (!FIcon->Empty()) FCancelDialog->SetIcon(FIcon.get());
  (FFileDevice ? FFileDevice : FPrinterDevice)->SetCancelDialog(FCancelDialog);
  DoOnCancelDialogCreate();
}

// For a modal dialog the job runs inside ShowModal, started by the dialog's activation.
void TppProducer::CancelDialogActivate(TObject*) { PrintJob(); }
void TppProducer::CancelDialogNotify(TObject*) { Cancel(); }

void TppProducer::CancelDialogCloseQuery(TObject*) {
  DoOnCancelDialogClose();
  // The device outlives the closed dialog, so its pointer to it is cleared.
  if (IppDevice* device = FPrinterDevice ? FPrinterDevice : FFileDevice) device->SetCancelDialog(nullptr);
}

void TppProducer::RunJob() {
  if (FCancelDialog) {
    if (FModalCancelDialog) {
      FCancelDialog->OnActivate = TNotifyEvent(this, &TppProducer::CancelDialogActivate);
      FCancelDialog->ShowModal();
    } else {
      FCancelDialog->Show();
      PrintJob();
    }
  } else if (FBackgroundPrintSettings->GetActive()) {
    try {
      // With a dialog its choices go to the background handler, otherwise the report's own
      // settings do.
      if (FPrintDialog)
        InternalPrintInBackground(&FPrintDialog->PageRequest, FPrintDialog->DeviceType, FPrintDialog->TextFileName,
                                  FPrintDialog->ArchiveFileName);
      else
        PrintInBackground();
    } catch (...) {
      // Background jobs do not pass through EndJob, so clean-up is done here, after success and
      // after failure alike.
      CleanUp();
      throw;
    }
    CleanUp();
  } else {
    PrintJob();
  }
}

void TppProducer::CleanUp() {
  if (FCancelDialog) {
    // A modal dialog is ended through its result, which lets ShowModal return to RunJob. One that
    // is not in a modal run is closed directly.
    if (FModalCancelDialog && FCancelDialog->InModalRun())
      FCancelDialog->SetModalResult(mrOk);
    else
      FCancelDialog->Close();
  }
  // Pages made for the job's paper go first, then the old setup returns. Both must come before the
  // block below, which destroys the snapshot.
  if (FPrinterSetupChanged) ClearCacheAndReset();
  if (!FSavePrinterSetup && FPrinterSetupSnapshot) SetPrinterSetup(FPrinterSetupSnapshot.get());
  {
    TWriteLock lock(GlobalNameSpace());
    // The pointers are cleared right after each delete, so a second CleanUp, or the destructor,
    // finds nothing to delete.
    delete FPrintDialog;
    FPrintDialog = nullptr;
    FPrinterSetupSnapshot.reset();
    delete FFileDevice;
    FFileDevice = nullptr;
    delete FPrinterDevice;
    FPrinterDevice = nullptr;
    FPrinterDevicePrinter = nullptr;
  }
  FProducing = false;
  FPrinterSetupChanged = false;
  // Sent last, when FProducing is false and the devices and the print dialog are gone.
  SendEventNotify(this, TppEventID::evJobFinished, nullptr);
}

// Job.

void TppProducer::PrintJob() {
  // Tested here as well as in RunJob, since a preview or a dialog's activation comes straight
  // here. A screen job runs in the foreground whatever the setting.
  if (FBackgroundPrintSettings->GetActive() && !ppIsScreenDeviceClass(DeviceClass())) {
    PrintInBackground();
    return;
  }
  try {
    StartJob();
    Publish();
  } catch (...) {
    // EndJob also runs after an exception, so a printer or file job still frees its devices before
    // the caller sees the error.
    EndJob();
    throw;
  }
  EndJob();
}

void TppProducer::StartJob() {
  if (FConvertedFromPre40) {
    ConversionNotice(true);
    return;
  }
  DoBeforePrint();
  // The first job finds both flags false and resets the publisher. A second one without Reset in
  // between finds FJobStarted true and goes on with what the publisher has.
  if (!FJobStarted && !FCancelled) FPublisher->Reset();
  FJobStarted = true;
  FCancelled = false;
  FPublisher->StartJob();
}

void TppProducer::Publish() { FPublisher->RequestPages(); }

void TppProducer::EndJob() {
  // Read before the cancel handlers run, since they could set another device type.
  const bool finishes = FinishesOnEndJob();
  // Cancel has already told the publisher to stop, so a cancelled job just fires its events. Such
  // a job still goes through AfterPrint, OnPrintingComplete and CleanUp below.
  if (FCancelled)
    DoOnCancel();
  else
    FPublisher->EndJob();
  if (!finishes) return;
  DoAfterPrint();
  DoOnPrintingComplete();
  CleanUp();
}

// Null stands for no page request from a dialog.
void TppProducer::PrintInBackground() { InternalPrintInBackground(nullptr, FDeviceType, FTextFileName, FArchiveFileName); }

void TppProducer::InternalPrintInBackground(const TppPageRequest* aPageRequest, const std::string& aDeviceType,
                                            const std::string& aTextFileName, const std::string& aArchiveFileName) {
  // A preview needs a window and its user, so the screen is refused before the handler is looked
  // at.
  if (SameText(aDeviceType, ppScreenDeviceName))
    throw EBackgroundPrintError("TppProducer.InternalPrintInBackground: Cannot print to the screen in the background.");
  const TppBackgroundPrintHandler& handler = BackgroundPrintHandler();
  if (!handler)
    throw EBackgroundPrintError("TppBackgroundPrintManager.Print: Background printing not supported for " + ClassName());
  // The device type comes last here but before the file names in this method's parameters. All
  // three are strings, so a mix-up would compile.
  handler(this, aPageRequest, aTextFileName, aArchiveFileName, aDeviceType);
}

void TppProducer::PageRequest(TObject*, TppPageRequest* aPageRequest) { DoOnPageRequest(aPageRequest); }

void TppProducer::Cancel() {
  // The flag is set before the publisher is told, and EndJob reads it to choose OnCancel over a
  // normal end.
  FCancelled = true;
  FPublisher->CancelJob();
}

// Leaves FCancelled alone, so an error does not fire OnCancel.
void TppProducer::AbortOnError() { FPublisher->CancelJob(); }

void TppProducer::Reset() {
  // A running job keeps its flags, as EndJob still needs FCancelled.
  if (FPrinting) return;
  FJobStarted = false;
  FCancelled = false;
}

// Templates.

void TppProducer::Convert(int32_t aVersionNo) {
  // The two steps are independent: a Spanish template numbered 4000 gets both, one numbered 7000
  // has just its text search switched off, and one numbered 7010 gets neither.
  if (aVersionNo <= 4210 && FLanguage == TppLanguageType::lgSpanish) SetLanguage(TppLanguageType::lgSpanishMexico);
  if (aVersionNo < 7010) FTextSearchSettings->SetEnabled(false);
}

void TppProducer::Loaded() {
  // Early beta builds wrote a later version number than they were.
  static const std::string kBeta = "Beta Build";
  const size_t beta = FVersion.find(kBeta);
  if (FVersionNo >= kCurrentVersionNo && beta != std::string::npos) {
    // The name has ten characters and one separator follows. In "4.0 Beta Build 7" it starts at 4,
    // so the digit is at 15; 7 is above 6 and gives 3999, while a 6 would give 3998. Both count as
    // before 4.0 below.
    const size_t digit = beta + 11;
    if (digit < FVersion.size() && FVersion[digit] >= '0' && FVersion[digit] <= '9')
      FVersionNo = FVersion[digit] - '0' > 6 ? 3999 : 3998;
  }
  // Decided before the number is overwritten further down. A template numbered 3999 gets the
  // notice and the conversion, one numbered 4500 the conversion alone.
  FConvertedFromPre40 = FVersionNo <= 3999;
  if (FVersionNo < kCurrentVersionNo) {
    Convert(FVersionNo);
    FConverted = true;
  }
  FVersion = kCurrentVersion;
  FVersionNo = kCurrentVersionNo;
  TppRelative::Loaded();
}

void TppProducer::ReadDevice(TReader& aReader) {
  // The identifier is read in any case, so the reader moves past the value even if it matches none
  // of the names. Letter case does not matter.
  const std::string ident = aReader.ReadIdent();
  static const char* const kIdents[] = {"dvPrinter", "dvScreen", "dvFile", "dvArchive"};
  for (int kind = 0; kind < 4; ++kind)
    if (SameText(ident, kIdents[kind])) SetLegacyDevice(kind);
}

void TppProducer::ReadVersion(TReader& aReader) {
  FVersion = aReader.ReadString();
  FVersionNo = ppVersionToInt(FVersion);
}

// Writes the current version and not FVersion, since what is saved now has the current format.
void TppProducer::WriteVersion(TWriter& aWriter) { aWriter.WriteString(kCurrentVersion); }

void TppProducer::DefineProperties(TFiler& aFiler) {
  TppRelative::DefineProperties(aFiler);
  // Without a writer the old "Device" property can be read from a template but is not saved again.
  // "Version" has both and is marked as having data, so it is saved each time.
  aFiler.DefineProperty("Device", [this](TReader& r) { ReadDevice(r); }, nullptr, false);
  aFiler.DefineProperty("Version", [this](TReader& r) { ReadVersion(r); }, [this](TWriter& w) { WriteVersion(w); },
                        true);
}

void TppProducer::Transfer(TPersistent* aSource) {
  TppRelative::Transfer(aSource);
  auto* source = dynamic_cast<TppProducer*>(aSource);
  // A source of another class gives just what the base class copies.
  if (!source) return;
  // Fields are set directly and not through the setters, so neither the lock nor the check for a
  // registered device applies to a copy.
  FAllowPrintToFile = source->FAllowPrintToFile;
  FAllowPrintToArchive = source->FAllowPrintToArchive;
  FArchiveFileName = source->FArchiveFileName;
  FConverted = source->FConverted;
  FConvertedFromPre40 = source->FConvertedFromPre40;
  FDeviceType = source->FDeviceType;
  AssignIcon(source->FIcon.get());
  FLanguage = source->FLanguage;
  FLanguageIndex = source->FLanguageIndex;
  FModalCancelDialog = source->FModalCancelDialog;
  FShowCancelDialog = source->FShowCancelDialog;
  FShowPrintDialog = source->FShowPrintDialog;
  SetTag(source->Tag());
  FTextFileName = source->FTextFileName;
  FTextFileType = source->FTextFileType;
  FVersion = source->FVersion;
  FVersionNo = source->FVersionNo;
  // The contents are assigned, so each report keeps its own settings objects and the handlers
  // attached in the constructor.
  FPrinterSetup->Assign(source->FPrinterSetup.get());
  FTextSearchSettings->Assign(source->FTextSearchSettings.get());
  FBackgroundPrintSettings->Assign(source->FBackgroundPrintSettings.get());
  // The copy calls the same handler methods as the source, with itself as the sender.
  AfterPrint = source->AfterPrint;
  BeforePrint = source->BeforePrint;
  OnCancel = source->OnCancel;
  OnCancelDialogCreate = source->OnCancelDialogCreate;
  OnCancelDialogClose = source->OnCancelDialogClose;
  OnAssignPreviewFormSettings = source->OnAssignPreviewFormSettings;
  OnPreviewFormCreate = source->OnPreviewFormCreate;
  OnPreviewFormClose = source->OnPreviewFormClose;
  OnPrintDialogCreate = source->OnPrintDialogCreate;
  OnPrintDialogClose = source->OnPrintDialogClose;
  OnPrintingComplete = source->OnPrintingComplete;
  OnSaveText = source->OnSaveText;
}

IMPLEMENT_CLASSINFO(TppProducer, (TClassInfo::Define<TppProducer, TppRelative>("TppProducer")))

namespace {


}  // namespace
