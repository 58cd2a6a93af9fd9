/*
 * Detects when a report group's break value changes and tracks the page range of each run of the
 * group. The engine-side calls compare values in CheckBreak, flag the header and footer bands
 * through StartBreak, and close a run with EndBreak, which advances the break number. That number
 * also ties saved pages to a run, so the last page number can be written back into records saved
 * earlier. Page state goes through a fixed-size cache record, and a keep-together group holds a
 * second, private cache with a page copy, so that a run can be rolled back and started again.
 */
#include "report/model/ppGroup.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Filer.h"
#include "report/data/ppDataPipeline.h"
#include "report/data/ppCustomDataPipeline.h"
#include "report/model/ppPrinter.h"
#include "report/model/ppCustomEngine.h"
#include "report/model/ppBand.h"
#include "report/model/ppComponent.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppHReaderUtils.h"
#include "report/model/ppResourceManager.h"
#include "report/model/ppSettings.h"

// The two threshold properties in report units are not stored: DefineProperties streams their
// millimetre values instead, so a template does not depend on the units in use.
IMPLEMENT_CLASSINFO(TppGroup,
                    (TClassInfo::Define<TppGroup, TppCacheable>("TppGroup")
                         .Event("AfterGroupBreak", &TppGroup::AfterGroupBreak)
                         .Event("BeforeGroupBreak", &TppGroup::BeforeGroupBreak)
                         .Property("BreakName", &TppGroup::BreakName, &TppGroup::SetBreakName)
                         .Property("BreakType", &TppGroup::BreakType, &TppGroup::SetBreakType)
                         .Default(TppBreakType::btDataField)
                         .Property("DataPipeline", &TppGroup::DataPipeline, &TppGroup::SetDataPipeline)
                         .Property("HeaderForOrphanedFooter", &TppGroup::HeaderForOrphanedFooter,
                                   &TppGroup::SetHeaderForOrphanedFooter)
                         .Default(true)
                         .Property("KeepTogether", &TppGroup::KeepTogether, &TppGroup::SetKeepTogether)
                         .Default(false)
                         .Property("NewColumn", &TppGroup::NewColumn, &TppGroup::SetNewColumn)
                         .Default(false)
                         .Property("NewColumnThreshold", &TppGroup::GetNewColumnThreshold,
                                   &TppGroup::SetNewColumnThreshold)
                         .Stored(false)
                         .Property("NewPage", &TppGroup::NewPage, &TppGroup::SetNewPage)
                         .Default(false)
                         .Property("NewPageThreshold", &TppGroup::GetNewPageThreshold, &TppGroup::SetNewPageThreshold)
                         .Stored(false)
                         .Event("OnGetBreakValue", &TppGroup::OnGetBreakValue)
                         .Property("OutlineSettings", &TppGroup::GetOutlineSettings, &TppGroup::SetOutlineSettings)
                         .Property("ReprintOnSubsequentColumn", &TppGroup::ReprintOnSubsequentColumn,
                                   &TppGroup::SetReprintOnSubsequentColumn)
                         .Default(true)
                         .Property("ReprintOnSubsequentPage", &TppGroup::ReprintOnSubsequentPage,
                                   &TppGroup::SetReprintOnSubsequentPage)
                         .Default(true)
                         .Property("ResetPageNo", &TppGroup::ResetPageNo, &TppGroup::SetResetPageNo)
                         .Default(false)
                         .Property("Tag", &TppGroup::GetTag, &TppGroup::SetTag)
                         .Default(0)
                         .Property("UserName", &TppCommunicator::GetUserName, &TppCommunicator::SetUserName)))

namespace {

constexpr int kGroupString = 331;  // "Group"

}  // namespace

// The page-state record; the bytes between the fields are not part of the state.
struct TppGroup::TRecord {
  // CurrentRecord fills this struct by position, so a field added or moved here has to be moved
  // there, and in Write and Read, as well.
  int32_t FirstPageNo = 0;
  int32_t LastPageNo = 0;
  bool Breaking = false;
  int32_t BreakNo = 0;
  int32_t FirstColumn = 0;
  bool KeptTogether = false;

  // The skips keep each field at its fixed place in the record. Read has to pass over the same
  // gaps in the same order, or every field after a gap is misread.
  void Write(std::span<uint8_t> aBytes) const {
    TppCacheRecordWriter writer(aBytes);
    writer.Int32(FirstPageNo).Int32(LastPageNo).Flag(Breaking).Skip(3);
    writer.Int32(BreakNo).Int32(FirstColumn).Skip(1).Flag(KeptTogether);
  }

  static TRecord Read(std::span<const uint8_t> aBytes) {
    TppCacheRecordReader reader(aBytes);
    TRecord r;
    r.FirstPageNo = reader.Int32();
    r.LastPageNo = reader.Int32();
    r.Breaking = reader.Flag();
    r.BreakNo = reader.Skip(3).Int32();
    r.FirstColumn = reader.Int32();
    r.KeptTogether = reader.Skip(1).Flag();
    return r;
  }
};

// The record size set here is also the length of the buffers in ReadRecord and WriteRecord, so it
// must cover all that TRecord::Write puts out, gaps included.
TppGroup::TppGroup(TComponent* aOwner)
    : TppCacheable(aOwner), FOutlineSettings(std::make_unique<TppOutlineSettings>(this, this)) {
  SetCacheRecordSize(kCacheRecordSize);
}

TppGroup::~TppGroup() {
  Destroying();
  // reset() empties the pointer before it deletes the cache, so a destroy notification arriving
  // meanwhile finds nothing in Notify to release a second time.
  FKeepTogetherCache.reset();
  FKeepTogetherPage.reset();
  // Done while the report is still set, because GetBreakComponent may have to look the component
  // up by name through it.
  if (FBreakType == TppBreakType::btCustomField)
    if (TppComponent* text = GetBreakComponent()) text->RemoveBreakGroup(this);
  if (FDataPipeline) RemoveReference(FDataPipeline);
  FDataPipeline = nullptr;
  // The bands leave the group first, so that they do not call back into it.
  TppBand* header = FHeaderBand;
  TppBand* footer = FFooterBand;
  if (header) RemoveReference(header);
  if (footer) RemoveReference(footer);
  // Both members are cleared before the deletes, so anything reached from a band's destructor sees
  // a group without bands.
  FHeaderBand = FFooterBand = nullptr;
  delete header;
  delete footer;
  SetReport(nullptr);
}

// --- membership and bands ---------------------------------------------------

int TppGroup::GetGroupNo() const { return FReport ? FReport->IndexOfGroup(this) : -1; }

// Moves the group from its old report to the new one. With nullptr it only leaves the old report:
// the bands keep theirs and no caption is updated.
void TppGroup::SetReport(TppCustomReport* aReport) {
  if (aReport == FReport) return;
  if (FReport) FReport->RemoveGroup(this);
  // Stored before AddGroup, so that a call back with the same report ends at the equality test
  // above.
  FReport = aReport;
  if (!FReport) return;
  FUnits = FReport->Units();
  FReport->AddGroup(this);
  for (TppBand* band : {FHeaderBand, FFooterBand})
    if (band) band->SetReport(FReport);
  UpdateBands();
}

// Puts a band, or nullptr, into the header or footer slot. The band replaced is only dereferenced,
// not deleted; the reference to the new one lets Notify clear the slot when the band is destroyed.
void TppGroup::AttachBand(TppBand*& aSlot, TppBand* aBand) {
  if (aSlot == aBand) return;
  if (aSlot) RemoveReference(aSlot);
  aSlot = aBand;
  if (!aBand) return;
  AddReference(aBand);
  if (FReport && aBand->Report() != FReport) aBand->SetReport(FReport);
}

void TppGroup::SetHeaderBand(TppBand* aBand) { AttachBand(FHeaderBand, aBand); }
void TppGroup::SetFooterBand(TppBand* aBand) { AttachBand(FFooterBand, aBand); }

void TppGroup::UpdateBands() {
  for (TppBand* band : {FHeaderBand, FFooterBand})
    if (band) band->SetCaption(band->GetDefaultCaption());
}

// Builds the display text from the group number and the break field's alias or the component's
// description: group 0 on a field with alias City gives "Group [0]: City". The last part stays
// empty when nothing is bound.
std::string TppGroup::Description() const {
  if (!FReport) return "";
  std::string what;
  if (FBreakType == TppBreakType::btCustomField) {
    // The cast is needed because GetBreakComponent refreshes its cached lookup and so is not
    // const.
    if (TppComponent* component = const_cast<TppGroup*>(this)->GetBreakComponent()) what = component->GetDescription();
  } else if (FDataPipeline) {
    what = FDataPipeline->GetFieldAliasForName(FBreakName);
  }
  return ppLoadStr(kGroupString) + " [" + std::to_string(GetGroupNo()) + "]: " + what;
}

// --- break value and detection ----------------------------------------------

std::string TppGroup::GetCurrentValue() {
  // Starting from the last value means that a group without a pipeline or break component shows no
  // change by itself. The handlers below run on every call, so reading the value is not free of
  // side effects.
  std::string value = FBreakValue;
  if (FBreakType == TppBreakType::btDataField) {
    if (FDataPipeline) value = FDataPipeline->GetFieldAsString(FBreakName);
  } else if (TppComponent* component = GetBreakComponent()) {
    value = component->GetText();
  }
  if (OnGetBreakValue) OnGetBreakValue(this, value);
  SendEventNotifyWith(TppEventID::evOnGetBreakValue, value);
  return value;
}

// Shifts the current value to prior on every call, then reads the new one. With values A, A, B the
// second call finds no change and the third starts a break. A pipeline without records starts a
// break even when the value is the same.
void TppGroup::CheckBreak() {
  FPriorValue = FBreakValue;
  FBreakValue = GetCurrentValue();
  if (FBreakValue != FPriorValue || (FDataPipeline && FDataPipeline->NoRecords())) StartBreak();
}

void TppGroup::StartBreak() {
  FBreaking = true;
  SetBandsBreaking();
  SendEventNotify(this, TppEventID::evOnGroupBreak, nullptr);
}

// Generation is the flag HeaderStartsGroup tests later, so this is how a detected break reaches
// the header.
void TppGroup::SetBandsBreaking() {
  for (TppBand* band : {FHeaderBand, FFooterBand})
    if (band) band->SetGeneration(true);
}

// Takes the current value as the starting point, so the next CheckBreak compares against it and
// does not take the first record for a change.
void TppGroup::InitBreakValue() {
  FPriorValue = GetCurrentValue();
  FBreakValue = FPriorValue;
}

void TppGroup::ResetBreak() {
  FBreakNo = 0;
  FFirstPageNo = FLastPageNo = FFirstColumn = 1;
  FBreakValue = GetCurrentValue();
  FPriorValue = FBreakValue;
  FBreaking = false;
  // Sent with FBreaking already false, while StartBreak sends the same event with it true.
  SendEventNotify(this, TppEventID::evOnGroupBreak, nullptr);
}

// Unlike ResetBreak, this reads no data and leaves FBreakNo alone. With the values cleared, the
// next CheckBreak sees a non-empty value as a change.
void TppGroup::ResetPageNumbers() {
  FFirstPageNo = FLastPageNo = FFirstColumn = 1;
  FBreakValue.clear();
  FPriorValue.clear();
}

// Counts from 1 within the run: on absolute page 7, with a run that began on page 5, the result is
// 7 - 5 + 1 = 3.
int32_t TppGroup::PageNo() const { return (FReport ? FReport->AbsolutePageNo() : 0) - FFirstPageNo + 1; }

bool TppGroup::FirstPage() const { return FReport && FReport->AbsolutePageNo() == FFirstPageNo; }

// --- header and footer ------------------------------------------------------

void TppGroup::DoBeforeHeader() { SendEventNotify(this, TppEventID::evBeforeHeader, nullptr); }
void TppGroup::DoBeforeFooter() { SendEventNotify(this, TppEventID::evBeforeFooter, nullptr); }

void TppGroup::DoBeforeGroupBreak() {
  if (BeforeGroupBreak) BeforeGroupBreak(this);
  SendEventNotify(this, TppEventID::evBeforeGroupBreak, nullptr);
}

void TppGroup::DoAfterGroupBreak() {
  if (AfterGroupBreak) AfterGroupBreak(this);
  SendEventNotify(this, TppEventID::evAfterGroupBreak, nullptr);
}

void TppGroup::CheckBeforeGroupBreak() {
  // A header continued from the page before is no new break.
  if (HeaderStartsGroup()) DoBeforeGroupBreak();
}

// The handlers run before the increment and so still see the number of the run that ends.
// UpdateLastPageNo finds the run's saved pages by FBreakNo, so it has to be called for this run
// before this method.
void TppGroup::EndBreak() {
  DoAfterGroupBreak();
  // Lets the next run of the group be moved as a whole again; the flag stops that once it has been
  // done.
  if (IsEngineKeepTogetherGroup()) FKeptTogether = false;
  ++FBreakNo;
}

void TppGroup::RecordRunStart(int32_t aPageNo, int32_t aColumn) {
  FFirstPageNo = aPageNo;
  FFirstColumn = aColumn;
}

// True only for a header that is due and not carried over from an earlier page. A group without a
// header band answers false, so CheckBeforeGroupBreak raises nothing for it.
bool TppGroup::HeaderStartsGroup() const {
  return FHeaderBand && FHeaderBand->Generation() && !FHeaderBand->Continuing();
}

void TppGroup::SetHeaderAlreadyPageBreak(bool aValue) {
  if (FHeaderBand) FHeaderBand->SetAlreadyPageBreak(aValue);
}

// Enclosing headers reprinted above orphaned footers are no new break.
void TppGroup::SuspendHeaderGeneration() {
  if (FHeaderBand) {
    // The band has one place for the saved flag, so each suspend needs its resume: a second
    // suspend in between would save false over the real value.
    FHeaderBand->SetSaveGeneration(FHeaderBand->Generation());
    FHeaderBand->SetGeneration(false);
  }
}

void TppGroup::ResumeHeaderGeneration() {
  if (FHeaderBand) FHeaderBand->SetGeneration(FHeaderBand->SaveGeneration());
}

// --- page range ----------------------------------------------------------------

void TppGroup::UpdateLastPageNo() {
  FLastPageNo = FReport ? FReport->AbsolutePageNo() : 0;
  TStream* stream = CacheStream();
  if (!stream || CacheRecordSize() <= 0 || CacheCount() <= 0) return;
  // Records are shared out evenly among the cached objects to find the last page: 10 records and a
  // CacheCount of 2 give 10 / 2 - 1 = 4 as the index to start from.
  const double records = std::nearbyint(static_cast<double>(stream->Size()) / CacheRecordSize());
  int n = static_cast<int>(std::nearbyint(records / CacheCount())) - 1;
  // Other objects of the same record size may have saved later pages: a page
  // this group never wrote holds nothing of its run.
  n = std::min(n, static_cast<int>(FWrittenPages.size()) - 1);
  for (; n >= 0 && FWrittenPages[static_cast<size_t>(n)]; --n) {
    TRecord record;
    ReadRecord(n, record);
    if (record.BreakNo != FBreakNo) break;
    record.FirstPageNo = FFirstPageNo;
    record.LastPageNo = FLastPageNo;
    WriteRecord(n, record);
  }
}

// --- page cache ----------------------------------------------------------------

bool TppGroup::WritesReportCache() const {
  // False while the group's stream is that of its own keep-together cache. The snapshot saved
  // there as page 0 must not be entered in FWrittenPages, which describes report pages.
  return !FKeepTogetherCache || CacheStream() != FKeepTogetherCache->CacheStreamFor(kCacheRecordSize);
}

// A page never saved leaves the record as it is.
void TppGroup::ReadRecord(int aPageNo, TRecord& aRecord) {
  uint8_t bytes[kCacheRecordSize] = {};
  // The caller's values are put into the buffer first, so if the cache read leaves the buffer
  // untouched, the same values are decoded again.
  aRecord.Write(bytes);
  ReadCacheRecord(aPageNo, bytes);
  aRecord = TRecord::Read(bytes);
}

void TppGroup::WriteRecord(int aPageNo, const TRecord& aRecord) {
  // Zeroed so that the gaps between the fields do not carry leftover stack bytes into the stream.
  uint8_t bytes[kCacheRecordSize] = {};
  aRecord.Write(bytes);
  WriteCacheRecord(aPageNo, bytes);
}

TppGroup::TRecord TppGroup::CurrentRecord() const {
  return {FFirstPageNo, FLastPageNo, FBreaking, FBreakNo, FFirstColumn, FKeptTogether};
}

// Forgets the saved marks from the given page on: with pages 0 to 4 marked, a dump from page 3
// leaves 0 to 2. A negative page number trims no marks.
void TppGroup::DumpCache(int aPageNo) {
  TppCacheable::DumpCache(aPageNo);
  if (WritesReportCache() && aPageNo >= 0 && static_cast<size_t>(aPageNo) < FWrittenPages.size())
    FWrittenPages.resize(static_cast<size_t>(aPageNo));
  FKeptTogether = false;
}

void TppGroup::SaveToCache(int aPageNo) {
  if (aPageNo < 0) return;
  WriteRecord(aPageNo, CurrentRecord());
  if (!WritesReportCache()) return;
  // Pages skipped over are added as not written: saving page 4 with two entries grows the list to
  // five, with 2 and 3 false. The walk in UpdateLastPageNo stops at such a page.
  if (FWrittenPages.size() <= static_cast<size_t>(aPageNo)) FWrittenPages.resize(static_cast<size_t>(aPageNo) + 1);
  FWrittenPages[static_cast<size_t>(aPageNo)] = true;
}

void TppGroup::RestoreFromCache(int aPageNo) {
  // A page never saved leaves the state as it is.
  TRecord record = CurrentRecord();
  ReadRecord(aPageNo, record);
  FFirstPageNo = record.FirstPageNo;
  FLastPageNo = record.LastPageNo;
  FBreaking = record.Breaking;
  FBreakNo = record.BreakNo;
  FFirstColumn = record.FirstColumn;
  FKeptTogether = record.KeptTogether;
}

// --- keep-together -------------------------------------------------------------

TppGroup* TppGroup::FindKeepTogetherGroup(const TppCustomReport& aReport) {
  TppGroup* found = nullptr;
  int highestNewPage = -1;
  for (int i = aReport.GroupCount() - 1; i >= 0; --i) {
    TppGroup* g = aReport.Groups(i);
    if (g->NewPage()) highestNewPage = std::max(highestNewPage, i);
    if (!found && g->KeepTogether() && !g->NewPage()) found = g;
  }
  return found && highestNewPage > found->GetGroupNo() ? nullptr : found;
}

bool TppGroup::IsEngineKeepTogetherGroup() const { return FReport && FindKeepTogetherGroup(*FReport) == this; }

// Creates the private cache and the spare page on first use and keeps them for later runs; the
// final call drops any snapshot left from before.
void TppGroup::PrepareKeepTogether() {
  if (!FKeepTogether || !FReport) return;
  if (!FKeepTogetherCache) {
    FKeepTogetherCache = std::make_unique<TppCacheManager>(FReport);
    // The reference brings Notify word of the cache's destruction, so that the owning pointer can
    // let go of it.
    AddReference(FKeepTogetherCache.get());
  }
  if (!FKeepTogetherPage && FReport->Engine()) FKeepTogetherPage = FReport->Engine()->NewPage();
  FreeKeepTogetherCache();
}

void TppGroup::FreeKeepTogetherCache() {
  // The flag keeps a reset that leads back here from starting another one.
  if (FResettingCache || !FKeepTogetherCache) return;
  FResettingCache = true;
  try {
    FKeepTogetherCache->Reset();
  } catch (...) {
    // Without clearing the flag here, one failed reset would turn all later calls into no-ops.
    FResettingCache = false;
    throw;
  }
  FResettingCache = false;
  FKeptTogether = false;
}

// Takes the snapshot to which RestoreKeepTogether can return: the state goes into page 0 of the
// private cache, the output into the spare page. It does nothing unless this is the group the
// engine keeps together.
void TppGroup::BeginKeepTogether() {
  if (!IsEngineKeepTogetherGroup() || !FReport) return;
  TppCustomEngine* engine = FReport->Engine();
  if (!engine) return;
  // A run that starts on a page without output gains nothing from moving to a fresh page, so it
  // counts as kept already and no snapshot is taken.
  if (!engine->GetPageHasOutput()) FKeptTogether = true;
  if (!FKeepTogether || FKeptTogether || !FKeepTogetherCache) return;
  FreeKeepTogetherCache();
  FKeepTogetherCache->SavePage(0);
  FKeepTogetherCache->SetDumpNotification(true);
  if (FKeepTogetherPage) engine->CopyPageTo(*FKeepTogetherPage);
}

// Rolls state, pipeline positions and page output back to the start of the run, at most once per
// snapshot, since FKeptTogether blocks a second attempt. This stops a run longer than a page from
// being moved for ever.
void TppGroup::RestoreKeepTogether() {
  if (!IsEngineKeepTogetherGroup() || !FKeepTogether || FKeptTogether || !FKeepTogetherCache || !FReport) return;
  TppCustomEngine* engine = FReport->Engine();
  if (!engine) return;
  FKeepTogetherCache->RestorePage(0);
  FKeepTogetherCache->SetDumpNotification(false);
  engine->RestorePipelinePositions();
  // Has to follow RestorePage: the snapshot was taken with this flag false, and restoring this
  // group's record afterwards would bring that back.
  FKeptTogether = true;
  if (FKeepTogetherPage) engine->CopyPageFrom(*FKeepTogetherPage);
}

// --- properties --------------------------------------------------------------

bool TppGroup::IsReadingOrLoading() const {
  return InState(TComponentStateItem::csReading) || InState(TComponentStateItem::csLoading);
}

void TppGroup::ResetReport() {
  if (FReport) FReport->Reset();
}

// The value is dropped without notice when the group has no report or is printing, so the report
// has to be assigned first.
void TppGroup::SetBreakType(TppBreakType aValue) {
  if (!FReport || FReport->Printing() || aValue == FBreakType) return;
  FBreakType = aValue;
  FBreakComponentStale = true;
}

void TppGroup::SetBreakName(const std::string& aValue) {
  if (aValue == FBreakName) return;
  // While loading, the named component may not exist yet, so only the name is kept; Loaded
  // registers the group with the component later.
  if (IsReadingOrLoading() || FBreakType != TppBreakType::btCustomField) {
    FBreakName = aValue;
  } else {
    // The group has to leave the old component before the name changes, since the lookup goes by
    // FBreakName.
    if (TppComponent* text = GetBreakComponent()) text->RemoveBreakGroup(this);
    FBreakName = aValue;
    FBreakComponentStale = true;
    // Only a text component of the report can be broken on.
    TppComponent* text = GetBreakComponent();
    // A name that finds no component, or one that refuses the group, is cleared rather than kept
    // as a dead link.
    if (!text || !text->AddBreakGroup(this)) FBreakName.clear();
  }
  FBreakComponentStale = true;
  ResetReport();
  UpdateBands();
}

// Looks the component up by name and caches it. A lookup that finds nothing, as during reading, is
// tried again on the next call, because a null pointer counts as stale too.
TppComponent* TppGroup::GetBreakComponent() {
  if (FBreakType != TppBreakType::btCustomField) return nullptr;
  if (FBreakComponentStale || !FBreakComponent) {
    int band = -1;
    int object = -1;
    TppComponent* found = nullptr;
    if (!InState(TComponentStateItem::csReading) && FReport && !FBreakName.empty() &&
        FReport->FindObjectByName(FBreakName, band, object))
      found = FReport->Bands(band)->Objects(object);
    // Told when the component goes, so that no stale pointer is kept.
    if (found != FBreakComponent) {
      if (FBreakComponent) RemoveReference(FBreakComponent);
      FBreakComponent = found;
      if (found) AddReference(found);
    }
    FBreakComponentStale = false;
  }
  return FBreakComponent;
}

// Follows a renamed component by name only; the cached pointer still refers to the same object, so
// it is not marked stale.
void TppGroup::RenameBreakComponent(const std::string& aOldName, const std::string& aNewName) {
  if (FBreakType != TppBreakType::btCustomField || FBreakName != aOldName) return;
  FBreakName = aNewName;
  UpdateBands();
}

void TppGroup::SetDataPipeline(TppDataPipeline* aValue) {
  if (aValue == FDataPipeline) return;
  if (FDataPipeline) RemoveReference(FDataPipeline);
  FDataPipeline = aValue;
  if (FDataPipeline) AddReference(FDataPipeline);
  Notify(FDataPipeline, TppOperationType::opDataChanged);
  ResetReport();
}

// Binds the pipeline by the name read from the template. A pipeline already set wins, and a name
// not in the list leaves the group unbound, so the call can be repeated with another list.
void TppGroup::ResolveDataPipeline(const TppDataPipelineList& aList) {
  if (FBreakType != TppBreakType::btDataField || FDataPipeline || FDataPipelineName.empty()) return;
  if (TppDataPipeline* pipeline = aList.GetDataPipelineForName(FDataPipelineName)) SetDataPipeline(pipeline);
}

// Swaps the pipeline only if the one bound now has this user name; an unbound group is left alone.
void TppGroup::RebindDataPipeline(TppDataPipeline* aPipeline, const std::string& aName) {
  if (FDataPipeline && FDataPipeline->GetUserName() == aName) SetDataPipeline(aPipeline);
}

void TppGroup::SetHeaderForOrphanedFooter(bool aValue) {
  FHeaderForOrphanedFooter = aValue;
  ResetReport();
}

// Keeping together excludes starting a new page or column, so each of the three setters switches
// off its opposite. The calls do not recurse further, because they pass false and the switching
// happens only on true.
void TppGroup::SetKeepTogether(bool aValue) {
  FKeepTogether = aValue;
  if (aValue) {
    SetNewPage(false);
    SetNewColumn(false);
  }
  ResetReport();
}

void TppGroup::SetNewColumn(bool aValue) {
  FNewColumn = aValue;
  if (aValue) SetKeepTogether(false);
  ResetReport();
}

void TppGroup::SetNewPage(bool aValue) {
  FNewPage = aValue;
  if (aValue) SetKeepTogether(false);
  if (!IsReadingOrLoading()) ResetReport();
}

// Only printer pixels depend on a device, so for other units the conversions get no printer.
const TObject* TppGroup::UnitsPrinter() const {
  return FReport && FUnits == TppUnitType::utPrinterPixels ? FReport->GetPrinter() : nullptr;
}

int32_t TppGroup::ToMM(float aValue) const {
  return ppToMMThousandths(FUnits, ppVertical, UnitsPrinter(), aValue);
}

float TppGroup::FromMM(int32_t aValue) const {
  return ppFromMMThousandths(aValue, FUnits, ppVertical, UnitsPrinter());
}

void TppGroup::SetmmNewColumnThreshold(int32_t aValue) {
  FmmNewColumnThreshold = aValue;
  ResetReport();
}

void TppGroup::SetmmNewPageThreshold(int32_t aValue) {
  FmmNewPageThreshold = aValue;
  ResetReport();
}

// Thresholds are kept in thousandths of a millimetre; the values in report units are converted on
// each access.
float TppGroup::GetNewColumnThreshold() const { return FromMM(FmmNewColumnThreshold); }
void TppGroup::SetNewColumnThreshold(float aValue) { SetmmNewColumnThreshold(ToMM(aValue)); }
float TppGroup::GetNewPageThreshold() const { return FromMM(FmmNewPageThreshold); }

void TppGroup::SetNewPageThreshold(float aValue) {
  // Old templates stored the threshold in their own units; Convert uses it.
  if (InState(TComponentStateItem::csReading)) {
    FLegacyThreshold = aValue;
    return;
  }
  SetmmNewPageThreshold(ToMM(aValue));
}

void TppGroup::SetOutlineSettings(TppOutlineSettings* aValue) { FOutlineSettings->Assign(aValue); }

void TppGroup::SetReprintOnSubsequentColumn(bool aValue) {
  FReprintOnSubsequentColumn = aValue;
  ResetReport();
}

void TppGroup::SetReprintOnSubsequentPage(bool aValue) {
  FReprintOnSubsequentPage = aValue;
  ResetReport();
}

// --- outline -------------------------------------------------------------------

const std::vector<TObject*>& TppGroup::GetOutlineChildren() {
  FOutlineChildren.clear();
  if (!FReport) return FOutlineChildren;
  const int index = GetGroupNo();
  if (index + 1 < FReport->GroupCount()) {
    FOutlineChildren.push_back(FReport->Groups(index + 1));
  } else if (TppBand* detail = FReport->GetBand(ppbtDetail)) {
    std::vector<TppComponent*> subReports;
    detail->GetSubReports(subReports);
    FOutlineChildren.assign(subReports.begin(), subReports.end());
  }
  return FOutlineChildren;
}

IppOutlineParticipant* TppGroup::GetOutlineParent() {
  // The search starts at the main report, so that a group inside a subreport is found in the whole
  // outline; without a main report it starts at the group's own.
  TppCustomReport* main = FReport ? FReport->GetMainReport() : nullptr;
  return ppFindContainerOf(main ? main : FReport, this);
}

const TClassInfo* TppGroup::GetNodeCreatorClass() const { return ppNodeCreatorClass(TppNodeCreatorKind::nckGroup); }

// --- streaming -----------------------------------------------------------------

void TppGroup::DefineProperties(TFiler& aFiler) {
  TppCacheable::DefineProperties(aFiler);
  // Reads the number as integer or float, but writes an integer.
  aFiler.DefineProperty(
      "mmNewColumnThreshold", [this](TReader& r) { FmmNewColumnThreshold = ppReadIntegerOrFloat(r); },
      [this](TWriter& w) { w.WriteInteger(FmmNewColumnThreshold); }, true);
  aFiler.DefineProperty(
      "mmNewPageThreshold", [this](TReader& r) { FmmNewPageThreshold = ppReadIntegerOrFloat(r); },
      [this](TWriter& w) { w.WriteInteger(FmmNewPageThreshold); }, true);
  aFiler.DefineProperty(
      "DataPipelineName", [this](TReader& r) { FDataPipelineName = r.ReadString(); },
      [this](TWriter& w) { w.WriteString(FDataPipeline ? FDataPipeline->Name() : std::string()); }, true);
  // This property and the next have no writer: they are read from older templates into fields that
  // only Convert uses, and are not saved again.
  aFiler.DefineProperty("FieldName", [this](TReader& r) { FLegacyFieldName = r.ReadString(); }, nullptr, false);
  aFiler.DefineProperty("ReprintOnSubsequent", [this](TReader& r) { FLegacyReprint = r.ReadBoolean(); }, nullptr,
                        false);
  // Left and Top are read past and dropped, so templates that contain them still load.
  aFiler.DefineProperty("Left", [](TReader& r) { r.SkipValue(); }, nullptr, false);
  aFiler.DefineProperty("Top", [](TReader& r) { r.SkipValue(); }, nullptr, false);
}

void TppGroup::ReadState(TReader& aReader) {
  // The pipeline's identifier is kept as a name, for ResolveDataPipeline to bind once a pipeline
  // list is at hand.
  const std::string pipeline = TppHReaderUtils::ReadIdentProperty(aReader, "DataPipeline");
  if (!pipeline.empty()) FDataPipelineName = pipeline;
  TppCacheable::ReadState(aReader);
}

void TppGroup::Loaded() {
  // Makes up for the registration that SetBreakName leaves out while loading.
  if (TppComponent* text = GetBreakComponent()) text->AddBreakGroup(this);
  TppCacheable::Loaded();
}

// Brings values of older templates up to date by version: 1200 takes both steps, 2000 only the
// second, 2097 neither. The fields are set directly, since the setters would reset the report and
// could switch KeepTogether off.
void TppGroup::Convert(int aVersion) {
  if (aVersion < 1270) FBreakName = FLegacyFieldName;
  if (!FReport || aVersion > 2096) return;
  // Older templates had one setting for pages and columns, so the one value read is copied to
  // both.
  FNewColumn = FNewPage;
  FReprintOnSubsequentPage = FReprintOnSubsequentColumn = FLegacyReprint;
  FmmNewPageThreshold = FmmNewColumnThreshold =
      ppToMMThousandths(FReport->Units(), ppVertical, FReport->GetPrinter(), FLegacyThreshold);
}

// --- tree ----------------------------------------------------------------------

void TppGroup::Notify(TppCommunicator* aSender, TppOperationType aOperation) {
  TppCacheable::Notify(aSender, aOperation);
  if (aOperation != TppOperationType::opDestroyed || !aSender) return;
  if (aSender == FHeaderBand) FHeaderBand = nullptr;
  if (aSender == FFooterBand) FFooterBand = nullptr;
  if (aSender == FBreakComponent) FBreakComponent = nullptr;
  if (aSender == FDataPipeline) {
    FDataPipeline = nullptr;
    ResetReport();
  }
  // release() and not reset(): the cache is already being destroyed, and deleting it here would do
  // so twice.
  if (FKeepTogetherCache && aSender == FKeepTogetherCache.get()) FKeepTogetherCache.release();
}

// The bands move to the new owner along with the group, as they also follow its state bits below.
void TppGroup::ChangeOwner(TComponent* aNewOwner) {
  if (aNewOwner == Owner()) return;
  TppCacheable::ChangeOwner(aNewOwner);
  for (TppBand* band : {FHeaderBand, FFooterBand})
    if (band) band->ChangeOwner(aNewOwner);
}

void TppGroup::AddState(TppStateBits aBits) {
  TppCacheable::AddState(aBits);
  for (TppBand* band : {FHeaderBand, FFooterBand})
    if (band) band->AddState(aBits);
}

void TppGroup::RemoveState(TppStateBits aBits) {
  TppCacheable::RemoveState(aBits);
  for (TppBand* band : {FHeaderBand, FFooterBand})
    if (band) band->RemoveState(aBits);
}

// Hands out the header before the footer, skipping empty slots.
void TppGroup::GetChildren(const TGetChildProc& aProc, TComponent*) {
  for (TppBand* band : {FHeaderBand, FFooterBand})
    if (band) aProc(band);
}

TComponent* TppGroup::GetParentComponent() const { return FReport; }

// A parent that is not a report is ignored, and the group stays where it is.
void TppGroup::SetParentComponent(TComponent* aParent) {
  if (auto* report = dynamic_cast<TppCustomReport*>(aParent)) SetReport(report);
}
