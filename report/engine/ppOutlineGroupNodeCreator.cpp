/*
 * Turns the generate events of a group's header, detail and footer bands into outline nodes. A
 * node is opened when the group begins and stays the current one until the footer has finished, so
 * at most one group node of a creator is open at a time. At page end KeepTogetherCorrection must
 * run before EndPage, as both rely on the first node recorded for the page.
 */
#include "report/engine/ppOutlineGroupNodeCreator.h"

#include "report/engine/ppCustomBand.h"
#include "report/page/ppOutlineNode.h"
#include "report/model/ppBand.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppGroup.h"

IMPLEMENT_CLASSINFO(TppOutlineGroupNodeCreator,
                    (TClassInfo::Define<TppOutlineGroupNodeCreator, TppOutlineNodeCreator>(
                        "TppOutlineGroupNodeCreator")))

TppGroup* TppOutlineGroupNodeCreator::Group() const { return dynamic_cast<TppGroup*>(NodeCreatorComponent()); }

TppBand* TppOutlineGroupNodeCreator::DetailBand() const {
  TppGroup* group = Group();
  return group && group->Report() ? group->Report()->GetBand(ppbtDetail) : nullptr;
}

void TppOutlineGroupNodeCreator::AttachEvents() {
  EventMask().Include(TppEventID::evAfterGenerate);
  EventMask().Include(TppEventID::evBeforeGenerate);
  TppGroup* group = Group();
  if (!group) return;
  // Any of these bands may be absent. The detail band is needed for groups whose header does not
  // show.
  for (TppBand* band : {group->HeaderBand(), group->FooterBand(), DetailBand()})
    if (band) band->AddEventNotify(this);
}

void TppOutlineGroupNodeCreator::EventNotify(TppCommunicator* aSender, TppEventID aEventID, TraParamList* aParams) {
  TppOutlineNodeCreator::EventNotify(aSender, aEventID, aParams);
  TppGroup* group = Group();
  if (!group || PageAlreadyOutlined()) return;
  if (aEventID == TppEventID::evBeforeGenerate) {
    if (aSender == group->HeaderBand()) {
      TppBand* header = group->HeaderBand();
      // A header of height 0 counts as hidden, and the node is then left to the detail band.
      FHeaderVisible = header->mmHeight() > 0 && header->GetVisible();
      if (FHeaderVisible) CreateGroupNode();
    } else if (aSender == DetailBand() && !FHeaderVisible) {
      CreateGroupNode();
    }
  } else if (aEventID == TppEventID::evAfterGenerate && aSender == group->FooterBand()) {
    auto* footer = dynamic_cast<TppCustomBand*>(group->FooterBand());
    // An overflowing footer goes on printing later, so the group is not finished yet and its node
    // stays open.
    if (footer && footer->GetOverFlow()) return;
    if (CurrentNode()) CurrentNode()->Open = false;
  }
}

void TppOutlineGroupNodeCreator::CreateGroupNode() {
  if (CurrentNode() && CurrentNode()->Open) return;
  auto* node = new TppOutlineNode();
  node->Open = true;
  node->SetCaption(Group()->BreakValue());
  node->SetNodeType(TppOutlineNodeType::ntGroup);
  node->SetPageReference(MainPageNo());
  node->SetParent(ParentNode());
  // Kept so that KeepTogetherCorrection can return to the group before this one.
  FPreviousNode = CurrentNode();
  SetCurrentNode(node);
  AcceptNode(node);
  if (!FFirstNodeOnPage) FFirstNodeOnPage = node;
}

void TppOutlineGroupNodeCreator::EndPage() {
  AddPageNodes();
  FFirstNodeOnPage = nullptr;
  TppOutlineNode* node = CurrentNode();
  // A group still open runs on to the next page. Its node gets listed for a page node there and
  // counts as that page's first, which protects it from the keep-together correction.
  if (node && node->Open) {
    ListForPageNode(node);
    FFirstNodeOnPage = node;
  }
}

// Searches the groups below at any depth; creators of other kinds are passed over.
bool TppOutlineGroupNodeCreator::InnerGroupKeptTogether() const {
  for (int i = 0; i < ChildCount(); ++i) {
    auto* inner = dynamic_cast<TppOutlineGroupNodeCreator*>(ChildCreator(i));
    if (!inner) continue;
    if ((inner->Group() && inner->Group()->KeptTogether()) || inner->InnerGroupKeptTogether()) return true;
  }
  return false;
}

void TppOutlineGroupNodeCreator::KeepTogetherCorrection() {
  TppOutlineNode* node = CurrentNode();
  TppGroup* group = Group();
  // Only an open group that began in the middle of this page can have moved on as a whole. One
  // that is the first on the page stays, and so does one with an inner group that is itself kept
  // together.
  if (!node || !node->Open || node == FFirstNodeOnPage || !group || !group->KeepTogether()) return;
  if (InnerGroupKeptTogether()) return;
  // Read before the delete, because the node's destructor notifies its listeners and this
  // creator's pointers may change.
  TppOutlineNode* previous = FPreviousNode;
  delete node;
  SetCurrentNode(previous);
}

void TppOutlineGroupNodeCreator::RemoveNode(TppOutlineNode* aNode) {
  TppOutlineNodeCreator::RemoveNode(aNode);
  ForgetNode(aNode);
}

// Clears the pointers to a node that is going away, so that none of them is left dangling.
void TppOutlineGroupNodeCreator::ForgetNode(const TppCommunicator* aNode) {
  TppOutlineNodeCreator::ForgetNode(aNode);
  if (aNode == FFirstNodeOnPage) FFirstNodeOnPage = nullptr;
  if (aNode == FPreviousNode) FPreviousNode = nullptr;
}
