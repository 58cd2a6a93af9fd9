#pragma once
#include <vector>

#include "platform/core/StringList.h"

class TppRegList;

// Hears of every entry added to or deleted from a TppRegList.
class TppRegListSubscriber : public TObject {
  DECLARE_CLASSINFO()
public:
  // Fires OnNotify, with the subscriber as sender, when it is set.
  virtual void Notify(TppRegList* aList);
  TNotifyEvent OnNotify;
};

// A string list of names with an object each that tells its subscribers,
// in subscription order, about every entry added (AddObject) or deleted.
// Subscribers are not owned.
class TppRegList : public TStringList {
  DECLARE_CLASSINFO()
public:
  int AddObject(const std::string& s, TObject* object) override;
  void Delete(int index) override;
  void AddSubscriber(TppRegListSubscriber* aSubscriber);
  void RemoveSubscriber(TppRegListSubscriber* aSubscriber);
  int SubscriberCount() const { return static_cast<int>(FSubscribers.size()); }

private:
  void NotifySubscribers();

  std::vector<TppRegListSubscriber*> FSubscribers;
};
