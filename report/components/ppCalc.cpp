/*
 * Implements a text component that shows either a system value, such as the date or page number,
 * or a custom value computed by an OnCalc handler. The calc type determines the data type, and
 * GetDefaultText picks the value, formats it by that type and lets OnFormat have the last word.
 * While printing, Compute runs the handler, which leaves its result in the public As... fields or
 * the string, and a fixed-size cache record saves and restores the non-text values by page.
 * ppConvertCalc replaces such a component with the matching variable component.
 */
#include "report/components/ppCalc.h"


#include "platform/core/Filer.h"
#include "platform/graphics/Graphics.h"
#include "report/components/ppVar.h"
#include "report/page/ppDrawCommands.h"
#include "report/model/ppBand.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppDisplayFormat.h"
#include "report/model/ppResourceManager.h"
#include "report/model/ppUtils.h"

IMPLEMENT_CLASSINFO(TppCalc,
                    (TClassInfo::Define<TppCalc, TppCustomText>("TppCalc")
                         .Property("CalcType", &TppCalc::GetCalcType, &TppCalc::SetCalcType)
                         .Default(TppCalcType::ctDate)
                         .Property("CustomType", &TppCalc::GetCustomType, &TppCalc::SetCustomType)
                         .NoDefault()
                         .Property("DisplayFormat", &TppCustomText::GetDisplayFormat, &TppCustomText::SetDisplayFormat)
                         .Event("OnCalc", &TppCalc::OnCalc)
                         .Event("OnFormat", &TppCalc::OnFormat)
                         .Property("Alignment", &TppPrintable::GetAlignment, &TppPrintable::SetAlignment)
                         .Default(TAlignment::taLeftJustify)
                         .Property("Anchors", &TppComponent::GetAnchors, &TppComponent::SetAnchors)
                         .Default(TppAnchors{TppAnchorType::atLeft, TppAnchorType::atTop})
                         .Property("AutoSize", &TppPrintable::GetAutoSize, &TppPrintable::SetAutoSize)
                         .Default(true)
                         .Property("Border", &TppPrintable::GetBorder, &TppPrintable::SetBorder)
                         .Property("Color", &TppPrintable::GetColor, &TppPrintable::SetColor)
                         .Default(TColor(16777215))
                         .Idents(&ColorToIdent, &IdentToColor)
                         .Property("Font", &TppPrintable::GetFont, &TppPrintable::SetFont)
                         .Event("OnDrawCommandClick", &TppPrintable::OnDrawCommandClick)
                         .Event("OnDrawCommandCreate", &TppPrintable::OnDrawCommandCreate)
                         .Property("TextAlignment", &TppPrintable::GetTextAlignment, &TppPrintable::SetTextAlignment)
                         .Default(TppTextAlignment::taLeftJustified)
                         .Property("Transparent", &TppPrintable::GetTransparent, &TppPrintable::SetTransparent)
                         .Default(false)
                         .Property("Visible", &TppPrintable::GetVisible, &TppPrintable::SetVisible)
                         .Default(true)
                         .Property("WordWrap", &TppPrintable::GetWordWrap, &TppPrintable::SetWordWrap)
                         .Default(false)))

TppCalc::TppCalc(TComponent* aOwner) : TppCustomText(aOwner), AsDateTime(ppNow()) {
  SetDrawCommandClass(&TppDrawCalc::ClassInfo());
  // Must equal the size of the record arrays in SaveToCache and RestoreFromCache.
  SetCacheRecordSize(32);
  SetDefaultProp("CalcType", 4);
}

// The default branch covers ctCustom as well as the descriptive page texts, so switching to a
// custom calc starts it as a string until SetCustomType or SetAsString says otherwise.
void TppCalc::UpdateCustomType() {
  switch (FCalcType) {
    case TppCalcType::ctDate: FCustomType = TppDataType::dtDate; break;
    case TppCalcType::ctDateTime:
    case TppCalcType::ctPrintDateTime: FCustomType = TppDataType::dtDateTime; break;
    case TppCalcType::ctPageCount:
    case TppCalcType::ctPageNo: FCustomType = TppDataType::dtInteger; break;
    case TppCalcType::ctTime: FCustomType = TppDataType::dtTime; break;
    default: FCustomType = TppDataType::dtString; break;
  }
}

void TppCalc::SetCalcType(TppCalcType aValue) {
  FCalcType = aValue;
  // While loading, only the calc type is stored, so a CustomType read from the stream is not
  // overwritten, whichever of the two comes first.
  if (IsReading() || IsLoading()) return;
  UpdateCustomType();
  if (InDesignView()) {
    SetCaption(GetText());
    PropertyChanged();
  }
}

// Outside loading, the data type can be chosen only for a custom calc; for the others it follows
// from the calc type.
void TppCalc::SetCustomType(TppDataType aValue) {
  if (IsReading() || IsLoading() || FCalcType == TppCalcType::ctCustom) FCustomType = aValue;
}

// The type changes along with the value, because GetCustomValue picks the field to return by
// FCustomType.
void TppCalc::SetAsString(const std::string& aValue) {
  FString = aValue;
  FCustomType = TppDataType::dtString;
}

// Only a custom calc accepts text; the text of the others comes from the system value and the call
// is ignored.
void TppCalc::SetText(const std::string& aValue) {
  if (FCalcType != TppCalcType::ctCustom) return;
  SetAsString(aValue);
  TppCustomText::SetText(aValue);
}

void TppCalc::ConvertFromVersion(int aVersion) {
  TppCustomText::ConvertFromVersion(aVersion);
  // For these older reports the data type is derived again from the calc type, replacing whatever
  // was loaded.
  if (aVersion < 3000) UpdateCustomType();
}

void TppCalc::DefineProperties(TFiler& aFiler) {
  TppCustomText::DefineProperties(aFiler);
  // Read-only support for a DataType entry: there is no writer, so it is not saved again. Several
  // field types fold into one, for example ftSmallint and ftWord both into dtInteger, and an
  // unlisted name leaves FCustomType unchanged.
  aFiler.DefineProperty(
      "DataType",
      [this](TReader& r) {
        static const std::pair<const char*, TppDataType> kTypes[] = {
            {"ftString", TppDataType::dtString},   {"ftSmallint", TppDataType::dtInteger},
            {"ftInteger", TppDataType::dtInteger}, {"ftWord", TppDataType::dtInteger},
            {"ftBytes", TppDataType::dtInteger},   {"ftFloat", TppDataType::dtDouble},
            {"ftCurrency", TppDataType::dtDouble}, {"ftBoolean", TppDataType::dtBoolean},
            {"ftDate", TppDataType::dtDate},       {"ftTime", TppDataType::dtTime},
            {"ftDateTime", TppDataType::dtDateTime}};
        const std::string ident = r.ReadIdent();
        for (const auto& [name, type] : kTypes)
          if (ident == name) FCustomType = type;
      },
      nullptr, false);
}

// With one-byte flags, the two flags and 6 skipped bytes put the date at offset 8, the integer at
// 16 and, after 4 more skipped bytes, the double at 24, which fills the 32 bytes exactly.
// RestoreFromCache must read in the same order with the same gaps.
void TppCalc::SaveToCache(int aPageNo) {
  uint8_t record[32] = {};
  TppCacheRecordWriter writer(record);
  writer.Flag(DrawComponent).Flag(AsBoolean).Skip(6).Double(AsDateTime);
  writer.Int32(AsInteger).Skip(4).Double(AsDouble);
  WriteCacheRecord(aPageNo, record);
}

void TppCalc::RestoreFromCache(int aPageNo) {
  uint8_t record[32] = {};
  ReadCacheRecord(aPageNo, record);
  TppCacheRecordReader reader(record);
  // Each statement advances the same reader, so these lines cannot be reordered without changing
  // which bytes a field receives.
  DrawComponent = reader.Flag();
  AsBoolean = reader.Flag();
  AsDateTime = reader.Skip(6).Double();
  AsInteger = reader.Int32();
  AsDouble = reader.Skip(4).Double();
}

std::string TppCalc::GetDescription() const {
  const int index = static_cast<int>(FCalcType);
  // The string numbers run in the order of the enum, starting at 303, so reordering TppCalcType
  // would mix up the descriptions. A custom calc has a fixed word instead.
  return Name() + ": " + (FCalcType == TppCalcType::ctCustom ? std::string("Custom") : ppLoadStr(303 + index));
}

void TppCalc::PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) {
  TppCustomText::PropertiesToDrawCommand(aDrawCommand);
  // The calc and data types go only to a TppDrawCalc; another command keeps just the base
  // settings.
  if (auto* command = dynamic_cast<TppDrawCalc*>(aDrawCommand)) {
    command->SetCalcType(FCalcType);
    command->SetDataType(FCustomType);
  }
}

// Clears every kind of value, whichever one is in use. The date goes to the current time and not
// to zero, as in the constructor, and the data type stays as it is.
void TppCalc::ResetValue() {
  TppCustomText::ResetValue();
  AsBoolean = false;
  AsInteger = 0;
  AsDouble = 0;
  FString.clear();
  AsDateTime = ppNow();
}

void TppCalc::Compute() {
  if (FCalcType != TppCalcType::ctCustom || !Printing()) return;
  // Resetting comes before the handler, so with ResetOnCompute each call starts fresh; without it,
  // a handler can add to the earlier result and build a running total.
  if (ResetOnCompute()) ResetValue();
  if (OnCalc) OnCalc(this);
}

// The document name is empty when there is no report or it has no printer setup.
Variant TppCalc::GetSystemValue() const {
  TppCustomReport* report = GetReport();
  const std::string document =
      report && report->GetPrinterSetup() ? report->GetPrinterSetup()->GetDocumentName() : std::string();
  return ppSystemVariableValue(ppCalcTypeToVarType(FCalcType), EngineInfo(), document, Printing());
}

Variant TppCalc::GetCustomValue() const {
  // In the designer no handler has run, so a placeholder stands for the value, whatever the data
  // type. GetDefaultText therefore leaves it out of ppFormat, which would treat it as a value of
  // FCustomType.
  if (InDesignView()) return Variant("Custom");
  switch (FCustomType) {
    case TppDataType::dtBoolean: return Variant(AsBoolean);
    case TppDataType::dtDate:
    case TppDataType::dtTime:
    case TppDataType::dtDateTime: return VarFromDateTime(AsDateTime);
    case TppDataType::dtInteger: return Variant(AsInteger);
    case TppDataType::dtDouble: return Variant(AsDouble);
    case TppDataType::dtString: return Variant(FString);
    default: return Variant("");
  }
}

std::string TppCalc::GetDefaultText() const {
  // With an OnFormat handler the text is first made with an empty format, and the handler receives
  // the real one along with the raw value.
  const std::string format = OnFormat ? std::string() : GetDisplayFormat();
  Variant value;
  std::string text;
  switch (FCalcType) {
    case TppCalcType::ctPageSet:
    case TppCalcType::ctPageSetDesc:
    case TppCalcType::ctPageNoDesc:
      value = GetSystemValue();
      // These page descriptions are ready-made text, so the display format does not apply to them.
      text = value.AsString();
      break;
    case TppCalcType::ctCustom:
      value = GetCustomValue();
      text = InDesignView() ? value.AsString() : ppFormat(format, FCustomType, value);
      break;
    default:
      value = GetSystemValue();
      text = ppFormat(format, FCustomType, value);
      break;
  }
  // Runs last, so what the handler leaves in text is what gets returned. The cast is needed
  // because the handler takes a non-const sender.
  if (OnFormat) OnFormat(const_cast<TppCalc*>(this), GetDisplayFormat(), FCustomType, value, text);
  return text;
}

void TppCalc::SetDisplayFormat(const std::string& aValue) {
  TppCustomText::SetDisplayFormat(aValue);
  if (InDesignView()) SetCaption(GetText());
}

// Replaces the calc with a new component of the same owner and deletes it, so after a non-null
// result the caller's pointer is no longer valid. Null means the main report is printing; nothing
// was created and the calc still exists.
TppCustomVariable* ppConvertCalc(TppCalc* aCalc) {
  TppBand* band = aCalc->Band();
  if (band && band->GetMainReportPrinting()) return nullptr;
  TppCustomVariable* result;
  TComponent* owner = aCalc->Owner();
  if (aCalc->GetCalcType() == TppCalcType::ctCustom) {
    auto* variable = new TppVariable(owner);
    // The type is copied explicitly, because the new variable has no calc type to derive it from.
    variable->SetDataType(aCalc->GetCustomType());
    variable->OnFormat = aCalc->OnFormat;
    variable->OldOnCalc = aCalc->OnCalc;
    result = variable;
  } else {
    auto* system = new TppSystemVariable(owner);
    system->SetVarType(ppCalcTypeToVarType(aCalc->GetCalcType()));
    result = system;
  }
  result->SetBand(band);
  result->SetAlignment(aCalc->GetAlignment());
  result->SetAutoSize(aCalc->GetAutoSize());
  result->SetColor(aCalc->GetColor());
  result->SetDisplayFormat(aCalc->GetDisplayFormat());
  result->SetFont(aCalc->GetFont());
  result->SetTransparent(aCalc->GetTransparent());
  result->SetVisible(aCalc->GetVisible());
  result->SetWordWrap(aCalc->GetWordWrap());
  // Last, so that sizing to the new component's caption keeps the calc's layout.
  result->SetmmBounds(aCalc->mmLeft(), aCalc->mmTop(), aCalc->mmWidth(), aCalc->mmHeight());
  result->OnDrawCommandClick = aCalc->OnDrawCommandClick;
  result->OnDrawCommandCreate = aCalc->OnDrawCommandCreate;
  result->OnGetText = aCalc->OnGetText;
  result->OnPrint = aCalc->OnPrint;
  // Both names are copied out before the delete and assigned after it, so the old and new
  // components never carry the same name at once.
  const std::string name = aCalc->Name();
  const std::string userName = aCalc->GetUserName();
  delete aCalc;
  result->SetName(name);
  result->SetUserName(userName);
  return result;
}
