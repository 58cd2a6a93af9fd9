#include "report/page/ppOutlineNode.h"

#include <algorithm>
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
  if (auto* node = dynamic_cast<const TppOutlineNode*>(aSource)) {
    FCaption = node->FCaption;
    FNodeType = node->FNodeType;
    FPageReference = node->FPageReference;
    return;
  }
  TppTreeNode::Assign(aSource);
}

bool TppOutlineNode::IsSameAs(const TppOutlineNode& aOther) const {
  if (FCaption != aOther.FCaption || FPageReference != aOther.FPageReference || FNodeType != aOther.FNodeType ||
      ChildNodeCount() != aOther.ChildNodeCount())
    return false;
  for (int i = 0; i < ChildNodeCount(); ++i) {
    const TppOutlineNode* mine = OutlineChild(i);
    const TppOutlineNode* theirs = aOther.OutlineChild(i);
    if (!mine || !theirs || !mine->IsSameAs(*theirs)) return false;
  }
  return true;
}

void TppOutlineNode::SetParentComponent(TComponent* aParent) {
  if (auto* command = dynamic_cast<TppOutlineDrawCommand*>(aParent)) {
    command->SetOutlineNode(this);
    return;
  }
  TppTreeNode::SetParentComponent(aParent);
}

namespace {

// A page node that an inactive node hands up to the copy of its parent
// appears there once. The pages already under each copy are kept sorted on
// one stack, from aFirst on for aTarget, since looking through the copy's
// children for every page node grows with the square of the pages, on every
// page.
void CopyChildren(const TppOutlineNode& aSource, TppOutlineNode* aTarget, std::vector<int32_t>& aPages,
                  size_t aFirst) {
  for (int i = 0; i < aSource.ChildNodeCount(); ++i) {
    const TppOutlineNode* child = aSource.OutlineChild(i);
    if (!child) continue;
    if (!child->Active) {
      CopyChildren(*child, aTarget, aPages, aFirst);
      continue;
    }
    if (child->GetNodeType() == TppOutlineNodeType::ntPage) {
      const int32_t page = child->GetPageReference();
      auto at = std::lower_bound(aPages.begin() + static_cast<std::ptrdiff_t>(aFirst), aPages.end(), page);
      if (at != aPages.end() && *at == page) continue;
      aPages.insert(at, page);
    }
    auto* copy = new TppOutlineNode();
    copy->SetParent(aTarget);
    copy->Assign(child);
    const size_t mark = aPages.size();
    CopyChildren(*child, copy, aPages, mark);
    aPages.resize(mark);
  }
}

}  // namespace

TppOutlineNode* ppCopyOutlineTree(const TppOutlineNode* aSource) {
  if (!aSource || aSource->GetNodeType() != TppOutlineNodeType::ntRoot) return nullptr;
  auto* root = new TppOutlineNode();
  root->Assign(aSource);
  std::vector<int32_t> pages;
  CopyChildren(*aSource, root, pages, 0);
  return root;
}
