/*
 * Keeps one process-wide publisher factory and makes publishers through it, so a factory must be
 * set before ppCreatePublisher is called.
 */
#include "report/model/ppPublisherIntf.h"

#include <stdexcept>
#include <utility>

namespace {

// The function-local static is built on first use, so start-up code in other units can set the
// factory.
TppPublisherFactory& PublisherFactory() {
  static TppPublisherFactory factory;
  return factory;
}

}  // namespace

TppPublisherFactory ppSetPublisherFactory(TppPublisherFactory aFactory) {
  return std::exchange(PublisherFactory(), std::move(aFactory));
}

IppPublisher* ppCreatePublisher(TComponent* aOwner, TppPublisherPageRequestEvent aOnPageRequest) {
  const TppPublisherFactory& factory = PublisherFactory();
  if (!factory) throw std::logic_error("no publisher factory is registered (ppRegisterPage)");
  return factory(aOwner, std::move(aOnPageRequest));
}
