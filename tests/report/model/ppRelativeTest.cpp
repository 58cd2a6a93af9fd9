/*
 * Checks the tree of parents and children that TppRelative keeps: order, moves, refused cycles,
 * transfer, destruction and streaming. TNode makes the tree's behaviour visible through its tag, a
 * log written on destruction and a count of AfterChange calls, and Order joins the tags so that a
 * tree's state reads as a string such as "bca". Parents free their children and owners free their
 * components, so several tests follow a node that has both.
 */
#include "report/model/ppRelative.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Filer.h"
#include "report/model/ppExceptions.h"

namespace {

// A relative that logs its destruction and what it saw of its parent then.
class TNode : public TppRelative {
public:
  TNode(TComponent* owner, std::string tag, std::vector<std::string>* log = nullptr)
      : TppRelative(owner), Tag(std::move(tag)), Log(log) {}
  // The parent link still holds at this point. FreeingChildren tells a child deleted by its parent
  // from one deleted on its own, which logs its bare tag.
  ~TNode() override {
    if (Log) Log->push_back(Tag + (Parent() && Parent()->FreeingChildren() ? " freed by parent" : ""));
  }
  void AfterChange() override { ++Changes; }
  void SetOrdered(bool on) { SetOrderedChildren(on); }
  std::string Tag;
  std::vector<std::string>* Log;
  int Changes = 0;
};

std::string Order(const TppRelative& parent) {
  std::string s;
  for (TppRelative* c : parent.ChildList()) s += static_cast<TNode*>(c)->Tag;
  return s;
}

// A parent with children a, b, c.
struct TTree {
  // Must stay the first member, because the initializers of A, B and C attach their nodes to it.
  // The nodes have no owner, so Root is what frees them.
  TNode Root{nullptr, "root"};
  TNode* A = Add("a");
  TNode* B = Add("b");
  TNode* C = Add("c");
  TNode* Add(const std::string& tag) {
    auto* n = new TNode(nullptr, tag);
    n->SetParent(&Root);
    return n;
  }
};

}  // namespace

TEST(TppRelativeTree, PositionMovesWithinTheParent) {
  struct TCase {
    int Requested;
    std::string Order;
  };
  // Requests are clamped to 0 to 2: -5 puts c first, 99 leaves it last, and 1 puts it between a
  // and b.
  for (TCase c : {TCase{-5, "cab"}, TCase{99, "abc"}, TCase{1, "acb"}, TCase{2, "abc"}}) {
    TTree t;
    t.C->SetPosition(c.Requested);
    EXPECT_EQ(Order(t.Root), c.Order) << c.Requested;
    EXPECT_EQ(t.C->Changes, 1) << "PropertyChanged also when nothing moved";
    EXPECT_EQ(t.Root.Changes, 1) << "the change climbs to the parent";
  }
  TNode orphan(nullptr, "o");
  EXPECT_EQ(orphan.Position(), -1);
  // Without a parent there is no list to move in, so the request is dropped and the position stays
  // -1.
  orphan.SetPosition(3);
  EXPECT_EQ(orphan.Position(), -1);
}

TEST(TppRelativeTree, SettingTheSameParentMovesToTheEnd) {
  TTree t;
  // Not a null operation: the child is taken out and appended, so a goes from position 0 to 2.
  t.A->SetParent(&t.Root);
  EXPECT_EQ(Order(t.Root), "bca");
  EXPECT_EQ(t.A->Position(), 2);
}

TEST(TppRelativeTree, AnObjectCannotBecomeItsOwnAncestor) {
  TTree t;
  TNode* grandchild = new TNode(nullptr, "g");
  grandchild->SetParent(t.A);
  // The check covers the node itself and deeper descendants, and it must come before any
  // relinking, as all links are found unchanged afterwards.
  EXPECT_THROW(t.A->SetParent(t.A), EReruduDezuvevError);
  EXPECT_THROW(t.Root.SetParent(grandchild), EReruduDezuvevError);
  EXPECT_EQ(t.Root.Parent(), nullptr);
  EXPECT_EQ(grandchild->Parent(), t.A);
  EXPECT_EQ(Order(t.Root), "abc");
}

TEST(TppRelativeTree, ChildTypeFilesTheChildAgain) {
  TTree t;
  t.A->SetChildType(3);
  EXPECT_EQ(t.A->ChildType(), 3);
  EXPECT_EQ(Order(t.Root), "bca");
}

TEST(TppRelativeTree, TransferMovesChildrenAndPlaceAndFreesTheTargetsOwn) {
  TComponent form(nullptr), other(nullptr);
  std::vector<std::string> log;
  TNode top(nullptr, "top");
  auto* source = new TNode(&form, "source", &log);
  source->SetParent(&top);
  for (const char* tag : {"x", "y", "z"}) (new TNode(&form, tag, &log))->SetParent(source);
  // Owned by another form than the source, to show the second of the two owner rules.
  auto* foreign = new TNode(&other, "w", &log);
  foreign->SetParent(source);
  TNode target(nullptr, "target", &log);
  (new TNode(nullptr, "old", &log))->SetParent(&target);

  // The target has no owner, so x, y and z end up without one too, while w keeps its own. Only
  // "old" is logged, so the moved children were not freed on the way.
  target.Transfer(source);
  EXPECT_EQ(Order(target), "xyzw");
  EXPECT_EQ(source->ChildCount(), 0);
  EXPECT_EQ(target.Parent(), &top);
  EXPECT_EQ(log, (std::vector<std::string>{"old freed by parent"}));
  EXPECT_EQ(target.ChildAt(0)->Owner(), nullptr) << "children of the source's owner follow the target's owner";
  EXPECT_EQ(target.ChildAt(3)->Owner(), &other) << "others keep theirs";

  TComponent notARelative(nullptr);
  target.Transfer(&notARelative);
  EXPECT_EQ(target.ChildCount(), 4);
}

TEST(TppRelativeTree, FreeingFreesChildrenLastFirstWithTheFlagSet) {
  std::vector<std::string> log;
  {
    // The inner block ends the root's life before the log is compared, and the log outlives every
    // node that writes to it.
    TNode root(nullptr, "root", &log);
    for (const char* tag : {"a", "b", "c"}) (new TNode(nullptr, tag, &log))->SetParent(&root);
    delete root.ChildAt(1);  // a child freed first just leaves
    EXPECT_EQ(Order(root), "ac");
  }
  // The root's own destructor body runs before the tree part frees the children.
  EXPECT_EQ(log, (std::vector<std::string>{"b", "root", "c freed by parent", "a freed by parent"}));
}

TEST(TppRelativeTree, OwnerAndParentMayDieInEitherOrder) {
  auto* form = new TComponent(nullptr);
  auto* root = new TNode(nullptr, "root");
  auto* child = new TNode(form, "child");
  child->SetParent(root);
  delete form;  // frees the child, which leaves the tree
  EXPECT_EQ(root->ChildCount(), 0);
  delete root;

  form = new TComponent(nullptr);
  root = new TNode(nullptr, "root");
  child = new TNode(form, "child");
  child->SetParent(root);
  delete root;  // frees the child, which leaves its owner
  EXPECT_EQ(form->ComponentCount(), 0);
  delete form;
}

TEST(TppRelativeTree, ChildOrderIsRestoredFromStoredPositionsWhenOrdered) {
  for (bool ordered : {true, false}) {
    TTree t;
    t.Root.SetOrdered(ordered);
    // Stored positions a=2, b=0, c=1 sort to "bca".
    int positions[] = {2, 0, 1};
    TNode* children[] = {t.A, t.B, t.C};
    for (int i = 0; i < 3; ++i) {
      children[i]->SetState(TComponentStateItem::csReading, true);
      children[i]->SetPosition(positions[i]);
      children[i]->SetState(TComponentStateItem::csReading, false);
    }
    EXPECT_EQ(Order(t.Root), "abc") << "reading only stores the position";
    t.Root.RestoreChildOrder();
    EXPECT_EQ(Order(t.Root), ordered ? "bca" : "abc");
  }
}

TEST(TppRelativeTree, ChildrenAreStreamedInListOrder) {
  TTree t;
  std::string seen;
  t.Root.GetChildren([&](TComponent* c) { seen += static_cast<TNode*>(c)->Tag; }, nullptr);
  EXPECT_EQ(seen, "abc");
  EXPECT_TRUE(t.A->HasParent());
  EXPECT_EQ(t.A->GetParentComponent(), &t.Root);
  TNode other(nullptr, "other");
  t.A->SetParentComponent(&other);
  EXPECT_EQ(t.A->Parent(), &other);
  // Taken out before other goes out of scope and would free it. With neither parent nor owner the
  // node has to be deleted by hand.
  t.A->SetParent(nullptr);
  delete t.A;
}

TEST(TppRelativeTree, LegacyChildTypeIsReadNeverWritten) {
  TMemoryStream stream;
  {
    TWriter writer(stream);
    writer.WriteInteger(4);
  }
  stream.SetPosition(0);
  TNode node(nullptr, "n");
  {
    TReader reader(stream);
    // The name is set by hand because the stream holds the bare value 4 only. DefineProperties
    // picks the property by this name.
    reader.SetPropName("ChildType");
    node.DefineProperties(reader);
    EXPECT_TRUE(reader.PropTaken());
  }
  EXPECT_EQ(node.ChildType(), 4);
}
