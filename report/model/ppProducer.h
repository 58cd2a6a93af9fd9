#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Method.h"
#include "platform/graphics/Icon.h"
#include "report/model/ppDeviceIntf.h"
#include "report/model/ppPageRequest.h"
#include "report/model/ppPrinterSetup.h"
#include "report/model/ppPublisherIntf.h"
#include "report/model/ppRelative.h"
#include "report/model/ppResourceManager.h"
#include "report/model/ppSettings.h"

class TppCustomCancelDialog;
class TppCustomPreviewer;
class TppCustomPrintDialog;
class TppDevice;
class TppPrinter;
class TppProducer;
class TppPublisher;

// How a delimited text file separates its values.
PUBLISHED_ENUM(TppFileType, ftComma, ftTab, ftFixedLength, ftCustom);

// What the last Print came to, for a caller that must tell "printed" from
// "nothing happened".
enum class TppPrintStatus {
  psNone,            // nothing asked yet
  psPrinting,        // a job is under way (or ran to its end)
  psNoDevice,        // no device is registered under DeviceType: nothing printed
  psJobRunning,      // another job of this report was still running: nothing printed
  psDialogCancelled, // the print dialog was closed without OK
  psNoPrinter,       // no usable printer and no file device: nothing printed
  psPreviewFailed,   // no preview form could be made
};

using TppPageRequestHandler = TEvent<void(TObject* Sender, TObject* aPageRequest)>;
// The callback text-file devices call for each field text; the text may be changed.
using TppSaveTextEvent = TEvent<void(TObject* Sender, TObject* aField, std::string& aText)>;

// Device classes told apart by their class, including classes registered
// later by other units.
bool ppIsScreenDeviceClass(const TClassInfo* aClass);
bool ppIsFileDeviceClass(const TClassInfo* aClass);     // a file device but no archive device
bool ppIsArchiveDeviceClass(const TClassInfo* aClass);
bool ppIsTextFileDeviceClass(const TClassInfo* aClass);

// The device name every route compares without regard to case.
inline constexpr std::string_view ppScreenDeviceName = "Screen";
inline constexpr std::string_view ppPrinterDeviceName = "Printer";

// Background printing: the unit that runs print jobs on worker threads
// installs its manager here.
using TppBackgroundPrintHandler =
    std::function<void(TppProducer* aProducer, const TppPageRequest* aPageRequest, const std::string& aTextFileName,
                       const std::string& aArchiveFileName, const std::string& aDeviceType)>;
void ppSetBackgroundPrintHandler(TppBackgroundPrintHandler aHandler);

// The part of every report that turns a request to print into a print job:
// it owns the publisher that broadcasts pages to the devices, chooses the
// route by DeviceType, makes the printer device and a file device, shows the
// print, cancel and preview dialogs through the form registry, runs the job
// and cleans up. Pages come from PageRequest, which the report overrides.
class TppProducer : public TppRelative {
  DECLARE_CLASSINFO()
public:
  explicit TppProducer(TComponent* aOwner = nullptr);
  ~TppProducer() override;

  bool IsTopLevel() const override { return true; }

  // Print settings. The setters are ignored while Printing.
  bool GetAllowPrintToArchive() const { return FAllowPrintToArchive; }
  void SetAllowPrintToArchive(bool aValue);
  bool GetAllowPrintToFile() const { return FAllowPrintToFile; }
  void SetAllowPrintToFile(bool aValue);
  const std::string& GetArchiveFileName() const { return FArchiveFileName; }
  void SetArchiveFileName(const std::string& aValue);
  const std::string& GetDeviceType() const { return FDeviceType; }
  TIcon* GetIcon() const { return FIcon.get(); }
  void SetIcon(TIcon* aValue);
  TppLanguageType GetLanguage() const { return FLanguage; }
  bool GetModalCancelDialog() const { return FModalCancelDialog; }
  void SetModalCancelDialog(bool aValue);
  bool GetModalPreview() const { return FModalPreview; }
  void SetModalPreview(bool aValue);
  bool GetSavePrinterSetup() const { return FSavePrinterSetup; }
  void SetSavePrinterSetup(bool aValue) { FSavePrinterSetup = aValue; }
  bool GetShowAutoSearchDialog() const { return FShowAutoSearchDialog; }
  void SetShowAutoSearchDialog(bool aValue) { FShowAutoSearchDialog = aValue; }
  bool GetShowCancelDialog() const { return FShowCancelDialog; }
  void SetShowCancelDialog(bool aValue);
  bool GetShowPrintDialog() const { return FShowPrintDialog; }
  void SetShowPrintDialog(bool aValue);
  const std::string& GetTextFileName() const { return FTextFileName; }
  void SetTextFileName(const std::string& aValue);
  TppFileType GetTextFileType() const { return FTextFileType; }
  void SetTextFileType(TppFileType aValue);

  // Settings objects; the setters copy.
  TppBackgroundPrintSettings* GetBackgroundPrintSettings() const { return FBackgroundPrintSettings.get(); }
  void SetBackgroundPrintSettings(TppBackgroundPrintSettings* aValue) { FBackgroundPrintSettings->Assign(aValue); }
  TppEmailSettings* GetEmailSettings() const { return FEmailSettings.get(); }
  void SetEmailSettings(TppEmailSettings* aValue) { FEmailSettings->Assign(aValue); }
  TppPDFSettings* GetPDFSettings() const { return FPDFSettings.get(); }
  void SetPDFSettings(TppPDFSettings* aValue) { FPDFSettings->Assign(aValue); }
  TppPreviewFormSettings* GetPreviewFormSettings() const { return FPreviewFormSettings.get(); }
  void SetPreviewFormSettings(TppPreviewFormSettings* aValue) { FPreviewFormSettings->Assign(aValue); }
  TppTextSearchSettings* GetTextSearchSettings() const { return FTextSearchSettings.get(); }
  void SetTextSearchSettings(TppTextSearchSettings* aValue) { FTextSearchSettings->Assign(aValue); }
  TppPrinterSetup* GetPrinterSetup() const { return FPrinterSetup.get(); }
  // Copies the setup; a change of the page definition or the orientation is a
  // page-definition change, any other a printer-setup change.
  void SetPrinterSetup(TppPrinterSetup* aValue);

  // Run-time state.
  TppPublisher* Publisher() const { return FPublisher->Publisher(); }
  TppCustomCancelDialog* CancelDialog() const { return FCancelDialog; }
  TppCustomPreviewer* PreviewForm() const { return FPreviewForm; }
  TppCustomPrintDialog* PrintDialog() const { return FPrintDialog; }
  TppDevice* FileDevice() const { return FFileDevice ? FFileDevice->Device() : nullptr; }
  TppDevice* PrinterDevice() const { return FPrinterDevice ? FPrinterDevice->Device() : nullptr; }
  bool Converted() const { return FConverted; }
  bool ConvertedFromPre40() const { return FConvertedFromPre40; }
  int CurrentPage() const { return FCurrentPage; }
  void SetCurrentPage(int aValue) { FCurrentPage = aValue; }
  bool EnableProcessMessages() const { return FEnableProcessMessages; }
  int LanguageIndex() const { return FLanguageIndex; }
  bool Printing() const { return FPrinting; }
  void SetPrinting(bool aValue) { FPrinting = aValue; }
  bool Producing() const { return FProducing; }
  bool Cancelled() const { return FCancelled; }
  const std::string& Version() const { return FVersion; }
  int32_t VersionNo() const { return FVersionNo; }
  TppPrintStatus PrintStatus() const { return FPrintStatus; }

  // The printer the report measures and prints with, with its setup applied.
  TppPrinter* GetPrinter();
  // Lets the application process window messages, when enabled.
  void ProcessMessages();
  virtual void SaveTextHandler(TObject* aSender, TObject* aField, std::string& aText);
  // Old templates name their save-text handler: the owner's published method of that name.
  void SetOnSaveTextName(const std::string& aMethodName);

  // Print route and job.
  virtual void StartJob();
  virtual void Publish();
  virtual void EndJob();
  virtual void SetEnableProcessMessages(bool aValue) { FEnableProcessMessages = aValue; }
  virtual void SetDeviceType(const std::string& aValue);
  // 0 printer, 1 screen, 2 text file, 3 archive; others do nothing.
  virtual void SetLegacyDevice(int aKind);
  virtual void SetLanguage(TppLanguageType aValue);
  virtual void Cancel();
  virtual void Convert(int32_t aVersionNo);
  virtual bool DisplayAutoSearchDialog() { return false; }
  virtual void Print();
  // Print without the conversion pause of old templates.
  virtual void InternalPrint();
  virtual void PrintJob();
  virtual void PrintInBackground();
  virtual void InternalPrintInBackground(const TppPageRequest* aPageRequest, const std::string& aDeviceType,
                                         const std::string& aTextFileName, const std::string& aArchiveFileName);
  // The publisher's hook when devices need pages; the report generates them.
  virtual void PageRequest(TObject* aSender, TppPageRequest* aPageRequest);
  virtual void AbortOnError();
  // Unless printing, forgets that a job started or was cancelled.
  virtual void Reset();
  virtual void LeavePrinting();
  virtual void EnterPrinting();
  virtual void NotifyReportStart();
  virtual void NotifyReportEnd();
  // The route for every device name but "Screen".
  void PrintToPrinter();

  // Copies the print settings, the version and the handlers of another producer.
  void Transfer(TPersistent* aSource) override;
  void DefineProperties(TFiler& aFiler) override;
  void Loaded() override;

  TNotifyEvent AfterPrint;
  TNotifyEvent BeforePrint;
  TNotifyEvent OnCancel;
  TNotifyEvent OnCancelDialogCreate;
  TNotifyEvent OnCancelDialogClose;
  TppPageRequestHandler OnPageRequest;
  TNotifyEvent OnAssignPreviewFormSettings;
  TNotifyEvent OnPreviewFormCreate;
  TNotifyEvent OnPreviewFormClose;
  TNotifyEvent OnPrintDialogCreate;
  TNotifyEvent OnPrintDialogClose;
  TppSaveTextEvent OnSaveText;
  TNotifyEvent OnPrintingComplete;

protected:
  // The publisher as the model drives it.
  IppPublisher* PublisherIntf() const { return FPublisher; }
  virtual void DoAfterPrint();
  virtual void DoBeforePrint();
  virtual void DoOnCancel();
  virtual void DoOnCancelDialogCreate();
  virtual void DoOnCancelDialogClose();
  virtual void DeviceCreated(TppDevice*) {}
  virtual void DoOnPageRequest(TObject* aPageRequest);
  virtual void DoOnAssignPreviewFormSettings();
  virtual void DoOnPreviewFormCreate();
  virtual void DoOnPreviewFormClose();
  virtual void DoOnPrintDialogCreate();
  virtual void DoOnPrintDialogClose();
  virtual void DoOnPrintingComplete();
  virtual void DoOnSaveText(TObject* aField, std::string& aText);
  // True unless DeviceType names the screen device.
  virtual bool FinishesOnEndJob() const;
  virtual void LanguageChanged();
  virtual void PrinterSetupChanged() {}
  virtual void PageDefChanged() { PrinterSetupChanged(); }
  virtual void CanChangePageDef(TObject* aSender, TppPageDef* aPageDef, bool& aAllow);
  virtual void PrinterSetupPageDefChange(TObject* aSender);
  virtual void PrinterSetupChange(TObject* aSender);
  // A printer takes the job when it has a device context and is no screen.
  virtual bool CanPrintTo(TppPrinter& aPrinter);

  bool Streaming() const { return InState(TComponentStateItem::csReading) || InState(TComponentStateItem::csLoading); }

private:
  bool PrintSettingsLocked() const { return FPrinting; }
  void AssignIcon(const TIcon* aValue);
  void PreviewRoute();
  void ApplyPreviewFormSettings();
  void ConversionNotice(bool aRunJob);
  void CreatePrintDialog();
  IppDevice* CreateFileDevice(const TClassInfo* aDeviceClass);
  IppDevice* CreateDevice(const TClassInfo* aDeviceClass);
  void CreateCancelDialog();
  void RunJob();
  void CleanUp();
  void ClearCacheAndReset();
  void ReadDevice(TReader& aReader);
  void ReadVersion(TReader& aReader);
  void WriteVersion(TWriter& aWriter);
  const TClassInfo* DeviceClass() const;

  // Hooks given to the forms and the printer setup.
  void PreviewFormActivate(TObject* aSender);
  void PreviewFormCloseQuery(TObject* aSender);
  void PreviewFormDestroy(TObject* aSender);
  void PreviewFormNotify(TObject* aSender);
  void PreviewFormSettingsChange(TObject* aSender);
  void CancelDialogActivate(TObject* aSender);
  void CancelDialogCloseQuery(TObject* aSender);
  void CancelDialogNotify(TObject* aSender);
  void SetupGetPrinter(TObject* aSender, TppPrinter*& aPrinter);

  bool FAllowPrintToArchive = false;
  bool FAllowPrintToFile = false;
  std::string FArchiveFileName;
  std::unique_ptr<TppBackgroundPrintSettings> FBackgroundPrintSettings;
  std::string FDeviceType{ppScreenDeviceName};
  std::unique_ptr<TppEmailSettings> FEmailSettings;
  std::unique_ptr<TIcon> FIcon;
  TppLanguageType FLanguage = TppLanguageType::lgDefault;
  bool FModalCancelDialog = true;
  bool FModalPreview = true;
  std::unique_ptr<TppPDFSettings> FPDFSettings;
  std::unique_ptr<TppPreviewFormSettings> FPreviewFormSettings;
  std::unique_ptr<TppPrinterSetup> FPrinterSetup;
  bool FSavePrinterSetup = false;
  bool FShowAutoSearchDialog = false;
  bool FShowCancelDialog = true;
  bool FShowPrintDialog = true;
  std::string FTextFileName;
  TppFileType FTextFileType = TppFileType::ftComma;
  std::unique_ptr<TppTextSearchSettings> FTextSearchSettings;

  bool FInPrintState = false;
  TppCustomCancelDialog* FCancelDialog = nullptr;
  bool FConverted = false;
  bool FConvertedFromPre40 = false;
  int FCurrentPage = 1;
  bool FEnableProcessMessages = true;
  IppDevice* FFileDevice = nullptr;
  int FLanguageIndex = 0;
  TppCustomPreviewer* FPreviewForm = nullptr;
  TppCustomPrintDialog* FPrintDialog = nullptr;
  IppDevice* FPrinterDevice = nullptr;
  TppPrinter* FPrinterDevicePrinter = nullptr;  // its "Printer", fixed for the device's life
  bool FPrinting = false;
  bool FProducing = false;
  IppPublisher* FPublisher = nullptr;
  std::string FVersion = "1.0";
  int32_t FVersionNo = 1000;
  bool FJobStarted = false;
  bool FCancelled = false;
  bool FPrinterSetupChanged = false;
  std::unique_ptr<TppPrinterSetup> FPrinterSetupSnapshot;
  std::unique_ptr<TppPrinter> FPrinter;
  TppPrintStatus FPrintStatus = TppPrintStatus::psNone;
};
