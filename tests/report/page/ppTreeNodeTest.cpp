/*
 * Checks TppTreeNode on a small fixed tree: walking it both ways, counts, levels and sibling ends,
 * and cloning a branch under another parent. Each test builds its own tree, so none sees another's
 * changes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "report/page/ppTreeNode.h"

namespace {

// root
//   a
//     a1 a2 a3
//   b
struct TTree {
  // Must stay the first member: the others are initialised in this order and call Add on it. They
  // are plain pointers into the tree and own nothing.
  std::unique_ptr<TppTreeNode> Root = std::make_unique<TppTreeNode>();
  TppTreeNode* A = Root->Add();
  TppTreeNode* A1 = A->Add();
  TppTreeNode* A2 = A->Add();
  TppTreeNode* A3 = A->Add();
  TppTreeNode* B = Root->Add();
};

TEST(ppTreeNode, NextWalksPreOrderAndPreviousWalksBackToTheRoot) {
  TTree t;
  const std::vector<TppTreeNode*> order{t.Root.get(), t.A, t.A1, t.A2, t.A3, t.B};
  std::vector<TppTreeNode*> forward;
  for (TppTreeNode* n = t.Root.get(); n; n = n->GetNext()) forward.push_back(n);
  EXPECT_EQ(forward, order);
  std::vector<TppTreeNode*> backward;
  // Inserting at the front turns the backward walk round, so both walks compare with the same
  // order.
  for (TppTreeNode* n = t.B; n; n = n->GetPrevious()) backward.insert(backward.begin(), n);
  EXPECT_EQ(backward, order);
}

TEST(ppTreeNode, CountsLevelsAndEnds) {
  TTree t;
  EXPECT_EQ(t.Root->AbsoluteChildNodeCount(), 5);
  EXPECT_EQ(t.Root->Level(), 0);
  EXPECT_EQ(t.A2->Level(), 2);
  EXPECT_EQ(t.A2->ParentNode(), t.A);
  EXPECT_EQ(t.Root->GetLastChildDescendent(), t.B);
  EXPECT_EQ(t.A->GetLastChildDescendent(), t.A3);
  // A node without children gives null, not itself.
  EXPECT_EQ(t.B->GetLastChildDescendent(), nullptr);
  EXPECT_EQ(t.A1->GetPreviousSibling(), nullptr);
  EXPECT_EQ(t.A3->GetNextSibling(), nullptr);
  EXPECT_EQ(t.Root->GetNextSibling(), nullptr);
}

TEST(ppTreeNode, CloneCopiesTheShapeUnderTheNewParent) {
  TTree t;
  TppTreeNode other;
  TppTreeNode* copy = t.A->CloneNode(&other, true);
  ASSERT_EQ(copy->ParentNode(), &other);
  EXPECT_EQ(copy->ChildNodeCount(), 3);
  EXPECT_EQ(copy->Owner(), nullptr);
  EXPECT_NE(copy->ChildNodes(0), t.A1);
  EXPECT_EQ(t.A->CloneNode(&other, false)->ChildNodeCount(), 0);
  EXPECT_EQ(other.ChildNodeCount(), 2);
}

}  // namespace
