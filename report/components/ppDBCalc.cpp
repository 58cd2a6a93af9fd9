/*
 * Keeps a running count, sum, minimum, maximum or average of a field and, in a two-pass report,
 * can show a key's final text before its records have been traversed. Compute backs up the totals,
 * folds in the field value and, in the first pass, records the new text in the look-ahead list
 * under the current key. PropertiesToDrawCommand looks the text up under the same key, so both
 * passes must produce equal keys. RollbackCalc undoes the last Compute, and the cache record
 * carries the totals from page to page.
 */
#include "report/components/ppDBCalc.h"

#include <cstdio>

#include "report/data/ppDataPipeline.h"
#include "report/page/ppDrawCommands.h"
#include "report/model/ppBand.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppDisplayFormat.h"
#include "report/model/ppGroup.h"
#include "report/model/ppResourceManager.h"

IMPLEMENT_CLASSINFO(TppDBCalc, (TClassInfo::Define<TppDBCalc, TppDBText>("TppDBCalc")
                                    .Property("DBCalcType", &TppDBCalc::GetDBCalcType, &TppDBCalc::SetDBCalcType)
                                    .Default(TppDBCalcType::dcSum)
                                    .Property("LookAhead", &TppDBCalc::GetLookAhead, &TppDBCalc::SetLookAhead)
                                    .Default(false)
                                    .Event("OnCalc", &TppDBCalc::OnCalc)
                                    .Event("OnGroupBreak", &TppDBCalc::OnGroupBreak)))

// TppLookAheadList

std::string ppLookAheadKey(const std::string& aPrefix, int32_t aFirst, int32_t aSecond) {
  // An int32_t takes at most 11 characters, so two of them, the bar and the terminator need 24 of
  // the 32 bytes.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%8d|%8d", aFirst, aSecond);
  return aPrefix + buffer;
}

TppLookAheadList::TppLookAheadList(TppCommunicator* aOwner) : FOwner(aOwner) {}

// Clear detaches the items first, since the owner still holds links into them.
TppLookAheadList::~TppLookAheadList() { Clear(); }

void TppLookAheadList::RecordValue(const std::string& aKey, int32_t aCount, const std::string& aText) {
  // The first value of a key creates its item. Later ones go out as an event, which reaches the
  // draw commands waiting for the key as well as the item in the list.
  if (FindItem(aKey))
    NotifyValue(aKey, aCount, aText);
  else
    AddItem(aKey, aCount, aText);
}

std::string TppLookAheadList::LookupValue(const std::string& aKey, int32_t, const std::string& aDefault) {
  // The search also detaches the items it passes, so a lookup is not free of side effects.
  TppDrawVariable* item = FindItem(aKey);
  return item ? item->GetText() : aDefault;
}

TppDrawVariable* TppLookAheadList::AddItem(const std::string& aKey, int32_t aCount, const std::string& aText) {
  auto item = std::make_unique<TppDrawVariable>();
  item->SetText(aText);
  item->SetPending(true);
  item->SetLookAheadKey(aKey);
  item->SetTraversalCount(aCount);
  // The item lives on the heap, so its link stays valid when the vector grows.
  FOwner->AddEventNotify(item->GetNotifyLink());
  FItems.push_back(std::move(item));
  return FItems.back().get();
}

void TppLookAheadList::Detach(TppDrawVariable* aItem) {
  if (TppCommunicator* link = aItem->GetNotifyLink()) FOwner->RemoveEventNotify(link);
}

TppDrawVariable* TppLookAheadList::FindItem(const std::string& aKey) {
  // Items before the match belong to finished keys: they need no more values.
  for (auto& item : FItems) {
    // Items are in the order their keys were first recorded. With keys A, B and C, finding C
    // detaches A and B, and an unknown key detaches all three. Detached items keep their text and
    // can still be looked up.
    if (item->GetLookAheadKey() == aKey) return item.get();
    Detach(item.get());
  }
  return nullptr;
}

void TppLookAheadList::NotifyValue(const std::string& aKey, int32_t aCount, const std::string& aText) {
  std::string key = aKey;
  int32_t count = aCount;
  std::string text = aText;
  FOwner->SendEventNotifyWith(TppEventID::evLookAheadValue, key, count, text);
}

void TppLookAheadList::DetachAll() {
  for (auto& item : FItems) Detach(item.get());
}

void TppLookAheadList::PrepareDrawCommand(TppDrawVariable* aCommand, const std::string& aKey, int32_t aCount,
                                          bool aFirstPass) {
  // A key without a recorded text leaves the command with the text it already has.
  aCommand->SetText(LookupValue(aKey, aCount, aCommand->GetText()));
  aCommand->SetPending(aFirstPass);
  // In the second pass the text is final, so the command needs neither key nor link.
  if (!aFirstPass) return;
  aCommand->SetLookAheadKey(aKey);
  aCommand->SetTraversalCount(aCount);
  FOwner->AddEventNotify(aCommand->GetNotifyLink());
}

void TppLookAheadList::Clear() {
  DetachAll();
  FItems.clear();
}

// TppDBCalc

TppDBCalc::TppDBCalc(TComponent* aOwner) : TppDBText(aOwner) {
  // Ten bytes of text state, six skipped and two doubles of eight bytes make 32.
  SetCacheRecordSize(32);
  SetDrawCommandClass(&TppDrawVariable::ClassInfo());
}

TppDBCalc::~TppDBCalc() = default;

void TppDBCalc::WriteCalcRecord(std::span<uint8_t> aRecord) const {
  TppCacheRecordWriter writer(aRecord);
  WriteTextRecord(writer);
  // RestoreFromCache must read in this same order: skip 6, Divisor, Value.
  writer.Skip(6).Double(FAfterCalc.Divisor).Double(FAfterCalc.Value);
}

void TppDBCalc::SaveToCache(int aPageNo) {
  uint8_t record[32] = {};
  WriteCalcRecord(record);
  WriteCacheRecord(aPageNo, record);
  FCacheSaved = true;
}

void TppDBCalc::RestoreFromCache(int aPageNo) {
  uint8_t record[32] = {};
  // The record starts out with the present state, so whatever the read leaves untouched keeps its
  // current value.
  WriteCalcRecord(record);
  ReadCacheRecord(aPageNo, record);
  TppCacheRecordReader reader(record);
  ReadTextRecord(reader);
  FAfterCalc.Divisor = reader.Skip(6).Double();
  FAfterCalc.Value = reader.Double();
  Value = FAfterCalc.Value;
  Divisor = FAfterCalc.Divisor;
}

// The five names are consecutive string resources in enum order, so dcCount is 1028 and dcAverage
// 1032.
std::string TppDBCalc::TypeName() const { return ppLoadStr(1028 + static_cast<int>(FDBCalcType)); }

std::string TppDBCalc::GetDescription() const {
  std::string text = GetUserName() + ": " + TypeName() + "(";
  if (!GetDataField().empty()) return text + GetDataField() + ")";
  return text + (FDBCalcType == TppDBCalcType::dcCount ? "*)" : "?)");
}

void TppDBCalc::PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) {
  TppDBText::PropertiesToDrawCommand(aDrawCommand);
  auto* command = dynamic_cast<TppDrawVariable*>(aDrawCommand);
  // Only a draw variable can wait for a later value.
  if (!command) return;
  if (FLookAheadList)
    FLookAheadList->PrepareDrawCommand(command, GetLookAheadKey(), GetTraversalCount(), FirstPass());
  else
    command->SetPending(false);
}

void TppDBCalc::ResetValue() {
  TppDBText::ResetValue();
  Value = Divisor = 0;
  FAfterCalc = FBeforeCalc = TTotals{};
  // A footer whose state was already saved writes its record again after the reset. Otherwise a
  // restore would bring back the totals from before it.
  if (FCacheSaved && (BandType() == ppbtFooter || BandType() == ppbtColumnFooter)) {
    FCacheSaved = false;
    SaveToCache(AbsolutePageNo());
  }
}

double TppDBCalc::FieldValueAsDouble() {
  // The flag is still set here because TppDBText::Compute clears it only at the end of the step.
  // The group break is therefore announced before the first value of the new group is read.
  if (ResetOnCompute()) {
    if (OnGroupBreak) OnGroupBreak(this);
    SendEventNotify(this, TppEventID::evOnGroupBreak, nullptr);
  }
  const Variant value = DataPipeline() && !GetDataField().empty() ? FieldValue() : Variant(int32_t(0));
  // Null, empty and non-numeric values count as 0, and Compute still raises Divisor for them: 4,
  // null and 8 average to 12 / 3 = 4.
  if (value.IsNull() || value.IsEmpty()) return 0;
  if (ppIsNumericVarType(value.VarType())) return value.AsDouble();
  return 0;
}

void TppDBCalc::Compute() {
  FBeforeCalc = {Value, Divisor};
  TppDataPipeline* pipeline = DataPipeline();
  if (pipeline && pipeline->NoRecords()) {
    TppCustomReport* report = GetReport();
    TppDataPipeline* main = report ? report->DataPipeline() : nullptr;
    // An empty pipeline adds nothing and leaves Divisor alone. Value is forced to 0 only if the
    // report's own pipeline is empty too.
    if (main && main->NoRecords()) Value = 0;
  } else {
    const double x = FieldValueAsDouble();
    // Divisor counts the records for every calculation type, not just the average.
    Divisor += 1;
    switch (FDBCalcType) {
      case TppDBCalcType::dcCount: Value = Divisor; break;
      case TppDBCalcType::dcSum:
      case TppDBCalcType::dcAverage: Value += x; break;
      // The first value after a reset replaces the initial 0. Without that, the minimum of 5 and 3
      // would stay 0.
      case TppDBCalcType::dcMinimum: Value = (ResetOnCompute() || x < Value) ? x : Value; break;
      case TppDBCalcType::dcMaximum: Value = (ResetOnCompute() || x > Value) ? x : Value; break;
    }
  }
  // This has to follow the switch, which still needs the reset flag that this call clears, and it
  // makes its text from the new totals.
  TppDBText::Compute();
  if (OnCalc) OnCalc(this);
  SendEventNotify(this, TppEventID::evOnCalc, nullptr);
  // The text is recorded after the handlers have run, so a total changed in OnCalc is included.
  if (FLookAheadList && FirstPass()) FLookAheadList->RecordValue(GetLookAheadKey(), GetTraversalCount(), GetText());
  FAfterCalc = {Value, Divisor};
}

void TppDBCalc::UpdateLookAhead() {
  if (FLookAheadList) FLookAheadList->DetachAll();
}

void TppDBCalc::InitForReport() {
  TppDBText::InitForReport();
  Value = Divisor = 0;
  FAfterCalc = FBeforeCalc = TTotals{};
  // The base constructor subscribes to this event, which leads to RollbackCalc. Only a calculation
  // in a footer band keeps it.
  if (BandType() == ppbtFooter)
    EventMask().Include(TppEventID::evDynamicBandRegenerated);
  else
    EventMask().Exclude(TppEventID::evDynamicBandRegenerated);
}

void TppDBCalc::StartOfReport() {
  TppDBText::StartOfReport();
  FLookAheadList.reset();
  if (LookAheadActive()) FLookAheadList = std::make_unique<TppLookAheadList>(this);
}

void TppDBCalc::SetBand(TppBand* aBand) {
  TppDBText::SetBand(aBand);
  // Only placing the component in a designer adopts the band's group. During loading the reset
  // group is left alone.
  if (!HasDesignControl() || IsReading() || IsLoading() || !aBand) return;
  SetResetGroup(aBand->GetGroup());
}

std::string TppDBCalc::GetDefaultText() const {
  if (ReportDesigned() && !Printing()) {
    const std::string name = TypeName();
    if (GetDataField().empty()) return name + (FDBCalcType == TppDBCalcType::dcCount ? "*)" : "?)");
    TppDataPipeline* pipeline = DataPipeline();
    return name + "(" + (pipeline ? pipeline->GetFieldAliasForName(GetDataField()) : GetDataField()) + ")";
  }
  double v = Value;
  // For an average, Value holds the plain sum and the division happens only here: 30 over 4
  // records shows 7.5. No records give 0.
  if (FDBCalcType == TppDBCalcType::dcAverage) v = Divisor != 0 ? Value / Divisor : 0;
  if (GetBlankWhenZero() && v == 0) return "";
  TppDataType dataType = TppDataType::dtDouble;
  if (FDBCalcType == TppDBCalcType::dcCount) {
    dataType = TppDataType::dtInteger;
  } else if (TppDataPipeline* pipeline = DataPipeline()) {
    const TppDataType fieldType = pipeline->GetFieldDataType(GetDataField());
    if (fieldType == TppDataType::dtDate || fieldType == TppDataType::dtTime || fieldType == TppDataType::dtDateTime)
      dataType = TppDataType::dtDateTime;
  }
  Variant value;
  if (dataType == TppDataType::dtInteger)
    value = Variant(static_cast<int32_t>(v));
  else if (dataType == TppDataType::dtDateTime)
    value = VarFromDateTime(v);
  else
    value = Variant(v);
  // A date total of 0 shows as empty text instead of as the date that 0 stands for.
  std::string text = dataType == TppDataType::dtDateTime && v == 0 ? std::string() : ppFormat(GetDisplayFormat(), dataType, value);
  if (OnFormat) OnFormat(const_cast<TppDBCalc*>(this), GetDisplayFormat(), dataType, value, text);
  return text;
}

void TppDBCalc::RollbackCalc() {
  // Only one step is kept, so a second call without a Compute in between changes nothing.
  Value = FBeforeCalc.Value;
  Divisor = FBeforeCalc.Divisor;
}

std::string TppDBCalc::GetLookAheadKey() const {
  int32_t first = 0;
  int32_t second = 0;
  const int type = BandType();
  if (TppGroup* group = ResetGroup()) {
    first = group->BreakNo();
  } else {
    // Without a reset group the key follows the page, and for column bands the column as well: a
    // column footer on page 3, column 2 gets 3 and 2. Other bands keep 0 and 0, one key for the
    // whole report.
    if (type == ppbtHeader || type == ppbtColumnHeader || type == ppbtColumnFooter || type == ppbtFooter)
      first = AbsolutePageNo();
    if (type == ppbtColumnHeader || type == ppbtColumnFooter) second = EngineInfo().CurrentColumn;
  }
  return ppLookAheadKey("", first, second);
}

std::string TppDBCalc::GetLookAheadValue(const std::string& aKey) {
  return FLookAheadList ? FLookAheadList->LookupValue(aKey, 0, "0") : "0";
}

int32_t TppDBCalc::GetTraversalCount() const {
  // The count comes from the first pipeline found: the component's own, then the one of the reset
  // group's report, the detail band's and the report's.
  if (TppDataPipeline* pipeline = DataPipeline()) return pipeline->TraversalCount;
  if (TppGroup* group = ResetGroup())
    if (TppCustomReport* report = group->Report())
      if (report->DataPipeline()) return report->DataPipeline()->TraversalCount;
  if (Band() && Band()->IsDetailKind())
    if (TppDataPipeline* pipeline = Band()->GetDataPipeline()) return pipeline->TraversalCount;
  if (TppCustomReport* report = GetReport())
    if (report->DataPipeline()) return report->DataPipeline()->TraversalCount;
  return 0;
}

bool TppDBCalc::LookAheadActive() const {
  TppCustomReport* main = GetMainReport();
  return FLookAhead && main && main->PassSetting() == TppPassSettingType::psTwoPass;
}

void TppDBCalc::SetDBCalcType(TppDBCalcType aValue) {
  FDBCalcType = aValue;
  if (!Printing() && HasDesignControl()) {
    Notify(DataPipeline(), TppOperationType::opDataChanged);
    PropertyChanged();
  }
  ResetReport();
}

void TppDBCalc::SetLookAhead(bool aValue) {
  if (Printing()) return;
  FLookAhead = aValue;
  // Turning look-ahead on switches the main report to two passes, which LookAheadActive requires.
  // Turning it off leaves the pass setting as it is.
  if (aValue && !IsReading() && !IsLoading())
    if (TppCustomReport* main = GetMainReport()) main->SetPassSetting(TppPassSettingType::psTwoPass);
  PropertyChanged();
  ResetReport();
}
