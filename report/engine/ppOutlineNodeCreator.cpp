/*
 * Keeps the page-node bookkeeping shared by outline-node creators. A new node passes through
 * AcceptNode, which settles whether it is active and may put it in FPageNodes; at the page end
 * AddPageNodes empties that list and hangs page nodes under the listed nodes. Being in the list
 * and the node's page-node-creator pointer change together, so a node waits with at most one
 * creator. Destroyed nodes and outlines are heard through Notify, which clears the pointers to
 * them.
 */
#include "report/engine/ppOutlineNodeCreator.h"

#include <algorithm>
#include <string>

#include "report/engine/ppOutline.h"
#include "report/page/ppOutlineNode.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppResourceManager.h"
#include "report/model/ppSettings.h"

IMPLEMENT_CLASSINFO(TppOutlineNodeCreator,
                    (TClassInfo::Define<TppOutlineNodeCreator, TppRelative>("TppOutlineNodeCreator")))

TppOutlineNodeCreator::TppOutlineNodeCreator(TComponent* aOwner) : TppRelative(aOwner) {}

// Nodes can outlive their creator, so each listed one loses its back pointer here; otherwise it
// would later call RemoveNode on a destroyed object.
TppOutlineNodeCreator::~TppOutlineNodeCreator() {
  for (TppOutlineNode* node : FPageNodes) node->SetPageNodeCreator(nullptr);
  FPageNodes.clear();
}

TppOutlineNodeCreator* TppOutlineNodeCreator::ChildCreator(int aIndex) const {
  return dynamic_cast<TppOutlineNodeCreator*>(ChildAt(aIndex));
}

void TppOutlineNodeCreator::RemoveNode(TppOutlineNode* aNode) {
  std::erase(FPageNodes, aNode);
  // The pointer is cleared only when it names this creator, so a node that has moved to another
  // creator's list stays registered there.
  if (aNode->GetPageNodeCreator() == this) aNode->SetPageNodeCreator(nullptr);
}

void TppOutlineNodeCreator::Notify(TppCommunicator* aSender, TppOperationType aOperation) {
  TppRelative::Notify(aSender, aOperation);
  if (aOperation != TppOperationType::opDestroyed) return;
  if (aSender == FOutline) FOutline = nullptr;
  // ForgetNode is virtual, so a descendant that holds further node pointers can drop them in the
  // same pass.
  ForgetNode(aSender);
}

void TppOutlineNodeCreator::ForgetNode(const TppCommunicator* aNode) {
  if (aNode == FCurrentNode) FCurrentNode = nullptr;
}

void TppOutlineNodeCreator::Watch(TppOutlineNode* aNode) {
  if (aNode) AddReference(aNode);
}

void TppOutlineNodeCreator::SetCurrentNode(TppOutlineNode* aNode) {
  FCurrentNode = aNode;
  Watch(aNode);
}

TppOutlineNode* TppOutlineNodeCreator::ParentNode() const {
  // The climb skips creators without a current node and stops at the first parent that is not a
  // creator. If a group's creator sits under a report creator that has made no node, the group's
  // nodes go to the outline root.
  for (auto* creator = dynamic_cast<TppOutlineNodeCreator*>(Parent()); creator;
       creator = dynamic_cast<TppOutlineNodeCreator*>(creator->Parent()))
    if (creator->FCurrentNode) return creator->FCurrentNode;
  return FOutline ? FOutline->RootNode() : nullptr;
}

bool TppOutlineNodeCreator::PageAlreadyOutlined() const { return FOutline && FOutline->PageAlreadyOutlined(); }

bool TppOutlineNodeCreator::CreatesPageNodes() const {
  // Page nodes are a setting of the main report only; without a main report, or with settings of
  // another type, the answer is false.
  auto* settings = FMainReport ? dynamic_cast<TppOutlineReportSettings*>(FMainReport->GetOutlineSettings()) : nullptr;
  return settings && settings->GetCreatePageNodes();
}

int32_t TppOutlineNodeCreator::MainPageNo() const { return FMainReport ? FMainReport->AbsolutePageNo() : 0; }

void TppOutlineNodeCreator::AcceptNode(TppOutlineNode* aNode) {
  // A participant that is missing or has no settings leaves the node active.
  TppOutlineSettings* settings = FNodeCreatorComponent ? FNodeCreatorComponent->GetOutlineSettings() : nullptr;
  aNode->SetActive(!settings || settings->GetCreateNode());
  // The report is asked only about nodes still active, so its verdict can switch a node off but
  // cannot revive one the settings refused. Inactive nodes are listed below all the same.
  if (aNode->GetActive() && FOutline) {
    bool accept = true;
    FOutline->DoOnCreateNode(this, aNode, accept);
    aNode->SetActive(accept);
  }
  ListForPageNode(aNode);
}

void TppOutlineNodeCreator::ListForPageNode(TppOutlineNode* aNode) {
  if (!CreatesPageNodes() || aNode->GetPageNodeCreator() == this) return;
  // The other creator must let go first: its RemoveNode clears the node's pointer, which the next
  // line then sets to this creator.
  if (IppPageNodeCreator* other = aNode->GetPageNodeCreator()) other->RemoveNode(aNode);
  aNode->SetPageNodeCreator(this);
  FPageNodes.push_back(aNode);
}

namespace {

bool HasChildAwaitingPageNode(const TppOutlineNode& aNode) {
  for (int i = 0; i < aNode.ChildNodeCount(); ++i) {
    const TppOutlineNode* child = aNode.OutlineChild(i);
    // A child counts only while it is still listed, so an outer node gives way to an inner one
    // only if it comes earlier in the list.
    if (child && child->GetPageNodeCreator()) return true;
  }
  return false;
}

}  // namespace

void TppOutlineNodeCreator::AddPageNodes() {
  if (!CreatesPageNodes()) return;
  const int32_t pageNo = MainPageNo();
  // Taking the front afresh on each turn leaves no iterator that a change to the list could
  // invalidate.
  while (!FPageNodes.empty()) {
    TppOutlineNode* listed = FPageNodes.front();
    FPageNodes.erase(FPageNodes.begin());
    listed->SetPageNodeCreator(nullptr);
    // The innermost waiting node takes the page node; it is listed itself.
    if (HasChildAwaitingPageNode(*listed)) continue;
    auto* page = new TppOutlineNode();
    page->SetCaption(ppLoadStr(18) + " " + std::to_string(pageNo));
    page->SetNodeType(TppOutlineNodeType::ntPage);
    page->SetPageReference(pageNo);
    page->SetParent(listed);
    // The report's verdict is asked when the page node already has its caption, page and parent; a
    // refused node is deleted at once.
    bool accept = true;
    if (FOutline) FOutline->DoOnCreateNode(this, page, accept);
    if (!accept) delete page;
  }
}
