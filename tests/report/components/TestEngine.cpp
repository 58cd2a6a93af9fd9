// The engine of the component tests: page numbers and pass as the test sets them.
#include "report/engine/ppCustomEngine.h"
#include "tests/report/components/TextsFixture.h"

namespace texts_test {
namespace {

// Keeps the page number and page count in fields of its own and passes the rest of the state to
// inherited members. The other overrides answer constants or do nothing, so no report run can move
// the state behind the test's back.
class TTestEngine : public TppCustomEngine {
public:
  using TppCustomEngine::TppCustomEngine;
  void SetState(const TEngineState& aState) {
    FAbsolutePageNo = aState.AbsolutePageNo;
    FPageNo = aState.PageNo;
    FPageCount = aState.PageCount;
    FCurrentColumn = aState.CurrentColumn;
    FReportBandCount = aState.ReportBandCount;
    FPrintDateTime = aState.PrintDateTime;
    // The bit outlives the call, so it has to be removed explicitly when a later state is not the
    // first pass.
    aState.FirstPass ? AddStateBits(ppesFirstPass) : RemoveStateBits(ppesFirstPass);
  }
  int32_t GetPageNo() override { return FPageNo; }
  int32_t GetPageCount() override { return FPageCount; }
  bool IsPageOutputNeeded() override { return true; }
  bool GetColumnFooterPrinted() override { return false; }
  bool GetColumnHeaderPrinted() override { return false; }
  TppBand* GetCurrentBand() override { return nullptr; }
  int32_t GetCurrentBandIndex() override { return -1; }
  int32_t GetPageBottom() override { return 0; }
  void SetColumnFooterPrinted(bool) override {}
  void SetColumnHeaderPrinted(bool) override {}
  bool PageNotCached() override { return true; }
  void DetachDataPipelines() override {}
  void StartOfReport() override {}
  void ProcessPageRequest(TppPageRequest*) override {}
  void Reset() override {}
  // Ignored on purpose of the contract here: the count changes through SetState alone.
  void SetPageCount(int32_t) override {}
  void RestorePipelinePositions() override {}
  void AfterRecordStep() override {}
  void NextRecord() override {}

private:
  int32_t FPageNo = 0;
  int32_t FPageCount = 0;
};

}  // namespace

std::unique_ptr<TppCustomEngine> CreateTestEngine(TppCustomReport* aReport) {
  return std::make_unique<TTestEngine>(aReport);
}

// The cast is unchecked, so aEngine must come from CreateTestEngine.
void SetEngineState(TppCustomEngine* aEngine, const TEngineState& aState) {
  static_cast<TTestEngine*>(aEngine)->SetState(aState);
}

}  // namespace texts_test
