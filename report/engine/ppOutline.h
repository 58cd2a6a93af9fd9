#pragma once
#include <cstdint>
#include <memory>

#include "platform/core/Method.h"
#include "report/model/ppCommunicator.h"
#include "report/model/ppReportOutline.h"
#include "report/page/ppOutlineNode.h"

class TppCustomReport;
class TppOutlineNodeCreator;

// The report's outline: a tree of bookmarks built while pages are generated,
// by node creators that parallel the report's participants (the report, its
// groups and sub-reports). Every page gets a copy of the tree as it stands at
// the end of that page. Pages generated again add no nodes.
class TppOutline : public TppCommunicator, public IppReportOutline {
  DECLARE_CLASSINFO()
public:
  explicit TppOutline(TComponent* aOwner = nullptr);
  ~TppOutline() override;

  TppCustomReport* Report() const { return FReport; }
  void SetReport(TppCustomReport* aReport) override;
  // A fresh tree and creator tree for a new generation; a report with a
  // collapsed drill-down gets only a placeholder node.
  void Initialize() override;
  // The creator of the participant's class under aParent, with creators for
  // all its outline children below it.
  TppOutlineNodeCreator* CreateNodeCreator(TObject* aParticipant, TppOutlineNodeCreator* aParent);
  void AddDrawCommandToPage() override;
  virtual void DoOnCreateNode(TObject* aComponent, TppOutlineNode* aNode, bool& aAccept);
  // Page end of the report: the creators' page nodes, once per page.
  void EventNotify(TppCommunicator* aSender, TppEventID aEventID, TraParamList* aParams) override;
  void Notify(TppCommunicator* aSender, TppOperationType aOperation) override;

  // True while the engine regenerates a page the outline already holds.
  bool PageAlreadyOutlined() const;
  bool Complete() const { return FComplete; }
  int32_t HighPageNo() const { return FHighPageNo; }
  TppOutlineNode* RootNode() const override { return FRootNode.get(); }
  TppOutlineNodeCreator* ReportNodeCreator() const { return FReportNodeCreator.get(); }

  TppOutlineCreateNodeEvent OnCreateNode;

private:
  void ListenToReport(bool aListen);
  void UpdateComplete();

  bool FComplete = false;
  int32_t FHighPageNo = 0;
  TppCustomReport* FReport = nullptr;
  std::unique_ptr<TppOutlineNodeCreator> FReportNodeCreator;
  std::unique_ptr<TppOutlineNode> FRootNode;
  TppOutlineNode* FReportNode = nullptr;
  // The last copy given to a page, of which tree and at which count.
  TppOutlineSnapshot FSnapshot;
  const TppOutlineNode* FSnapshotRoot = nullptr;
  uint32_t FSnapshotChanges = 0;
};
