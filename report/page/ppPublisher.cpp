/*
 * Gathers the page requests of waiting devices into one merged request, answers it from cached
 * page copies where it can, and otherwise asks for generation through a handler and an event.
 * RequestPages opens a collection and then processes the result. Pages come back through
 * ReceivePage, whether generated or read from the cache, and are stored, passed on and checked
 * against the request there. FRequestingPages, FReadingCache and FPageRequestsGranted keep these
 * nested calls from restarting one another. Registration keeps stackable devices in named stacks
 * and lets the newest of a stack take part in broadcasts.
 */
#include "report/page/ppPublisher.h"

#include <algorithm>
#include <mutex>

#include "platform/core/SysUtils.h"
#include "report/page/ppDevice.h"

IMPLEMENT_CLASSINFO(TppPublisher, (TClassInfo::Define<TppPublisher, TppCommunicator>("TppPublisher")))

namespace {

// Sets a flag for the duration of a scope, also when it is left by an exception.
class TFlagScope {
public:
  explicit TFlagScope(bool& aFlag) : FFlag(aFlag) { FFlag = true; }
  ~TFlagScope() { FFlag = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

private:
  bool& FFlag;
};

}  // namespace

TppPublisher::TppPublisher(TComponent* aOwner)
    : TppCommunicator(aOwner), FPageRequest(std::make_unique<TppPageRequest>()) {}

TppPublisher::~TppPublisher() {
  // A device covered by a newer one of its stack is missing from FDevices, so both lists are
  // gathered here, without duplicates.
  std::vector<TppDevice*> known = FDevices;
  for (const TStack& stack : FStacks)
    for (TppDevice* device : stack.second)
      if (std::find(known.begin(), known.end(), device) == known.end()) known.push_back(device);
  // The lists are emptied first, so a RemoveDevice call made from PublisherDestroyed finds nothing
  // left to change.
  FDevices.clear();
  FStacks.clear();
  for (TppDevice* device : known) device->PublisherDestroyed(this);
}

// Broadcasts

void TppPublisher::Broadcast(TBroadcast aKind, TppPage* aPage) {
  // The lock stays held while devices and their handlers run, so a broadcast from another thread
  // waits for this one to end.
  std::lock_guard guard(FLock);
  // By index: a device may leave the list while it is being called.
  for (size_t i = 0; i < FDevices.size(); ++i) {
    TppDevice* device = FDevices[i];
    if (!device->GetActive()) continue;
    switch (aKind) {
      case TBroadcast::bcCancel:
        if (device->GetWaitingForPage()) device->CancelJob();
        break;
      case TBroadcast::bcEndJob:
        device->EndJob();
        break;
      case TBroadcast::bcRequestPage:
        if (device->GetWaitingForPage()) {
          // The handler runs before the request is read, so what it changes there still enters the
          // merged request.
          if (device->OnPageRequest) device->OnPageRequest(device);
          AddPageRequest(*device->GetPageRequest());
        }
        break;
      case TBroadcast::bcReceivePage:
        if (device->GetWaitingForPage()) device->ReceivePage(aPage);
        break;
      case TBroadcast::bcStartJob:
        device->StartJob();
        break;
      case TBroadcast::bcReset:
        device->Reset();
        break;
    }
  }
}

void TppPublisher::StartJob() { Broadcast(TBroadcast::bcStartJob); }

void TppPublisher::EndJob() {
  FGeneratingPages = false;
  Broadcast(TBroadcast::bcEndJob);
  ResetPageRequest();
}

void TppPublisher::CancelJob() { Broadcast(TBroadcast::bcCancel); }

void TppPublisher::ResetDevices() { Broadcast(TBroadcast::bcReset); }

void TppPublisher::Reset() {
  ClearCache();
  ResetPageRequest();
  SendEventNotify(this, TppEventID::evPublisherReset, nullptr);
}

void TppPublisher::ClearCache() {
  // Without the completed flag and the count, requests for all pages or for the last page go to
  // generation again.
  FReportCompleted = false;
  FAbsolutePageCount = 0;
  FPageRequestsGranted = false;
  FreeCachedPages();
}

void TppPublisher::ResetPageRequest() {
  FFirstPageRequest = true;
  FPageRequest->Reset();
}

// Page requests

void TppPublisher::RequestPages() {
  FFirstPageRequest = true;
  {
    // While this flag is up, AddPageRequest keeps the collection open and ProcessPageRequest
    // returns at once, so a half-merged request is not acted on. The scope must end before the
    // call below.
    TFlagScope requesting(FRequestingPages);
    Broadcast(TBroadcast::bcRequestPage);
  }
  FGeneratingPages = true;
  ProcessPageRequest();
}

// The first request of a collection replaces the merged one and later ones widen it. A merged
// request for all pages cannot grow, so merging is skipped then. Each addition withdraws the
// granted state, which lets ProcessPageRequest act again.
void TppPublisher::AddPageRequest(const TppPageRequest& aPageRequest) {
  // A request arriving outside a collection starts a new merged request.
  if (!FFirstPageRequest && !FRequestingPages && !FGeneratingPages) FFirstPageRequest = true;
  FPageRequestsGranted = false;
  if (FFirstPageRequest) {
    FFirstPageRequest = false;
    FPageRequest->Assign(&aPageRequest);
  } else if (FPageRequest->GetPageSetting() != TppPageSettingType::psAll) {
    FPageRequest->Merge(aPageRequest);
  }
}

void TppPublisher::ProcessPageRequest() {
  if (FRequestingPages || FPageRequestsGranted) return;
  // The returned value replaces what ReceivePage stored in the flag while cached pages were being
  // served.
  FPageRequestsGranted = ServeFromCache();
  if (FPageRequestsGranted) return;
  if (OnPageRequest) OnPageRequest(this, FPageRequest.get());
  SendEventNotify(this, TppEventID::evPagesNeeded, nullptr);
}

// True means the merged request is fully served. False sends the request on to generation, even if
// some pages of a list were already delivered from the cache.
bool TppPublisher::ServeFromCache() {
  if (!FCachePages) return false;
  // Keeps CachePage from storing a page over itself, which would free the very object that
  // ReceivePage is still sending out.
  TFlagScope reading(FReadingCache);
  switch (FPageRequest->GetPageSetting()) {
    case TppPageSettingType::psAll: {
      TppPage* first = GetCachedPage(1);
      // Needs a finished report and a full cache: with 9 pages cached while page 1 reports 10, the
      // whole request goes to generation. UpdateCachedPageCounts keeps the count of page 1
      // current.
      if (!FReportCompleted || !first || CachedPageCount() != first->GetAbsolutePageCount()) return false;
      const int32_t count = first->GetAbsolutePageCount();
      for (int32_t pageNo = 1; pageNo <= count; ++pageNo)
        if (TppPage* page = GetCachedPage(pageNo)) ReceivePage(page);
      return true;
    }
    case TppPageSettingType::psPageList: {
      // Copied: serving a page may reset the merged request.
      TStringList list;
      list.Assign(FPageRequest->GetPageList());
      bool allCached = true;
      // An empty list counts as served, and a missing page does not stop the cached ones after it
      // from being delivered.
      for (int i = 0; i < list.Count(); ++i) {
        if (TppPage* page = GetCachedPage(StrToInt(list.Get(i))))
          ReceivePage(page);
        else
          allCached = false;
      }
      return allCached;
    }
    case TppPageSettingType::psSinglePage:
    case TppPageSettingType::psFirstPage: {
      const bool single = FPageRequest->GetPageSetting() == TppPageSettingType::psSinglePage;
      TppPage* page = GetCachedPage(single ? FPageRequest->GetPageRequested() : 1);
      if (page) ReceivePage(page);
      return page != nullptr;
    }
    case TppPageSettingType::psLastPage: {
      // The number of the last page is known once ReceivePage has seen that page; until then the
      // count is 0.
      TppPage* page = FReportCompleted ? GetCachedPage(FAbsolutePageCount) : nullptr;
      if (page) ReceivePage(page);
      return page != nullptr;
    }
    case TppPageSettingType::psPageRange:
      return false;
  }
  return false;
}

// Only pages answer the interface.
void TppPublisher::ReceivePage(IppPage& aPage) { ReceivePage(&static_cast<TppPage&>(aPage)); }

// The page must not be null and is copied into the cache before devices see it. The first last
// page to arrive fixes the absolute page count; later ones leave it alone until ClearCache.
void TppPublisher::ReceivePage(TppPage* aPage) {
  CachePage(*aPage);
  Broadcast(TBroadcast::bcReceivePage, aPage);
  FPageRequestsGranted = FPageRequest->IsComplete(*aPage);
  if (!FReportCompleted && aPage->GetLastPage()) {
    FReportCompleted = true;
    FAbsolutePageCount = aPage->GetAbsolutePageNo();
  }
  SendEventNotifyWith(TppEventID::evPublisherPageReceived, aPage);
}

// Page cache

TppPage* TppPublisher::GetCachedPage(int32_t aAbsolutePageNo) const {
  // Binary search, which relies on CachePage keeping the entries sorted. The page stays owned by
  // the cache and dies when its entry is replaced or the cache is cleared.
  auto it = std::lower_bound(FPageCache.begin(), FPageCache.end(), aAbsolutePageNo,
                             [](const TCachedPage& entry, int32_t key) { return entry.first < key; });
  return it != FPageCache.end() && it->first == aAbsolutePageNo ? it->second.get() : nullptr;
}

void TppPublisher::CachePage(const TppPage& aPage) {
  // Drafts and calculation passes are kept out, so a cached page can be served later as a finished
  // one.
  if (!FCachePages || FReadingCache || !aPage.GetFinal() || aPage.GetCalculation()) return;
  const int32_t key = aPage.GetAbsolutePageNo();
  auto copy = std::make_unique<TppPage>();
  copy->Assign(&aPage);
  copy->SetCalculation(false);
  // The lower bound is both the place of an existing entry, which is replaced, and the insertion
  // point that keeps the order.
  auto it = std::lower_bound(FPageCache.begin(), FPageCache.end(), key,
                             [](const TCachedPage& entry, int32_t k) { return entry.first < k; });
  if (it != FPageCache.end() && it->first == key)
    it->second = std::move(copy);
  else
    FPageCache.emplace(it, key, std::move(copy));
  // A single entry is the copy just made and already has the right counts.
  if (FPageCache.size() > 1) UpdateCachedPageCounts(aPage);
}

// Pages stored early carry the smaller totals known at that time. If page 1 was stored with a
// total of 1 and page 2 arrives with 2, page 1 is raised to 2 and its pending values are worked
// out again. Totals are raised here, not lowered.
void TppPublisher::UpdateCachedPageCounts(const TppPage& aPage) {
  for (TCachedPage& entry : FPageCache) {
    TppPage& cached = *entry.second;
    if (cached.GetAbsolutePageCount() >= aPage.GetAbsolutePageCount()) continue;
    cached.SetAbsolutePageCount(aPage.GetAbsolutePageCount());
    // The page count belongs to a control group, so it is passed on just within the same group.
    if (cached.GetControlGroupBreakNo() == aPage.GetControlGroupBreakNo() &&
        cached.GetPageCount() < aPage.GetPageCount())
      cached.SetPageCount(aPage.GetPageCount());
    if (cached.HasPendingValues()) cached.UpdatePendingValues(nullptr);
  }
}

void TppPublisher::FreeCachedPages() { FPageCache.clear(); }

// Status

std::string TppPublisher::GetStatus() const {
  for (TppDevice* device : FDevices)
    if (!device->GetStatus().empty()) return device->GetStatus();
  return "";
}

void TppPublisher::SetStatus(const std::string& aText) {
  for (TppDevice* device : FDevices) device->SetStatus(aText);
}

bool TppPublisher::HasOnlyScreenDevices() const {
  // True for an empty list. The class name itself is compared, so a descendant with another name
  // does not count as a screen device.
  return std::all_of(FDevices.begin(), FDevices.end(),
                     [](const TppDevice* d) { return SameText(d->ClassName(), "TppScreenDevice"); });
}

// Registration

TppPublisher::TStack* TppPublisher::FindStack(const std::string& aName) {
  for (TStack& stack : FStacks)
    if (stack.first == aName) return &stack;
  return nullptr;
}

// Searches by membership, not by name, so a device is found even if its stack name has changed
// since it was added.
TppPublisher::TStack* TppPublisher::StackHolding(const TppDevice* aDevice) {
  for (TStack& stack : FStacks)
    if (std::find(stack.second.begin(), stack.second.end(), aDevice) != stack.second.end()) return &stack;
  return nullptr;
}

// Null and already known devices are ignored, including those covered in a stack. Adding A and
// then B under one stack name gives the stack {B, A}, with B alone of the two in FDevices.
void TppPublisher::AddDevice(TppDevice* aDevice) {
  if (!aDevice || std::find(FDevices.begin(), FDevices.end(), aDevice) != FDevices.end() || StackHolding(aDevice))
    return;
  if (aDevice->GetStackable()) {
    TStack* stack = FindStack(aDevice->GetStackName());
    if (!stack) stack = &FStacks.emplace_back(aDevice->GetStackName(), std::vector<TppDevice*>{});
    if (!stack->second.empty()) {
      TppDevice* newest = stack->second.front();
      FDevices.erase(std::remove(FDevices.begin(), FDevices.end(), newest), FDevices.end());
    }
    stack->second.insert(stack->second.begin(), aDevice);
  }
  FDevices.push_back(aDevice);
}

// Undoes AddDevice: taking B out of the stack {B, A} puts A back at the end of FDevices, while
// taking out the covered A changes nothing but the stack.
void TppPublisher::RemoveDevice(TppDevice* aDevice) {
  FDevices.erase(std::remove(FDevices.begin(), FDevices.end(), aDevice), FDevices.end());
  TStack* stack = StackHolding(aDevice);
  if (!stack) return;
  std::vector<TppDevice*>& members = stack->second;
  const bool wasNewest = members.front() == aDevice;
  members.erase(std::remove(members.begin(), members.end(), aDevice), members.end());
  if (wasNewest && !members.empty()) FDevices.push_back(members.front());
  // Empty stacks are dropped, so front() above has a member to look at. The erase comes last
  // because it invalidates both stack and members.
  if (members.empty())
    FStacks.erase(FStacks.begin() + (stack - FStacks.data()));
}
