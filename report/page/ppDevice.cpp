/*
 * Keeps the job and page state shared by output devices. RequestPages starts the publisher's job
 * and asks it for pages, ReceivePage marks each arriving page as requested or skipped, and the
 * waiting flag drops once the request is complete. RequestPages then reads that flag to decide
 * whether the publisher's job is ended. Pages reach the drawing hooks through DrawPage or
 * DrawEveryCommand.
 */
#include "report/page/ppDevice.h"

#include "report/page/ppPublisher.h"

IMPLEMENT_CLASSINFO(TppDevice, (TClassInfo::Define<TppDevice, TppCommunicator>("TppDevice")))
IMPLEMENT_CLASSINFO(TppRasterDevice, (TClassInfo::Define<TppRasterDevice, TppDevice>("TppRasterDevice")))

TppDevice::TppDevice(TComponent* aOwner)
    : TppCommunicator(aOwner), FPageRequest(std::make_unique<TppPageRequest>()) {}

TppDevice::~TppDevice() {
  // Unregisters first, so that the publisher does not keep a pointer to a destroyed device.
  if (FPublisher) FPublisher->RemoveDevice(this);
}

void TppDevice::SetStackable(bool aValue) {
  if (CanChangeStack()) FStackable = aValue;
}

void TppDevice::SetStackName(const std::string& aValue) {
  if (CanChangeStack()) FStackName = aValue;
}

void TppDevice::CancelJob() {
  FBusy = false;
  FCancelled = true;
  if (OnCancelJob) OnCancelJob(this);
}

bool TppDevice::Draw(TppDrawCommand* aDrawCommand) { return aDrawCommand && aDrawCommand->Draw(*this); }

void TppDevice::EndJob() {
  if (!FBusy) return;
  FBusy = false;
  FWaitingForPage = true;
  if (OnEndJob) OnEndJob(this);
}

void TppDevice::ReceivePage(TppPage* aPage) {
  FPageIsSkipped = false;
  FPageIsRequested = FPageRequest->IsRequested(*aPage);
  // Pages of a calculation pass are skipped whatever FinalPagesOnly answers; that answer matters
  // only for pages that are not final.
  if (aPage->GetCalculation() || (!aPage->GetFinal() && FinalPagesOnly())) FPageIsSkipped = true;
  if (OnPageReceive) OnPageReceive(this, aPage);
  SendEventNotifyWith(TppEventID::evDevicePageReceived, aPage);
  if (FWaitingForPage && aPage->GetFinal() && !aPage->GetCalculation())
    FWaitingForPage = !FPageRequest->IsComplete(*aPage);
}

void TppDevice::Reset() {
  FPageRequest->Reset();
  FCancelled = false;
  FWaitingForPage = true;
}

void TppDevice::StartJob() {
  if (FBusy) return;
  FBusy = true;
  FCancelled = false;
  if (OnStartJob) OnStartJob(this);
}

void TppDevice::DrawPage(TppPage* aPage) {
  const TppPageDef* pageDef = aPage->GetPageDef();
  for (int i = 0; i < aPage->DrawCommandCount(); ++i) {
    TppDrawCommand* command = aPage->DrawCommands(i);
    // Only the top-left corner is tested: a command that starts on the page and runs over its edge
    // is still drawn, as is one exactly on the edge.
    if (command->GetLeft() <= pageDef->mmWidth && command->GetTop() <= pageDef->mmHeight) command->Draw(this);
  }
}

void TppDevice::DrawEveryCommand(const TppPage& aPage) {
  for (int i = 0; i < aPage.DrawCommandCount(); ++i) aPage.DrawCommands(i)->Draw(*this);
}

void TppDevice::RequestPages() {
  if (!FPublisher) return;
  // Raised again because an earlier run may have left it false, which would end this job early.
  FWaitingForPage = true;
  // The local pointer sends EndJob to the publisher whose job was started, even if FPublisher
  // changes meanwhile.
  TppPublisher* publisher = FPublisher;
  try {
    publisher->StartJob();
    publisher->RequestPages();
  } catch (...) {
    if (!FWaitingForPage) publisher->EndJob();
    throw;
  }
  if (!FWaitingForPage) publisher->EndJob();
}

void TppDevice::SetPublisher(TppPublisher* aPublisher) {
  if (FPublisher) FPublisher->RemoveDevice(this);
  FPublisher = aPublisher;
  if (FPublisher) FPublisher->AddDevice(this);
  if (OnSetPublisher) OnSetPublisher(this);
}

void TppDevice::PublisherDestroyed(TppPublisher* aPublisher) {
  if (FPublisher != aPublisher) return;
  // Only forgets the pointer: RemoveDevice must not be called on a publisher in destruction.
  FPublisher = nullptr;
  if (OnSetPublisher) OnSetPublisher(this);
}

void TppDevice::SetActive(bool aValue) {
  if (!FBusy) FActive = aValue;
}

void TppDevice::SetPageRequest(const TppPageRequest* aRequest) { FPageRequest->Assign(aRequest); }

// TppDeviceSubstitutions

std::string TppDeviceSubstitutions::SubstituteFont(const std::string& aFontName) {
  static const std::pair<const char*, const char*> kSubstitutes[] = {
      {"Courier", "Courier New"}, {"Fixedsys", "Arial"}, {"Modern", "Arial"},     {"MS Sans Serif", "Arial"},
      {"MS Serif", "Courier New"}, {"Small Fonts", "Arial"}, {"System", "Arial"}, {"Terminal", "Arial"}};
  for (const auto& [name, substitute] : kSubstitutes)
    if (aFontName == name) return substitute;
  return aFontName;
}
