#pragma once
#include <functional>
#include <string>

#include "platform/core/Method.h"

class IppPage;
class TComponent;
class TppPageRequest;
class TppPublisher;

// Raised when the cache cannot serve the merged request: the producer's
// page-request hook, which has the report generate pages.
using TppPublisherPageRequestEvent = TEvent<void(TObject* Sender, TppPageRequest* aPageRequest)>;

// What the producer and the report ask of the publisher between them and their devices; the page layer's
// publisher answers it and registers its maker.
class IppPublisher {
public:
  virtual ~IppPublisher() = default;
  // The publisher itself, as the producer hands it out.
  virtual TppPublisher* Publisher() = 0;
  virtual void StartJob() = 0;
  virtual void EndJob() = 0;
  virtual void CancelJob() = 0;
  virtual void ResetDevices() = 0;
  virtual void Reset() = 0;
  virtual void ClearCache() = 0;
  virtual void RequestPages() = 0;
  virtual void ReceivePage(IppPage& aPage) = 0;
  virtual std::string GetStatus() const = 0;
  virtual void SetStatus(const std::string& aText) = 0;
  virtual void SetCachePages(bool aValue) = 0;
  virtual bool HasOnlyScreenDevices() const = 0;
};

// Makes the publisher of a producer (its owner), bound to the producer's page-request hook.
using TppPublisherFactory =
    std::function<IppPublisher*(TComponent* aOwner, TppPublisherPageRequestEvent aOnPageRequest)>;
// Returns the factory it replaces.
TppPublisherFactory ppSetPublisherFactory(TppPublisherFactory aFactory);
// A logic error while no factory is set: a producer cannot work without its publisher.
IppPublisher* ppCreatePublisher(TComponent* aOwner, TppPublisherPageRequestEvent aOnPageRequest);
