/*
 * Decides on which pages and at what position each kind of report band prints, on top of the
 * shared band pass. StartGeneration lets a band drop out by marking its generation complete,
 * PlaceBand positions it or asks for a new page through OutOfSpace, and the closing hooks settle
 * flags for the next entry. The detail band forwards its pass to an engine object rebuilt in
 * ResetObjects. Bands and report engine share state bits, print position and printing sections;
 * group bands also share the break state of their group. Run state is written to and read from
 * per-page cache records.
 */
#include "report/engine/ppBands.h"

#include <algorithm>
#include <vector>

#include "platform/core/Filer.h"
#include "report/data/ppCustomDataPipeline.h"
#include "report/data/ppDataPipeline.h"
#include "report/page/ppPage.h"
#include "report/model/ppPrinterSetup.h"
#include "report/engine/ppHorizontalBandEngine.h"
#include "report/engine/ppVerticalBandEngine.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppComponent.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppGroup.h"
#include "report/model/ppHReaderUtils.h"
#include "report/model/ppResourceManager.h"
#include "report/model/ppUtils.h"

namespace {

constexpr int kNoCustomField = 300;  // "No CustomField Assigned."
constexpr int kNoDataField = 301;    // "No DataField Assigned."
// Footers use this value minus the group number as their second rank key, so a higher group number
// gives a lower key: group 0 gets 99999998, group 2 gets 99999996.
constexpr int32_t kFooterKeyBase = 99999998;

// The engine must already have a page with a definition; neither pointer is checked here.
const TppPageDef& PageDefOf(TppEngine& aEngine) { return *aEngine.GetPage()->GetPageDef(); }

// Measured from the top edge of the page: a height of 297000 with a bottom margin of 6000 gives
// 291000.
int32_t PageBottomMargin(TppEngine& aEngine) {
  const TppPageDef& def = PageDefOf(aEngine);
  return def.mmHeight - def.mmMarginBottom;
}

// True when at least one of the given bits is being printed, so a mask of several kinds asks for
// any of them.
bool InSections(const TppEngine& aEngine, uint16_t aBits) { return (aEngine.PrintingSections() & aBits) != 0; }

}  // namespace

// In these registrations BottomOffset and PrintPosition are listed by the bands that flow with the
// print position. Footer, column footer and page style compute their own place and do not list
// them.
IMPLEMENT_CLASSINFO(TppBasicBand, (TClassInfo::Define<TppBasicBand, TppCustomBand>("TppBasicBand")))

IMPLEMENT_CLASSINFO(TppPageBand,
                    (TClassInfo::Define<TppPageBand, TppBasicBand>("TppPageBand")
                         .Property("PrintHeight", &TppBand::PrintHeight, &TppBand::SetPrintHeight)
                         .Default(TppPrintHeightType::phStatic)
                         .Property("PrintOnFirstPage", &TppPageBand::PrintOnFirstPage, &TppPageBand::SetPrintOnFirstPage)
                         .Default(true)
                         .Property("PrintOnLastPage", &TppPageBand::PrintOnLastPage, &TppPageBand::SetPrintOnLastPage)
                         .Default(true)))

IMPLEMENT_CLASSINFO(TppHeaderBand, (TClassInfo::Define<TppHeaderBand, TppPageBand>("TppHeaderBand")
                                        .Property("BottomOffset", &TppBand::GetBottomOffset, &TppBand::SetBottomOffset)
                                        .Stored(false)
                                        .Property("PrintPosition", &TppBand::GetPrintPosition,
                                                  &TppBand::SetPrintPosition)
                                        .Stored(false)))

IMPLEMENT_CLASSINFO(TppFooterBand, (TClassInfo::Define<TppFooterBand, TppPageBand>("TppFooterBand")))

IMPLEMENT_CLASSINFO(TppReportBand,
                    (TClassInfo::Define<TppReportBand, TppBasicBand>("TppReportBand")
                         .Property("BottomOffset", &TppBand::GetBottomOffset, &TppBand::SetBottomOffset)
                         .Stored(false)
                         .Property("NewPage", &TppReportBand::NewPage, &TppReportBand::SetNewPage)
                         .Default(false)
                         .Property("PrintHeight", &TppBand::PrintHeight, &TppBand::SetPrintHeight)
                         .Default(TppPrintHeightType::phStatic)
                         .Property("PrintPosition", &TppBand::GetPrintPosition, &TppBand::SetPrintPosition)
                         .Stored(false)))

IMPLEMENT_CLASSINFO(TppTitleBand, (TClassInfo::Define<TppTitleBand, TppReportBand>("TppTitleBand")))
IMPLEMENT_CLASSINFO(TppSummaryBand, (TClassInfo::Define<TppSummaryBand, TppReportBand>("TppSummaryBand")))

IMPLEMENT_CLASSINFO(TppColumnHeaderBand,
                    (TClassInfo::Define<TppColumnHeaderBand, TppBasicBand>("TppColumnHeaderBand")
                         .Property("BottomOffset", &TppBand::GetBottomOffset, &TppBand::SetBottomOffset)
                         .Stored(false)
                         .Property("PrintHeight", &TppBand::PrintHeight, &TppBand::SetPrintHeight)
                         .Default(TppPrintHeightType::phStatic)
                         .Property("PrintPosition", &TppBand::GetPrintPosition, &TppBand::SetPrintPosition)
                         .Stored(false)))

IMPLEMENT_CLASSINFO(TppColumnFooterBand,
                    (TClassInfo::Define<TppColumnFooterBand, TppBasicBand>("TppColumnFooterBand")
                         .Property("PrintHeight", &TppBand::PrintHeight, &TppBand::SetPrintHeight)
                         .Default(TppPrintHeightType::phStatic)))

IMPLEMENT_CLASSINFO(TppDetailBand,
                    (TClassInfo::Define<TppDetailBand, TppBasicBand>("TppDetailBand")
                         .Property("BandsPerRecord", &TppDetailBand::BandsPerRecord, &TppDetailBand::SetBandsPerRecord)
                         .Default(1)
                         .Property("BottomOffset", &TppBand::GetBottomOffset, &TppBand::SetBottomOffset)
                         .Stored(false)
                         .Property("ColumnTraversal", &TppDetailBand::ColumnTraversal,
                                   &TppDetailBand::SetColumnTraversal)
                         .Default(TppColumnTraversalType::ctTopToBottom)
                         .Property("PrintCount", &TppBand::PrintCount, &TppBand::SetPrintCount)
                         .Default(0)
                         .Property("PrintHeight", &TppBand::PrintHeight, &TppBand::SetPrintHeight)
                         .Default(TppPrintHeightType::phStatic)
                         .Property("PrintPosition", &TppBand::GetPrintPosition, &TppBand::SetPrintPosition)
                         .Stored(false)))

IMPLEMENT_CLASSINFO(TppPageStyle,
                    (TClassInfo::Define<TppPageStyle, TppBasicBand>("TppPageStyle")
                         .Property("EndPage", &TppPageStyle::EndPage, &TppPageStyle::SetEndPage)
                         .Property("PageList", &TppPageStyle::GetPageList, &TppPageStyle::SetPageList)
                         .Property("PageSetting", &TppPageStyle::PageSetting, &TppPageStyle::SetPageSetting)
                         .Default(TppPageSettingType::psAll)
                         .Property("SinglePage", &TppPageStyle::SinglePage, &TppPageStyle::SetSinglePage)
                         .Property("StartPage", &TppPageStyle::StartPage, &TppPageStyle::SetStartPage)
                         .Property("ValidPages", &TppPageStyle::ValidPages, &TppPageStyle::SetValidPages)))

IMPLEMENT_CLASSINFO(TppGroupBand,
                    (TClassInfo::Define<TppGroupBand, TppCustomBand>("TppGroupBand")
                         .Property("BottomOffset", &TppBand::GetBottomOffset, &TppBand::SetBottomOffset)
                         .Stored(false)
                         .Property("PrintHeight", &TppBand::PrintHeight, &TppBand::SetPrintHeight)
                         .Default(TppPrintHeightType::phStatic)
                         .Property("PrintPosition", &TppBand::GetPrintPosition, &TppBand::SetPrintPosition)
                         .Stored(false)))

IMPLEMENT_CLASSINFO(TppGroupHeaderBand, (TClassInfo::Define<TppGroupHeaderBand, TppGroupBand>("TppGroupHeaderBand")))
IMPLEMENT_CLASSINFO(TppGroupFooterBand, (TClassInfo::Define<TppGroupFooterBand, TppGroupBand>("TppGroupFooterBand")))

// --- basic bands ---------------------------------------------------------------

TppBasicBand::~TppBasicBand() {
  // Leaves the report before the base class is torn down. The derived part is gone by now, so
  // virtual calls on this band no longer reach the concrete class.
  if (Report()) SetReport(nullptr);
}

std::string TppBasicBand::GetDefaultCaption() const { return ppLoadStr(CaptionNumber()); }

void TppBasicBand::StoreFlag(bool& aField, bool aValue) {
  // A value set before the band joins a report is dropped, not kept for later.
  if (!Report() || aField == aValue) return;
  aField = aValue;
  PropertyChanged();
  ResetReport();
}

void TppReportBand::ResetObjects() {
  TppBasicBand::ResetObjects();
  // Each run has to earn its page break again. A flag left over from the last run would make a
  // NewPage title drop out unprinted and a NewPage summary print without its own page.
  FNewPageDone = false;
}

void TppReportBand::WriteReportBandRecord(std::span<uint8_t> aRecord) const {
  TppCacheRecordWriter writer(aRecord);
  // The shared band fields come first and the flag last; RestoreFromCache has to read in the same
  // order.
  WriteBandRecord(writer);
  writer.Flag(FNewPageDone);
}

void TppReportBand::SaveToCache(int aPageNo) {
  uint8_t record[CacheRecordBytes] = {};
  WriteReportBandRecord(record);
  WriteCacheRecord(aPageNo, record);
}

void TppReportBand::RestoreFromCache(int aPageNo) {
  uint8_t record[CacheRecordBytes] = {};
  // The buffer is filled with the present state before the read, so a read that leaves it
  // untouched hands the band its own values back instead of zeros.
  WriteReportBandRecord(record);
  ReadCacheRecord(aPageNo, record);
  TppCacheRecordReader reader(record);
  ReadBandRecord(reader);
  FNewPageDone = reader.Flag();
}

// Without a height the new band takes no room until it is given one.
TppColumnHeaderBand::TppColumnHeaderBand(TComponent* aOwner) : TppBasicBand(aOwner) { SetmmHeight(0); }

TppColumnFooterBand::TppColumnFooterBand(TComponent* aOwner) : TppBasicBand(aOwner) { SetmmHeight(0); }

// --- page bands, title and summary -----------------------------------------------

void TppPageBand::StartGeneration() {
  TppEngine* engine = Engine();
  // With no report or engine there is no page to judge, so the band leaves the pass.
  if (!Report() || !engine) {
    SetGenerationComplete(true);
    return;
  }
  const bool firstPage = engine->AbsolutePageNo() == 1;
  // How the last page is recognised depends on the pass. In the first pass the sign is that the
  // engine is complete or has entered the summary; in the second the page number is compared with
  // the page count, so page 7 of 7 is the last.
  const bool lastPage =
      (engine->HasState(ppesFirstPass) && (engine->Complete() || engine->HasState(ppesSummary))) ||
      (engine->HasState(ppesSecondPass) && engine->AbsolutePageNo() == engine->AbsolutePageCount());
  // On a report of one page both tests hold, so switching off either flag is enough to suppress
  // the band there.
  if ((!PrintOnFirstPage() && firstPage) || (!PrintOnLastPage() && lastPage)) SetGenerationComplete(true);
}

void TppFooterBand::PlaceBand() {
  TppEngine& engine = *Engine();
  SetPageBottom(PageBottomMargin(engine));
  // Counts up from the margin by the band's own height: a bottom at 291000 and a height of 13000
  // put the top at 278000. The engine's print position supplies just the left and right edges.
  SetStartingPosition(GetPageBottom() - mmHeight());
  const TppPrintPosition& pos = engine.PrintPosition();
  SetPrintRect(TRect{pos.Left, GetStartingPosition(), pos.Right, GetStartingPosition() + mmHeight()});
  SetCurrentPosition(GetStartingPosition());
}

void TppColumnFooterBand::PlaceBand() {
  TppEngine& engine = *Engine();
  SetPageBottom(PageBottomMargin(engine));
  // Starts at the engine's page bottom and extends downward, unlike the page footer, which is
  // measured up from the margin. With that bottom at 270000 and a height of 5000 the band covers
  // 270000 to 275000, so the room must already have been taken off the engine's value.
  SetStartingPosition(engine.GetPageBottom());
  const TppPrintPosition& pos = engine.PrintPosition();
  SetPrintRect(TRect{pos.Left, GetStartingPosition(), pos.Right, GetStartingPosition() + mmHeight()});
  SetCurrentPosition(GetStartingPosition());
}

void TppColumnFooterBand::DoAfterGenerate() {
  // A sub-report's empty column footer leaves its place to what follows.
  if (GetSpaceUsed() != 0 || !Report() || !(Report()->PrintingAsSubReport() || Report()->ParentReport())) return;
  // Replaces the rectangle set in PlaceBand, which lies at the foot of the page, with the engine's
  // current print area.
  const TppPrintPosition& pos = Engine()->PrintPosition();
  SetPrintRect(TRect{pos.Left, pos.Top, pos.Right, pos.Bottom});
}

void TppTitleBand::StartGeneration() {
  TppEngine& engine = *Engine();
  // This is the second entry of a title with its own page. The first one ended by asking for a new
  // page, so now the band just drops out and takes its state bit off.
  if (NewPage() && GetVisible() && NewPageDone()) {
    SetGenerationComplete(true);
    engine.RemoveStateBits(ppesTitle);
  } else {
    // The bit stays on while the title is being generated; group headers look at it when they
    // decide whether to print.
    engine.AddStateBits(ppesTitle);
  }
}

void TppTitleBand::EndGeneration() {
  // The page break follows the title rather than preceding it. The done flag makes the next
  // StartGeneration finish instead of breaking again, and that call also removes the state bit,
  // which is left on here. An invisible title asks for no page.
  if (NewPage() && GetVisible() && !NewPageDone()) {
    SetNewPageDone(true);
    SetOutOfSpace(true);
  } else {
    Engine()->RemoveStateBits(ppesTitle);
  }
  TppReportBand::EndGeneration();
}

void TppSummaryBand::StartGeneration() {
  TppEngine& engine = *Engine();
  // Set ahead of the early returns because EndOfPage takes the bit off again. Page bands rely on
  // it in the first pass to recognise the last page.
  engine.AddStateBits(ppesSummary);
  // The correction below must happen once per summary. A summary coming back on its new page, or
  // continuing after an overflow or partial generation, has already passed it.
  if (NewPage() && NewPageDone()) return;
  if (GetOverFlow() || GetPartialGeneration() || !Report()) return;
  // The summary belongs to no run of the page-number group.
  for (int i = 0; i < Report()->GroupCount(); ++i) {
    TppGroup* group = Report()->Groups(i);
    // Takes one break back from the first group that both starts pages and restarts their
    // numbering, so a BreakNo of 5 becomes 4. Later groups are left as they are.
    if (group->NewPage() && group->ResetPageNo()) {
      group->SetBreakNo(group->BreakNo() - 1);
      break;
    }
  }
}

void TppSummaryBand::PlaceBand() {
  TppEngine& engine = *Engine();
  // With NewPage the first call does no placing: it notes the request and, for a visible band,
  // raises OutOfSpace. The band is positioned when it is called again.
  if (NewPage() && !NewPageDone()) {
    SetNewPageDone(true);
    if (GetVisible()) SetOutOfSpace(true);
    return;
  }
  // Where the summary may go depends on how the detail band filled the columns. Without a detail
  // band, or with fewer than two columns, the normal placement is enough.
  TppCustomBand* detail = Report() ? dynamic_cast<TppCustomBand*>(Report()->GetBand(ppbtDetail)) : nullptr;
  if (!Report() || Report()->Columns() < 2 || !detail) {
    TppReportBand::PlaceBand();
  } else if (detail->GetColumnTraversal() == TppColumnTraversalType::ctLeftToRight) {
    // Left to right can stop in any column, so the position returns to the left edge before the
    // summary is placed.
    engine.ResetLeftPosition();
    TppReportBand::PlaceBand();
  } else if (engine.PrintPosition().Left == PageDefOf(engine).mmMarginLeft) {
    // Top to bottom and still in the first column: the summary can follow directly below the last
    // detail.
    TppReportBand::PlaceBand();
  } else {
    // Top to bottom in a later column: the first column has already been left behind, so there is
    // no common free area below the columns and the summary waits for more space.
    SetOutOfSpace(true);
  }
}

void TppSummaryBand::EndOfPage() {
  if (TppEngine* engine = Engine()) engine->RemoveStateBits(ppesSummary);
}

// --- detail band ---------------------------------------------------------------

void TppDetailBand::SetBandsPerRecord(int32_t aValue) { FBandsPerRecord = std::max(aValue, 1); }

// Together with SetPrintHeight this keeps left to right and dynamic height apart, whichever of the
// two is set first.
void TppDetailBand::SetColumnTraversal(TppColumnTraversalType aValue) {
  FColumnTraversal = aValue;
  ResetReport();
  // Prints side by side share one row height.
  if (aValue == TppColumnTraversalType::ctLeftToRight && PrintHeight() == TppPrintHeightType::phDynamic)
    StorePrintHeight(TppPrintHeightType::phStatic);
}

TppColumnTraversalType TppDetailBand::EffectiveColumnTraversal() const {
  if (FColumnTraversal == TppColumnTraversalType::ctLeftToRight && (!Report() || Report()->Columns() < 2))
    return TppColumnTraversalType::ctTopToBottom;
  // The designed value is kept unchanged, so giving the report a second column brings left to
  // right back without setting it again.
  return FColumnTraversal;
}

void TppDetailBand::SetPrintHeight(TppPrintHeightType aValue) {
  // Tests the designed traversal, not the effective one, so dynamic height is refused even while
  // the report has a single column.
  if (aValue == TppPrintHeightType::phDynamic && FColumnTraversal == TppColumnTraversalType::ctLeftToRight) return;
  TppBasicBand::SetPrintHeight(aValue);
}

// The size must match the buffers in SaveToCache and RestoreFromCache, which hold a counter in
// addition to the shared band fields.
TppDetailBand::TppDetailBand(TComponent* aOwner) : TppBasicBand(aOwner) { SetCacheRecordSize(kDetailRecordBytes); }

TppDetailBand::~TppDetailBand() = default;

int32_t TppDetailBand::BandsPerRecordCount() const { return FBandEngine ? FBandEngine->BandsPerRecordCount() : 0; }

int TppDetailBand::GetPagePrintCount() const { return FBandEngine ? FBandEngine->PagePrintCount() : 0; }

void TppDetailBand::ResetPagePrintCount() {
  if (FBandEngine) FBandEngine->ResetPagePrintCount();
}

// --- the band's own pipeline

TppDataPipeline* TppDetailBand::GetDataPipeline() const {
  return FDataPipeline ? FDataPipeline : TppBasicBand::GetDataPipeline();
}

void TppDetailBand::SetDataPipeline(TppDataPipeline* aValue) {
  // To go back to the report's pipeline, pass null; passing the report's own one changes nothing.
  if (aValue == FDataPipeline || (aValue && Report() && aValue == Report()->DataPipeline())) return;
  // Read before the switch, since it may be the report's pipeline. The components are compared
  // with it at the end.
  TppDataPipeline* old = GetDataPipeline();
  if (FDataPipeline) RemoveReference(FDataPipeline);
  FDataPipeline = aValue;
  if (FDataPipeline) AddReference(FDataPipeline);
  // While loading, just the pointer and its reference change. The stored name stays as it was
  // read, and neither the report nor the components are touched.
  if (IsReadingOrLoading() || (Report() && Report()->HasState(ppstTemplateLoading))) return;
  FDataPipelineName = aValue ? aValue->Name() : std::string();
  ResetReport();
  // GetDataPipeline is asked again because after clearing the own pipeline the components must
  // move to the report's.
  MoveComponentsToPipeline(GetDataPipeline(), old);
}

void TppDetailBand::MoveComponentsToPipeline(TppDataPipeline* aNew, TppDataPipeline* aOld) {
  for (int i = 0; i < ObjectCount(); ++i) {
    TppComponent& c = *Objects(i);
    if (!c.IsDataAware() || !c.ParentDataPipeline()) continue;
    // A component bound to the old pipeline always follows. An unbound one is taken along if it
    // names no field or the new pipeline knows its field: with the field "Total" it is bound only
    // when "Total" is found there. One bound to a third pipeline stays where it is.
    if (c.DataPipeline() ? c.DataPipeline() == aOld
                         : aNew && (c.GetDataField().empty() || aNew->IndexOfFieldName(c.GetDataField()) >= 0))
      c.SetDataPipeline(aNew);
  }
}

void TppDetailBand::ResolveDataPipelines(const TppDataPipelineList& aList) {
  // The name is looked up only while no pipeline is bound, so calling this again does not replace
  // an existing link.
  if (!FDataPipeline && !FDataPipelineName.empty()) SetDataPipeline(aList.GetDataPipelineForName(FDataPipelineName));
  TppBasicBand::ResolveDataPipelines(aList);
}

void TppDetailBand::RebindDataPipelines(TppDataPipeline* aPipeline, const std::string& aName) {
  // The match is by user name, not by pointer, so a pipeline passed in under the same name takes
  // the place of the bound one.
  if (FDataPipeline && FDataPipeline->GetUserName() == aName) SetDataPipeline(aPipeline);
  TppBasicBand::RebindDataPipelines(aPipeline, aName);
}

void TppDetailBand::Notify(TppCommunicator* aSender, TppOperationType aOperation) {
  TppBasicBand::Notify(aSender, aOperation);
  if (aOperation != TppOperationType::opDestroyed || !aSender || aSender != FDataPipeline) return;
  if (Report()) Report()->ResetCaches();
  // Cleared directly, because SetDataPipeline would still call into the pipeline being destroyed
  // and would empty the stored name. With the name kept, ResolveDataPipelines can bind a pipeline
  // of that name later.
  FDataPipeline = nullptr;
  ResetReport();
}

void TppDetailBand::DefineProperties(TFiler& aFiler) {
  TppBasicBand::DefineProperties(aFiler);
  aFiler.DefineProperty(
      "DataPipeline",
      [this](TReader& r) {
        const std::string name = r.ReadIdent();
        // For "Main.Orders" the dot is at 4 and the text from 5 on is "Orders". Without a dot
        // rfind returns npos, and npos + 1 wraps to 0, so the whole name is kept.
        FDataPipelineName = name.substr(name.rfind('.') + 1);  // without the owner's name
      },
      [this](TWriter& w) { w.WriteIdent(FDataPipeline->Name()); }, FDataPipeline != nullptr);
  // Properties of old templates, read and never written again.
  aFiler.DefineProperty("DataSource", [](TReader& r) { r.ReadIdent(); }, nullptr, false);
  // The value has to be consumed with its own type, an identifier here and a boolean below, to
  // leave the reader at the start of the next property.
  aFiler.DefineProperty("NoRecordsAction", [](TReader& r) { r.ReadIdent(); }, nullptr, false);
  aFiler.DefineProperty("SkipWhenNoRecords", [](TReader& r) { r.ReadBoolean(); }, nullptr, false);
}

void TppDetailBand::ReadState(TReader& aReader) {
  const std::string pipeline = TppHReaderUtils::ReadIdentProperty(aReader, "DataPipeline");
  // A record that names no pipeline leaves the name held so far in place.
  if (!pipeline.empty()) FDataPipelineName = pipeline;
  TppBasicBand::ReadState(aReader);
}

TppComponent* TppDetailBand::CurrentObject() const { return FBandEngine ? FBandEngine->CurrentObject() : nullptr; }

void TppDetailBand::ResetObjects() {
  // The engine is replaced rather than reset, so counters and position of the previous run go with
  // it. It has to happen at each start because the traversal or the number of columns may have
  // changed.
  FBandEngine.reset();
  // The effective traversal decides, so a left-to-right band in a one-column report gets the
  // vertical engine.
  if (EffectiveColumnTraversal() == TppColumnTraversalType::ctLeftToRight)
    FBandEngine = std::make_unique<TppHorizontalBandEngine>();
  else
    FBandEngine = std::make_unique<TppVerticalBandEngine>();
  FBandEngine->SetBand(this);
  FBandEngine->Initialize();
  // The hooks belong to the engine object and must be attached to every new one. They lead back to
  // the band's own events.
  FBandEngine->BeforePrint = TNotifyEvent(this, &TppDetailBand::EngineBeforePrint);
  FBandEngine->AfterPrint = TNotifyEvent(this, &TppDetailBand::EngineAfterPrint);
  FBandEngine->BeforeGenerate = TNotifyEvent(this, &TppDetailBand::EngineBeforeGenerate);
  FBandEngine->AfterGenerate = TNotifyEvent(this, &TppDetailBand::EngineAfterGenerate);
}

void TppDetailBand::Generate() {
  if (FBandEngine) FBandEngine->Generate();
}

void TppDetailBand::EndOfPage() {
  if (FBandEngine) FBandEngine->EndOfPage();
}

void TppDetailBand::WriteDetailRecord(std::span<uint8_t> aRecord) const {
  TppCacheRecordWriter writer(aRecord);
  WriteBandRecord(writer);
  // The two skipped bytes are part of the layout: RestoreFromCache skips the same two before it
  // reads the counter. The engine is not checked here, so callers must make sure there is one.
  writer.Skip(2).Int32(FBandEngine->BandsPerRecordCount());
}

void TppDetailBand::SaveToCache(int aPageNo) {
  // Until ResetObjects has made an engine there is no counter to save.
  if (!FBandEngine) return;
  uint8_t record[kDetailRecordBytes] = {};
  WriteDetailRecord(record);
  WriteCacheRecord(aPageNo, record);
}

void TppDetailBand::RestoreFromCache(int aPageNo) {
  if (!FBandEngine) return;
  uint8_t record[kDetailRecordBytes] = {};
  // As in the report band, the present state goes in first as the fallback for a read that fills
  // nothing.
  WriteDetailRecord(record);
  ReadCacheRecord(aPageNo, record);
  TppCacheRecordReader reader(record);
  ReadBandRecord(reader);
  FBandEngine->SetBandsPerRecordCount(reader.Skip(2).Int32());
}

// --- page style ----------------------------------------------------------------

void TppPageStyle::StartGeneration() {
  TppEngine* engine = Engine();
  // Page numbers are taken from the main report, so a style inside a sub-report is selected by the
  // page of the whole print.
  const TppEngine* mainEngine = ppEngineOf(Report() ? Report()->GetMainReport() : nullptr);
  // Without both engines no selection is made and the generation state stays as it was.
  if (!engine || !mainEngine) return;
  // The selection decides this print only; the designed Visible stays.
  if (!SelectsPage(mainEngine->AbsolutePageNo(), mainEngine->PageCountKnown(), mainEngine->AbsolutePageCount()))
    SetGenerationComplete(true);
}

void TppPageStyle::PlaceBand() {
  TppEngine& engine = *Engine();
  const TppPrintPosition& pos = engine.PrintPosition();
  // Has to be saved before printing moves the position; DoAfterPrint puts the engine back from it.
  FSavedPrintRect = TRect{pos.Left, pos.Top, pos.Right, pos.Bottom};
  // Starts at the top margin no matter how much of the page has been used.
  const int32_t top = PageDefOf(engine).mmMarginTop;
  SetPageBottom(PageBottomMargin(engine));
  SetStartingPosition(top);
  SetPrintRect(TRect{pos.Left, top, pos.Right, top + mmHeight()});
  SetCurrentPosition(top);
}

void TppPageStyle::DoAfterPrint() {
  TppBasicBand::DoAfterPrint();
  // A style with content left over is not finished, so the saved position is not given back yet.
  if (GetOverFlow()) return;
  SetGenerationComplete(true);
  // The saved top is passed for the bottom as well, so the position starts again with no height: a
  // saved top of 6000 gives 6000 for both.
  TppEngine& engine = *Engine();
  // The style takes no room from the bands after it.
  engine.SetPrintPosition(FSavedPrintRect.Left, FSavedPrintRect.Top, FSavedPrintRect.Right, FSavedPrintRect.Top);
}


bool TppPageStyle::SelectsPage(int32_t aPageNo, bool aPageCountKnown, int32_t aPageCount) const {
  switch (FPageSetting) {
    case TppPageSettingType::psAll: return GetVisible();
    case TppPageSettingType::psPageList:
      // Numbers are compared as text, so an entry has to read "7", not "07". Without a list no
      // page is selected.
      return FPageList && FPageList->IndexOf(std::to_string(aPageNo)) >= 0;
    case TppPageSettingType::psSinglePage: return aPageNo == FSinglePage;
    case TppPageSettingType::psFirstPage: return aPageNo == 1;
    // Until the page count is known, no page is taken for the last one.
    case TppPageSettingType::psLastPage: return aPageCountKnown && aPageNo == aPageCount;
    // StartPage to EndPage inclusive; an EndPage below StartPage leaves the
    // range open at the top.
    case TppPageSettingType::psPageRange:
      // 3 to 5 takes pages 3, 4 and 5, while 3 to 0 takes page 3 and everything after it. The
      // initial 0 to 0 takes no page numbered from 1.
      return aPageNo >= FStartPage && (FEndPage < FStartPage || aPageNo <= FEndPage);
  }
  return false;
}

// The selection setters ignore new values while the report prints, which keeps one rule in force
// for the whole run.
bool TppPageStyle::SelectionLocked() const { return Report() && Report()->Printing(); }

void TppPageStyle::SelectionChanged() {
  PropertyChanged();
  ResetReport();
}

void TppPageStyle::StoreSelection(int32_t& aField, int32_t aValue) {
  if (SelectionLocked() || aField == aValue) return;
  aField = aValue;
  SelectionChanged();
}

void TppPageStyle::SetPageSetting(TppPageSettingType aValue) {
  if (SelectionLocked() || aValue == FPageSetting) return;
  // Choosing the last page also moves the report to two passes; choosing another setting later
  // does not move it back.
  FPageSetting = aValue;
  // The last page is known only after a first pass.
  if (aValue == TppPageSettingType::psLastPage && Report() &&
      Report()->PassSetting() != TppPassSettingType::psTwoPass)
    Report()->SetPassSetting(TppPassSettingType::psTwoPass);
  SelectionChanged();
}

TStrings* TppPageStyle::GetPageList() const {
  if (!FPageList) FPageList = std::make_unique<TStringList>();
  // The band keeps ownership of the list. Changes made straight through this pointer pass neither
  // the lock nor the change signal of SetPageList.
  return FPageList.get();
}

void TppPageStyle::SetPageList(TStrings* aValue) {
  if (SelectionLocked()) return;
  // The content is copied into the band's own list. The page setting stays as it is, unlike in
  // SetValidPages.
  GetPageList()->Assign(aValue);
  SelectionChanged();
}

void TppPageStyle::SetValidPages(const std::string& aValue) {
  if (SelectionLocked() || aValue == FValidPages) return;
  FValidPages = aValue;
  ppTextToPageList(aValue, *GetPageList(), true);
  // Written directly instead of through SetPageSetting, so that text, list and setting together
  // raise a single change signal.
  FPageSetting = TppPageSettingType::psPageList;
  SelectionChanged();
}

// --- group bands ---------------------------------------------------------------

TppGroupBand::TppGroupBand(TComponent* aOwner) : TppCustomBand(aOwner) { SetmmHeight(0); }

// The group holds the link between the two: it tells the band when it goes.
TppGroupBand::~TppGroupBand() {
  if (!FGroup) return;
  // Both slots are compared here because AttachTo cannot be used: it is pure in this class, and
  // the header or footer part that implements it is already destroyed.
  if (FGroup->HeaderBand() == this) FGroup->SetHeaderBand(nullptr);
  if (FGroup->FooterBand() == this) FGroup->SetFooterBand(nullptr);
  FGroup = nullptr;
}

void TppGroupBand::SetGroup(TppGroup* aGroup) {
  if (aGroup == FGroup) return;
  // The old group's slot is emptied before the new one is taken, so two groups do not hold the
  // same band.
  if (FGroup) AttachTo(FGroup, nullptr);
  FGroup = aGroup;
  if (!FGroup) return;
  AttachTo(FGroup, this);
  SetCaption(ppLoadStr(CaptionNumber()));
  UpdateCaption();
}

void TppGroupBand::UpdateCaption() {
  if (FGroup) SetCaption(Description());
}

std::string TppGroupBand::Description() const {
  if (!FGroup || !Report()) return "";
  std::string what = FGroup->BreakName();
  // Without a break name the text says what is missing, chosen by break type. A data field is
  // shown by its alias when the pipeline is known, and a custom field by its name as it stands.
  if (what.empty())
    what = ppLoadStr(FGroup->BreakType() == TppBreakType::btCustomField ? kNoCustomField : kNoDataField);
  else if (FGroup->DataPipeline() && FGroup->BreakType() == TppBreakType::btDataField)
    what = FGroup->DataPipeline()->GetFieldAliasForName(what);
  // Group 0 breaking on a field with the alias "Customer" gives the class caption followed by
  // "[0]: Customer".
  return ppLoadStr(CaptionNumber()) + "[" + std::to_string(FGroup->GetGroupNo()) + "]: " + what;
}

void TppGroupBand::ResetObjects() {
  TppCustomBand::ResetObjects();
  // A footer starts with no break pending. The header's override turns both flags on afterwards,
  // so it must call this method first.
  FGeneration = false;
  FSaveGeneration = false;
}

// FSaveGeneration is not part of the page record and survives a restore unchanged.
void TppGroupBand::WriteFlags(TppCacheRecordWriter& aRecord) const { aRecord.Flag(FGeneration); }
void TppGroupBand::ReadFlags(TppCacheRecordReader& aRecord) { FGeneration = aRecord.Flag(); }

void TppGroupBand::WriteGroupBandRecord(std::span<uint8_t> aRecord) const {
  TppCacheRecordWriter writer(aRecord);
  WriteBandRecord(writer);
  WriteFlags(writer);
}

void TppGroupBand::SaveToCache(int aPageNo) {
  // The size is asked at run time because the header class sets its own, having more flags to
  // store.
  std::vector<uint8_t> record(static_cast<size_t>(CacheRecordSize()));
  WriteGroupBandRecord(record);
  WriteCacheRecord(aPageNo, record.data());
}

// A page never saved leaves the state as it is.
void TppGroupBand::RestoreFromCache(int aPageNo) {
  std::vector<uint8_t> record(static_cast<size_t>(CacheRecordSize()));
  WriteGroupBandRecord(record);
  ReadCacheRecord(aPageNo, record.data());
  TppCacheRecordReader reader(record);
  ReadBandRecord(reader);
  ReadFlags(reader);
}

void TppGroupHeaderBand::WriteFlags(TppCacheRecordWriter& aRecord) const {
  TppGroupBand::WriteFlags(aRecord);
  // The order is generation, column break, page break; ReadFlags must keep to it.
  aRecord.Flag(FAlreadyColumnBreak).Flag(FAlreadyPageBreak);
}

void TppGroupHeaderBand::ReadFlags(TppCacheRecordReader& aRecord) {
  TppGroupBand::ReadFlags(aRecord);
  FAlreadyColumnBreak = aRecord.Flag();
  FAlreadyPageBreak = aRecord.Flag();
}

void TppGroupBand::SetParentComponent(TComponent* aParent) {
  // A parent that is not a group is ignored, and the band stays with the group it has.
  if (auto* group = dynamic_cast<TppGroup*>(aParent)) SetGroup(group);
}

TComponent* TppGroupBand::GetParentComponent() const { return FGroup; }

void TppGroupBand::Notify(TppCommunicator* aSender, TppOperationType aOperation) {
  TppCustomBand::Notify(aSender, aOperation);
  // The pointer is dropped without AttachTo, which would call into the group while it is being
  // destroyed.
  if (aOperation == TppOperationType::opDestroyed && aSender && aSender == FGroup) FGroup = nullptr;
}

TppBandRank TppGroupHeaderBand::GetRank() const {
  if (!GetGroup()) return {};
  // Keys rise with the group number: group 0 gives {4, 0} and group 1 gives {4, 1}.
  return {4, GetGroup()->GetGroupNo()};
}

uint16_t TppGroupHeaderBand::GetKindFlags() const {
  uint16_t kind = ppbkGroupHeader;
  TppGroup* group = GetGroup();
  if (!group) return kind;
  // The extra bits enter the header for the page header and column header sections too;
  // StartGeneration then decides whether it reprints there.
  if (group->ReprintOnSubsequentPage()) kind |= ppbkHeader;
  if (Report() && Report()->Columns() > 1 && group->ReprintOnSubsequentColumn()) kind |= ppbkColumnHeader;
  return kind;
}

void TppGroupHeaderBand::ResetObjects() {
  TppGroupBand::ResetObjects();
  TppCustomEngine* engine = Report() ? Report()->Engine() : nullptr;
  // On a page without output the break counts as already made, so a first group with NewPage
  // leaves no blank page in front of it. The same holds when there is no engine.
  FAlreadyPageBreak = !(engine && engine->GetPageHasOutput());
  FAlreadyColumnBreak = true;
  // No data change precedes the first group, so its header has to be armed here.
  SetGeneration(true);
  SetSaveGeneration(true);
}

void TppGroupHeaderBand::DoBeforePrint() {
  if (GetGroup()) GetGroup()->CheckBeforeGroupBreak();
  TppGroupBand::DoBeforePrint();
}

void TppGroupHeaderBand::DoBeforeGenerate() {
  // The group's header event belongs to the start of a header, not to the remainder that continues
  // elsewhere.
  if (GetGroup() && !Continuing()) GetGroup()->DoBeforeHeader();
  TppGroupBand::DoBeforeGenerate();
}

void TppGroupHeaderBand::StartGeneration() {
  TppGroup* group = GetGroup();
  TppEngine& engine = *Engine();
  if (!group) {
    SetGenerationComplete(true);
    return;
  }
  // Generation marks a real group break as opposed to a reprint, and only a break opens a new
  // keep-together run.
  if (Generation()) group->BeginKeepTogether();
  const int32_t page = engine.AbsolutePageNo();
  bool prints = true;
  if (!Generation() && InSections(engine, ppbkHeader) && group->ReprintOnSubsequentPage() &&
      page >= group->FirstPageNo()) {
    // Reprint in the page header section, once the group has begun on this page or an earlier one.
    prints = true;
  } else if (!Generation() && InSections(engine, ppbkColumnHeader) && group->ReprintOnSubsequentColumn() &&
             (page > group->FirstPageNo() ||
              (page == group->FirstPageNo() && engine.CurrentColumn() > group->FirstColumn()))) {
    // Reprint at the head of a column. A group begun on page 2 in column 1 qualifies in column 2
    // of that page and in any column of page 3, but not again in column 1 of page 2.
    prints = true;
  } else if (engine.HasState(ppesTitle | ppesSummary)) {
    // This comes after the reprint tests and before the break test, so these states hold back a
    // header at a break but not the reprints above.
    prints = false;
  } else if (!Generation() && !GetOverFlow()) {
    // No break, no reprint and nothing left over from an overflow: there is no reason to print.
    prints = false;
  }
  if (!prints) {
    SetGenerationComplete(true);
    return;
  }
  // Placing comes first because the room below is measured from the starting position it sets.
  PlaceBand();
  const int32_t room = GetPageBottom() - GetStartingPosition();
  const bool columns = Report() && Report()->Columns() > 1;
  // A forced break is made once: the flag set along with OutOfSpace lets the header print on its
  // next entry instead of breaking again. With several columns either flag is enough; with one
  // column just the page flag counts.
  if (!FAlreadyPageBreak && !(columns && FAlreadyColumnBreak)) {
    // A new column wins over a new page when the group asks for both.
    if (columns && Generation() && group->NewColumn()) {
      FAlreadyColumnBreak = true;
      SetOutOfSpace(true);
    } else if (Generation() && group->NewPage()) {
      FAlreadyPageBreak = true;
      SetOutOfSpace(true);
    } else if (columns && room < group->mmNewColumnThreshold()) {
      // The thresholds do not ask for Generation, so they also apply to reprints. Room of 8000
      // under a threshold of 10000 sends the header on, while room equal to the threshold lets it
      // stay.
      FAlreadyColumnBreak = true;
      SetOutOfSpace(true);
    } else if (room < group->mmNewPageThreshold()) {
      FAlreadyPageBreak = true;
      SetOutOfSpace(true);
    }
  }
  if (!GetOutOfSpace() && (Generation() || InSections(engine, ppbkTitle)) && !GetOverFlow()) {
    // Reached after any forced break has been carried out, so the group receives the page and
    // column where the header really prints, not the ones it was sent away from.
    group->RecordRunStart(page, engine.CurrentColumn());
    engine.AfterRecordStep();
  }
}

void TppGroupHeaderBand::DoAfterPrint() {
  TppGroupBand::DoAfterPrint();
  // A reprint, a header with content left over or one still waiting for space must not end the
  // break.
  if (!Generation() || GetOverFlow() || GetOutOfSpace()) return;
  SetGeneration(false);
  if (GetGroup()) GetGroup()->SetBreaking(false);
  // Rearms both forced breaks for the next group.
  FAlreadyPageBreak = FAlreadyColumnBreak = false;
}

void TppGroupHeaderBand::AttachTo(TppGroup* aGroup, TppBand* aBand) { aGroup->SetHeaderBand(aBand); }

TppBandRank TppGroupFooterBand::GetRank() const {
  if (!GetGroup()) return {};
  // Footer keys fall as the group number rises: group 1 gets 99999997 and group 0 gets 99999998,
  // the reverse of the header order.
  return {6, kFooterKeyBase - GetGroup()->GetGroupNo()};
}

void TppGroupFooterBand::DoBeforeGenerate() {
  if (GetGroup() && !Continuing()) GetGroup()->DoBeforeFooter();
  TppGroupBand::DoBeforeGenerate();
}

void TppGroupFooterBand::StartGeneration() {
  TppEngine& engine = *Engine();
  // The closing footers at the report's end print without a break.
  if (!Generation() && InSections(engine, ppbkSummary)) return;
  // Outside the summary section a footer prints at a break or to finish what overflowed.
  if (!Generation() && !GetOverFlow()) SetGenerationComplete(true);
}

void TppGroupFooterBand::DoAfterPrint() {
  TppGroupBand::DoAfterPrint();
  if (!Generation() || GetOverFlow() || GetOutOfSpace()) return;
  // Lowered before EndBreak runs, so that nothing the group raises there is wiped afterwards.
  SetGeneration(false);
  if (GetGroup()) GetGroup()->EndBreak();
}

void TppGroupFooterBand::EndGeneration() {
  TppEngine& engine = *Engine();
  // Restricting this to group 0 means a break that closes several nested groups asks for the
  // advance once. While the footer still waits for space, or when the data has ended, no advance
  // is requested.
  if (GetGroup() && GetGroup()->GetGroupNo() == 0 && !GetOutOfSpace() && !engine.EndOfDataReached() &&
      InSections(engine, ppbkGroupFooter))
    engine.SetAdvancePending(true);
  TppGroupBand::EndGeneration();
}

void TppGroupFooterBand::AttachTo(TppGroup* aGroup, TppBand* aBand) { aGroup->SetFooterBand(aBand); }
