/*
 * Keeps an ordered list of handlers, drops those whose object is destroyed and calls the others in
 * turn. Adding a handler also subscribes the list to the handler's object; the end of that object
 * comes back through Notify or Notification, and both lead to RemoveAll.
 */
#include "report/model/ppMulticastEvent.h"

IMPLEMENT_CLASSINFO(TppMethodPointer, (TClassInfo::Define<TppMethodPointer, TObject>("TppMethodPointer")))
IMPLEMENT_CLASSINFO(TppMethodPointerList, (TClassInfo::Define<TppMethodPointerList, TppCommunicator>("TppMethodPointerList")))
IMPLEMENT_CLASSINFO(TppMulticastEvent, (TClassInfo::Define<TppMulticastEvent, TObject>("TppMulticastEvent")))

TppMethodPointerList::~TppMethodPointerList() { Destroying(); }

void TppMethodPointerList::Watch(TObject* object) {
  // An object that passes both tests takes the communicator route only. A null object or one of
  // another kind is not watched, so its handlers stay until they are removed explicitly.
  if (auto* communicator = dynamic_cast<TppCommunicator*>(object))
    AddReference(communicator);
  else if (auto* component = dynamic_cast<TComponent*>(object))
    component->FreeNotification(this);
}

void TppMethodPointerList::Add(const TppMulticastHandler& handler) {
  FItems.push_back(std::make_unique<TppMethodPointer>(handler));
  Watch(handler.Data());
}

void TppMethodPointerList::Insert(const TppMulticastHandler& handler) {
  FItems.insert(FItems.begin(), std::make_unique<TppMethodPointer>(handler));
  Watch(handler.Data());
}

void TppMethodPointerList::Remove(const TppMulticastHandler& handler) {
  for (auto it = FItems.begin(); it != FItems.end(); ++it)
    if ((*it)->Handler() == handler) {
      // The watch on the object stays in place, as other entries of the same object still rely on
      // it.
      FItems.erase(it);
      return;
    }
}

void TppMethodPointerList::RemoveAll(TObject* object) {
  // Going backwards, an erase shifts only entries that were already checked.
  for (size_t i = FItems.size(); i-- > 0;)
    if (FItems[i]->Data() == object) FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(i));
}

void TppMethodPointerList::Notify(TppCommunicator* sender, TppOperationType operation) {
  if (operation == TppOperationType::opDestroyed) RemoveAll(sender);
  TppCommunicator::Notify(sender, operation);
}

void TppMethodPointerList::Notification(TComponent* component, TOperation operation) {
  TppCommunicator::Notification(component, operation);
  if (operation == TOperation::opRemove) RemoveAll(component);
}

void TppMulticastEvent::Notify(TObject* sender, TObject* argument) {
  for (int i = 0; i < FList->Count(); ++i) {
    // Called through a copy, because a handler may remove itself and so free its entry while the
    // call is still running.
    TppMulticastHandler handler = FList->Items(i).Handler();
    handler(sender, argument);
  }
}
