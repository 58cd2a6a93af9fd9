#pragma once
#include <memory>
#include <vector>

#include "report/model/ppCommunicator.h"

// One handler of a multicast event: the object and the method it runs.
using TppMulticastHandler = TEvent<void(TObject* Sender, TObject* Argument)>;

class TppMethodPointer : public TObject {
  DECLARE_CLASSINFO()
public:
  explicit TppMethodPointer(const TppMulticastHandler& handler) : FHandler(handler) {}
  TObject* Data() const { return FHandler.Data(); }
  const TppMulticastHandler& Handler() const { return FHandler; }

private:
  TppMulticastHandler FHandler;
};

// An owning list of handlers that forgets every handler of an object when
// that object is destroyed: communicators through a reference, other
// components through a free notification.
class TppMethodPointerList : public TppCommunicator {
  DECLARE_CLASSINFO()
public:
  using TppCommunicator::TppCommunicator;
  ~TppMethodPointerList() override;
  void Add(const TppMulticastHandler& handler);
  void Insert(const TppMulticastHandler& handler);  // puts it first
  // Deletes the first entry with the same object and method.
  void Remove(const TppMulticastHandler& handler);
  // Deletes every entry of the object, last first.
  void RemoveAll(TObject* object);
  int Count() const { return static_cast<int>(FItems.size()); }
  const TppMethodPointer& Items(int index) const { return *FItems.at(index); }

  void Notify(TppCommunicator* sender, TppOperationType operation) override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  void Watch(TObject* object);
  std::vector<std::unique_ptr<TppMethodPointer>> FItems;
};

// Fans one notification out to many handlers, in list order.
class TppMulticastEvent : public TObject {
  DECLARE_CLASSINFO()
public:
  TppMulticastEvent() : FList(std::make_unique<TppMethodPointerList>()) {}
  virtual void Add(const TppMulticastHandler& handler) { FList->Add(handler); }
  virtual void Insert(const TppMulticastHandler& handler) { FList->Insert(handler); }
  virtual void Remove(const TppMulticastHandler& handler) { FList->Remove(handler); }
  virtual void RemoveAll(TObject* object) { FList->RemoveAll(object); }
  // Handlers may come and go while they are called; the count is read again
  // before each call.
  virtual void Notify(TObject* sender, TObject* argument);
  bool IsEmpty() const { return FList->Count() == 0; }

private:
  std::unique_ptr<TppMethodPointerList> FList;
};
