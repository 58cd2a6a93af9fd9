#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Method.h"
#include "platform/core/Threads.h"
#include "report/page/ppPage.h"
#include "report/model/ppPageRequest.h"
#include "report/model/ppCommunicator.h"
#include "report/model/ppPublisherIntf.h"

class TppDevice;

// The hub between page generation and the devices: devices register with it;
// it broadcasts job events and pages to them, merges the requests of the
// devices still waiting, serves what it can from its page cache and asks for
// the rest through OnPageRequest and report event 100.
class TppPublisher : public TppCommunicator, public IppPublisher {
  DECLARE_CLASSINFO()
public:
  explicit TppPublisher(TComponent* aOwner = nullptr);
  ~TppPublisher() override;

  void StartJob() override;
  void EndJob() override;
  void CancelJob() override;
  void ResetDevices() override;
  // Clears the cache and the merged request, then sends report event 109.
  void Reset() override;
  void ClearCache() override;
  void ResetPageRequest();
  void RequestPages() override;
  void ReceivePage(TppPage* aPage);
  void ReceivePage(IppPage& aPage) override;
  TppPublisher* Publisher() override { return this; }
  // Widens the merged request by a device's request.
  void AddPageRequest(const TppPageRequest& aPageRequest);

  std::string GetStatus() const override;
  void SetStatus(const std::string& aText) override;
  bool HasOnlyScreenDevices() const override;

  bool GetCachePages() const { return FCachePages; }
  void SetCachePages(bool aValue) override { FCachePages = aValue; }
  // The cached copy of that page, else none.
  TppPage* GetCachedPage(int32_t aAbsolutePageNo) const;
  int CachedPageCount() const { return static_cast<int>(FPageCache.size()); }
  TppPage* CachedPages(int aIndex) const { return FPageCache.at(static_cast<size_t>(aIndex)).second.get(); }

  // Registration, called through the device's SetPublisher.
  void AddDevice(TppDevice* aDevice);
  void RemoveDevice(TppDevice* aDevice);
  int DeviceCount() const { return static_cast<int>(FDevices.size()); }
  TppDevice* Devices(int aIndex) const { return FDevices.at(static_cast<size_t>(aIndex)); }

  TppPageRequest* GetPageRequest() const { return FPageRequest.get(); }
  bool GetPageRequestsGranted() const { return FPageRequestsGranted; }
  bool GetReportCompleted() const { return FReportCompleted; }
  int32_t GetAbsolutePageCount() const { return FAbsolutePageCount; }
  bool GetReadingCache() const { return FReadingCache; }
  bool GetGeneratingPages() const { return FGeneratingPages; }

  TppPublisherPageRequestEvent OnPageRequest;

private:
  enum class TBroadcast { bcCancel, bcEndJob, bcRequestPage, bcReceivePage, bcStartJob, bcReset };
  using TStack = std::pair<std::string, std::vector<TppDevice*>>;  // newest device first
  using TCachedPage = std::pair<int32_t, std::unique_ptr<TppPage>>;

  void Broadcast(TBroadcast aKind, TppPage* aPage = nullptr);
  void ProcessPageRequest();
  bool ServeFromCache();
  void CachePage(const TppPage& aPage);
  void UpdateCachedPageCounts(const TppPage& aPage);
  void FreeCachedPages();
  TStack* FindStack(const std::string& aName);
  TStack* StackHolding(const TppDevice* aDevice);

  std::vector<TppDevice*> FDevices;
  std::vector<TStack> FStacks;
  std::vector<TCachedPage> FPageCache;  // by AbsolutePageNo
  bool FCachePages = false;
  std::unique_ptr<TppPageRequest> FPageRequest;
  bool FFirstPageRequest = false;
  bool FPageRequestsGranted = false;
  bool FReportCompleted = false;
  int32_t FAbsolutePageCount = 0;
  bool FReadingCache = false;
  bool FRequestingPages = false;
  bool FGeneratingPages = false;
  TCriticalSection FLock;
};
