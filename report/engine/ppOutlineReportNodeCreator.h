#pragma once
#include "report/engine/ppOutlineNodeCreator.h"

// The node of a report, or of a sub-report printed as a section: made when
// the report's generation starts, closed once its engine completes.
// Sub-reports printed inside a band get no node of their own.
class TppOutlineReportNodeCreator : public TppOutlineNodeCreator {
  DECLARE_CLASSINFO()
public:
  using TppOutlineNodeCreator::TppOutlineNodeCreator;

  void AttachEvents() override;
  void EndPage() override;
  void EventNotify(TppCommunicator* aSender, TppEventID aEventID, TraParamList* aParams) override;

  // The report itself, or the child report of a sub-report.
  TppCustomReport* ParticipantReport() const;

private:
  bool MakesNode() const;
  void CreateReportNode();
};
