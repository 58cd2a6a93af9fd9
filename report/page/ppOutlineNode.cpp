/*
 * Keeps a tree of bookmarks and takes flat copies of it. Changes to a node's caption, kind, page,
 * activity or children end in Changed, which climbs to the top node and raises its counter, so the
 * holder of a copy can tell from one number whether it still fits. TppOutlineSnapshot::Of walks
 * the tree through Collect into a list of bookmarks with depths, and Build turns that list back
 * into nodes. The list must stay in tree order, because Build finds each parent from the depth
 * alone.
 */
#include "report/page/ppOutlineNode.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "report/page/ppDrawCommands.h"

IMPLEMENT_CLASSINFO(TppOutlineNode,
                    (TClassInfo::Define<TppOutlineNode, TppTreeNode>("TppOutlineNode")
                         .Property("Caption", &TppOutlineNode::GetCaption, &TppOutlineNode::SetCaption)
                         .Property("NodeType", &TppOutlineNode::GetNodeType, &TppOutlineNode::SetNodeType)
                         .Default(TppOutlineNodeType::ntOther)
                         .Property("PageReference", &TppOutlineNode::GetPageReference,
                                   &TppOutlineNode::SetPageReference)
                         .Default(0)))

TppOutlineNode::TppOutlineNode(TComponent* aOwner) : TppTreeNode(aOwner) {}

TppOutlineNode::~TppOutlineNode() {
  if (FPageNodeCreator) FPageNodeCreator->RemoveNode(this);
  // Told here, while still an outline node, rather than by the base.
  SendNotify(this, TppOperationType::opDestroyed);
}

void TppOutlineNode::Assign(const TPersistent* aSource) {
  // The fields are written directly, so a single Changed covers all three. Activity, Open and the
  // children of the target stay as they were.
  if (auto* node = dynamic_cast<const TppOutlineNode*>(aSource)) {
    FCaption = node->FCaption;
    FNodeType = node->FNodeType;
    FPageReference = node->FPageReference;
    Changed();
    return;
  }
  TppTreeNode::Assign(aSource);
}

void TppOutlineNode::Changed() {
  // The climb ends at the last outline node, also when that one hangs under another kind of
  // parent. In root > group > page, a new caption on the page raises only the root's count.
  TppOutlineNode* top = this;
  while (auto* parent = ClassCast<TppOutlineNode>(top->Parent())) top = parent;
  // The count wraps to 0 after its largest value, so compare two counts for equality, not for
  // order.
  ++top->FTreeChanges;
}

void TppOutlineNode::SetCaption(const std::string& aValue) {
  FCaption = aValue;
  Changed();
}

void TppOutlineNode::SetNodeType(TppOutlineNodeType aValue) {
  FNodeType = aValue;
  Changed();
}

void TppOutlineNode::SetPageReference(int32_t aValue) {
  FPageReference = aValue;
  Changed();
}

void TppOutlineNode::SetActive(bool aValue) {
  FActive = aValue;
  Changed();
}

void TppOutlineNode::AddChild(TppRelative* aChild) {
  TppTreeNode::AddChild(aChild);
  Changed();
}

void TppOutlineNode::InsertChild(int aIndex, TppRelative* aChild) {
  TppTreeNode::InsertChild(aIndex, aChild);
  Changed();
}

int TppOutlineNode::RemoveChild(TppRelative* aChild) {
  const int index = TppTreeNode::RemoveChild(aChild);
  // Counted from this node: it is the tree that lost the child whose copies no longer fit.
  Changed();
  return index;
}

bool TppOutlineNode::IsSameAs(const TppOutlineNode& aOther) const {
  if (FCaption != aOther.FCaption || FPageReference != aOther.FPageReference || FNodeType != aOther.FNodeType ||
      ChildNodeCount() != aOther.ChildNodeCount())
    return false;
  // Equal child counts were checked above, so one index serves both sides. A child that is no
  // outline node makes the trees differ, even when both have it. Activity and Open are not
  // compared.
  for (int i = 0; i < ChildNodeCount(); ++i) {
    const TppOutlineNode* mine = OutlineChild(i);
    const TppOutlineNode* theirs = aOther.OutlineChild(i);
    if (!mine || !theirs || !mine->IsSameAs(*theirs)) return false;
  }
  return true;
}

void TppOutlineNode::SetParentComponent(TComponent* aParent) {
  if (auto* command = dynamic_cast<TppOutlineDrawCommand*>(aParent)) {
    // The command takes the node through its own setter; going on to the base would give the node
    // a parent as well.
    command->SetOutlineNode(this);
    return;
  }
  TppTreeNode::SetParentComponent(aParent);
}

// A page node that an inactive node hands up to the copy of its parent
// appears there once. The pages already under each copy are kept sorted on
// one stack, from aFirst on for the children at aDepth, since looking through
// the copy's children for every page node grows with the square of the pages,
// on every page.
void TppOutlineSnapshot::Collect(const TppOutlineNode& aSource, size_t aDepth, std::vector<TEntry>& aEntries,
                                 std::vector<int32_t>& aPages, size_t aFirst) {
  for (int i = 0; i < aSource.ChildNodeCount(); ++i) {
    const TppOutlineNode* child = aSource.OutlineChild(i);
    if (!child) continue;
    if (!child->GetActive()) {
      // Same depth and same aFirst: the children take the place of the inactive node, and their
      // pages are checked against those of its siblings.
      Collect(*child, aDepth, aEntries, aPages, aFirst);
      continue;
    }
    if (child->GetNodeType() == TppOutlineNodeType::ntPage) {
      const int32_t page = child->GetPageReference();
      // The size test must come first: below aFirst lie the pages of the levels above, and back()
      // would return one of those. With 3 and 7 on this level, a 5 goes in between them, while a
      // second 7 is found and skipped together with its children.
      if (aPages.size() == aFirst || aPages.back() < page) {
        aPages.push_back(page);  // pages mostly come in order
      } else {
        auto at = std::lower_bound(aPages.begin() + static_cast<std::ptrdiff_t>(aFirst), aPages.end(), page);
        if (at != aPages.end() && *at == page) continue;
        aPages.insert(at, page);
      }
    }
    aEntries.push_back({child->GetCaption(), child->GetNodeType(), child->GetPageReference(), aDepth});
    const size_t mark = aPages.size();
    Collect(*child, aDepth + 1, aEntries, aPages, mark);
    // Drops the pages of the child's own children, so that the top of the stack is again the
    // highest page of this level.
    aPages.resize(mark);
  }
}

TppOutlineSnapshot TppOutlineSnapshot::Of(const TppOutlineNode* aSource, size_t aExpected) {
  TppOutlineSnapshot snapshot;
  if (!aSource || aSource->GetNodeType() != TppOutlineNodeType::ntRoot) return snapshot;
  std::vector<TEntry> entries;
  entries.reserve(aExpected);
  // The root is entered whatever its activity; only nodes below it are tested.
  entries.push_back({aSource->GetCaption(), aSource->GetNodeType(), aSource->GetPageReference(), 0});
  std::vector<int32_t> pages;
  Collect(*aSource, 1, entries, pages, 0);
  snapshot.FEntries = std::make_shared<const std::vector<TEntry>>(std::move(entries));
  return snapshot;
}

TppOutlineNode* TppOutlineSnapshot::Build() const {
  if (Empty()) return nullptr;
  std::unique_ptr<TppOutlineNode> root;
  std::vector<TppOutlineNode*> parents;  // the path from the root to the last node made
  for (const TEntry& entry : *FEntries) {
    auto* node = new TppOutlineNode();
    // Cuts the path back to the parent of this entry. For depths 0, 1, 2, 1 the path holds three
    // nodes at the last entry; cut to one, it ends in the root, the right parent.
    parents.resize(entry.Depth);
    if (parents.empty()) root.reset(node);
    else node->SetParent(parents.back());
    node->SetCaption(entry.Caption);
    node->SetNodeType(entry.NodeType);
    node->SetPageReference(entry.PageReference);
    parents.push_back(node);
  }
  return root.release();
}

TppOutlineNode* ppCopyOutlineTree(const TppOutlineNode* aSource) { return TppOutlineSnapshot::Of(aSource).Build(); }
