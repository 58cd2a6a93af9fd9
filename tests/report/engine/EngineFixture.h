#pragma once
// A small report over the engine for the engine's tests and benchmark: band
// classes with the simplest behaviour the engine needs, a component that
// draws one field of its pipeline as a text, and a report that keeps its page
// checkpoints in a cache manager and hands its pages to its publisher.
// Header only, so that the benchmark can use it without the test library.
#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/db/DBClient.h"
#include "report/data/ppDBPipe.h"
#include "report/page/ppDrawCommands.h"
#include "report/page/ppPage.h"
#include "report/page/ppPublisher.h"
#include "report/engine/ppBands.h"
#include "report/engine/ppCustomBand.h"
#include "report/engine/ppEngine.h"
#include "report/model/ppCache.h"
#include "report/model/ppComponent.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppGroup.h"
#include "report/model/ppReport.h"

namespace engine_test {

#define ENGINE_TEST_CLASSINFO(T, Parent, Name)                               \
  inline const TClassInfo& T::ClassInfo() {                                  \
    static const auto holder = TClassInfo::Define<T, Parent>(Name);          \
    return holder.Info();                                                    \
  }

// The report component on an A4 page with 10 mm margins.
class TEngineReport : public TppReport {
  DECLARE_CLASSINFO()
public:
  explicit TEngineReport(TComponent* aOwner = nullptr) : TppReport(aOwner) {
    TppPageDef* def = GetPrinterSetup()->PageDef();
    def->mmWidth = 210000;
    def->mmHeight = 297000;
    def->mmMarginLeft = def->mmMarginRight = def->mmMarginTop = def->mmMarginBottom = 10000;
  }
  TppEngine* GetEngine() const { return static_cast<TppEngine*>(Engine()); }
};
ENGINE_TEST_CLASSINFO(TEngineReport, TppReport, "TEngineReport")

// A band of one kind and rank, printed once per pass; the class names the
// engine tells bands apart by.
class TTestBand : public TppCustomBand {
  DECLARE_CLASSINFO()
public:
  TTestBand(TComponent* aOwner, uint16_t aKind, int32_t aRank) : TppCustomBand(aOwner), FKind(aKind), FRank(aRank) {}
  ~TTestBand() override { SetReport(nullptr); }
  TppBandRank GetRank() const override { return {FRank}; }
  uint16_t GetKindFlags() const override { return FKind; }
  std::string GetDefaultCaption() const override { return ClassName(); }

private:
  uint16_t FKind;
  int32_t FRank;
};
ENGINE_TEST_CLASSINFO(TTestBand, TppCustomBand, "TTestBand")

// Title, page header and summary: the band pass alone, under the names of
// their classes.
inline std::string KindBandName(uint16_t aKind) {
  return aKind == ppbkTitle ? "TppTitleBand" : aKind == ppbkHeader ? "TppHeaderBand" : "TppSummaryBand";
}

template <uint16_t Kind, int32_t Rank>
class TKindBand : public TTestBand {
  DECLARE_CLASSINFO()
public:
  explicit TKindBand(TComponent* aOwner) : TTestBand(aOwner, Kind, Rank) {}
};

template <uint16_t Kind, int32_t Rank>
const TClassInfo& TKindBand<Kind, Rank>::ClassInfo() {
  static const auto holder = TClassInfo::Define<TKindBand<Kind, Rank>, TTestBand>(KindBandName(Kind));
  return holder.Info();
}

using TTestTitleBand = TKindBand<ppbkTitle, 1>;
using TTestHeaderBand = TKindBand<ppbkHeader, 2>;
using TTestSummaryBand = TKindBand<ppbkSummary, 9>;

// The page footer sits at the bottom of the page, below the body's page bottom.
class TTestFooterBand : public TTestBand {
  DECLARE_CLASSINFO()
public:
  explicit TTestFooterBand(TComponent* aOwner) : TTestBand(aOwner, ppbkFooter, 10) {}
  void PlaceBand() override {
    const TppPageDef* def = Engine()->GetPage()->GetPageDef();
    const int32_t bottom = def->mmHeight - def->mmMarginBottom;
    const TppPrintPosition& pos = Engine()->PrintPosition();
    SetPageBottom(bottom);
    SetStartingPosition(bottom - mmHeight());
    SetPrintRect(TRect{pos.Left, GetStartingPosition(), pos.Right, bottom});
    SetCurrentPosition(GetStartingPosition());
  }
};
ENGINE_TEST_CLASSINFO(TTestFooterBand, TTestBand, "TppFooterBand")

// One record per pass, as the detail band's band engine hands them out: the
// pending record step happens before the print, the next record after it;
// without pipeline and with AutoStop the detail prints once.
class TTestDetailBand : public TTestBand {
  DECLARE_CLASSINFO()
public:
  explicit TTestDetailBand(TComponent* aOwner) : TTestBand(aOwner, ppbkDetail, 5) {}
  bool SyncRecordBeforePrint() override { return true; }
  void Generate() override {
    TppCustomBand::Generate();
    TppEngine* engine = Engine();
    if (GetOutOfSpace() || engine->Stop() || GetCount() == 0) return;
    ++FPagePrintCount;
    if (!engine->MainPipeline() && Report()->AutoStop)
      engine->EndOfData();
    else
      engine->NextRecord();
  }
  int GetPagePrintCount() const override { return FPagePrintCount; }
  void ResetPagePrintCount() override { FPagePrintCount = 0; }

private:
  int FPagePrintCount = 0;
};
ENGINE_TEST_CLASSINFO(TTestDetailBand, TTestBand, "TppDetailBand")

// Draws its pipeline's field (or its own text without pipeline) as a text
// command at its place in the band.
class TTestDataText : public TppComponent {
  DECLARE_CLASSINFO()
public:
  explicit TTestDataText(TComponent* aOwner = nullptr) : TppComponent(aOwner) {}
  bool IsDataAware() const override { return true; }
  void Generate() override {
    auto* band = static_cast<TppCustomBand*>(Band());
    const TRect r = band->GetPrintRect();
    PrintRect = TRect{r.Left + mmLeft(), r.Top + mmTop(), r.Left + mmLeft() + mmWidth(), r.Top + mmTop() + mmHeight()};
    GenerationComplete = true;
    SetSpaceUsed(mmHeight());
    TppDataPipeline* pipeline = GetDataPipeline();
    FValue = pipeline && !GetDataField().empty() ? pipeline->GetFieldAsString(GetDataField()) : GetText();
  }
  void AddDrawCommand(IppPage* aPage) override {
    auto* text = new TppDrawText();
    PropertiesToDrawCommand(text);
    text->SetLeft(PrintRect.Left);
    text->SetTop(PrintRect.Top);
    text->SetWidth(PrintRect.Right - PrintRect.Left);
    text->SetHeight(PrintRect.Bottom - PrintRect.Top);
    text->SetText(FValue);
    aPage->AddDrawCommand(*text);
  }

private:
  std::string FValue;
};
ENGINE_TEST_CLASSINFO(TTestDataText, TppComponent, "TTestDataText")

// A dataset of n records with the fields N (1 ..) and Name, and its pipeline.
struct TTestData {
  TClientDataSet* DataSet;
  TppDBPipeline* Pipeline;
};

inline TTestData MakeData(TComponent& aOwner, int aCount) {
  auto* ds = new TClientDataSet(&aOwner);
  ds->SetName("Records");
  ds->FieldDefs().Add("N", TFieldType::ftInteger, 0);
  ds->FieldDefs().Add("Name", TFieldType::ftString, 20);
  ds->CreateDataSet();
  for (int i = 1; i <= aCount; ++i) ds->AppendRecord({Variant(i), Variant("Item " + std::to_string(i))});
  auto* source = new TDataSource(&aOwner);
  source->SetDataSet(ds);
  auto* pipe = new TppDBPipeline(&aOwner);
  pipe->SetName("plRecords");
  pipe->SetDataSource(source);
  pipe->SetUserName("Records");
  return {ds, pipe};
}

// Bands of the standard test layout, with their heights.
struct TTestLayout {
  TTestTitleBand* Title = nullptr;
  TTestHeaderBand* Header = nullptr;
  TTestDetailBand* Detail = nullptr;
  TTestFooterBand* Footer = nullptr;
  TTestSummaryBand* Summary = nullptr;
};

// A group band joins its group, any other band the report.
template <class T>
T* AddBand(TEngineReport& aReport, TComponent& aOwner, int32_t aHeight, TppGroup* aGroup = nullptr) {
  auto* band = new T(&aOwner);
  if constexpr (std::is_base_of_v<TppGroupBand, T>)
    band->SetGroup(aGroup);
  else
    band->SetReport(&aReport);
  band->SetmmHeight(aHeight);
  return band;
}

inline TTestDataText* AddText(TppBand* aBand, TComponent& aOwner, int32_t aLeft, int32_t aHeight,
                              TppDataPipeline* aPipeline, const std::string& aField) {
  auto* text = new TTestDataText(&aOwner);
  text->SetBand(aBand);
  text->SetmmBounds(aLeft, 0, 30000, aHeight);
  text->SetDataPipeline(aPipeline);
  text->SetDataField(aField);
  if (!aPipeline) text->SetText(aField);
  return text;
}

// Title 20 mm, header 10 mm, detail 5 mm with `aTexts` data texts, footer
// 10 mm, summary 15 mm, on an A4 page with 10 mm margins.
inline TTestLayout MakeLayout(TEngineReport& aReport, TComponent& aOwner, TppDataPipeline* aPipeline,
                              int aTexts = 1) {
  TTestLayout l;
  l.Title = AddBand<TTestTitleBand>(aReport, aOwner, 20000);
  AddText(l.Title, aOwner, 0, 20000, nullptr, "Title");
  l.Header = AddBand<TTestHeaderBand>(aReport, aOwner, 10000);
  AddText(l.Header, aOwner, 0, 10000, nullptr, "Header");
  l.Detail = AddBand<TTestDetailBand>(aReport, aOwner, 5000);
  static const char* fields[] = {"N", "Name", "N"};
  for (int i = 0; i < aTexts; ++i) AddText(l.Detail, aOwner, i * 40000, 5000, aPipeline, fields[i % 3]);
  l.Footer = AddBand<TTestFooterBand>(aReport, aOwner, 10000);
  AddText(l.Footer, aOwner, 0, 10000, nullptr, "Footer");
  l.Summary = AddBand<TTestSummaryBand>(aReport, aOwner, 15000);
  AddText(l.Summary, aOwner, 0, 15000, nullptr, "Summary");
  aReport.SetDataPipeline(aPipeline);
  if (aPipeline) aPipeline->InitTraversal({aPipeline});
  return l;
}

}  // namespace engine_test
