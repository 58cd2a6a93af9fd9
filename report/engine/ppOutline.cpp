/*
 * Builds a tree of outline nodes while the report generates and hands each page a snapshot of it.
 * Initialize makes an empty root and a tree of creators that follows the report's outline
 * participants; the creators add nodes as the report's events reach them. At each page end
 * EventNotify lets them correct and complete their nodes, and AddDrawCommandToPage puts the
 * current state on the page. The highest page outlined so far keeps pages generated again from
 * adding nodes twice.
 */
#include "report/engine/ppOutline.h"

#include <functional>
#include <vector>

#include "report/page/ppDrawCommands.h"
#include "report/engine/ppEngine.h"
#include "report/engine/ppOutlineGroupNodeCreator.h"
#include "report/page/ppOutlineNode.h"
#include "report/engine/ppOutlineNodeCreator.h"
#include "report/model/ppComponent.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppExceptions.h"

IMPLEMENT_CLASSINFO(TppOutline, (TClassInfo::Define<TppOutline, TppCommunicator>("TppOutline")))

namespace {

// A drill-down that is not expanded throughout makes the outline of a run
// depend on clicks in the preview, so such reports get none.
bool HasCollapsedDrillDown(const TppCustomReport& aReport) {
  for (int i = 0; i < aReport.BandCount(); ++i) {
    std::vector<TppComponent*> subReports;
    aReport.Bands(i)->GetSubReports(subReports);
    for (const TppComponent* sub : subReports) {
      if (sub->IsCollapsedDrillDown()) return true;
      if (const TppCustomReport* child = sub->GetChildReport(); child && HasCollapsedDrillDown(*child)) return true;
    }
  }
  return false;
}

// Visits a creator before those below it; a null creator is skipped.
void ForEachCreator(TppOutlineNodeCreator* aCreator, const std::function<void(TppOutlineNodeCreator&)>& aProc) {
  if (!aCreator) return;
  aProc(*aCreator);
  for (int i = 0; i < aCreator->ChildCount(); ++i) ForEachCreator(aCreator->ChildCreator(i), aProc);
}

}  // namespace

TppOutline::TppOutline(TComponent* aOwner) : TppCommunicator(aOwner) {}

TppOutline::~TppOutline() {
  // The creators forget their nodes before the tree goes.
  FReportNodeCreator.reset();
  // The report is let go last, which also ends the listening to its events.
  FRootNode.reset();
  SetReport(nullptr);
}

// Listens to one report at a time and does not own it. Setting the same report again changes
// nothing.
void TppOutline::SetReport(TppCustomReport* aReport) {
  if (aReport == FReport) return;
  if (FReport) FReport->RemoveEventNotify(this);
  FReport = aReport;
  if (FReport) FReport->AddEventNotify(this);
}

void TppOutline::ListenToReport(bool aListen) {
  for (TppEventID id : {TppEventID::evOnEndFirstPass, TppEventID::evOnEndPage, TppEventID::evOnStartPage}) {
    if (aListen)
      EventMask().Include(id);
    else
      EventMask().Exclude(id);
  }
}

void TppOutline::Initialize() {
  if (!FReport) throw EOutlineError("TppOutline.Initialize: Report is nil.");
  FHighPageNo = 0;
  // The creators go before the old tree is replaced, in the same order as in the destructor.
  FReportNodeCreator.reset();
  FReportNode = nullptr;
  // Must be cleared along with the tree: a new root could get the address of the old one, and with
  // an equal change count AddDrawCommandToPage would hand out the old snapshot.
  FSnapshotRoot = nullptr;
  FRootNode = std::make_unique<TppOutlineNode>();
  FRootNode->SetNodeType(TppOutlineNodeType::ntRoot);
  FRootNode->SetPageReference(-1);
  if (HasCollapsedDrillDown(*FReport)) {
    // Complete from the start, as nothing more will be added. Without a creator tree EventNotify
    // does nothing, yet pages still get the placeholder.
    FComplete = true;
    FReportNode = new TppOutlineNode();
    FReportNode->Open = true;
    FReportNode->SetCaption("NoOutline: DrillDown not supported");
    FReportNode->SetNodeType(TppOutlineNodeType::ntNoOutline);
    FReportNode->SetPageReference(-1);
    FReportNode->SetParent(FRootNode.get());
    ListenToReport(false);
    return;
  }
  FComplete = false;
  FReportNodeCreator.reset(CreateNodeCreator(FReport, nullptr));
  ListenToReport(true);
}

// Works down through the participants, each child being linked to its creator by SetParent. The
// creator for the report itself is returned to Initialize, which keeps it. A participant without a
// usable creator class raises EOutlineError.
TppOutlineNodeCreator* TppOutline::CreateNodeCreator(TObject* aParticipant, TppOutlineNodeCreator* aParent) {
  auto* participant = dynamic_cast<IppOutlineParticipant*>(aParticipant);
  const TClassInfo* creatorClass = participant ? participant->GetNodeCreatorClass() : nullptr;
  std::unique_ptr<TObject> made(creatorClass ? creatorClass->Create(nullptr) : nullptr);
  auto* creator = dynamic_cast<TppOutlineNodeCreator*>(made.get());
  if (!creator)
    throw EOutlineError(
        "TppOutline.CreateNodeCreator: The outline participant does not support the IppOutlineParticipant "
        "interface.");
  // Until the cast has succeeded the object is held by the smart pointer, so a creator of the
  // wrong class is freed when the error is raised.
  made.release();
  creator->SetMainReport(aParent ? aParent->MainReport() : dynamic_cast<TppCustomReport*>(aParticipant));
  creator->SetNodeCreatorComponent(participant);
  creator->SetOutline(this);
  creator->SetParent(aParent);
  // Needs the component set above, because a group creator finds its bands through it.
  creator->AttachEvents();
  // The loop runs over its own copy of the children, so it does not depend on the participant's
  // list while creators are being made.
  for (TObject* child : std::vector<TObject*>(participant->GetOutlineChildren())) CreateNodeCreator(child, creator);
  return creator;
}

void TppOutline::DoOnCreateNode(TObject* aComponent, TppOutlineNode* aNode, bool& aAccept) {
  if (OnCreateNode) OnCreateNode(aComponent, aNode, aNode, aAccept);
}

// After page 3 has been outlined, pages 1 to 3 count as held and page 4 does not. A high page of 0
// means that no page has ended yet.
bool TppOutline::PageAlreadyOutlined() const {
  return FReport && FReport->Engine() && FHighPageNo > 0 && FReport->Engine()->AbsolutePageNo() <= FHighPageNo;
}

// Once complete, the outline stays so until Initialize. Entering the second pass is enough, since
// the first has been through the whole report.
void TppOutline::UpdateComplete() {
  if (FComplete || !FReport) return;
  TppEngine* engine = ppEngineOf(FReport);
  FComplete = (engine && engine->Complete()) || FReport->SecondPass();
}

void TppOutline::AddDrawCommandToPage() {
  if (!FReport || !FReport->Engine() || !FRootNode) return;
  UpdateComplete();
  // Pages generated again, and pages that add no bookmark, share one copy.
  if (FSnapshotRoot != FRootNode.get() || FSnapshotChanges != FRootNode->TreeChanges()) {
    FSnapshot = TppOutlineSnapshot::Of(FRootNode.get(), FSnapshot.Count() + 1);
    FSnapshotRoot = FRootNode.get();
    FSnapshotChanges = FRootNode->TreeChanges();
  }
  auto command = std::make_unique<TppOutlineDrawCommand>();
  command->SetOutlineSnapshot(FSnapshot);
  command->SetCompleted(FComplete);
  FReport->Engine()->GetPage()->AddDrawCommand(*command.release());
}

void TppOutline::EventNotify(TppCommunicator* aSender, TppEventID aEventID, TraParamList* aParams) {
  TppCommunicator::EventNotify(aSender, aEventID, aParams);
  if (aEventID != TppEventID::evOnEndPage || aSender != FReport) return;
  if (PageAlreadyOutlined() || !FReportNodeCreator) return;
  // The correction runs over all creators before any of them ends the page. EndPage records an
  // open group as the first node of the coming page, and the correction would then leave that
  // group alone.
  ForEachCreator(FReportNodeCreator.get(), [](TppOutlineNodeCreator& aCreator) {
    if (auto* group = dynamic_cast<TppOutlineGroupNodeCreator*>(&aCreator)) group->KeepTogetherCorrection();
  });
  ForEachCreator(FReportNodeCreator.get(), [](TppOutlineNodeCreator& aCreator) { aCreator.EndPage(); });
  // Raised last, because from here on the page counts as already outlined.
  FHighPageNo = FReport->AbsolutePageNo();
}

// A report that is destroyed first is forgotten here, so that the destructor does not call it.
void TppOutline::Notify(TppCommunicator* aSender, TppOperationType aOperation) {
  TppCommunicator::Notify(aSender, aOperation);
  if (aOperation == TppOperationType::opDestroyed && aSender == FReport) FReport = nullptr;
}
