#pragma once
#include "report/engine/ppOutlineNodeCreator.h"

class TppBand;
class TppGroup;

// One node per group break, captioned with the break value: made when the
// group header generates (or, with the header hidden, at the group's first
// detail band) and closed when the group footer has printed.
class TppOutlineGroupNodeCreator : public TppOutlineNodeCreator {
  DECLARE_CLASSINFO()
public:
  using TppOutlineNodeCreator::TppOutlineNodeCreator;

  void AttachEvents() override;
  void EndPage() override;
  void RemoveNode(TppOutlineNode* aNode) override;
  void EventNotify(TppCommunicator* aSender, TppEventID aEventID, TraParamList* aParams) override;
  // A group kept together that moved whole to the next page loses the node
  // made on this page; it makes it again where it starts.
  void KeepTogetherCorrection();

  TppGroup* Group() const;
  TppOutlineNode* FirstNodeOnPage() const { return FFirstNodeOnPage; }

protected:
  void ForgetNode(const TppCommunicator* aNode) override;

private:
  TppBand* DetailBand() const;
  void CreateGroupNode();
  bool InnerGroupKeptTogether() const;

  TppOutlineNode* FFirstNodeOnPage = nullptr;
  bool FHeaderVisible = false;
  TppOutlineNode* FPreviousNode = nullptr;
};
