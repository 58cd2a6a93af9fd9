/*
 * Holds one entry of the outline with its caption, type and page, and copies whole trees of such
 * entries. Assign carries over a single node's values, while ppCopyOutlineTree walks the children
 * and builds the structure. The copy is not always one to one: inactive nodes are dropped and
 * their children move up.
 */
#include "report/engine/ppOutlineNode.h"

#include "report/devices/ppDrawCommands.h"
#include "report/engine/ppOutlineNodeCreator.h"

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
  // The creator is told first, so that it no longer refers to this node when the other listeners
  // hear of it.
  if (FPageNodeCreator) FPageNodeCreator->RemoveNode(this);
  // Told here, while still an outline node, rather than by the base.
  SendNotify(this, TppOperationType::opDestroyed);
}

// Copies the three values only; children, Open and Active are not taken over.
void TppOutlineNode::Assign(const TPersistent* aSource) {
  if (auto* node = dynamic_cast<const TppOutlineNode*>(aSource)) {
    FCaption = node->FCaption;
    FNodeType = node->FNodeType;
    FPageReference = node->FPageReference;
    return;
  }
  TppTreeNode::Assign(aSource);
}

// Compares the whole subtree, with children in the same order. Open and Active do not count, so
// two nodes that differ only there are the same.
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
  // A draw command given as parent takes the node as its outline tree instead of as a child in
  // another tree.
  if (auto* command = dynamic_cast<TppOutlineDrawCommand*>(aParent)) {
    command->SetOutlineNode(this);
    return;
  }
  TppTreeNode::SetParentComponent(aParent);
}

namespace {

bool HasPageChild(const TppOutlineNode& aParent, int32_t aPage) {
  for (int i = 0; i < aParent.ChildNodeCount(); ++i) {
    const TppOutlineNode* child = aParent.OutlineChild(i);
    if (child && child->GetNodeType() == TppOutlineNodeType::ntPage && child->GetPageReference() == aPage)
      return true;
  }
  return false;
}

void CopyChildren(const TppOutlineNode& aSource, TppOutlineNode* aTarget) {
  for (int i = 0; i < aSource.ChildNodeCount(); ++i) {
    const TppOutlineNode* child = aSource.OutlineChild(i);
    if (!child) continue;
    // The children of an inactive node are attached to its nearest copied ancestor, so their pages
    // stay reachable.
    if (!child->Active) {
      CopyChildren(*child, aTarget);
      continue;
    }
    // Moving children up can bring the same page together twice: two inactive groups that each
    // hold a node for page 4 leave just one under the common parent.
    if (child->GetNodeType() == TppOutlineNodeType::ntPage && HasPageChild(*aTarget, child->GetPageReference()))
      continue;
    auto* copy = new TppOutlineNode();
    copy->SetParent(aTarget);
    copy->Assign(child);
    CopyChildren(*child, copy);
  }
}

}  // namespace

// Accepts only a root node and returns null for anything else, null included. The root is copied
// whether active or not, and the caller is given the new tree.
TppOutlineNode* ppCopyOutlineTree(const TppOutlineNode* aSource) {
  if (!aSource || aSource->GetNodeType() != TppOutlineNodeType::ntRoot) return nullptr;
  auto* root = new TppOutlineNode();
  root->Assign(aSource);
  CopyChildren(*aSource, root);
  return root;
}
