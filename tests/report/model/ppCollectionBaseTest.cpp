/*
 * Checks that a component collection refers to its components without owning them: a destroyed
 * component drops out by itself, and destroying the collection leaves its components alive.
 */
#include "report/model/ppCollectionBase.h"

#include <gtest/gtest.h>

namespace {

// Makes the base's members public for the test.
class TRegistry : public TppComponentCollectionBase {
public:
  using TppComponentCollectionBase::Add;
  using TppComponentCollectionBase::Items;
  using TppComponentCollectionBase::Remove;
};

}  // namespace

TEST(TppComponentCollectionBase, DestroyedComponentsLeaveTheListAndNothingIsOwned) {
  auto registry = std::make_unique<TRegistry>();
  auto* a = new TComponent(nullptr);
  auto* b = new TComponent(nullptr);
  registry->Add(a);
  registry->Add(b);
  delete a;
  ASSERT_EQ(registry->Count(), 1);
  EXPECT_EQ(registry->Items(0), b);
  registry->Remove(b);
  EXPECT_EQ(registry->Count(), 0);
  registry->Add(b);
  registry.reset();  // leaves b alone
  EXPECT_EQ(b->ComponentCount(), 0);
  delete b;
}
