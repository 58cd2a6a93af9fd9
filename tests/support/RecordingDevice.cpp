/*
 * Logs the number of each page that arrives, then deep-copies the requested, unskipped ones and
 * draws the copy, so FDrawn lists commands in the order of FPages. Start and end events depend on
 * the busy state.
 */
#include "tests/support/RecordingDevice.h"

IMPLEMENT_CLASSINFO(TRecordingDevice, (TClassInfo::Define<TRecordingDevice, TppDevice>("TRecordingDevice")))

TRecordingDevice::TRecordingDevice(TComponent* aOwner) : TppDevice(aOwner) {}

void TRecordingDevice::ReceivePage(TppPage* aPage) {
  TppDevice::ReceivePage(aPage);
  FReceived.push_back(aPage->GetAbsolutePageNo());
  if (!GetPageIsRequested() || GetPageIsSkipped()) return;
  auto copy = std::make_unique<TppPage>();
  copy->Assign(aPage);
  DrawPage(copy.get());
  FPages.push_back(std::move(copy));
}

bool TRecordingDevice::Draw(TppDrawCommand* aDrawCommand) {
  FDrawn.push_back(aDrawCommand->ClassName());
  return true;
}

void TRecordingDevice::StartJob() {
  // Read before the base call, which may change the busy state; a second StartJob during a job
  // adds no event.
  if (!GetBusy()) FJobEvents.push_back("StartJob");
  TppDevice::StartJob();
}

void TRecordingDevice::EndJob() {
  if (GetBusy()) FJobEvents.push_back("EndJob");
  TppDevice::EndJob();
}

void TRecordingDevice::CancelJob() {
  FJobEvents.push_back("CancelJob");
  TppDevice::CancelJob();
}

std::vector<int> TRecordingDevice::PageNumbers() const {
  std::vector<int> numbers;
  for (const auto& page : FPages) numbers.push_back(page->GetAbsolutePageNo());
  return numbers;
}

void TRecordingDevice::Clear() {
  FPages.clear();
  FReceived.clear();
  FDrawn.clear();
  FJobEvents.clear();
}
