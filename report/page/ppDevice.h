#pragma once
#include <memory>
#include <string>

#include "platform/core/Method.h"
#include "platform/core/StringList.h"
#include "report/page/ppPage.h"
#include "report/model/ppPageRequest.h"
#include "report/model/ppCommunicator.h"
#include "report/model/ppDeviceClasses.h"
#include "report/model/ppDeviceIntf.h"

class TppDraw2DBarCode;
class TppDrawBarCode;
class TppDrawImage;
class TppDrawLine;
class TppDrawRichText;
class TppDrawShape;
class TppDrawText;
class TppOutlineDrawCommand;
class TppPublisher;

using TppPageReceiveEvent = TEvent<void(TObject* Sender, TObject* aPage)>;

// An output of a report: receives the pages the publisher broadcasts, decides
// which it wants (its page request) and draws or writes them. Concrete
// devices answer their registry name with a static DeviceName and the
// virtual GetDeviceName.
class TppDevice : public TppCommunicator, public IppDevice {
  DECLARE_CLASSINFO()
public:
  explicit TppDevice(TComponent* aOwner = nullptr);
  ~TppDevice() override;

  // Stack membership changes only while the device has no publisher and is idle.
  virtual void SetStackable(bool aValue);
  virtual void SetStackName(const std::string& aValue);
  virtual void SetStatus(const std::string& aValue) { FStatus = aValue; }
  static std::string DeviceName() { return "TppDevice"; }
  virtual std::string GetDeviceName() const { return ClassName(); }
  virtual void CancelJob();
  // Draws one command: True when drawn. The base hands it to the hook of its kind below.
  virtual bool Draw(TppDrawCommand* aDrawCommand);
  // One hook per kind of draw command, reached through the command's own Draw: a device overrides
  // the kinds it outputs and answers True when it drew. The base draws nothing.
  virtual bool DrawText(const TppDrawText&) { return false; }
  virtual bool DrawMemoText(const TppDrawText&) { return false; }
  virtual bool DrawShape(const TppDrawShape&) { return false; }
  virtual bool DrawLine(const TppDrawLine&) { return false; }
  virtual bool DrawImage(const TppDrawImage&) { return false; }
  virtual bool DrawOutline(const TppOutlineDrawCommand&) { return false; }
  virtual bool DrawBarCode(const TppDrawBarCode&) { return false; }
  virtual bool Draw2DBarCode(const TppDraw2DBarCode&) { return false; }
  virtual bool DrawRichText(const TppDrawRichText&) { return false; }
  // Draws again a command whose pending value changed.
  virtual void Redraw(TppDrawCommand*) {}
  virtual void EndJob();
  // True: pages that are not final are skipped.
  virtual bool FinalPagesOnly() const { return true; }
  // Decides whether the page is requested and whether it is skipped; a
  // concrete device calls it first and acts only on requested, unskipped pages.
  virtual void ReceivePage(TppPage* aPage);
  virtual void Reset();
  virtual void StartJob();

  // Calls Draw of every command that starts on the page.
  void DrawPage(TppPage* aPage);
  // Hands every command of the page to its hook, wherever it stands: for devices that
  // collect what they write and place it themselves.
  void DrawEveryCommand(const TppPage& aPage);
  // Starts the job through the publisher and has it serve the device's request.
  void RequestPages();

  TppDevice* Device() override { return this; }
  TppPublisher* GetPublisher() const { return FPublisher; }
  // Leaves the old publisher and registers with the new one.
  void SetPublisher(TppPublisher* aPublisher) override;
  // Told by a publisher that is being destroyed.
  void PublisherDestroyed(TppPublisher* aPublisher);

  bool GetActive() const { return FActive; }
  void SetActive(bool aValue) override;  // ignored while busy
  bool GetBusy() const { return FBusy; }
  bool GetCancelled() const { return FCancelled; }
  TObject* GetCancelDialog() const { return FCancelDialog; }
  void SetCancelDialog(TObject* aDialog) override { FCancelDialog = aDialog; }
  int32_t GetLanguageIndex() const { return FLanguageIndex; }
  void SetLanguageIndex(int32_t aValue) override { FLanguageIndex = aValue; }
  TppPageRequest* GetPageRequest() const { return FPageRequest.get(); }
  void SetPageRequest(const TppPageRequest* aRequest) override;
  void SetPageSetting(TppPageSettingType aValue) { FPageRequest->SetPageSetting(aValue); }
  bool GetPageIsRequested() const { return FPageIsRequested; }
  bool GetPageIsSkipped() const { return FPageIsSkipped; }
  bool GetStackable() const { return FStackable; }
  const std::string& GetStackName() const { return FStackName; }
  const std::string& GetStatus() const { return FStatus; }
  bool GetWaitingForPage() const { return FWaitingForPage; }

  TNotifyEvent OnStartJob;
  TNotifyEvent OnEndJob;
  TNotifyEvent OnCancelJob;
  TNotifyEvent OnPageRequest;  // before the publisher merges the device's request
  TppPageReceiveEvent OnPageReceive;
  TNotifyEvent OnSetPublisher;

protected:
  bool CanChangeStack() const { return !FPublisher && !FBusy; }

private:
  bool FActive = true;
  bool FBusy = false;
  bool FCancelled = false;
  TObject* FCancelDialog = nullptr;
  int32_t FLanguageIndex = 0;
  std::unique_ptr<TppPageRequest> FPageRequest;
  bool FPageIsRequested = false;
  bool FPageIsSkipped = false;
  bool FStackable = false;
  std::string FStackName;
  std::string FStatus;
  TppPublisher* FPublisher = nullptr;
  bool FWaitingForPage = true;
};

// The base of the devices that draw pixels (printer, screen).
class TppRasterDevice : public TppDevice {
  DECLARE_CLASSINFO()
public:
  using TppDevice::TppDevice;
};

// Font names that devices draw with in place of the faces no longer installed.
class TppDeviceSubstitutions {
public:
  // Exact (case-sensitive) names; any other name stays as it is.
  static std::string SubstituteFont(const std::string& aFontName);
};
