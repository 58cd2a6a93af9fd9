#pragma once
#include <vector>

#include "report/model/ppRelative.h"
#include "report/page/ppOutlineNode.h"

class IppOutlineParticipant;
class TppCustomReport;
class TppOutline;

// Makes the outline nodes of one participant (the report, a sub-report or a
// group) from the events of the objects it watches. Creators form a tree
// parallel to the participants; a creator's nodes hang under the current node
// of its nearest ancestor creator that has one.
class TppOutlineNodeCreator : public TppRelative, public IppPageNodeCreator {
  DECLARE_CLASSINFO()
public:
  explicit TppOutlineNodeCreator(TComponent* aOwner = nullptr);
  ~TppOutlineNodeCreator() override;

  // Registers with the objects whose events create the nodes.
  virtual void AttachEvents() = 0;
  // Adds the page's page nodes and prepares for the next page.
  virtual void EndPage() = 0;
  // The node is going away: it leaves the page-node list.
  void RemoveNode(TppOutlineNode* aNode) override;
  void Notify(TppCommunicator* aSender, TppOperationType aOperation) override;

  TppOutlineNode* CurrentNode() const { return FCurrentNode; }
  TppCustomReport* MainReport() const { return FMainReport; }
  void SetMainReport(TppCustomReport* aReport) { FMainReport = aReport; }
  IppOutlineParticipant* NodeCreatorComponent() const { return FNodeCreatorComponent; }
  void SetNodeCreatorComponent(IppOutlineParticipant* aParticipant) { FNodeCreatorComponent = aParticipant; }
  TppOutline* Outline() const { return FOutline; }
  void SetOutline(TppOutline* aOutline) { FOutline = aOutline; }
  TppOutlineNodeCreator* ChildCreator(int aIndex) const;
  // The nodes under which a page node is due at the page end.
  const std::vector<TppOutlineNode*>& PageNodes() const { return FPageNodes; }

protected:
  void SetCurrentNode(TppOutlineNode* aNode);
  // Keeps track of a node so that its destruction is heard.
  void Watch(TppOutlineNode* aNode);
  // Pointers to a destroyed node are dropped.
  virtual void ForgetNode(const TppCommunicator* aNode);
  // The current node of the nearest ancestor creator that has one, else the
  // outline's root.
  TppOutlineNode* ParentNode() const;
  // Active from the participant's settings and the report's verdict; listed
  // for a page node when the report creates page nodes.
  void AcceptNode(TppOutlineNode* aNode);
  void ListForPageNode(TppOutlineNode* aNode);
  // A page node under each listed node (or under its listed child instead);
  // the list is emptied.
  void AddPageNodes();
  bool PageAlreadyOutlined() const;
  bool CreatesPageNodes() const;
  int32_t MainPageNo() const;

private:
  TppOutlineNode* FCurrentNode = nullptr;
  TppCustomReport* FMainReport = nullptr;
  IppOutlineParticipant* FNodeCreatorComponent = nullptr;
  TppOutline* FOutline = nullptr;
  std::vector<TppOutlineNode*> FPageNodes;
};
