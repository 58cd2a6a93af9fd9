/*
 * Prints reports on a worker thread from a snapshot, so the caller's report is no longer needed
 * once its request is built. The manager builds the request and queues it, and the queue hands its
 * front request to a thread. The worker makes a new instance of the report's owner, loads the
 * request into the report found there and prints it. Its end is passed to the main thread, where
 * the queue drops the request, starts the next one and lets the manager raise its events. A
 * request must outlive its worker, so a flush moves it into the thread instead of freeing it.
 */
#include "report/templates/ppBackgroundPrint.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>

#include "platform/core/Application.h"
#include "platform/core/Threads.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppProducer.h"
#include "report/model/ppReport.h"
#include "report/model/ppUtils.h"
#include "report/page/ppDevice.h"
#include "report/page/ppPublisher.h"
#include "report/templates/ppTemplate.h"

namespace {

constexpr int kContainerWaits = 40;  // of 250 ms: 10 seconds
constexpr auto kContainerWait = std::chrono::milliseconds(250);

// Null for a producer that is no TppCustomReport or whose template is no TppTemplate; saving and
// loading then do nothing.
TppTemplate* TemplateOf(TppProducer& aReport) {
  auto* report = dynamic_cast<TppCustomReport*>(&aReport);
  return report ? dynamic_cast<TppTemplate*>(report->GetTemplate()) : nullptr;
}

// The template's second listener hears nothing of a background copy.
class TQuietTemplate {
public:
  explicit TQuietTemplate(TppTemplate& aTemplate) : FTemplate(aTemplate), FWas(aTemplate.SecondaryEventsEnabled) {
    FTemplate.SecondaryEventsEnabled = false;
  }
  // Puts back the earlier value rather than true, also when saving or loading throws.
  ~TQuietTemplate() { FTemplate.SecondaryEventsEnabled = FWas; }
  TQuietTemplate(const TQuietTemplate&) = delete;
  TQuietTemplate& operator=(const TQuietTemplate&) = delete;

private:
  TppTemplate& FTemplate;
  bool FWas;
};

}  // namespace

// The report's template and search fields, as the request carries them.
namespace TppReportTemplateRTTI {

void SaveTemplate(TppProducer& aReport, TStream& aStream) {
  if (TppTemplate* tmpl = TemplateOf(aReport)) {
    TQuietTemplate quiet(*tmpl);
    tmpl->SaveToStream(aStream);
  }
}

void LoadTemplate(TppProducer& aReport, TStream& aStream) {
  if (TppTemplate* tmpl = TemplateOf(aReport)) {
    TQuietTemplate quiet(*tmpl);
    // Loading has to begin at the head of the stream, wherever saving left the position.
    aStream.SetPosition(0);
    tmpl->LoadFromStream(aStream);
  }
}

}  // namespace TppReportTemplateRTTI

namespace TppAutoSearchRTTI {

int GetAutoSearchFieldCount(TppProducer& aReport) {
  auto* report = dynamic_cast<TppReport*>(&aReport);
  return report ? report->AutoSearchFieldCount() : 0;
}

bool HasAutoSearchFields(TppProducer& aReport) { return GetAutoSearchFieldCount(aReport) != 0; }

void SaveAutoSearchFields(TppProducer& aReport, TppAutoSearchGroups& aGroups) {
  // Emptied before the check, so a report without search fields leaves no groups from an earlier
  // save.
  aGroups.FreeGroups();
  if (!HasAutoSearchFields(aReport)) return;
  // The count is nonzero only when the producer is a TppReport, so the static_cast holds.
  auto& report = static_cast<TppReport&>(aReport);
  std::vector<TppAutoSearchField*> copies;
  for (int i = 0; i < report.AutoSearchFieldCount(); ++i) {
    auto* copy = new TppAutoSearchField(&aGroups);
    copy->Assign(report.AutoSearchFields(i));
    copies.push_back(copy);
  }
  aGroups.BuildGroups(copies);
}

// Fields are matched by position, not by name, so both sides need the same count and order. The
// count is checked before the first field is changed.
void CopyAutoSearchFields(TppReport& aReport, const std::vector<TppAutoSearchField*>& aFields) {
  if (aReport.AutoSearchFieldCount() != static_cast<int>(aFields.size()))
    throw EBackgroundPrintError(
        "TppAutoSearchRTTI.CopyAutoSearchFields: The report in the background thread has different autosearch "
        "fields than the request.");
  for (size_t i = 0; i < aFields.size(); ++i) aReport.AutoSearchFields(static_cast<int>(i))->Assign(aFields[i]);
}

void CreateAutoSearchFields(TppReport& aReport, const std::vector<TppAutoSearchField*>& aFields) {
  for (const TppAutoSearchField* item : aFields) {
    TppAutoSearchField* field =
        aReport.CreateAutoSearchField(item->TableName(), item->FieldName(), item->FieldAlias(), item->DataType(),
                                      item->SearchOperator(), item->SearchExpression(), item->Mandatory());
    // Creation takes only the main properties; Assign brings over the rest the field copies. A
    // null result is skipped.
    if (field) field->Assign(item);
  }
}

// A report that already has fields, for example from its owner or the loaded template, gets the
// values copied into them; one without fields has them created. The groups are emptied at the end,
// so a request can fill only one report.
void RestoreAutoSearchFields(TppProducer& aReport, TppAutoSearchGroups& aGroups) {
  std::vector<TppAutoSearchField*> fields;
  aGroups.GetFields(fields);
  auto* report = dynamic_cast<TppReport*>(&aReport);
  if (!fields.empty() && report) {
    if (report->AutoSearchFieldCount() > 0)
      CopyAutoSearchFields(*report, fields);
    else
      CreateAutoSearchFields(*report, fields);
  }
  aGroups.FreeGroups();  // the request's copies are consumed
}

}  // namespace TppAutoSearchRTTI

// TppBackgroundPrintRequest

TppBackgroundPrintRequest::TppBackgroundPrintRequest(TppProducer* aProducer, const TppPageRequest* aPageRequest,
                                                     const std::string& aDeviceType, const std::string& aTextFileName,
                                                     const std::string& aArchiveFileName) {
  if (!aProducer)
    throw EBackgroundPrintError(
        "TppBackgroundPrintRequest.Create: Producer cannot be nil for background printing.");
  // The worker creates a new object of the owner's class and finds the producer in it by name, so
  // a producer without an owner could not be rebuilt.
  if (!aProducer->Owner())
    throw EBackgroundPrintError(
        "TppBackgroundPrintRequest.Create: Owner of producer cannot be nil for background printing.");
  ProducerName = aProducer->Name();
  DeviceType = aDeviceType;
  if (SameText(DeviceType, ppScreenDeviceName))
    throw EBackgroundPrintError(
        "TppBackgroundPrintRequest.Create: The producer's device cannot be a screen device for background printing.");
  OwnerClass = &aProducer->Owner()->ClassType();
  if (aPageRequest) PageRequest.Assign(aPageRequest);
  PrinterSetup.Assign(aProducer->GetPrinterSetup());
  ArchiveFileName = aArchiveFileName;
  TextFileName = aTextFileName;
  TppReportTemplateRTTI::SaveTemplate(*aProducer, ReportStream);
  TppAutoSearchRTTI::SaveAutoSearchFields(*aProducer, AutoSearchGroups);
}

TppBackgroundPrintRequest::~TppBackgroundPrintRequest() = default;

// TppBackgroundContainerAdapter

// A fresh instance of the report's owner with the request loaded into its
// report. Its embedded listener gives the report's devices the request's pages
// when printing starts, and stops the report at a page once asked to.
class TppBackgroundContainerAdapter : public TppCommunicator {
public:
  // FCancel is kept as a reference, so the flag must outlive the adapter. The write lock on the
  // global name space is held to the end of the constructor and so covers both creating the
  // container and loading the template.
  TppBackgroundContainerAdapter(TppBackgroundPrintRequest& aRequest, const std::atomic<bool>& aCancel)
      : FCancel(aCancel) {
    EventMask().Include(TppEventID::evBeforePrint);
    EventMask().Include(TppEventID::evPublisherPageReceived);
    TWriteLock lock(GlobalNameSpace());
    CreateContainer(aRequest);
    // Whenever CreateContainer returns without a report it has set the error message, which the
    // worker checks through ErrorFlag.
    if (!FReport) return;
    TppReportTemplateRTTI::LoadTemplate(*FReport, aRequest.ReportStream);
    TppAutoSearchRTTI::RestoreAutoSearchFields(*FReport, aRequest.AutoSearchGroups);
    FPageRequest.Assign(&aRequest.PageRequest);
    // From here on the request's settings are applied after the template is loaded, so they
    // replace whatever the template set for the same properties.
    FReport->AddEventNotify(this);
    FReport->SetArchiveFileName(aRequest.ArchiveFileName);
    FReport->SetDeviceType(aRequest.DeviceType);
    FReport->SetEnableProcessMessages(false);
    FReport->SetPrinterSetup(&aRequest.PrinterSetup);
    FReport->SetShowAutoSearchDialog(false);
    FReport->SetShowCancelDialog(false);
    FReport->SetShowPrintDialog(false);
    FReport->SetTextFileName(aRequest.TextFileName);
  }
  ~TppBackgroundContainerAdapter() override {
    TWriteLock lock(GlobalNameSpace());
    // The listener is taken off while the report and its publisher still exist; both pointers are
    // last used here, before the container is freed.
    if (FReport) FReport->RemoveEventNotify(this);
    if (FPublisher) FPublisher->RemoveEventNotify(this);
    FContainer.reset();
  }

  TppProducer* Report() const { return FReport; }
  bool ErrorFlag() const { return !FErrorMessage.empty(); }
  const std::string& ErrorMessage() const { return FErrorMessage; }

  void EventNotify(TppCommunicator* aSender, TppEventID aEventID, TraParamList* aParams) override {
    TppCommunicator::EventNotify(aSender, aEventID, aParams);
    if (aEventID == TppEventID::evBeforePrint && aSender == FReport) {
      TppPublisher* publisher = FReport->Publisher();
      for (int i = 0; i < publisher->DeviceCount(); ++i) publisher->Devices(i)->SetPageRequest(&FPageRequest);
      // The publisher is joined once, so a second evBeforePrint from the same one adds no second
      // listener.
      if (FPublisher != publisher) {
        FPublisher = publisher;
        FPublisher->AddEventNotify(this);
      }
    }
    // This runs on the worker and reads the flag the other thread sets. Checking Cancelled first
    // keeps later pages from cancelling again.
    if (aEventID == TppEventID::evPublisherPageReceived && FCancel && !FReport->Cancelled()) FReport->Cancel();
  }

private:
  void CreateContainer(const TppBackgroundPrintRequest& aRequest) {
    static const std::string kWhere = "TppBackgroundContainerAdapter.CreateContainer: ";
    if (!aRequest.OwnerClass) {
      FErrorMessage = kWhere + "Request.OwnerClass cannot be nil.";
      return;
    }
    const std::string className = aRequest.OwnerClass->ClassName();
    // The new object stays in this local pointer until every check has passed, so each early
    // return frees it.
    std::unique_ptr<TObject> instance;
    try {
      instance.reset(aRequest.OwnerClass->Create(nullptr));
    } catch (const Exception& e) {
      FErrorMessage = std::string(e.ClassName()) + ": " + e.Message();
      return;
    }
    auto* owner = dynamic_cast<TComponent*>(instance.get());
    if (!owner) {
      FErrorMessage = kWhere + "Cannot create container: " + className;
      return;
    }
    TComponent* found = owner->FindComponent(aRequest.ProducerName);
    if (!found) {
      FErrorMessage = kWhere + "Cannot find producer in owner: " + aRequest.ProducerName;
      return;
    }
    FReport = dynamic_cast<TppProducer*>(found);
    if (!FReport) {
      FErrorMessage = kWhere + "Component found for " + aRequest.ProducerName + " is not a TppProducer: " +
                      found->ClassName();
      return;
    }
    // FReport points into this container and stays valid only as long as the container does. The
    // cast is sound because the dynamic_cast above succeeded on the same object.
    FContainer.reset(static_cast<TComponent*>(instance.release()));
  }

  const std::atomic<bool>& FCancel;
  std::unique_ptr<TComponent> FContainer;
  TppProducer* FReport = nullptr;
  TppPublisher* FPublisher = nullptr;
  TppPageRequest FPageRequest;
  std::string FErrorMessage;
};

// TppBackgroundPrintThread

TppBackgroundPrintThread::TppBackgroundPrintThread(TNotifyEvent aOnTerminate) : FOnTerminate(aOnTerminate) {}

TppBackgroundPrintThread::~TppBackgroundPrintThread() {
  // A std::thread destroyed while joinable ends the program, so deleting this object waits until
  // the worker has returned.
  if (FWorker.joinable()) FWorker.join();
}

void TppBackgroundPrintThread::AdoptRequest(std::unique_ptr<TppBackgroundPrintRequest> aRequest) {
  // Moving the unique_ptr leaves the request at the same address, so the FRequest pointer the
  // worker is using stays valid.
  FAdopted = std::move(aRequest);
}

void TppBackgroundPrintThread::ContainerReady() {
  {
    // The flag changes under the lock that the waiting thread holds while testing it, so the
    // signal cannot fall between its test and its sleep.
    std::lock_guard guard(FLock);
    FContainerReady = true;
  }
  FSignal.notify_all();
}

// Looked at before printing starts and at each page the publisher receives, so a page already
// under way is finished first.
void TppBackgroundPrintThread::CancelReport() { FCancel = true; }

void TppBackgroundPrintThread::PrintInBackground(TppBackgroundPrintRequest* aRequest) {
  FRequest = aRequest;
  // Cleared before the worker starts, as the worker may be ready before the wait below begins.
  FContainerReady = false;
  FWorker = std::thread(&TppBackgroundPrintThread::Execute, this);
  std::unique_lock lock(FLock);
  for (int wait = 0; wait < kContainerWaits && !FContainerReady; ++wait) {
    if (FSignal.wait_for(lock, kContainerWait, [this] { return FContainerReady; })) break;
    // The user interface stays alive while the worker makes its container.
    lock.unlock();
    // The lock is released meanwhile because ContainerReady needs it to set the flag.
    Application::ProcessMessages();
    lock.lock();
  }
  if (FContainerReady) return;
  // Running out of time only records an error; the worker is not stopped and may still print.
  FErrorFlag = true;
  FTimedOut = true;
  // Four waits of 250 ms make a second, so 40 / 4 gives the 10 in the message. The divisor has to
  // change along with kContainerWait.
  FErrorMessage = "TppBackgroundPrintThread.PrintInBackground: " + std::to_string(kContainerWaits / 4) +
                  " second timeout exceeded for background printing thread to create report container";
}

void TppBackgroundPrintThread::Execute() {
  // The lowest priority: the worker takes what the main thread leaves.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
  std::string error;
  ppBeginBackgroundWork();
  try {
    // Declared inside the outer try, so the container is freed on this thread before
    // ppEndBackgroundWork is called.
    std::unique_ptr<TppBackgroundContainerAdapter> adapter;
    try {
      adapter = std::make_unique<TppBackgroundContainerAdapter>(*FRequest, FCancel);
      if (adapter->ErrorFlag()) {
        error = adapter->ErrorMessage();
        adapter.reset();
      }
    } catch (...) {
      // The caller is waiting for this signal; without it a failed start would hold it for the
      // full 10 seconds.
      ContainerReady();
      throw;
    }
    ContainerReady();
    if (adapter && adapter->Report() && !FCancel) {
      TppProducer& report = *adapter->Report();
      // The report's own settings may ask for background printing, but here Print has to do its
      // work on this thread.
      report.GetBackgroundPrintSettings()->SetActive(false);
      report.GetBackgroundPrintSettings()->SetEnabled(false);
      try {
        report.Print();
      } catch (const Exception& e) {
        error = "TppBackgroundReportGenerator.ProcessRequest: Cannot Generate Report\r\n" + e.Message();
      }
    }
  } catch (...) {
    // Anything else ends the worker quietly, without a report.
  }
  ppEndBackgroundWork();
  {
    std::lock_guard guard(FLock);
    if (!error.empty()) {
      FErrorFlag = true;
      // A worker's own error replaces a timeout recorded earlier, so it is reported as a plain
      // error.
      FTimedOut = false;
      FErrorMessage = error;
    }
  }
  // Queued last, once the result fields are set, because the handler on the main thread reads them
  // and may then delete this object.
  QueueOnMainThread([this] { FOnTerminate(this); });
}

// TppBackgroundPrintQueue

TppBackgroundPrintQueue::TppBackgroundPrintQueue() = default;

TppBackgroundPrintQueue::~TppBackgroundPrintQueue() { Flush(); }

// Only the latest error is kept until ClearError.
void TppBackgroundPrintQueue::RecordError(const std::string& aMessage, bool aTimeout) {
  FErrorFlag = true;
  FErrorIsTimeout = aTimeout;
  FErrorMessage = aMessage;
}

void TppBackgroundPrintQueue::ClearError() {
  std::lock_guard guard(FLock);
  FErrorFlag = false;
  FErrorIsTimeout = false;
  FErrorMessage.clear();
}

void TppBackgroundPrintQueue::Add(std::unique_ptr<TppBackgroundPrintRequest> aRequest) {
  std::lock_guard guard(FLock);
  if (!aRequest) {
    RecordError("TppBackgroundPrintQueue.Add: The background print request may not be nil.");
    return;
  }
  FRequests.push_back(std::move(aRequest));
  // Only a request that finds the queue empty starts at once, and Add then returns when the
  // container is ready or the wait has run out. A second or third request just waits its turn.
  if (FRequests.size() == 1) StartNextRequest();
}

int TppBackgroundPrintQueue::Count() {
  std::lock_guard guard(FLock);
  return static_cast<int>(FRequests.size());
}

void TppBackgroundPrintQueue::StartNextRequest() {
  if (FRequests.empty()) return;
  FFlushing = false;
  FThread = std::make_unique<TppBackgroundPrintThread>(
      TNotifyEvent(this, &TppBackgroundPrintQueue::PrintingThreadTerminateEvent));
  // The front request stays in the list while it prints. Later additions may move the unique_ptrs
  // within the vector but not the request they point to.
  FThread->PrintInBackground(FRequests.front().get());
}

void TppBackgroundPrintQueue::Flush() {
  std::lock_guard guard(FLock);
  FFlushing = true;
  if (FThread) {
    // The worker still reads its request: the thread keeps it until it ends.
    FThread->CancelReport();
    // Must come before the clear below, which would free the request under the running worker.
    if (!FRequests.empty()) FThread->AdoptRequest(std::move(FRequests.front()));
    // FThread is now null, so this worker's end is later recognised as that of a flushed thread.
    FFlushedThreads.push_back(std::move(FThread));
  }
  FRequests.clear();
  FFlushing = false;
}

void TppBackgroundPrintQueue::PrintingThreadTerminateEvent(TObject* aSender) {
  std::lock_guard guard(FLock);
  auto* thread = dynamic_cast<TppBackgroundPrintThread*>(aSender);
  if (!thread) {
    RecordError(
        "TppBackgroundPrintManager.PrintingThreadTerminateEvent: Sender of thread OnTerminate is not a "
        "TppBackgroundPrintThread");
  } else if (thread != FThread.get()) {
    // A flushed worker: its requests are gone already.
    std::erase_if(FFlushedThreads, [&](const auto& aThread) { return aThread.get() == thread; });
    // A flushed worker's end raises no event and starts nothing; its errors are dropped with it.
    return;
  } else if (!FFlushing && !FRequests.empty()) {
    // The error is copied into the queue before the reset below destroys the thread that holds it.
    if (thread->ErrorFlag()) RecordError(thread->ErrorMessage(), thread->TimedOut());
    FRequests.erase(FRequests.begin());
    FThread.reset();
    StartNextRequest();
  }
  // The next request has already been started at this point, and the finished one no longer
  // counts.
  if (OnThreadDone) OnThreadDone(this);
}

// TppBackgroundPrintManager

TppBackgroundPrintManager::TppBackgroundPrintManager() {
  FQueue.OnThreadDone = TNotifyEvent(this, &TppBackgroundPrintManager::ThreadDone);
}

TppBackgroundPrintManager::~TppBackgroundPrintManager() { FlushQueue(); }

// A producer of the wrong class, or nil, throws to the caller. An EBackgroundPrintError from
// building the request is caught instead and flushes the queue, including the requests already
// waiting.
void TppBackgroundPrintManager::Print(TppProducer* aProducer, const TppPageRequest* aPageRequest,
                                      const std::string& aDeviceType, const std::string& aTextFileName,
                                      const std::string& aArchiveFileName) {
  std::lock_guard guard(FLock);
  if (!dynamic_cast<TppCustomReport*>(aProducer))
    throw EBackgroundPrintError("TppBackgroundPrintManager.Print: Background printing not supported for " +
                                std::string(aProducer ? aProducer->ClassName() : "nil"));
  try {
    FQueue.Add(std::make_unique<TppBackgroundPrintRequest>(aProducer, aPageRequest, aDeviceType, aTextFileName,
                                                           aArchiveFileName));
  } catch (const EBackgroundPrintError&) {
    FQueue.Flush();
  }
}

void TppBackgroundPrintManager::FlushQueue() {
  std::lock_guard guard(FLock);
  FQueue.Flush();
}

int TppBackgroundPrintManager::RequestCount() {
  std::lock_guard guard(FLock);
  return FQueue.Count();
}

void TppBackgroundPrintManager::ThreadDone(TObject*) {
  if (FQueue.ErrorFlag()) {
    // A copy is needed because ErrorMessage returns a reference to the string that ClearError
    // empties.
    const std::string message = FQueue.ErrorMessage();
    const bool timeout = FQueue.ErrorIsTimeout();
    // Cleared before the handlers run, so the same error is not reported again when the next
    // worker ends.
    FQueue.ClearError();
    if (OnPrintError) {
      if (timeout)
        OnPrintError(this, EBackgroundPrintTimeoutError(message));
      else
        OnPrintError(this, EBackgroundPrintError(message));
    } else {
      Application::MessageBox(message, Application::Title(), MB_OK | MB_ICONWARNING);
    }
  }
  if (OnRequestDone) OnRequestDone(this);
  // With two requests queued, the first to end leaves a count of 1 and raises only OnRequestDone;
  // the second leaves 0 and raises OnQueueDone as well.
  if (OnQueueDone && FQueue.Count() == 0) OnQueueDone(this);
}

TppBackgroundPrintManager& ppBackgroundPrintManager() {
  // Created at the first call and destroyed at program exit, where its destructor flushes the
  // queue.
  static TppBackgroundPrintManager manager;
  return manager;
}

void ppRegisterBackgroundPrinting() {
  ppSetBackgroundPrintHandler([](TppProducer* aProducer, const TppPageRequest* aPageRequest,
                                 const std::string& aTextFileName, const std::string& aArchiveFileName,
                                 const std::string& aDeviceType) {
    // The handler receives text file, archive file and device type, while Print wants the device
    // type first. All three are strings, so the compiler would not notice a swap.
    ppBackgroundPrintManager().Print(aProducer, aPageRequest, aDeviceType, aTextFileName, aArchiveFileName);
  });
}

void ppUnregisterBackgroundPrinting() { ppSetBackgroundPrintHandler(nullptr); }
