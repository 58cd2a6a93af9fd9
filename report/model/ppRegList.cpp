/*
 * Adds change notices to a string list: the base class changes the list first, then the
 * subscribers are called, so they see the new state but are not told which entry changed.
 */
#include "report/model/ppRegList.h"

#include <algorithm>

IMPLEMENT_CLASSINFO(TppRegListSubscriber, (TClassInfo::Define<TppRegListSubscriber, TObject>("TppRegListSubscriber")))
IMPLEMENT_CLASSINFO(TppRegList, (TClassInfo::Define<TppRegList, TStringList>("TppRegList")))

void TppRegListSubscriber::Notify(TppRegList*) {
  if (OnNotify) OnNotify(this);
}

int TppRegList::AddObject(const std::string& s, TObject* object) {
  int index = TStringList::AddObject(s, object);
  NotifySubscribers();
  return index;
}

void TppRegList::Delete(int index) {
  TStringList::Delete(index);
  NotifySubscribers();
}

void TppRegList::AddSubscriber(TppRegListSubscriber* aSubscriber) {
  // Subscribing twice has no effect, so one removal is enough.
  if (std::find(FSubscribers.begin(), FSubscribers.end(), aSubscriber) == FSubscribers.end())
    FSubscribers.push_back(aSubscriber);
}

void TppRegList::RemoveSubscriber(TppRegListSubscriber* aSubscriber) {
  std::erase(FSubscribers, aSubscriber);
}

void TppRegList::NotifySubscribers() {
  // A copy: a subscriber may leave while it is told.
  std::vector<TppRegListSubscriber*> subscribers = FSubscribers;
  // A subscriber removed during this loop is still called from the copy, so it must stay alive
  // until the loop ends.
  for (TppRegListSubscriber* subscriber : subscribers) subscriber->Notify(this);
}
