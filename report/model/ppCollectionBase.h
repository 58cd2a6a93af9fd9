#pragma once
#include <memory>
#include <vector>

#include "platform/core/Component.h"

// Lists of objects that they do not own, the bases of the end-user UI's
// registries.
class TppCollectionBase : public TObject {
  DECLARE_CLASSINFO()
public:
  virtual void Clear() { FItems.clear(); }
  int Count() const { return static_cast<int>(FItems.size()); }

protected:
  std::vector<TObject*> FItems;
};

// The same over components: a component that is destroyed leaves the list.
class TppComponentCollectionBase : public TObject {
  DECLARE_CLASSINFO()
public:
  TppComponentCollectionBase();
  ~TppComponentCollectionBase() override;
  virtual void Clear();
  int Count() const { return static_cast<int>(FItems.size()); }

protected:
  void Add(TComponent* component);
  void Remove(TComponent* component);
  TComponent* Items(int index) const { return FItems.at(index); }

private:
  class TWatcher;
  std::unique_ptr<TWatcher> FWatcher;
  std::vector<TComponent*> FItems;
};
