/*
 * Runs report variables: a calculated one that builds up a value while pages are generated, and a
 * system one that reads the clock, page counters or document name on demand. At the start,
 * InitForReport settles which objects announce the calculated variable's calc and reset timings
 * and listens to them. EventNotify then leads matching events to Compute or ResetValue, which
 * share DoCalc. Snapshots around each calculation serve the footer rollback and the page cache.
 * With look-ahead, first-pass values are recorded under an interval key, and the draw commands are
 * prepared from that list.
 */
#include "report/components/ppVar.h"

#include <cstdio>
#include <cstring>

#include "platform/core/Filer.h"
#include "platform/graphics/Graphics.h"
#include "report/components/ppDBCalc.h"
#include "report/data/ppCustomDataPipeline.h"
#include "report/data/ppDataPipeline.h"
#include "report/page/ppDrawCommands.h"
#include "report/model/ppPrinterSetup.h"
#include "report/model/ppBand.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppDisplayFormat.h"
#include "report/model/ppGroup.h"
#include "report/model/ppResourceManager.h"
#include "report/model/ppUtils.h"

// T is used here for OnFormat only, which is bound through the concrete class; the other members
// named here are bound through base classes. A property added here is published by both
// TppVariable and TppSystemVariable.
#define PP_TEXT_PROPERTIES(T)                                                                              \
  .Property("Alignment", &TppPrintable::GetAlignment, &TppPrintable::SetAlignment)                         \
      .Default(TAlignment::taLeftJustify)                                                                  \
      .Property("Anchors", &TppComponent::GetAnchors, &TppComponent::SetAnchors)                           \
      .Default(TppAnchors{TppAnchorType::atLeft, TppAnchorType::atTop})                                    \
      .Property("AutoSize", &TppPrintable::GetAutoSize, &TppPrintable::SetAutoSize)                        \
      .Default(true)                                                                                       \
      .Property("Border", &TppPrintable::GetBorder, &TppPrintable::SetBorder)                              \
      .Property("Color", &TppPrintable::GetColor, &TppPrintable::SetColor)                                 \
      .Default(TColor(16777215))                                                                           \
      .Idents(&ColorToIdent, &IdentToColor)                                                                \
      .Property("DisplayFormat", &TppCustomText::GetDisplayFormat, &TppCustomText::SetDisplayFormat)       \
      .Property("Font", &TppPrintable::GetFont, &TppPrintable::SetFont)                                    \
      .Event("OnDrawCommandClick", &TppPrintable::OnDrawCommandClick)                                      \
      .Event("OnDrawCommandCreate", &TppPrintable::OnDrawCommandCreate)                                    \
      .Event("OnFormat", &T::OnFormat)                                                                     \
      .Property("TextAlignment", &TppPrintable::GetTextAlignment, &TppPrintable::SetTextAlignment)         \
      .Default(TppTextAlignment::taLeftJustified)                                                          \
      .Property("Transparent", &TppPrintable::GetTransparent, &TppPrintable::SetTransparent)               \
      .Default(false)                                                                                      \
      PP_PUBLISH_TEXT_TAIL

IMPLEMENT_CLASSINFO(TppCustomVariable, (TClassInfo::Define<TppCustomVariable, TppCustomText>("TppCustomVariable")))

IMPLEMENT_CLASSINFO(TppVariable,
                    (TClassInfo::Define<TppVariable, TppCustomVariable>("TppVariable")
                         .Property("BlankWhenZero", &TppVariable::GetBlankWhenZero, &TppVariable::SetBlankWhenZero)
                         .Default(false)
                         .Property("CalcOrder", &TppVariable::GetCalcOrder, &TppVariable::SetCalcOrder)
                         .Default(-1)
                         .Property("CalcComponent", &TppVariable::GetCalcComponent, &TppVariable::SetCalcComponent)
                         .Stored(&TppVariable::CalcComponentStored)
                         .Property("CalcType", &TppVariable::GetCalcType, &TppVariable::SetCalcType)
                         .Default(TppVarEventType::veTraversal)
                         .Property("DataType", &TppVariable::GetDataType, &TppVariable::SetDataType)
                         .Default(TppDataType::dtString)
                         .Property("LookAhead", &TppVariable::GetLookAhead, &TppVariable::SetLookAhead)
                         .Default(false)
                         .Event("OldOnCalc", &TppVariable::OldOnCalc)
                         .Event("OnCalc", &TppVariable::OnCalc)
                         .Event("OnReset", &TppVariable::OnReset)
                         .Property("ResetComponent", &TppVariable::GetResetComponent, &TppVariable::SetResetComponent)
                         .Stored(&TppVariable::ResetComponentStored)
                         .Property("ResetType", &TppVariable::GetResetType, &TppVariable::SetResetType)
                         .Default(TppVarEventType::veReportEnd)
                         PP_TEXT_PROPERTIES(TppVariable)))

IMPLEMENT_CLASSINFO(TppSystemVariable,
                    (TClassInfo::Define<TppSystemVariable, TppCustomVariable>("TppSystemVariable")
                         .Property("VarType", &TppSystemVariable::GetVarType, &TppSystemVariable::SetVarType)
                         .Default(TppVarType::vtDate)
                         PP_TEXT_PROPERTIES(TppSystemVariable)))

#undef PP_TEXT_PROPERTIES

namespace {

// The value slots of a value record, bytes 2 to 55 (bytes 0 and 1 are the
// cache record's own).
struct TValueSlots {
  bool Boolean = false;
  char Char = 0;
  int64_t CurrencyTicks = 0;
  int32_t Integer = 0;
  TDateTime DateTime = 0;
  double Double = 0;
  long double Extended = 0;
  float Single = 0;

  // The skips fix the offsets: Boolean at byte 2, Char at 3, currency at 8 to 15, integer at 16 to
  // 19, date and time at 24 to 31, double at 32 to 39, extended at 40 to 49 and single at 52 to
  // 55.
  void Write(TppVariable::TValueRecord& aRecord) const {
    TppCacheRecordWriter writer(aRecord);
    writer.Skip(2).Flag(Boolean).Byte(static_cast<uint8_t>(Char)).Skip(4).Int64(CurrencyTicks);
    writer.Int32(Integer).Skip(4).Double(DateTime).Double(Double).Extended(Extended).Skip(2).Single(Single);
  }

  // Has to follow Write step for step, since one byte of difference shifts the slots after it.
  // Text has no slot, so saving and restoring a record leaves FString as it is.
  static TValueSlots Read(const TppVariable::TValueRecord& aRecord) {
    TppCacheRecordReader reader(aRecord);
    TValueSlots s;
    s.Boolean = reader.Skip(2).Flag();
    s.Char = static_cast<char>(reader.Byte());
    s.CurrencyTicks = reader.Skip(4).Int64();
    s.Integer = reader.Int32();
    s.DateTime = reader.Skip(4).Double();
    s.Double = reader.Double();
    s.Extended = reader.Extended();
    s.Single = reader.Skip(2).Single();
    return s;
  }
};

bool IsPipelineTiming(TppVarEventType aType) { return aType == TppVarEventType::veDataPipelineTraversal; }

bool IsGroupTiming(TppVarEventType aType) {
  return aType == TppVarEventType::veGroupStart || aType == TppVarEventType::veGroupEnd ||
         aType == TppVarEventType::veGroupBeforeHeader || aType == TppVarEventType::veGroupBeforeFooter;
}

// The types that BlankWhenZero applies to; Booleans, dates and text are left out.
bool IsNumericType(TppDataType aType) {
  return aType == TppDataType::dtInteger || aType == TppDataType::dtSingle || aType == TppDataType::dtDouble ||
         aType == TppDataType::dtExtended || aType == TppDataType::dtCurrency;
}

}  // namespace

// TppCustomVariable

void TppCustomVariable::PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) {
  TppCustomText::PropertiesToDrawCommand(aDrawCommand);
  aDrawCommand->SetDataType(GetDataType());
}

// TppVariable

TppVariable::TppVariable(TComponent* aOwner) : TppCustomVariable(aOwner) {
  SetDrawCommandClass(&TppDrawVariable::ClassInfo());
  // The single ends at byte 55 of the record, so 56 bytes hold all the slots. A further slot needs
  // a larger size here.
  SetCacheRecordSize(56);
  SetDefaultProp("DataType", 4);
  // The mask is built here because a variable that keeps its default timings may never pass
  // through the setters that rebuild it.
  UpdateEventInterest();
}

TppVariable::~TppVariable() = default;

std::string TppVariable::GetDefaultPropHint() const { return ppLoadStr(379); }

void TppVariable::SetUserName(const std::string& aValue) {
  TppCustomVariable::SetUserName(aValue);
  // The design view shows the user name as the variable's text, so the caption follows it.
  SetCaption(GetUserName());
}

void TppVariable::Notify(TppCommunicator* aSender, TppOperationType aOperation) {
  TppCustomVariable::Notify(aSender, aOperation);
  if (aOperation != TppOperationType::opDestroyed) return;
  // One object can hold both roles, for example the engine, so both pointers are tested and
  // neither is left dangling.
  if (aSender == FCalcComponent) FCalcComponent = nullptr;
  if (aSender == FResetComponent) FResetComponent = nullptr;
}

void TppVariable::EventNotify(TppCommunicator* aSender, TppEventID aEventID, TraParamList* aParams) {
  TppCustomVariable::EventNotify(aSender, aEventID, aParams);
  const int id = ppEventNo(aEventID);
  // The reset is handled before the calculation. When one event serves both timings, the value
  // starts afresh and then takes in the current calculation; in the opposite order the reset would
  // wipe it.
  if (aSender && aSender == FResetComponent && id == FResetEventId) {
    // The early reset made for this group start is used up here, so the next group start can reset
    // again.
    if (FGroupStartResetDone)
      FGroupStartResetDone = false;
    else
      ResetValue();
  }
  if (aSender && aSender == FCalcComponent && id == FCalcEventId) {
    // Say a sum stands at 12 and the next group's first record holds 3: the sum is cleared, then
    // becomes 3. The later group start event only lowers the flag, and the 3 stays.
    if (GroupStartResetDue()) {
      ResetValue();
      FGroupStartResetDone = true;
    }
    Compute();
  }
  TppCustomReport* report = GetReport();
  // This check does not look at the band; UpdateEventInterest asks for the event only when the
  // variable sits in a footer.
  if (report && aSender == report->Engine() && aEventID == TppEventID::evDynamicBandRegenerated &&
      FCalcType == TppVarEventType::veTraversal) {
    RollbackCalc();
    // Tells the next page-end reset to carry the undone amount over instead of clearing it.
    FRolledBack = true;
  }
}

std::string TppVariable::GetEventNotifySortKey() const {
  char order[16];
  // The fixed width makes text order agree with number order: padded to eight places, 2 sorts
  // before 10, while the bare text "10" would come before "2". The band's key goes in front, so
  // the calc order decides only among variables whose band keys are equal.
  std::snprintf(order, sizeof order, "%8d", GetCalcOrder());
  return (Band() ? Band()->GetSortKey() : std::string()) + order;
}

void TppVariable::UpdateEventInterest() {
  // The mask is rebuilt from nothing, so an event of a former timing does not linger. It depends
  // on both event ids, the calc type and the band, which is why the type setters and InitForReport
  // each call this.
  EventMask().Clear();
  EventMask().Set(FCalcEventId, true);
  EventMask().Set(FResetEventId, true);
  EventMask().Include(TppEventID::evPageRewind);
  if (BandType() == ppbtFooter && FCalcType == TppVarEventType::veTraversal)
    EventMask().Include(TppEventID::evDynamicBandRegenerated);
}

// Values computed during generation must not reset the run under way.
void TppVariable::Changed() {
  PropertyChanged();
  if (!Printing()) ResetReport();
}

// The listener registrations of the calc and the reset component.
void TppVariable::Listen(TppCommunicator* aOld, TppCommunicator* aNew) {
  if (aOld == aNew) return;
  // The callers store the new component first, so this test sees the roles as they will be. If the
  // engine serves both and only the calc component changes, the engine is still FResetComponent
  // and its registration stays; removing it would silence the resets.
  if (aOld && aOld != FCalcComponent && aOld != FResetComponent) aOld->RemoveEventNotify(this);
  if (aNew) aNew->AddEventNotify(this);
}

void TppVariable::SetCalcComponent(TppCommunicator* aValue) {
  TppCommunicator* old = FCalcComponent;
  FCalcComponent = aValue;
  Listen(old, aValue);
  Changed();
}

void TppVariable::SetResetComponent(TppCommunicator* aValue) {
  TppCommunicator* old = FResetComponent;
  FResetComponent = aValue;
  Listen(old, aValue);
  Changed();
}

void TppVariable::SetCalcType(TppVarEventType aValue) {
  FCalcType = aValue;
  // The event id is what EventNotify compares, so it has to change together with the type, and
  // before the mask is rebuilt from it.
  FCalcEventId = ppVarEventToEventId(aValue);
  UpdateEventInterest();
  Changed();
}

void TppVariable::SetResetType(TppVarEventType aValue) {
  FResetType = aValue;
  FResetEventId = ppVarEventToEventId(aValue);
  UpdateEventInterest();
  Changed();
}

// Picks the object that announces a timing. Traversal and report timings come from the engine,
// page and column timings from the report itself, and group and pipeline timings keep the
// component that was assigned. Without a report the first two kinds give null, and no event then
// matches.
TppCommunicator* TppVariable::ComponentForTiming(TppVarEventType aType, TppCommunicator* aCurrent) const {
  TppCustomReport* report = GetReport();
  switch (aType) {
    case TppVarEventType::veTraversal:
    case TppVarEventType::veReportStart:
    case TppVarEventType::veReportEnd:
      return report ? report->Engine() : nullptr;
    case TppVarEventType::vePageStart:
    case TppVarEventType::vePageEnd:
    case TppVarEventType::veColumnStart:
    case TppVarEventType::veColumnEnd:
      return report;
    default:
      return aCurrent;
  }
}

// The engine steps to a group's first record before the group's header
// announces the group start, so a per-record calculation would count that
// record into the group before and the reset would wipe it. The reset is
// made before that record is counted instead, and the announcement then
// leaves the value alone.
bool TppVariable::GroupStartResetDue() const {
  if (FResetType != TppVarEventType::veGroupStart || FGroupStartResetDone) return false;
  if (FCalcType != TppVarEventType::veTraversal && !IsPipelineTiming(FCalcType)) return false;
  // A reset component that is null or not a group fails the cast, and the value then waits for the
  // ordinary reset event.
  auto* group = dynamic_cast<TppGroup*>(FResetComponent);
  return group && group->HeaderStartsGroup();
}

void TppVariable::InitForReport() {
  TppCustomVariable::InitForReport();
  FGroupStartResetDone = false;
  // The variable may have been moved to another band since the mask was last built, and the footer
  // test depends on the band.
  UpdateEventInterest();
  TppCommunicator* calc = ComponentForTiming(FCalcType, FCalcComponent);
  TppCommunicator* reset = ComponentForTiming(FResetType, FResetComponent);
  TppCommunicator* oldCalc = FCalcComponent;
  TppCommunicator* oldReset = FResetComponent;
  // Both fields are set before either Listen call. Were the two components to swap roles, Listen
  // would otherwise find the old one unused and drop a registration that is still needed.
  FCalcComponent = calc;
  FResetComponent = reset;
  Listen(oldCalc, calc);
  Listen(oldReset, reset);
  ResetValue();
  // Both snapshots start from the reset value, so a rollback that comes before the first
  // calculation returns to it.
  SaveValueRecord(FAfterCalcRecord);
  SaveValueRecord(FBeforeCalcRecord);
}

// The order is not a stored number but the variable's place in its band's list; without a band it
// is -1.
int TppVariable::GetCalcOrder() const { return Band() ? Band()->IndexOfVariable(this) : -1; }

void TppVariable::SetCalcOrder(int aValue) {
  if (IsReading()) {
    // While the stream is read the number is only kept, because the band's list may not yet hold
    // the variables it is relative to.
    FLoadedCalcOrder = static_cast<int16_t>(aValue);
    return;
  }
  ChangeCalcOrder(aValue);
  Changed();
}

void TppVariable::ChangeCalcOrder(int aValue) {
  if (!Band()) return;
  const int count = Band()->VariableCount();
  // The target is held inside the list: with three variables, -5 becomes 0 and 7 becomes 2.
  if (aValue < 0) aValue = 0;
  if (count > 0 && aValue >= count) aValue = count - 1;
  if (aValue == GetCalcOrder()) return;
  Band()->MoveVariable(this, aValue);
}

void TppVariable::Compute() {
  // Calculation belongs to generation only, so an event that arrives at another time leaves the
  // value alone.
  if (!Printing()) return;
  // The snapshot has to come before DoCalc, as RollbackCalc returns to it and Carry measures the
  // last calculation against it.
  SaveValueRecord(FBeforeCalcRecord);
  DoCalc(false);
  SaveValueRecord(FAfterCalcRecord);
}

// Shared by calculation and reset. The assigned handler runs first, then the listeners are told,
// so they receive the handler's result and can still change it. OldOnCalc is called only for a
// calculation, and only when OnCalc is not assigned.
void TppVariable::DoCalc(bool aReset) {
  Variant value = GetValue();
  const TppVarCalcEvent& handler = aReset ? OnReset : OnCalc;
  if (handler) {
    const Variant old = value;
    handler(this, value);
    // A handler may change its argument or set the variable directly through a typed setter. In
    // the second case the argument is unchanged, and writing it back would overwrite the new value
    // with the old one. The type is compared too, as values of different types may compare equal.
    if (value.VarType() != old.VarType() || !(value == old)) SetValue(value);
  } else if (!aReset && OldOnCalc) {
    OldOnCalc(this);
  }
  // Read again, because the handler may have changed the value or even the data type.
  value = GetValue();
  const Variant old = value;
  SendEventNotifyWith(aReset ? TppEventID::evOnReset : TppEventID::evOnCalc, value);
  if (value.VarType() != old.VarType() || !(value == old)) SetValue(value);
  const TppVarEventType timing = aReset ? FResetType : FCalcType;
  // Once a record has been cached, a page-end or column-end change writes the current page's
  // record again, so the cache holds the value after the change and not the one before.
  if (FPageSaved && (timing == TppVarEventType::vePageEnd || timing == TppVarEventType::veColumnEnd)) {
    FPageSaved = false;
    SaveToCache(AbsolutePageNo());
  }
  // Only the first pass records. This comes last in DoCalc so that the text reflects what both the
  // handler and the listeners did.
  if (!aReset && FLookAheadList && FirstPass())
    FLookAheadList->RecordValue(GetLookAheadKey(), LookAheadPosition(), GetText());
}

// Each data type has its own slot, and all are cleared, so a later change of data type does not
// bring up an old value.
void TppVariable::ClearSlots() {
  FBoolean = false;
  FChar = 0;
  FCurrency = Currency();
  FInteger = 0;
  FSingle = 0;
  FDouble = 0;
  FExtended = 0;
  FDateTime = 0;
  FString.clear();
}

// Starts the new page with what the last calculation had added. If a sum went from 100 to 130 and
// was rolled back to 100 for the footer, 130 - 100 leaves 30 for the next page. Slots with no
// meaningful difference, such as text and dates, are cleared.
void TppVariable::Carry() {
  const TValueSlots rolled = TValueSlots::Read(FRolledBackRecord);
  const TValueSlots before = TValueSlots::Read(FBeforeCalcRecord);
  FCurrency = Currency::FromRaw(rolled.CurrencyTicks - before.CurrencyTicks);
  FInteger = rolled.Integer - before.Integer;
  FSingle = rolled.Single - before.Single;
  FDouble = rolled.Double - before.Double;
  FExtended = rolled.Extended - before.Extended;
  FDateTime = 0;
  FBoolean = false;
  FChar = 0;
  FString.clear();
  // The amount is carried once; without another rollback the next page end clears the value.
  FRolledBack = false;
}

void TppVariable::ResetValue() {
  TppCustomVariable::ResetValue();
  if (FResetType == TppVarEventType::vePageEnd && FRolledBack)
    Carry();
  else
    ClearSlots();
  // OnReset runs after the slots are set, so a handler sees the cleared or carried value and can
  // put a different starting value in its place.
  DoCalc(true);
  SaveValueRecord(FAfterCalcRecord);
}

void TppVariable::RollbackCalc() {
  // The current value has to be saved before the restore overwrites it, since Carry needs both
  // ends of the difference.
  SaveValueRecord(FRolledBackRecord);
  RestoreValueRecord(FBeforeCalcRecord);
}

void TppVariable::SaveValueRecord(TValueRecord& aRecord) const {
  // Values are matched to slots by position, so this order must follow the field order of
  // TValueSlots. Currency is stored as raw ticks and comes back exactly.
  TValueSlots{FBoolean, FChar, FCurrency.Raw(), FInteger, FDateTime, FDouble, FExtended, FSingle}.Write(aRecord);
}

void TppVariable::RestoreValueRecord(const TValueRecord& aRecord) {
  const TValueSlots s = TValueSlots::Read(aRecord);
  FBoolean = s.Boolean;
  FChar = s.Char;
  FCurrency = Currency::FromRaw(s.CurrencyTicks);
  FInteger = s.Integer;
  FDateTime = s.DateTime;
  FDouble = s.Double;
  FExtended = s.Extended;
  FSingle = s.Single;
}

void TppVariable::SaveToCache(int aPageNo) {
  // The flags fill bytes 0 and 1, which the value slots step over. The slots are then written from
  // the current fields, so a value that was rolled back or reset since the last snapshot is cached
  // as it stands now.
  TppCacheRecordWriter(FAfterCalcRecord).Flag(DrawComponent).Flag(ResetOnCompute());
  SaveValueRecord(FAfterCalcRecord);
  WriteCacheRecord(aPageNo, FAfterCalcRecord.data());
  FPageSaved = true;
}

void TppVariable::RestoreFromCache(int aPageNo) {
  // The flags are read in the order SaveToCache wrote them, and the value slots follow from the
  // same record.
  ReadCacheRecord(aPageNo, FAfterCalcRecord.data());
  TppCacheRecordReader reader(FAfterCalcRecord);
  DrawComponent = reader.Flag();
  SetResetOnCompute(reader.Flag());
  RestoreValueRecord(FAfterCalcRecord);
  // An early reset noted before the jump to this page does not belong to the restored value; left
  // set, the flag would swallow the next group start reset.
  FGroupStartResetDone = false;
}

// Reads only the slot of the current data type: with 5 in FInteger and the type dtDouble, the
// result is whatever FDouble holds.
Variant TppVariable::GetValue() const {
  switch (FDataType) {
    case TppDataType::dtBoolean: return Variant(FBoolean);
    case TppDataType::dtInteger: return Variant(FInteger);
    case TppDataType::dtSingle: return Variant(FSingle);
    case TppDataType::dtDouble: return Variant(FDouble);
    // The variant carries a double, so digits beyond double precision are lost on the way out.
    case TppDataType::dtExtended: return Variant(static_cast<double>(FExtended));
    case TppDataType::dtCurrency: return Variant(FCurrency);
    case TppDataType::dtChar: return Variant(std::string(1, FChar));
    case TppDataType::dtString: return Variant(FString);
    case TppDataType::dtDate:
    case TppDataType::dtTime:
    case TppDataType::dtDateTime: return VarFromDateTime(FDateTime);
    default: return Variant();
  }
}

void TppVariable::SetValue(const Variant& aValue) {
  // An empty or null value leaves the old one in place rather than setting zero, so a handler that
  // returns a null field does not clear a running sum.
  if (aValue.IsEmpty() || aValue.IsNull()) return;
  // Tested ahead of the switch, because the dtChar case takes the first character. An empty string
  // is ignored here, whereas SetAsChar turns it into a zero character.
  if (FDataType == TppDataType::dtChar && aValue.AsString().empty()) return;
  switch (FDataType) {
    case TppDataType::dtBoolean: FBoolean = aValue.AsBoolean(); break;
    case TppDataType::dtInteger: FInteger = aValue.AsInteger(); break;
    case TppDataType::dtSingle: FSingle = static_cast<float>(aValue.AsDouble()); break;
    case TppDataType::dtDouble: FDouble = aValue.AsDouble(); break;
    case TppDataType::dtExtended: FExtended = aValue.AsDouble(); break;
    case TppDataType::dtCurrency: FCurrency = aValue.AsCurrency(); break;
    case TppDataType::dtChar: FChar = aValue.AsString()[0]; break;
    case TppDataType::dtString: FString = aValue.AsString(); break;
    case TppDataType::dtDate:
    case TppDataType::dtTime:
    case TppDataType::dtDateTime: FDateTime = aValue.AsDateTime(); break;
    // Other data types have no slot, so nothing changes and no change is announced.
    default: return;
  }
  Changed();
}

void TppVariable::SetAsBoolean(bool aValue) {
  // The typed setters differ from SetValue: they switch the data type to match the slot they fill,
  // while SetValue converts to the type already set.
  FBoolean = aValue;
  FDataType = TppDataType::dtBoolean;
  Changed();
}

void TppVariable::SetAsChar(const std::string& aValue) {
  FChar = aValue.empty() ? 0 : aValue[0];
  FDataType = TppDataType::dtChar;
  Changed();
}

void TppVariable::SetAsCurrency(Currency aValue) {
  FCurrency = aValue;
  FDataType = TppDataType::dtCurrency;
  Changed();
}

void TppVariable::SetAsDateTime(TDateTime aValue) {
  FDateTime = aValue;
  FDataType = TppDataType::dtDateTime;
  Changed();
}

void TppVariable::SetAsDouble(double aValue) {
  FDouble = aValue;
  FDataType = TppDataType::dtDouble;
  Changed();
}

void TppVariable::SetAsExtended(long double aValue) {
  FExtended = aValue;
  FDataType = TppDataType::dtExtended;
  Changed();
}

void TppVariable::SetAsInteger(int32_t aValue) {
  FInteger = aValue;
  FDataType = TppDataType::dtInteger;
  if (!Printing()) Changed();
}

void TppVariable::SetAsSingle(float aValue) {
  FSingle = aValue;
  FDataType = TppDataType::dtSingle;
  Changed();
}

void TppVariable::SetAsString(const std::string& aValue) {
  FString = aValue;
  FDataType = TppDataType::dtString;
  Changed();
}

void TppVariable::SetDataType(TppDataType aValue) {
  // Types that come after dtString in the enumeration are ignored, and the present type stays.
  if (aValue == FDataType || static_cast<int>(aValue) > static_cast<int>(TppDataType::dtString)) return;
  BeforePropertyChange("DataType");
  FDataType = aValue;
  Changed();
}

void TppVariable::SetBlankWhenZero(bool aValue) {
  if (aValue == FBlankWhenZero) return;
  BeforePropertyChange("BlankWhenZero");
  FBlankWhenZero = aValue;
  PropertyChanged();
}

void TppVariable::SetLookAhead(bool aValue) {
  // Ignored during generation, since StartOfReport decides there whether a look-ahead list exists.
  if (Printing()) return;
  FLookAhead = aValue;
  // Look-ahead works only in two passes, so switching it on switches the main report too. While a
  // report is being loaded its own pass setting is left alone.
  if (aValue && !IsReading() && !IsLoading())
    if (TppCustomReport* main = GetMainReport()) main->SetPassSetting(TppPassSettingType::psTwoPass);
  Changed();
}

void TppVariable::SetText(const std::string& aValue) {
  // Assigning text makes this a string variable, whatever its data type was before.
  SetAsString(aValue);
  TppCustomVariable::SetText(aValue);
}

void TppVariable::SetDisplayFormat(const std::string& aValue) {
  TppCustomVariable::SetDisplayFormat(aValue);
  if (InDesignView()) SetCaption(GetText());
}

std::string TppVariable::GetDefaultText() const {
  // The design view shows the name, as there is no calculated value to show yet.
  if (InDesignView()) return GetUserName();
  const Variant value = GetValue();
  std::string text;
  // A blanked zero is still passed to OnFormat below, which may put text in its place.
  if (FBlankWhenZero && IsNumericType(FDataType) && value.AsDouble() == 0) {
    text.clear();
  } else {
    // With a handler assigned, the value is converted without the display format. The handler
    // receives the format separately and decides the final text.
    text = ppFormat(OnFormat ? std::string() : GetDisplayFormat(), FDataType, value);
  }
  if (OnFormat) OnFormat(const_cast<TppVariable*>(this), GetDisplayFormat(), FDataType, value, text);
  return text;
}

void TppVariable::StartOfPage() {
  TppCustomVariable::StartOfPage();
  // The value record holds no text, so a page restored from the cache does not bring the string
  // back; it is calculated again at each page start. Other data types come from their slots.
  if (FDataType == TppDataType::dtString) Compute();
}

void TppVariable::ResolveDataPipeline(const TppDataPipelineList& aList) {
  TppCustomVariable::ResolveDataPipeline(aList);
  // The names come from the stream and are looked up once pipelines are available. A component
  // already assigned takes precedence, and a name that is not found leaves the pointer null.
  if (!FCalcComponent && !FCalcDataPipelineName.empty())
    if (TppDataPipeline* pipeline = aList.GetDataPipelineForName(FCalcDataPipelineName)) SetCalcComponent(pipeline);
  if (!FResetComponent && !FResetDataPipelineName.empty())
    if (TppDataPipeline* pipeline = aList.GetDataPipelineForName(FResetDataPipelineName)) SetResetComponent(pipeline);
}

void TppVariable::DefineProperties(TFiler& aFiler) {
  TppCustomVariable::DefineProperties(aFiler);
  // A pipeline is stored by name and found again in ResolveDataPipeline. The last argument demands
  // a component, which is what lets the writer use the pointer without a test of its own.
  aFiler.DefineProperty(
      "CalcDataPipelineName", [this](TReader& r) { FCalcDataPipelineName = r.ReadString(); },
      [this](TWriter& w) { w.WriteString(FCalcComponent->Name()); },
      IsPipelineTiming(FCalcType) && FCalcComponent);
  aFiler.DefineProperty(
      "ResetDataPipelineName", [this](TReader& r) { FResetDataPipelineName = r.ReadString(); },
      [this](TWriter& w) { w.WriteString(FResetComponent->Name()); },
      IsPipelineTiming(FResetType) && FResetComponent);
}

bool TppVariable::CalcComponentStored() const {
  // Only group components go out as references. Pipelines are stored by name, and the engine or
  // report is found again by ComponentForTiming at the next run.
  return FCalcComponent && IsGroupTiming(FCalcType) && !dynamic_cast<TppDataPipeline*>(FCalcComponent);
}

bool TppVariable::ResetComponentStored() const {
  return FResetComponent && IsGroupTiming(FResetType) && !dynamic_cast<TppDataPipeline*>(FResetComponent);
}

// Look-ahead

bool TppVariable::LookAheadActive() const {
  TppCustomReport* main = GetMainReport();
  return FLookAhead && main && main->PassSetting() == TppPassSettingType::psTwoPass;
}

void TppVariable::StartOfReport() {
  TppCustomVariable::StartOfReport();
  // A list from an earlier run is dropped first, so a variable whose look-ahead was switched off
  // ends up with none.
  FLookAheadList.reset();
  if (!LookAheadActive()) return;
  FLookAheadList = std::make_unique<TppLookAheadList>(this);
  if (TppCustomReport* report = GetReport())
    if (report->Engine()) report->Engine()->AddEventNotify(this);
}

// Counts records from the source closest to the calculation: the calc pipeline, then the pipeline
// of a detail band, then the report's own. Without any of these the position stays 0.
int32_t TppVariable::LookAheadPosition() const {
  if (auto* pipeline = dynamic_cast<TppDataPipeline*>(FCalcComponent)) return pipeline->TraversalCount;
  if (Band() && Band()->IsDetailKind())
    if (TppDataPipeline* pipeline = Band()->GetDataPipeline()) return pipeline->TraversalCount;
  if (TppCustomReport* report = GetReport())
    if (report->DataPipeline()) return report->DataPipeline()->TraversalCount;
  return 0;
}

// Names the interval between two resets, so that a value recorded in the first pass is found again
// for the same interval in the second. A group reset at break number 4 gives 4 with column 0, and
// a page reset on page 3 gives 3 with column 0. Both passes must count alike for the keys to meet.
std::string TppVariable::GetLookAheadKey() const {
  int32_t reset = 0;
  switch (FResetType) {
    case TppVarEventType::veTraversal: reset = LookAheadPosition(); break;
    case TppVarEventType::veDataPipelineTraversal:
      if (auto* pipeline = dynamic_cast<TppDataPipeline*>(FResetComponent)) reset = pipeline->TraversalCount;
      break;
    case TppVarEventType::vePageStart:
    case TppVarEventType::vePageEnd:
    case TppVarEventType::veColumnStart:
    case TppVarEventType::veColumnEnd: reset = AbsolutePageNo(); break;
    case TppVarEventType::veGroupStart:
    case TppVarEventType::veGroupEnd:
    case TppVarEventType::veGroupBeforeHeader:
    case TppVarEventType::veGroupBeforeFooter:
      if (auto* group = dynamic_cast<TppGroup*>(FResetComponent)) reset = group->BreakNo();
      break;
    default: break;  // report timings share one interval
  }
  // Several columns share a page number, so column resets need the column as well: page 3, column
  // 2 and page 3, column 1 are separate intervals.
  const bool column = FResetType == TppVarEventType::veColumnStart || FResetType == TppVarEventType::veColumnEnd;
  return ppLookAheadKey("", reset, column ? EngineInfo().CurrentColumn : 0);
}

void TppVariable::PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) {
  TppCustomVariable::PropertiesToDrawCommand(aDrawCommand);
  auto* command = dynamic_cast<TppDrawVariable*>(aDrawCommand);
  // A draw command of another class has taken the common text properties above and needs nothing
  // more.
  if (!command) return;
  // The same key and position as in DoCalc are used, which ties the command to the recorded
  // values.
  if (FLookAheadList)
    FLookAheadList->PrepareDrawCommand(command, GetLookAheadKey(), LookAheadPosition(), FirstPass());
  else
    command->SetPending(false);
}

void TppVariable::UpdateLookAhead() {
  if (FLookAheadList) FLookAheadList->DetachAll();
}

// System variables

std::string ppSystemVariableTypeName(TppVarType aVarType) {
  switch (aVarType) {
    case TppVarType::vtDate: return ppLoadStr(303);
    case TppVarType::vtDateTime: return ppLoadStr(304);
    case TppVarType::vtDocumentName: {
      std::string name = ppLoadStr(1127);
      // Spaces are removed from this one name, so "A B" would become "AB".
      std::erase(name, ' ');
      return name;
    }
    case TppVarType::vtPrintDateTime: return ppLoadStr(305);
    case TppVarType::vtPageCount: return ppLoadStr(306);
    case TppVarType::vtPageSet: return ppLoadStr(307);
    case TppVarType::vtPageSetDesc: return ppLoadStr(308);
    case TppVarType::vtPageNo: return ppLoadStr(309);
    case TppVarType::vtPageNoDesc: return ppLoadStr(310);
    case TppVarType::vtTime: return ppLoadStr(311);
  }
  return std::string();
}

Variant ppSystemVariableValue(TppVarType aVarType, const TppEngineInfo& aEngine, const std::string& aDocumentName,
                              bool aPrinting) {
  // The clock is read once, so that the date and time parts of one result cannot come from
  // different moments.
  const TDateTime now = ppNow();
  switch (aVarType) {
    // A date is the whole part of the number and a time its fraction: 45000.75 gives 45000 for the
    // date and 0.75, or 18:00, for the time.
    case TppVarType::vtDate: return VarFromDateTime(DateOf(now));
    case TppVarType::vtDateTime: return VarFromDateTime(now);
    case TppVarType::vtDocumentName: return Variant(aDocumentName);
    // During generation this is the engine's stored moment and not the clock. Outside it the clock
    // stands in, just as the page number and page count fall back to 1.
    case TppVarType::vtPrintDateTime: return VarFromDateTime(aPrinting ? aEngine.PrintDateTime : now);
    case TppVarType::vtPageCount: return Variant(aPrinting ? aEngine.PageCount : int32_t(1));
    case TppVarType::vtPageNo: return Variant(aPrinting ? aEngine.PageNo : int32_t(1));
    case TppVarType::vtTime: return VarFromDateTime(TimeOf(now));
    case TppVarType::vtPageSet:
    case TppVarType::vtPageSetDesc:
    case TppVarType::vtPageNoDesc:
      return Variant(ppFormatSystemVariable(aVarType, aEngine.PageNo, aEngine.PageCount, aPrinting, now));
  }
  return Variant();
}

TppSystemVariable::TppSystemVariable(TComponent* aOwner) : TppCustomVariable(aOwner) {
  SetDrawCommandClass(&TppDrawVar::ClassInfo());
  SetDefaultProp("VarType", 4);
}

std::string TppSystemVariable::GetDefaultPropHint() const { return ppLoadStr(378); }

std::string TppSystemVariable::GetDescription() const {
  return GetUserName() + ": " + ppSystemVariableTypeName(FVarType);
}

void TppSystemVariable::PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) {
  TppCustomVariable::PropertiesToDrawCommand(aDrawCommand);
  if (auto* command = dynamic_cast<TppDrawVar*>(aDrawCommand)) command->SetVarType(FVarType);
}

Variant TppSystemVariable::GetValue() const {
  TppCustomReport* report = GetReport();
  // Without a report or printer setup the document name is empty.
  const std::string document =
      report && report->GetPrinterSetup() ? report->GetPrinterSetup()->GetDocumentName() : std::string();
  return ppSystemVariableValue(FVarType, EngineInfo(), document, Printing());
}

std::string TppSystemVariable::GetDefaultText() const {
  const Variant value = GetValue();
  std::string text;
  switch (FVarType) {
    // These values are finished text already, so the display format is not applied to them, though
    // OnFormat still receives it.
    case TppVarType::vtDocumentName:
    case TppVarType::vtPageSet:
    case TppVarType::vtPageSetDesc:
    case TppVarType::vtPageNoDesc: text = value.AsString(); break;
    default: text = ppFormat(OnFormat ? std::string() : GetDisplayFormat(), GetDataType(), value); break;
  }
  if (OnFormat) OnFormat(const_cast<TppSystemVariable*>(this), GetDisplayFormat(), GetDataType(), value, text);
  return text;
}

void TppSystemVariable::SetDisplayFormat(const std::string& aValue) {
  TppCustomVariable::SetDisplayFormat(aValue);
  if (InDesignView()) SetCaption(GetText());
}

// The type follows from the variable type and is not stored, so the two cannot disagree. A value
// outside the enumeration gives dtNotKnown.
TppDataType TppSystemVariable::GetDataType() const {
  switch (FVarType) {
    case TppVarType::vtDate: return TppDataType::dtDate;
    case TppVarType::vtDateTime:
    case TppVarType::vtPrintDateTime: return TppDataType::dtDateTime;
    case TppVarType::vtDocumentName:
    case TppVarType::vtPageSet:
    case TppVarType::vtPageSetDesc:
    case TppVarType::vtPageNoDesc: return TppDataType::dtString;
    case TppVarType::vtPageCount:
    case TppVarType::vtPageNo: return TppDataType::dtInteger;
    case TppVarType::vtTime: return TppDataType::dtTime;
  }
  return TppDataType::dtNotKnown;
}

void TppSystemVariable::SetVarType(TppVarType aValue) {
  BeforePropertyChange("VarType");
  FVarType = aValue;
  // Page set texts include the total number of pages, which is known only after a first pass.
  // While loading, the report keeps the pass setting from its stream.
  if (!IsReading() && !IsLoading() && (aValue == TppVarType::vtPageSet || aValue == TppVarType::vtPageSetDesc))
    if (TppCustomReport* main = GetMainReport()) main->SetPassSetting(TppPassSettingType::psTwoPass);
  // The caption is refreshed after FVarType has changed, because GetText works from the new type.
  if (InDesignView()) {
    SetCaption(GetText());
    PropertyChanged();
    ResetReport();
  }
}
