/*
 * Checks that the list tells its subscribers of adds and deletes in the order they joined, even
 * when some leave while being told. Both named subscribers share one TRecorder, which tells them
 * apart by the sender pointer.
 */
#include "report/model/ppRegList.h"

#include <gtest/gtest.h>

namespace {

// Records which subscriber heard what, in order.
class TRecorder : public TObject {
public:
  void Heard(TObject* aSender) {
    auto* subscriber = static_cast<TppRegListSubscriber*>(aSender);
    Log.push_back(subscriber == First ? "first" : "second");
    // Changes the subscriber list while the list is still working through it.
    if (LeaveOnNotify) List->RemoveSubscriber(subscriber);
  }
  std::vector<std::string> Log;
  TppRegListSubscriber* First = nullptr;
  TppRegList* List = nullptr;
  bool LeaveOnNotify = false;
};

}  // namespace

TEST(TppRegList, TellsSubscribersOfAddsAndDeletesInOrder) {
  TppRegList list;
  TRecorder recorder;
  TppRegListSubscriber first;
  TppRegListSubscriber second;
  TppRegListSubscriber silent;  // no handler: told, nothing happens
  recorder.First = &first;
  recorder.List = &list;
  first.OnNotify = TNotifyEvent(&recorder, &TRecorder::Heard);
  second.OnNotify = TNotifyEvent(&recorder, &TRecorder::Heard);
  list.AddSubscriber(&first);
  list.AddSubscriber(&silent);
  list.AddSubscriber(&second);
  // Subscribing twice counts once, so the total stays 3.
  list.AddSubscriber(&first);
  EXPECT_EQ(list.SubscriberCount(), 3);

  TppRegListSubscriber entry;
  list.AddObject("TppLabel", &entry);
  list.Add("TppShape");  // Add goes through AddObject
  EXPECT_EQ(recorder.Log, (std::vector<std::string>{"first", "second", "first", "second"}));
  EXPECT_EQ(list.Objects(list.IndexOf("TppLabel")), &entry);

  recorder.Log.clear();
  recorder.LeaveOnNotify = true;
  // First and second both leave during this one notification, yet second is still told. Only
  // silent remains, so the count drops from 3 to 1.
  list.Delete(0);
  EXPECT_EQ(recorder.Log, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(list.SubscriberCount(), 1);
  EXPECT_EQ(list.Count(), 1);
  list.RemoveSubscriber(&silent);
  list.Clear();
  EXPECT_EQ(list.SubscriberCount(), 0);
}
