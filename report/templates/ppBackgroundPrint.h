#pragma once
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Method.h"
#include "platform/core/Streams.h"
#include "report/data/ppASField.h"
#include "report/model/ppPrinterSetup.h"
#include "report/model/ppPageRequest.h"

class Exception;
class TppCustomReport;
class TppProducer;

using TppPrintErrorEvent = TEvent<void(TObject* Sender, const Exception& aError)>;

// What a background print needs of a report, taken on the main thread: the
// template in memory, the printer setup, the page request, device and file
// names, and copies of the search values.
class TppBackgroundPrintRequest {
public:
  TppBackgroundPrintRequest(TppProducer* aProducer, const TppPageRequest* aPageRequest, const std::string& aDeviceType,
                            const std::string& aTextFileName, const std::string& aArchiveFileName);
  ~TppBackgroundPrintRequest();
  TppBackgroundPrintRequest(const TppBackgroundPrintRequest&) = delete;
  TppBackgroundPrintRequest& operator=(const TppBackgroundPrintRequest&) = delete;

  std::string ProducerName;
  std::string DeviceType;
  const TClassInfo* OwnerClass = nullptr;
  TppPageRequest PageRequest;
  TppPrinterSetup PrinterSetup{nullptr};
  std::string ArchiveFileName;
  std::string TextFileName;
  TMemoryStream ReportStream;
  TppAutoSearchGroups AutoSearchGroups;
};

// One request printed on a worker thread of the lowest priority. The calling
// thread waits up to 10 seconds for the worker to have its container; the
// worker's end is handed to the main thread's message loop.
class TppBackgroundPrintThread : public TObject {
public:
  explicit TppBackgroundPrintThread(TNotifyEvent aOnTerminate);
  ~TppBackgroundPrintThread() override;  // joins the worker
  TppBackgroundPrintThread(const TppBackgroundPrintThread&) = delete;
  TppBackgroundPrintThread& operator=(const TppBackgroundPrintThread&) = delete;

  // Starts the worker for the request and waits for its container.
  void PrintInBackground(TppBackgroundPrintRequest* aRequest);
  // Asks the report on the worker to stop; it stops at its next page.
  void CancelReport();
  // The thread keeps the request alive until it ends (a flushed queue hands it over).
  void AdoptRequest(std::unique_ptr<TppBackgroundPrintRequest> aRequest);

  bool ErrorFlag() const { return FErrorFlag; }
  const std::string& ErrorMessage() const { return FErrorMessage; }
  bool TimedOut() const { return FTimedOut; }
  std::thread::id WorkerID() const { return FWorker.get_id(); }

private:
  void Execute();
  void ContainerReady();

  TNotifyEvent FOnTerminate;
  TppBackgroundPrintRequest* FRequest = nullptr;
  std::unique_ptr<TppBackgroundPrintRequest> FAdopted;
  std::mutex FLock;
  std::condition_variable FSignal;
  bool FContainerReady = false;
  std::atomic<bool> FCancel{false};
  bool FErrorFlag = false;
  std::string FErrorMessage;
  bool FTimedOut = false;
  std::thread FWorker;
};

// The requests waiting to print; the first is the one printing.
class TppBackgroundPrintQueue : public TObject {
public:
  TppBackgroundPrintQueue();
  ~TppBackgroundPrintQueue() override;

  void Add(std::unique_ptr<TppBackgroundPrintRequest> aRequest);
  void Flush();
  int Count();
  // On the main thread, when a worker ends.
  void PrintingThreadTerminateEvent(TObject* aSender);

  bool ErrorFlag() const { return FErrorFlag; }
  const std::string& ErrorMessage() const { return FErrorMessage; }
  bool ErrorIsTimeout() const { return FErrorIsTimeout; }
  void ClearError();

  TNotifyEvent OnThreadDone;

private:
  void StartNextRequest();
  void RecordError(const std::string& aMessage, bool aTimeout = false);

  std::recursive_mutex FLock;
  bool FFlushing = false;
  bool FErrorFlag = false;
  bool FErrorIsTimeout = false;
  std::string FErrorMessage;
  std::vector<std::unique_ptr<TppBackgroundPrintRequest>> FRequests;
  std::unique_ptr<TppBackgroundPrintThread> FThread;
  // Flushed threads still running: each goes when its end reaches the main thread.
  std::vector<std::unique_ptr<TppBackgroundPrintThread>> FFlushedThreads;
};

// The process-wide manager that producers hand their background jobs to.
class TppBackgroundPrintManager : public TObject {
public:
  TppBackgroundPrintManager();
  ~TppBackgroundPrintManager() override;

  void Print(TppProducer* aProducer, const TppPageRequest* aPageRequest, const std::string& aDeviceType,
             const std::string& aTextFileName, const std::string& aArchiveFileName);
  void FlushQueue();
  int RequestCount();

  TppPrintErrorEvent OnPrintError;
  TNotifyEvent OnRequestDone;
  TNotifyEvent OnQueueDone;

private:
  void ThreadDone(TObject* aSender);

  std::recursive_mutex FLock;
  TppBackgroundPrintQueue FQueue;
};

TppBackgroundPrintManager& ppBackgroundPrintManager();

// Installs the manager as the producers' background printing and takes it out again.
void ppRegisterBackgroundPrinting();
void ppUnregisterBackgroundPrinting();
