/*
 * Turns a pipeline field into display text and decides whether a repeated value is printed. Engine
 * traversal events lead to Compute, which compares the new text with the prior one and sets
 * PriorValueSame. CalcSpaceUsed then reads that flag and either prints the value or gives up its
 * space. The reset group's break clears this state, and the cache record saves and restores part
 * of it by page. Derived calculations take part through the virtual Compute, ResetValue and
 * RollbackCalc that EventNotify calls.
 */
#include "report/components/ppDBText.h"


#include "platform/core/Exceptions.h"
#include "platform/graphics/Graphics.h"
#include "report/data/ppDataPipeline.h"
#include "report/model/ppBand.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppDisplayFormat.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppGroup.h"

IMPLEMENT_CLASSINFO(TppDBText,
                    (TClassInfo::Define<TppDBText, TppCustomText>("TppDBText")
                         .Property("Anchors", &TppComponent::GetAnchors, &TppComponent::SetAnchors)
                         .Default(TppAnchors{TppAnchorType::atLeft, TppAnchorType::atTop})
                         .Property("AutoSize", &TppPrintable::GetAutoSize, &TppPrintable::SetAutoSize)
                         .Default(false)
                         .Property("BlankWhenZero", &TppDBText::GetBlankWhenZero, &TppDBText::SetBlankWhenZero)
                         .Default(false)
                         .Property("Border", &TppPrintable::GetBorder, &TppPrintable::SetBorder)
                         .Property("Color", &TppPrintable::GetColor, &TppPrintable::SetColor)
                         .Default(TColor(16777215))
                         .Idents(&ColorToIdent, &IdentToColor)
                         .Property("DataField", &TppPrintable::GetDataField, &TppPrintable::SetDataField)
                         .Property("DataPipeline", &TppPrintable::DataPipeline, &TppPrintable::SetDataPipeline)
                         .Property("DisplayFormat", &TppCustomText::GetDisplayFormat, &TppCustomText::SetDisplayFormat)
                         .Property("Font", &TppPrintable::GetFont, &TppPrintable::SetFont)
                         .Event("OnDrawCommandClick", &TppPrintable::OnDrawCommandClick)
                         .Event("OnDrawCommandCreate", &TppPrintable::OnDrawCommandCreate)
                         .Event("OnFormat", &TppDBText::OnFormat)
                         .Property("ParentDataPipeline", &TppComponent::ParentDataPipeline,
                                   &TppComponent::SetParentDataPipeline)
                         .Default(true)
                         .Property("ReprintOnSubsequent", &TppDBText::GetReprintOnSubsequent,
                                   &TppDBText::SetReprintOnSubsequent)
                         .Default(false)
                         .Property("ResetGroup", &TppComponent::ResetGroup, &TppComponent::SetResetGroup)
                         .Property("SuppressRepeatedValues", &TppDBText::GetSuppressRepeatedValues,
                                   &TppDBText::SetSuppressRepeatedValues)
                         .Default(false)
                         .Property("TextAlignment", &TppPrintable::GetTextAlignment, &TppPrintable::SetTextAlignment)
                         .Default(TppTextAlignment::taLeftJustified)
                         .Property("Transparent", &TppPrintable::GetTransparent, &TppPrintable::SetTransparent)
                         .Default(false)
                         PP_PUBLISH_TEXT_TAIL))

bool ppIsNumericVarType(TVarType aType) {
  // Dates count as numbers, so they can be totalled and a date of 0 can be blanked. Strings are
  // not numeric, even if they hold digits.
  switch (aType) {
    case varSmallint: case varInteger: case varSingle: case varDouble: case varCurrency: case varDate:
    case varShortInt: case varByte: case varWord: case varLongWord: case varInt64:
      return true;
    default:
      return false;
  }
}

TppDBText::TppDBText(TComponent* aOwner) : TppCustomText(aOwner) {
  InitAutoSize(false);
  // The text state fills ten of the 12 bytes. TppDBCalc sets a larger size for its totals.
  SetCacheRecordSize(12);
  EventMask().Include(TppEventID::evEngineTraversal);
  EventMask().Include(TppEventID::evAfterGroupBreak);
  EventMask().Include(TppEventID::evDynamicBandRegenerated);
}

std::string TppDBText::GetDefaultText() const {
  auto* self = const_cast<TppDBText*>(this);
  TppDataPipeline* pipeline = DataPipeline();
  if (!self->IsDataReady()) {
    // Without ready data, printing gives no text, while the designer shows the field's alias, the
    // field name or the component's name.
    if (Printing()) return "";
    if (GetDataField().empty()) return GetUserName();
    return pipeline ? pipeline->GetFieldAliasForName(GetDataField()) : GetDataField();
  }
  TppDataType dataType = TppDataType::dtString;
  try {
    // A field whose type cannot be determined is formatted as a string. From here on a ready state
    // is taken to mean that a pipeline is set.
    dataType = pipeline->GetFieldDataType(GetDataField());
  } catch (const std::exception&) {
  }
  // With a handler the text is first made without a format. The handler then receives the real
  // display format and can replace that text.
  const std::string format = OnFormat ? std::string() : GetDisplayFormat();
  Variant value;
  try {
    // Data, conversion and variant errors leave the value empty, and other exceptions pass
    // through.
    value = pipeline->GetFieldValue(GetDataField());
  } catch (const EDataError&) {
  } catch (const EConvertError&) {
  } catch (const EVariantError&) {
  }
  // These three early returns come before OnFormat, so the handler is not called for blanked
  // zeros, empty strings or null dates.
  if (FBlankWhenZero && !value.IsNull() && ppIsNumericVarType(value.VarType()) && value.AsDouble() == 0) return "";
  if (value.VarType() == varString && value.AsString().empty()) return "";
  if ((dataType == TppDataType::dtDate || dataType == TppDataType::dtDateTime) && value.IsNull()) return "";
  std::string text;
  try {
    text = ppFormat(format, dataType, value);
  } catch (const EVariantError&) {
    text.clear();
  }
  if (OnFormat) OnFormat(self, GetDisplayFormat(), dataType, value, text);
  return text;
}

Variant TppDBText::FieldValue() {
  TppDataPipeline* pipeline = DataPipeline();
  if (!pipeline || GetDataField().empty()) return Variant(int32_t(0));
  try {
    return pipeline->GetFieldValue(GetDataField());
  } catch (const std::exception& e) {
    // Only data and conversion errors are handled here. In the designer they give an empty value.
    // While printing they abort the report and are thrown on to the caller.
    if (!dynamic_cast<const EDataError*>(&e) && !dynamic_cast<const EConvertError*>(&e)) throw;
    if (!Printing()) return Variant();
    if (TppCustomReport* report = GetReport()) report->AbortOnError();
    throw;
  }
}

void TppDBText::RefreshCaption() { SetCaption(GetText()); }

void TppDBText::SetDisplayFormat(const std::string& aValue) {
  TppCustomText::SetDisplayFormat(aValue);
  RefreshCaption();
}

void TppDBText::SetDataField(const std::string& aValue) {
  TppCustomText::SetDataField(aValue);
  // Acts as if the pipeline had reported a change, which refreshes the caption in the designer.
  Notify(DataPipeline(), TppOperationType::opDataChanged);
  PropertyChanged();
}

void TppDBText::SetUserName(const std::string& aValue) {
  TppCustomText::SetUserName(aValue);
  // No caption is made while the component is being read or loaded, except when a loading
  // component is in the restoring state.
  if (IsReading() || (IsLoading() && !HasState(ppstRestoring))) return;
  RefreshCaption();
}

void TppDBText::Notify(TppCommunicator* aSender, TppOperationType aOperation) {
  TppCustomText::Notify(aSender, aOperation);
  // During destruction the caption must not be rebuilt, as that would call back into a
  // half-destroyed object.
  if (InState(TComponentStateItem::csDestroying)) return;
  if (aOperation != TppOperationType::opDestroyed && aOperation != TppOperationType::opDataChanged) return;
  // An embedded listener (a draw variable's notification link) says nothing about the data.
  if (aSender && aSender->OnEventNotify) return;
  if (ReportDesigned() && !Printing()) RefreshCaption();
}

void TppDBText::EventNotify(TppCommunicator* aSender, TppEventID aEventID, TraParamList* aParams) {
  TppCustomText::EventNotify(aSender, aEventID, aParams);
  // The group's event is handled before the engine check below, which would drop it because its
  // sender is not the engine.
  if (aSender && aSender == ResetGroup() && aEventID == TppEventID::evAfterGroupBreak) {
    ResetValue();
    return;
  }
  TppCustomReport* report = GetReport();
  if (!report || !aSender || aSender != report->Engine()) return;
  if (aEventID == TppEventID::evEngineTraversal)
    Compute();
  else if (aEventID == TppEventID::evDynamicBandRegenerated)
    RollbackCalc();
}

void TppDBText::WriteTextRecord(TppCacheRecordWriter& aRecord) const {
  // Two flags and two skipped bytes put FirstPage at offset 4, and the last two flags take bytes 8
  // and 9. ReadTextRecord must follow the same layout.
  aRecord.Flag(DrawComponent).Flag(AlreadyPrinted).Skip(2).Int32(FirstPage);
  aRecord.Flag(PriorValueSame).Flag(ResetOnCompute());
}

void TppDBText::ReadTextRecord(TppCacheRecordReader& aRecord) {
  DrawComponent = aRecord.Flag();
  AlreadyPrinted = aRecord.Flag();
  FirstPage = aRecord.Skip(2).Int32();
  PriorValueSame = aRecord.Flag();
  SetResetOnCompute(aRecord.Flag());
}

void TppDBText::SaveToCache(int aPageNo) {
  uint8_t record[12] = {};
  TppCacheRecordWriter writer(record);
  WriteTextRecord(writer);
  WriteCacheRecord(aPageNo, record);
}

void TppDBText::RestoreFromCache(int aPageNo) {
  uint8_t record[12] = {};
  TppCacheRecordWriter writer(record);
  // Filling the record with the present state first means that whatever the read leaves untouched
  // keeps its current value.
  WriteTextRecord(writer);
  ReadCacheRecord(aPageNo, record);
  TppCacheRecordReader reader(record);
  ReadTextRecord(reader);
  // The prior text is not part of the record, so after a restore there is nothing to compare with.
  // The value therefore counts as repeated until the group resets.
  if (FSuppressRepeatedValues && !FReprintOnSubsequent && ResetGroup()) FPriorValueIgnored = true;
}

std::string TppDBText::GetDescription() const {
  return GetDataField().empty() ? GetUserName() : GetUserName() + ": " + GetDataField();
}

void TppDBText::StartOfPage() {
  // A FirstPage of -1 means no value has been seen since the last reset. Otherwise a new page
  // clears AlreadyPrinted only if repeats are to be reprinted.
  if (FirstPage != -1) AlreadyPrinted = !FReprintOnSubsequent;
}

void TppDBText::ResetValue() {
  TppCustomText::ResetValue();
  AlreadyPrinted = false;
  FirstPage = -1;
  FPriorValue.clear();
  FPriorValueIgnored = false;
  FPriorValueUnknown = false;
  PriorValueSame = false;
}

bool TppDBText::GroupSuppression() const {
  // A group that is kept together is exempt, so there a value is compared or taken as new even
  // after a restore.
  return FSuppressRepeatedValues && !FReprintOnSubsequent && ResetGroup() && !ResetGroup()->KeptTogether();
}

bool TppDBText::PriorValueObserved() const {
  if (FSuppressRepeatedValues || ResetGroup() || OnFormat || OnGetText) return true;
  if (HasListenerFor(TppEventID::evOnGetText)) return true;
  const TppCustomReport* report = GetReport();
  return report && (report->GetCodeModule() || report->ParentHasCodeModule());
}

void TppDBText::UpdatePriorValue() {
  if (!PriorValueObserved()) {
    // Without suppression every value prints, so a new value each time prints
    // the same; the text is then made only when it is drawn.
    FPriorValueUnknown = true;
    PriorValueSame = false;
    FirstPage = AbsolutePageNo();
    return;
  }
  // Making the text can call the format and get-text handlers, so each run of this step may call
  // them again.
  FCurrentValue = GetText();
  if (GroupSuppression() && FPriorValueIgnored) {
    PriorValueSame = true;
  } else if (ResetOnCompute() || FPriorValueIgnored || FPriorValueUnknown || FPriorValue != FCurrentValue) {
    // A reset, a restored page or a skipped step makes the value count as new even if its text is
    // equal. Otherwise A, A, B gives new, same, new.
    FPriorValue = FCurrentValue;
    FPriorValueIgnored = false;
    FPriorValueUnknown = false;
    PriorValueSame = false;
    FirstPage = AbsolutePageNo();
  } else {
    PriorValueSame = true;
  }
}

void TppDBText::Compute() {
  // The reset flag is cleared only after this step, which reads it to start a new run of values.
  UpdatePriorValue();
  SetResetOnCompute(false);
}

void TppDBText::InitForReport() {
  TppCustomText::InitForReport();
  AlreadyPrinted = false;
  FirstPage = -1;
  FPriorValue.clear();
  FPriorValueIgnored = false;
  FPriorValueUnknown = false;
  PriorValueSame = false;
  TppCustomReport* report = GetReport();
  // Traversal and regeneration events come from the engine, so the component registers with it for
  // each report.
  if (report && report->Engine()) report->Engine()->AddEventNotify(this);
}

void TppDBText::CalcSpaceUsed() {
  TppCustomText::CalcSpaceUsed();
  TppDataPipeline* pipeline = DataPipeline();
  bool print;
  // A new value prints, and so does a repeated one on the pipeline's first record if it has not
  // been printed yet.
  if (!PriorValueSame || (pipeline && pipeline->FirstRecord() && !AlreadyPrinted)) {
    AlreadyPrinted = false;
    print = true;
  } else if (FSuppressRepeatedValues) {
    // A repeat prints at most once on each later page. For a value first seen on page 2,
    // StartOfPage clears AlreadyPrinted on page 3, the first repeat prints there and the next one
    // does not.
    print = FReprintOnSubsequent && FirstPage < AbsolutePageNo() && !AlreadyPrinted;
  } else {
    print = DrawComponent;
  }
  if (print) {
    AlreadyPrinted = true;
  } else {
    SetSpaceUsed(0);
    DrawComponent = false;
  }
  // Comparing again marks the value just handled as repeated, so another call for the same record
  // does not treat it as new.
  UpdatePriorValue();
}

void TppDBText::SetBlankWhenZero(bool aValue) {
  if (aValue == FBlankWhenZero) return;
  FBlankWhenZero = aValue;
  PropertyChanged();
}

void TppDBText::SetReprintOnSubsequent(bool aValue) {
  if (aValue == FReprintOnSubsequent) return;
  FReprintOnSubsequent = aValue;
  // The report is reset as well, because this setting changes which values take up space.
  // SetBlankWhenZero only reports the property change.
  ResetReport();
  PropertyChanged();
}

void TppDBText::SetSuppressRepeatedValues(bool aValue) {
  if (aValue == FSuppressRepeatedValues) return;
  FSuppressRepeatedValues = aValue;
  ResetReport();
  PropertyChanged();
}
