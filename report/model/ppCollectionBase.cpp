/*
 * Keeps lists of objects owned elsewhere. The component list has a private watcher that asks each
 * listed component for a free notification and strikes the component from the shared vector when
 * it is destroyed.
 */
#include "report/model/ppCollectionBase.h"

#include <algorithm>

IMPLEMENT_CLASSINFO(TppCollectionBase, (TClassInfo::Define<TppCollectionBase, TObject>("TppCollectionBase")))
IMPLEMENT_CLASSINFO(TppComponentCollectionBase,
                    (TClassInfo::Define<TppComponentCollectionBase, TObject>("TppComponentCollectionBase")))

// Hears of the listed components' destruction on the collection's behalf.
class TppComponentCollectionBase::TWatcher : public TComponent {
public:
  explicit TWatcher(std::vector<TComponent*>& items) : TComponent(nullptr), FItems(items) {}
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    // Takes out every entry of the component, since Add accepts the same one repeatedly.
    if (operation == TOperation::opRemove) FItems.erase(std::remove(FItems.begin(), FItems.end(), component), FItems.end());
  }

private:
  std::vector<TComponent*>& FItems;
};

TppComponentCollectionBase::TppComponentCollectionBase() : FWatcher(std::make_unique<TWatcher>(FItems)) {}

// Members die in reverse order, FItems before the watcher that refers to it, so the notifications
// are withdrawn while both still exist.
TppComponentCollectionBase::~TppComponentCollectionBase() { Clear(); }

void TppComponentCollectionBase::Clear() {
  for (TComponent* c : FItems) FWatcher->RemoveFreeNotification(c);
  FItems.clear();
}

void TppComponentCollectionBase::Add(TComponent* component) {
  FItems.push_back(component);
  FWatcher->FreeNotification(component);
}

void TppComponentCollectionBase::Remove(TComponent* component) {
  auto it = std::find(FItems.begin(), FItems.end(), component);
  if (it == FItems.end()) return;
  FItems.erase(it);
  // The notification must stay while another entry of the same component remains.
  if (std::find(FItems.begin(), FItems.end(), component) == FItems.end()) FWatcher->RemoveFreeNotification(component);
}
