#pragma once
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "report/model/ppEvents.h"

class TppCommunicator;
class TraParamList;

// The numbered notify operations of SendNotify / Notify.
enum class TppOperationType : uint8_t {
  opDestroyed,            // the sender is being destroyed: drop every pointer to it
  opDataSetStateChanged,  // a dataset pipeline's dataset changed state
  opDataChanged,          // pipeline data changed, or a data pipeline was replaced
  opUserNameChanged,
  opReportCleared,
  opLanguageChanged,
};

// Bits of a communicator's 16-bit state word. The end-user UI also sets 2, 16
// and 64, which the runtime only carries.
using TppStateBits = uint16_t;
inline constexpr TppStateBits ppstDesignShown = 1;       // shown in the designer: design-time events are sent
inline constexpr TppStateBits ppstDesignPreview = 4;     // the print dialog is shown regardless
inline constexpr TppStateBits ppstWorkspace = 8;         // lives in a design workspace
inline constexpr TppStateBits ppstRestoring = 32;        // re-created by the UI: a rename still moves UserName
inline constexpr TppStateBits ppstTemplateLoading = 128;
inline constexpr TppStateBits ppstTemplateSaving = 256;
inline constexpr TppStateBits ppstReportUpdating = 512;
inline constexpr TppStateBits ppstDesignerCreating = 1024;
inline constexpr TppStateBits ppstModuleEmpty = 2048;

// The report events a listener wants: bit n is event number n.
class TppEventMask {
public:
  TppEventMask() = default;
  TppEventMask(std::initializer_list<TppEventID> ids) {
    for (TppEventID id : ids) Include(id);
  }
  void Include(TppEventID id) { Set(ppEventNo(id), true); }
  void Exclude(TppEventID id) { Set(ppEventNo(id), false); }
  // Numbers outside 0..255 are never held.
  bool Contains(TppEventID id) const { return Contains(ppEventNo(id)); }
  bool Contains(int number) const { return number >= 0 && number < 256 && FBits.test(number); }
  void Set(int number, bool on) {
    if (number >= 0 && number < 256) FBits.set(number, on);
  }
  void Clear() { FBits.reset(); }
  bool Empty() const { return FBits.none(); }
  bool operator==(const TppEventMask&) const = default;

private:
  std::bitset<256> FBits;
};

// What the runtime asks of the end-user designer window: the instances of a
// class it shows. Without a designer this is never reached.
class TppFormDesigner {
public:
  virtual ~TppFormDesigner() = default;
  virtual void GetComponents(const TClassInfo& cls, const std::function<void(TComponent*)>& proc) = 0;
};

using TppNotifyEvent = TEvent<void(TObject* Sender, TppCommunicator* Communicator, TppOperationType Operation)>;
using TppEventNotifyEvent =
    TEvent<void(TObject* Sender, TppCommunicator* EventSender, TppEventID EventID, TraParamList* Params)>;

// Base of every report object that takes part in the object tree or in
// notification: a user name unique within the report, symmetric references
// with a notify channel, event subscriptions filtered by a 256-bit mask, a
// 16-bit state word, and forwarding of design-time changes to the design
// event hub. A plain instance with OnEventNotify set serves as an embedded
// listener for an object that needs to hear another's events.
class TppCommunicator : public TComponent {
  DECLARE_CLASSINFO()
public:
  explicit TppCommunicator(TComponent* owner = nullptr);
  ~TppCommunicator() override;

  // References: every link is held on both sides.
  int AddReference(TppCommunicator* other);
  void RemoveReference(TppCommunicator* other);
  TppCommunicator* GetReference(int index) const;
  int GetReferenceCount() const { return FReferences ? static_cast<int>(FReferences->size()) : 0; }
  // Notify(sender, operation) on every reference, last first.
  void SendNotify(TppCommunicator* sender, TppOperationType operation);
  virtual void Notify(TppCommunicator* sender, TppOperationType operation);

  // Event subscriptions: listeners are references too, so either side's
  // destruction unlinks both.
  void AddEventNotify(TppCommunicator* listener);
  void RemoveEventNotify(TppCommunicator* listener);
  int GetEventNotifyCount() const { return FListeners ? static_cast<int>(FListeners->size()) : 0; }
  TppCommunicator* GetEventNotify(int index) const;
  // Listeners with a key hear events before those of their kind without one.
  virtual std::string GetEventNotifySortKey() const { return ""; }
  // Delivers the event to every listener whose mask holds it, in list order.
  // Listeners may unregister themselves or others and add listeners while it
  // runs: each listener present is called at most once.
  void SendEventNotify(TppCommunicator* sender, TppEventID eventID, TraParamList* params);
  // Sends an event with parameters: the list of the event table, its entries
  // bound to `locals` in order for the duration of the dispatch, so that
  // listeners' writes to var entries land in the sender's locals.
  template <class... T>
  void SendEventNotifyWith(TppEventID eventID, T&... locals);
  virtual void EventNotify(TppCommunicator* sender, TppEventID eventID, TraParamList* params);
  // True when some referenced object wants the event (numbers above 255: never).
  bool HasEventNotify(TppEventID eventID) const;
  // True when a listener would be handed the event: SendEventNotify would call someone.
  bool HasListenerFor(TppEventID eventID) const;
  TppEventMask& EventMask() { return FEventMask; }
  const TppEventMask& EventMask() const { return FEventMask; }

  // State word.
  TppStateBits State() const { return FState; }
  bool HasState(TppStateBits bits) const { return (FState & bits) != 0; }
  virtual void AddState(TppStateBits bits);
  virtual void RemoveState(TppStateBits bits);

  // User names: unique within the tree of the top parent, refused silently
  // when invalid or taken.
  virtual std::string GetUserName() const { return FUserName; }
  virtual void SetUserName(const std::string& value);
  virtual std::string GetDefaultUserName() const;
  virtual bool IsValidUserName(const std::string& name) const;
  virtual TppCommunicator* FindUserName(const std::string& name) const;
  virtual void GenerateUserName(const TppCommunicator* object, std::string& name) const;
  static TppCommunicator* FindUserNameIn(const std::string& name, const TComponent* owner);
  // Told by an object under it (a band's component) that its user name was `old`;
  // passed up to the one that keeps an index of such names.
  virtual void ChildUserNameChanged(TppCommunicator* child, const std::string& old);
  virtual void ChangeOwner(TComponent* newOwner);
  TppCommunicator* GetParentCommunicator() const;
  virtual void GetUniqueChildName(const TComponent* child, std::string& name) const;

  void SetName(const std::string& name) override;
  void Loaded() override;
  void SetParentComponent(TComponent*) override {}

  // Design-time forwarding; all do nothing without a reachable hub.
  TppCommunicator* GetDesignEventHub() const;
  void SetDesignEventHub(TppCommunicator* hub);
  virtual TppFormDesigner* GetDesigner() const { return FDesigner; }
  virtual void SetDesigner(TppFormDesigner* designer) { FDesigner = designer; }
  TppFormDesigner* GetFormDesigner() const;
  virtual void PropertyChanged();
  virtual void DesignChanged();
  virtual void BeforePropertyChange(const std::string& propertyName);
  virtual void SendDesignEvent(int code, int group, TObject* sender);

  TppNotifyEvent OnNotify;
  TppEventNotifyEvent OnEventNotify;

protected:
  virtual void StateChange(TppStateBits) {}

private:
  using TList = std::vector<TppCommunicator*>;
  static bool Erase(std::unique_ptr<TList>& list, TppCommunicator* item);
  void InsertEventNotifySorted(TppCommunicator* listener);
  // Every change of the stored user name goes through here, so indexes follow it.
  void AssignUserName(const std::string& value);

  TppFormDesigner* FDesigner = nullptr;
  TppStateBits FState = 0;
  std::unique_ptr<TList> FReferences;
  std::unique_ptr<TList> FListeners;
  uint32_t FListenerChanges = 0;  // tells a running dispatch that the list moved
  TppEventMask FEventMask;
  TppCommunicator* FDesignEventHub = nullptr;
  std::string FUserName;
};

// The design event hub of the end-user UI: told when report objects change or
// are about to change, and handed design events. It exists only while a
// report is being designed.
class TppDesignEventHub : public TppCommunicator {
  DECLARE_CLASSINFO()
public:
  using TppCommunicator::TppCommunicator;
  virtual void ObjectChanged(TppCommunicator* object) = 0;
  virtual void PropertyChanging(TppCommunicator* object, const std::string& propertyName) = 0;
  virtual void DesignEvent(int code, TObject* sender) = 0;
};

// The communicators of one class that a communicator can reach, by UserName:
// those the designer shows while designing, else the owner's components of
// the class (descendants included).
class TppCommunicatorPickList {
public:
  TppCommunicatorPickList(const TppCommunicator& communicator, const TClassInfo& cls);
  // Fills the list again from scratch.
  void Fill();
  int Count() const { return static_cast<int>(FItems.size()); }
  const std::string& Names(int index) const { return FItems.at(index).first; }
  TppCommunicator* Objects(int index) const { return FItems.at(index).second; }
  int IndexOf(std::string_view name) const;  // case-insensitive, -1 when absent

private:
  void Add(TComponent* component);
  const TppCommunicator& FCommunicator;
  const TClassInfo& FClass;
  std::vector<std::pair<std::string, TppCommunicator*>> FItems;
};

template <class... T>
void TppCommunicator::SendEventNotifyWith(TppEventID eventID, T&... locals) {
  // The parameter list is made only for someone who takes the event.
  if (!HasListenerFor(eventID)) return;
  std::unique_ptr<TraParamList> params = ppCreateEventParamList(eventID);
  if (!params) throw ETraParamError("TppCommunicator.SendEventNotifyWith: event " + std::to_string(ppEventNo(eventID)) + " has no parameters");
  params->BindAll(locals...);
  SendEventNotify(this, eventID, params.get());
}
