/*
 * Exercises the outline tree, its snapshots and the draw command that carries it. A change to a
 * node is noticed in a count on the root, while a snapshot can rebuild the tree as it stood when
 * it was taken. ppCopyOutlineTree reduces a tree to the form a page needs, and the draw command
 * answers that same form from its snapshot. Parents own their children, so freeing a root frees
 * the tree.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "report/page/ppDrawCommands.h"
#include "report/page/ppOutlineNode.h"

namespace {

// Add puts the node into the tree before its properties are set, and the parent owns it. The
// returned pointer is borrowed and can serve as the parent in a further AddNode call.
TppOutlineNode* AddNode(TppOutlineNode* aParent, const std::string& aCaption, TppOutlineNodeType aType, int aPage) {
  auto* node = static_cast<TppOutlineNode*>(aParent->Add());
  node->SetCaption(aCaption);
  node->SetNodeType(aType);
  node->SetPageReference(aPage);
  return node;
}

// root > Main > (inactive group > Page 1, Page 1 again), Page 2
struct TOutline {
  std::unique_ptr<TppOutlineNode> Root = std::make_unique<TppOutlineNode>();
  TOutline() {
    Root->SetNodeType(TppOutlineNodeType::ntRoot);
    Root->SetPageReference(-1);
    TppOutlineNode* main = AddNode(Root.get(), "Main", TppOutlineNodeType::ntReport, 1);
    TppOutlineNode* group = AddNode(main, "Taipei", TppOutlineNodeType::ntGroup, 1);
    group->SetActive(false);
    AddNode(group, "Page 1", TppOutlineNodeType::ntPage, 1);
    AddNode(main, "Page 1", TppOutlineNodeType::ntPage, 1);
    AddNode(main, "Page 2", TppOutlineNodeType::ntPage, 2);
  }
};

// Every change a copy of the tree would show, made anywhere in it, moves the
// root's count; a copy taken before the change keeps the old tree.
TEST(ppOutlineNode, ChangesAnywhereInTheTreeMoveTheRootsCount) {
  TOutline o;
  TppOutlineNode* main = o.Root->OutlineChild(0);
  TppOutlineNode* page = main->OutlineChild(2);
  // The changes build on each other, so their order matters. "added" makes the child that "freed"
  // deletes. "moved" puts page first in main, so child 1 is then the Taipei group, which
  // "assigned" overwrites. "left" comes last because it takes page out of the tree.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"caption", [&] { page->SetCaption("Page 3"); }},
      {"type", [&] { page->SetNodeType(TppOutlineNodeType::ntOther); }},
      {"page", [&] { page->SetPageReference(3); }},
      {"active", [&] { main->OutlineChild(0)->SetActive(true); }},
      {"added", [&] { AddNode(page, "Below", TppOutlineNodeType::ntOther, 3); }},
      {"moved", [&] { page->SetPosition(0); }},
      {"freed", [&] { delete page->OutlineChild(0); }},
      {"assigned", [&] { main->OutlineChild(1)->Assign(page); }},
      {"left", [&] { page->SetParent(nullptr); }},
  };
  for (const auto& [name, change] : changes) {
    const uint32_t count = o.Root->TreeChanges();
    const TppOutlineSnapshot before = TppOutlineSnapshot::Of(o.Root.get());
    // This tree is built before the change and the one below after it, both from the same
    // snapshot. They match only if the snapshot does not follow the live tree.
    std::unique_ptr<TppOutlineNode> old(before.Build());
    change();
    EXPECT_NE(o.Root->TreeChanges(), count) << name;
    std::unique_ptr<TppOutlineNode> kept(before.Build());
    EXPECT_TRUE(kept->IsSameAs(*old)) << name;
  }
  // After "left" the node has no parent to free it.
  delete page;
}

TEST(ppOutlineNode, PageCopyLeavesOutInactiveNodesAndRepeatedPageNodes) {
  TOutline o;
  std::unique_ptr<TppOutlineNode> copy(ppCopyOutlineTree(o.Root.get()));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetNodeType(), TppOutlineNodeType::ntRoot);
  EXPECT_EQ(copy->GetPageReference(), -1);
  ASSERT_EQ(copy->ChildNodeCount(), 1);
  const TppOutlineNode* main = copy->OutlineChild(0);
  // The children of an inactive node move up to its parent. The group's "Page 1" thus lands beside
  // main's own, one of the two is dropped, and two children remain.
  ASSERT_EQ(main->ChildNodeCount(), 2);
  EXPECT_EQ(main->OutlineChild(0)->GetCaption(), "Page 1");
  EXPECT_EQ(main->OutlineChild(1)->GetCaption(), "Page 2");
  // A copy is made only from a root; main is a report node.
  EXPECT_EQ(ppCopyOutlineTree(main), nullptr);
}

// A page under an active child is that child's; it does not hide the same
// page from the parent, nor from a later sibling.
TEST(ppOutlineNode, PageCopyKeepsTheSamePageUnderDifferentParents) {
  TppOutlineNode root;
  root.SetNodeType(TppOutlineNodeType::ntRoot);
  TppOutlineNode* main = AddNode(&root, "Main", TppOutlineNodeType::ntReport, 1);
  AddNode(AddNode(main, "A", TppOutlineNodeType::ntGroup, 1), "Page 1", TppOutlineNodeType::ntPage, 1);
  AddNode(main, "Page 1", TppOutlineNodeType::ntPage, 1);
  TppOutlineNode* hidden = AddNode(main, "B", TppOutlineNodeType::ntGroup, 1);
  hidden->SetActive(false);
  AddNode(hidden, "Page 1", TppOutlineNodeType::ntPage, 1);
  AddNode(AddNode(hidden, "C", TppOutlineNodeType::ntGroup, 1), "Page 1", TppOutlineNodeType::ntPage, 1);
  std::unique_ptr<TppOutlineNode> copy(ppCopyOutlineTree(&root));
  const TppOutlineNode* mainCopy = copy->OutlineChild(0);
  // Main keeps A, its own "Page 1" and C. B is inactive, so its children move up: its "Page 1"
  // repeats main's and goes, while C stays with its page, because repeats count only among
  // children of one parent.
  ASSERT_EQ(mainCopy->ChildNodeCount(), 3);
  EXPECT_EQ(mainCopy->OutlineChild(0)->ChildNodeCount(), 1);
  EXPECT_EQ(mainCopy->OutlineChild(1)->GetCaption(), "Page 1");
  EXPECT_EQ(mainCopy->OutlineChild(2)->GetCaption(), "C");
  EXPECT_EQ(mainCopy->OutlineChild(2)->ChildNodeCount(), 1);
}

// A page's command keeps the tree as it stood when the page ended, however
// the outline grows afterwards, and its copies and equality see that tree.
TEST(ppOutlineNode, ACommandKeepsTheTreeOfItsSnapshot) {
  TOutline o;
  TppOutlineDrawCommand command;
  command.SetOutlineSnapshot(TppOutlineSnapshot::Of(o.Root.get()));
  // Made before "Page 3" is added. The command must answer this reduced copy and not the full
  // tree.
  std::unique_ptr<TppOutlineNode> expected(ppCopyOutlineTree(o.Root.get()));
  AddNode(o.Root->OutlineChild(0), "Page 3", TppOutlineNodeType::ntPage, 3);
  TppOutlineDrawCommand copy;
  // The copy is assigned after the outline has grown, yet it must get the earlier tree.
  copy.Assign(&command);
  ASSERT_TRUE(command.GetOutlineNode());
  EXPECT_TRUE(command.GetOutlineNode()->IsSameAs(*expected));
  EXPECT_TRUE(copy.IsEqual(command));
  command.SetOutlineSnapshot(TppOutlineSnapshot::Of(o.Root.get()));
  EXPECT_FALSE(copy.IsEqual(command));
  command.SetOutlineSnapshot(TppOutlineSnapshot::Of(o.Root->OutlineChild(0)));  // not a root
  EXPECT_EQ(command.GetOutlineNode(), nullptr);
}

TEST(ppOutlineNode, ClonesCompareSameAndDifferencesShow) {
  TOutline o;
  // With a null parent the clone belongs to the caller, and the flag brings the children along.
  std::unique_ptr<TppTreeNode> clone(o.Root->CloneNode(nullptr, true));
  auto* copy = dynamic_cast<TppOutlineNode*>(clone.get());
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->IsSameAs(*o.Root));
  // The change is two levels below the root, so IsSameAs has to compare whole subtrees.
  copy->OutlineChild(0)->OutlineChild(2)->SetPageReference(3);
  EXPECT_FALSE(copy->IsSameAs(*o.Root));
}

TEST(ppOutlineNode, StreamedUnderADrawCommandBecomesItsTree) {
  TppOutlineDrawCommand command;
  auto* node = new TppOutlineNode();
  // The command takes the node over here, so the test does not delete it.
  node->SetParentComponent(&command);
  EXPECT_EQ(command.GetOutlineNode(), node);
}

}  // namespace
