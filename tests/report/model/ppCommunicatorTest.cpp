/*
 * Checks the links between report objects and what travels over them. Objects register as
 * listeners or references of each other, and an event goes to the listeners whose mask holds its
 * number, with parameters that a listener may write back to the sender. The lists may change while
 * a loop is running over them, so several tests add, remove or destroy objects from inside a
 * handler. The rest covers unique user names, state bits, the design hub and pick lists; objects
 * created with an owner are freed by it.
 */
#include "report/model/ppCommunicator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "report/model/ppExceptions.h"

namespace {

// A listener that records what it hears and can run an action while hearing it.
class TRecorder : public TppCommunicator {
public:
  using TppCommunicator::TppCommunicator;
  // The event is recorded before the action runs, so it is on the list even when the action
  // throws; the base handler is then not reached.
  void EventNotify(TppCommunicator* sender, TppEventID id, TraParamList* params) override {
    Heard.push_back(ppEventNo(id));
    if (Action) Action(params);
    TppCommunicator::EventNotify(sender, id, params);
  }
  std::string GetEventNotifySortKey() const override { return SortKey; }
  std::vector<int> Heard;
  std::function<void(TraParamList*)> Action;
  std::string SortKey;
};

// A report object class that publishes its user name, as components do.
class TppLine : public TppCommunicator {
  DECLARE_CLASSINFO()
public:
  using TppCommunicator::TppCommunicator;
};
IMPLEMENT_CLASSINFO(TppLine, (TClassInfo::Define<TppLine, TppCommunicator>("TppLine")
                                  .Property("UserName", &TppCommunicator::GetUserName, &TppCommunicator::SetUserName)))

struct TUserNameCase {
  const char* Title;
  std::vector<std::string> Taken;  // user names of the owner's other objects
  std::string Value;
  std::string Expected;
};

}  // namespace

TEST(TppCommunicatorUserName, SetUserNameCases) {
  // A taken name gets the lowest free number from 1 up appended, unless it ends in a digit other
  // than 0, when it is refused. Line10 ends in 0, so it is numbered on: Line101, and if that is
  // taken too, Line102. Expected is Old where the value must be turned down.
  const TUserNameCase cases[] = {
      {"free name is taken as is", {}, "Amount", "Amount"},
      {"taken name gets the first free number", {"Label", "Label1"}, "Label", "Label2"},
      {"case does not make a name free", {"LABEL"}, "label", "label1"},
      {"taken name ending in a digit is refused", {"Total3"}, "Total3", "Old"},
      {"taken name ending in 0 is numbered on", {"Line10"}, "Line10", "Line101"},
      {"numbering skips taken numbers", {"Line10", "Line101"}, "Line10", "Line102"},
      {"non-identifier is ignored", {}, "1abc", "Old"},
      {"empty is ignored", {}, "", "Old"},
  };
  for (const TUserNameCase& c : cases) {
    TComponent owner(nullptr);
    for (const std::string& name : c.Taken) (new TppCommunicator(&owner))->SetUserName(name);
    auto* subject = new TppCommunicator(&owner);
    subject->SetUserName("Old");
    subject->SetUserName(c.Value);
    EXPECT_EQ(subject->GetUserName(), c.Expected) << c.Title;
  }
}

TEST(TppCommunicatorUserName, UserNameScopeIsTheTopOfTheParentChain) {
  // Without an owner nothing is taken.
  TppCommunicator alone;
  alone.SetUserName("Label");
  EXPECT_EQ(alone.GetUserName(), "Label");
  EXPECT_TRUE(alone.IsValidUserName("Label"));
  EXPECT_FALSE(alone.IsValidUserName("Label 1"));
}

TEST(TppCommunicatorUserName, RenameMovesAFollowingUserNameAndAnnouncesIt) {
  TComponent owner(nullptr);
  auto* label = new TppCommunicator(&owner);
  auto* amount = new TppCommunicator(&owner);
  TRecorder listener;
  listener.EventMask().Include(TppEventID::evNameChanged);
  label->AddEventNotify(&listener);
  amount->AddEventNotify(&listener);

  // The user name follows the name without its pp prefix, here Label1.
  label->SetName("ppLabel1");
  EXPECT_EQ(label->GetUserName(), "Label1");
  label->SetName("ppLabel7");
  EXPECT_EQ(label->GetUserName(), "Label7");

  amount->SetName("ppLabel2");
  amount->SetUserName("Amount");
  // Amount no longer matches the name, so this rename leaves it alone.
  amount->SetName("ppLabel3");
  EXPECT_EQ(amount->GetUserName(), "Amount");
  // One event 111 for each of the four SetName calls; SetUserName adds none.
  EXPECT_EQ(listener.Heard, (std::vector<int>{111, 111, 111, 111}));
}

TEST(TppCommunicatorUserName, RenameWhileReadingOnlyRenames) {
  TppCommunicator c;
  c.SetState(TComponentStateItem::csReading, true);
  c.SetName("ppShape1");
  EXPECT_EQ(c.GetUserName(), "");
  // csReading is still set; ppstRestoring overrules it, and the user name follows the name again.
  c.AddState(ppstRestoring);
  c.SetName("ppShape2");
  EXPECT_EQ(c.GetUserName(), "Shape2");
}

TEST(TppCommunicatorUserName, ChangeOwnerRenumbersATakenUserName) {
  TComponent first(nullptr), second(nullptr);
  auto* existing = new TppCommunicator(&second);
  existing->SetName("Communicator1");
  existing->SetUserName("Total");
  auto* moving = new TppCommunicator(&first);
  moving->SetUserName("Total");
  // Total is taken at the new owner. The replacement comes from the class name without its Tpp
  // prefix, and 1 is passed over because existing holds Communicator1 as its Name, though its user
  // name is Total.
  moving->ChangeOwner(&second);
  EXPECT_EQ(moving->Owner(), &second);
  EXPECT_EQ(moving->GetUserName(), "Communicator2");
}

TEST(TppCommunicatorDispatch, ListenerThatUnregistersItselfDoesNotStarveTheNext) {
  TppCommunicator sender;
  TRecorder a, b, c;
  for (TRecorder* r : {&a, &b, &c}) {
    r->EventMask().Include(TppEventID::evOnStartPage);
    sender.AddEventNotify(r);
  }
  // With a gone, b moves into the slot just handled. A loop that simply went on to the next index
  // would skip b.
  a.Action = [&](TraParamList*) { sender.RemoveEventNotify(&a); };
  sender.SendEventNotify(&sender, TppEventID::evOnStartPage, nullptr);
  EXPECT_EQ(a.Heard.size(), 1u);
  EXPECT_EQ(b.Heard.size(), 1u);
  EXPECT_EQ(c.Heard.size(), 1u);
  EXPECT_EQ(sender.GetEventNotifyCount(), 2);
}

TEST(TppCommunicatorDispatch, ListenersAddedOrRemovedDuringDispatchHearItAtMostOnce) {
  TppCommunicator sender;
  TRecorder a, b, late, sorted;
  for (TRecorder* r : {&a, &b, &late, &sorted}) r->EventMask().Include(TppEventID::evOnEndPage);
  // The sorted listener joins in front of `a`, shifting it past the position.
  a.SortKey = "B";
  sorted.SortKey = "A";
  sender.AddEventNotify(&a);
  sender.AddEventNotify(&b);
  a.Action = [&](TraParamList*) {
    sender.AddEventNotify(&late);
    sender.AddEventNotify(&sorted);
  };
  // a has had its turn when b removes it. late and sorted join while the event is out and still
  // hear it, each once, wherever the list puts them.
  b.Action = [&](TraParamList*) { sender.RemoveEventNotify(&a); };
  sender.SendEventNotify(&sender, TppEventID::evOnEndPage, nullptr);
  EXPECT_EQ(a.Heard.size(), 1u);
  EXPECT_EQ(b.Heard.size(), 1u);
  EXPECT_EQ(late.Heard.size(), 1u);
  EXPECT_EQ(sorted.Heard.size(), 1u);
}

TEST(TppCommunicatorDispatch, SortKeysOrderListeners) {
  TppCommunicator sender;
  TRecorder plain, b, a;
  b.SortKey = "b";
  a.SortKey = "A";
  std::vector<TppCommunicator*> order;
  // Registered as b, plain, a, they hear in key order: the empty key first, then A, then b.
  for (TRecorder* r : {&b, &plain, &a}) {
    r->EventMask().Include(TppEventID::evReportStart);
    r->Action = [&order, r](TraParamList*) { order.push_back(r); };
    sender.AddEventNotify(r);
  }
  sender.AddEventNotify(&a);  // a second registration changes nothing
  EXPECT_EQ(sender.GetEventNotifyCount(), 3);
  sender.SendEventNotify(&sender, TppEventID::evReportStart, nullptr);
  EXPECT_EQ(order, (std::vector<TppCommunicator*>{&plain, &a, &b}));
}

TEST(TppCommunicatorDispatch, MaskSelectsEventsAcrossAll256Bits) {
  TppCommunicator sender;
  TRecorder listener;
  listener.EventMask().Set(0, true);
  listener.EventMask().Set(142, true);
  listener.EventMask().Set(255, true);
  listener.EventMask().Set(256, true);  // ignored
  sender.AddEventNotify(&listener);
  // Numbers outside 0 to 255 reach nobody. Cut to a byte, 256 would become 0 and -1 would become
  // 255, and both bits are set in this mask.
  for (int n : {0, 1, 63, 64, 142, 200, 255, 256, 300, -1})
    sender.SendEventNotify(&sender, static_cast<TppEventID>(n), nullptr);
  EXPECT_EQ(listener.Heard, (std::vector<int>{0, 142, 255}));
  EXPECT_TRUE(sender.HasEventNotify(static_cast<TppEventID>(255)));
  EXPECT_FALSE(sender.HasEventNotify(static_cast<TppEventID>(200)));
  EXPECT_FALSE(sender.HasEventNotify(static_cast<TppEventID>(256)));
  EXPECT_FALSE(listener.HasEventNotify(TppEventID::evAfterPrint));  // the sender's mask is empty
}

TEST(TppCommunicatorDispatch, ListenerExceptionEndsTheDispatch) {
  TppCommunicator sender;
  TRecorder first, second;
  for (TRecorder* r : {&first, &second}) {
    r->EventMask().Include(TppEventID::evOnPrint);
    sender.AddEventNotify(r);
  }
  first.Action = [](TraParamList*) { throw EPrintError("stop"); };
  EXPECT_THROW(sender.SendEventNotify(&sender, TppEventID::evOnPrint, nullptr), EPrintError);
  EXPECT_TRUE(second.Heard.empty());
}

TEST(TppCommunicatorLinks, ReferencesAreSymmetricAndDestructionUnlinksBothSides) {
  auto sender = std::make_unique<TppCommunicator>();
  auto listener = std::make_unique<TRecorder>();
  TppCommunicator other;
  sender->AddEventNotify(listener.get());
  // Registering a listener also makes the two objects references of each other; destroying the
  // listener below clears it from both of the sender's lists.
  EXPECT_EQ(sender->GetReferenceCount(), 1);
  EXPECT_EQ(listener->GetReference(0), sender.get());
  // AddReference returns the position, 1 after the listener at 0; adding the same object again
  // gives the old position and no second entry.
  EXPECT_EQ(sender->AddReference(&other), 1);
  EXPECT_EQ(sender->AddReference(&other), 1);

  listener.reset();
  EXPECT_EQ(sender->GetEventNotifyCount(), 0);
  EXPECT_EQ(sender->GetReferenceCount(), 1);

  std::vector<TppOperationType> told;
  struct TWatch : TObject {
    std::vector<TppOperationType>* Told;
    void Seen(TObject*, TppCommunicator*, TppOperationType op) { Told->push_back(op); }
  } watch;
  watch.Told = &told;
  other.OnNotify = TppNotifyEvent(&watch, &TWatch::Seen);
  sender.reset();
  EXPECT_EQ(other.GetReferenceCount(), 0);
  EXPECT_EQ(told, (std::vector<TppOperationType>{TppOperationType::opDestroyed}));
}

TEST(TppCommunicatorLinks, SendNotifyToleratesReferencesLeavingDuringTheLoop) {
  TppCommunicator sender;
  auto a = std::make_unique<TppCommunicator>();
  auto b = std::make_unique<TppCommunicator>();
  sender.AddReference(a.get());
  sender.AddReference(b.get());
  struct TDropper : TObject {
    TppCommunicator* Sender;
    // Points at the test's unique_ptr, so that Drop destroys the object and leaves the pointer
    // null for the check.
    std::unique_ptr<TppCommunicator>* Victim;
    void Drop(TObject*, TppCommunicator*, TppOperationType) { Victim->reset(); }
  } dropper;
  dropper.Sender = &sender;
  dropper.Victim = &a;
  b->OnNotify = TppNotifyEvent(&dropper, &TDropper::Drop);  // b is told first and frees a
  // The references are told from the last to the first. When b's handler destroys a, the sender's
  // list shrinks to one entry under the running loop, which must not go on to the freed object.
  sender.SendNotify(&sender, TppOperationType::opDataChanged);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(sender.GetReferenceCount(), 1);
}

TEST(TppCommunicatorLinks, VarParametersWrittenByAListenerReachTheSender) {
  TppCommunicator sender;
  TRecorder listener;
  for (TppEventID id : {TppEventID::evOnSaveText, TppEventID::evOnGetBreakValue, TppEventID::evOnGetText,
                        TppEventID::evBandHeightChanging, TppEventID::evOnInitializeParameters})
    listener.EventMask().Include(id);
  sender.AddEventNotify(&listener);
  // One action serves five events and tells them apart by the name and place of their parameters.
  // Writing by index changes the sender's own variable, since SendEventNotifyWith binds the
  // arguments by reference.
  listener.Action = [](TraParamList* p) {
    ASSERT_NE(p, nullptr);
    if (p->IndexOf("Text") >= 0) p->Set<std::string>(p->IndexOf("Text"), p->Get<std::string>(0) + "!");
    if (p->IndexOf("BreakValue") == 0) p->Set<std::string>(0, "group 2");
    if (p->IndexOf("IsValid") == 1) p->Set<bool>(1, p->Get<int32_t>(0) < 100);
    if (p->IndexOf("aCancel") == 0) p->Set<bool>(0, true);
  };

  std::string saveText = "12", getText = "abc", breakValue = "group 1";
  sender.SendEventNotifyWith(TppEventID::evOnSaveText, saveText);
  sender.SendEventNotifyWith(TppEventID::evOnGetBreakValue, breakValue);
  sender.SendEventNotifyWith(TppEventID::evOnGetText, getText);
  EXPECT_EQ(saveText, "12!");
  EXPECT_EQ(breakValue, "group 2");
  EXPECT_EQ(getText, "abc!");

  int32_t newHeight = 250;
  bool isValid = true;
  // The listener accepts heights below 100; 250 is not, so it sets isValid to false.
  sender.SendEventNotifyWith(TppEventID::evBandHeightChanging, newHeight, isValid);
  EXPECT_FALSE(isValid);
  bool cancel = false;
  sender.SendEventNotifyWith(TppEventID::evOnInitializeParameters, cancel);
  EXPECT_TRUE(cancel);
}

TEST(TppCommunicatorLinks, ParameterBindingChecksTypesAndCounts) {
  TppCommunicator sender;
  TRecorder listener;
  listener.EventMask().Include(TppEventID::evBandHeightChanging);
  sender.AddEventNotify(&listener);
  int32_t height = 1;
  int32_t notABool = 0;
  // The event declares a height and a flag. One argument is too few, and an int32 in place of the
  // bool has the wrong type; both throw before the listener is called.
  EXPECT_THROW(sender.SendEventNotifyWith(TppEventID::evBandHeightChanging, height), ETraParamError);
  EXPECT_THROW(sender.SendEventNotifyWith(TppEventID::evBandHeightChanging, height, notABool), ETraParamError);
  EXPECT_TRUE(listener.Heard.empty());
}

TEST(TppCommunicatorState, AddAndRemoveStateReportOnlyChanges) {
  struct TWatched : TppCommunicator {
    std::vector<TppStateBits> Changes;
    void StateChange(TppStateBits bits) override { Changes.push_back(bits); }
  } c;
  c.AddState(ppstDesignShown | ppstWorkspace);
  c.AddState(ppstDesignShown);  // set already
  c.AddState(ppstDesignShown | ppstTemplateLoading);
  c.RemoveState(ppstTemplateSaving);  // not set
  c.RemoveState(ppstTemplateSaving | ppstWorkspace);
  EXPECT_EQ(c.State(), ppstDesignShown | ppstTemplateLoading);
  // StateChange gets the bits that were asked for, not just those that changed: 9 is 1 + 8, 129 is
  // 1 + 128 with the 1 already set, and 264 is 256 + 8 with the 256 never set. The two calls that
  // change nothing leave no entry.
  EXPECT_EQ(c.Changes, (std::vector<TppStateBits>{9, 129, 264}));
}

TEST(TppCommunicatorDesign, HubIsFoundAtTheTopAndMustBeAHub) {
  struct THub : TppDesignEventHub {
    std::vector<std::string> Log;
    void ObjectChanged(TppCommunicator*) override { Log.push_back("changed"); }
    void PropertyChanging(TppCommunicator*, const std::string& name) override { Log.push_back("before " + name); }
    void DesignEvent(int code, TObject*) override { Log.push_back("event " + std::to_string(code)); }
  };
  THub hub;
  TppCommunicator top, notAHub;
  try {
    // The setter takes a plain communicator and checks its class at run time, so a wrong object is
    // refused by an exception, not by the compiler.
    top.SetDesignEventHub(&notAHub);
    FAIL();
  } catch (const EReruduDezuvevError& e) {
    EXPECT_EQ(e.Message(), "TppCommunicator.SetDesignEventHub: Value must be of type TppDesignEventHub");
  }
  top.SetDesignEventHub(&hub);
  top.SetUserName("Report");
  top.SendDesignEvent(1124, 5050, &top);
  EXPECT_EQ(hub.Log, (std::vector<std::string>{"before UserName", "changed", "event 1124"}));
  top.SetDesignEventHub(nullptr);
  EXPECT_EQ(hub.GetReferenceCount(), 0);
}

TEST(TppCommunicatorPickList, ListsTheOwnersObjectsOfAClassOrWhatTheDesignerShows) {
  TComponent owner(nullptr);
  auto* self = new TppCommunicator(&owner);
  auto* recorder = new TRecorder(&owner);
  recorder->SetUserName("Heard");
  // Owned as well but not a TppCommunicator, so the list leaves it out.
  new TComponent(&owner);
  self->SetUserName("Self");

  TppCommunicatorPickList all(*self, TppCommunicator::ClassInfo());
  ASSERT_EQ(all.Count(), 2);
  EXPECT_EQ(all.Names(0), "Self");
  EXPECT_EQ(all.Objects(all.IndexOf("heard")), recorder);

  struct TDesigner : TppFormDesigner {
    TppCommunicator* Shown;
    void GetComponents(const TClassInfo&, const std::function<void(TComponent*)>& proc) override { proc(Shown); }
  } designer;
  designer.Shown = recorder;
  self->SetDesigner(&designer);
  // With a designer set, Fill replaces the old entries by what GetComponents hands over.
  all.Fill();
  ASSERT_EQ(all.Count(), 1);
  EXPECT_EQ(all.Objects(0), recorder);
}

TEST(TppCommunicatorUserName, LoadedGivesPublishingClassesADefaultUserName) {
  TComponent owner(nullptr);
  auto* line = new TppLine(&owner);
  line->SetState(TComponentStateItem::csLoading, true);
  line->SetName("ppLine3");
  EXPECT_EQ(line->GetUserName(), "");
  // Loading holds the user name back; Loaded then derives it from the name.
  line->Loaded();
  EXPECT_EQ(line->GetUserName(), "Line3");

  auto* unnamed = new TppLine(&owner);  // no Name: a generated one among the owner's lines
  unnamed->Loaded();
  // Line3 is in use but 1 is free, and the lowest free number wins.
  EXPECT_EQ(unnamed->GetUserName(), "Line1");

  auto* plain = new TppCommunicator(&owner);  // publishes no UserName
  plain->Loaded();
  EXPECT_EQ(plain->GetUserName(), "");

  std::string childName;
  line->GetUniqueChildName(line, childName);
  // Child names are checked against component names, not user names: unnamed has the user name
  // Line1 but no Name yet, so Line1 is still free.
  EXPECT_EQ(childName, "Line1");
  unnamed->SetName("Line1");
  line->GetUniqueChildName(line, childName);
  EXPECT_EQ(childName, "Line2");
}
