/*
 * Makes and closes the single outline node of a report or section sub-report. AttachEvents
 * registers for the start of generation, EventNotify filters that event and calls
 * CreateReportNode, and EndPage closes the node once the engine completes. While the node stays
 * open it is listed again after each page, so every page it spans can get a page node.
 */
#include "report/engine/ppOutlineReportNodeCreator.h"

#include "report/model/ppClasUt.h"
#include "report/engine/ppEngine.h"
#include "report/page/ppOutlineNode.h"
#include "report/model/ppComponent.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppReport.h"
#include "report/model/ppResourceManager.h"

IMPLEMENT_CLASSINFO(TppOutlineReportNodeCreator,
                    (TClassInfo::Define<TppOutlineReportNodeCreator, TppOutlineNodeCreator>(
                        "TppOutlineReportNodeCreator")))

TppCustomReport* TppOutlineReportNodeCreator::ParticipantReport() const {
  IppOutlineParticipant* participant = NodeCreatorComponent();
  // The participant may be the report itself or a component that carries a child report; the
  // result is null for anything else.
  if (auto* report = dynamic_cast<TppCustomReport*>(participant)) return report;
  if (auto* component = dynamic_cast<TppComponent*>(participant)) return component->GetChildReport();
  return nullptr;
}

void TppOutlineReportNodeCreator::AttachEvents() {
  EventMask().Include(TppEventID::evGenerationStart);
  if (TppCustomReport* report = ParticipantReport()) report->AddEventNotify(this);
}

bool TppOutlineReportNodeCreator::MakesNode() const {
  IppOutlineParticipant* participant = NodeCreatorComponent();
  if (dynamic_cast<TppReport*>(participant)) return true;
  // A sub-report counts only when printed as a section.
  return ppIsSectionSubReport(dynamic_cast<const TObject*>(participant));
}

void TppOutlineReportNodeCreator::EventNotify(TppCommunicator* aSender, TppEventID aEventID, TraParamList* aParams) {
  TppOutlineNodeCreator::EventNotify(aSender, aEventID, aParams);
  // The sender is checked before the exceptions below, so events from other objects pass without
  // needing an outline.
  if (aEventID != TppEventID::evGenerationStart || aSender != ParticipantReport()) return;
  if (!Outline()) throw EOutlineError("TppOutlineReportNodeCreator.EventNotify: Outline is nil");
  if (!NodeCreatorComponent()) throw EOutlineError("TppOutlineReportNodeCreator.EventNotify: NodeCreatorComponent is nil");
  // An open current node blocks a second one, so a repeated generation start adds nothing until
  // EndPage has closed the first.
  if (PageAlreadyOutlined() || !MakesNode() || (CurrentNode() && CurrentNode()->Open)) return;
  CreateReportNode();
}

void TppOutlineReportNodeCreator::CreateReportNode() {
  const std::string description = ParticipantReport()->GetDescription();
  // Only the text before the first colon is used: "Orders: by month" gives "Orders". Without a
  // colon find returns npos and the whole description stays; an empty result falls back to a
  // loaded text.
  std::string caption = description.substr(0, description.find(':'));
  if (caption.empty()) caption = ppLoadStr(1040);
  auto* node = new TppOutlineNode();
  node->Open = true;
  node->SetCaption(caption);
  node->SetNodeType(dynamic_cast<TppReport*>(NodeCreatorComponent()) ? TppOutlineNodeType::ntReport
                                                                     : TppOutlineNodeType::ntSubReport);
  // MainPageNo is 0 without a main report, so the reference is raised to at least page 1.
  node->SetPageReference(TppMath::Max(MainPageNo(), 1));
  // The node gets its parent before AcceptNode, so the report's handler sees it in place. A
  // refused node still becomes the current one; it is merely inactive.
  node->SetParent(ParentNode());
  SetCurrentNode(node);
  AcceptNode(node);
}

void TppOutlineReportNodeCreator::EndPage() {
  TppOutlineNode* node = CurrentNode();
  if (node) {
    TppEngine* engine = ppEngineOf(ParticipantReport());
    // Without an engine the node stays open.
    if (engine && engine->Complete()) node->Open = false;
  }
  AddPageNodes();
  // Listing must follow AddPageNodes, which empties the list; done earlier, the node would be used
  // up by the page just ended instead of waiting for the next.
  if (node && node->Open) ListForPageNode(node);
}
