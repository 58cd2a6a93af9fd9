/*
 * Wraps multi-line text into the space a report page offers and continues it on later pages when
 * it does not fit. CalcContent fills the wrapped lines and moves the start position, a byte offset
 * into the joined text, and PropertiesToDrawCommand then hands those lines to a text draw command,
 * so it must come second. The position and flags are saved per page in a cache record, from which
 * a page can be regenerated. The data memo refills its lines from a pipeline field or an event
 * when its text is requested, and can leave out values that repeat.
 */
#include "report/components/ppMemo.h"


#include "platform/core/Filer.h"
#include "platform/core/Variant.h"
#include "platform/graphics/Graphics.h"
#include "report/data/ppDataPipeline.h"
#include "report/page/ppDrawCommands.h"
#include "report/engine/ppCustomBand.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppEvents.h"
#include "report/model/ppGroup.h"
#include "report/model/ppUnits.h"
#include "report/text/ppPlainText.h"

// Nothing is published at this level. TppMemo and TppDBMemo list their properties separately, so a
// new shared property has to be entered in both tables.
IMPLEMENT_CLASSINFO(TppCustomMemo, (TClassInfo::Define<TppCustomMemo, TppStretchable>("TppCustomMemo")))

IMPLEMENT_CLASSINFO(TppMemo,
                    (TClassInfo::Define<TppMemo, TppCustomMemo>("TppMemo")
                         .Property("Anchors", &TppComponent::GetAnchors, &TppStretchable::SetAnchors)
                         .Default(TppAnchors{TppAnchorType::atLeft, TppAnchorType::atTop})
                         .Property("Border", &TppPrintable::GetBorder, &TppPrintable::SetBorder)
                         .Property("Caption", &TppPrintable::CaptionValue, &TppPrintable::SetCaption)
                         .Property("CharWrap", &TppCustomMemo::GetCharWrap, &TppCustomMemo::SetCharWrap)
                         .Property("Color", &TppPrintable::GetColor, &TppPrintable::SetColor)
                         .Default(TColor(16777215))
                         .Idents(&ColorToIdent, &IdentToColor)
                         .Property("Font", &TppPrintable::GetFont, &TppPrintable::SetFont)
                         .Property("ForceJustifyLastLine", &TppPrintable::GetForceJustifyLastLine,
                                   &TppPrintable::SetForceJustifyLastLine)
                         .Default(false)
                         .Property("KeepTogether", &TppStretchable::GetKeepTogether, &TppStretchable::SetKeepTogether)
                         .Default(false)
                         .Property("Lines", &TppCustomMemo::LinesValue, &TppCustomMemo::AssignLines)
                         .Event("OnDrawCommandClick", &TppPrintable::OnDrawCommandClick)
                         .Event("OnDrawCommandCreate", &TppPrintable::OnDrawCommandCreate)
                         .Property("ReprintOnOverFlow", &TppPrintable::GetReprintOnOverFlow,
                                   &TppStretchable::SetReprintOnOverFlow)
                         .Default(false)
                         .Property("ShiftRelativeTo", &TppStretchable::GetShiftRelativeTo,
                                   &TppStretchable::SetShiftRelativeTo)
                         .Property("Stretch", &TppStretchable::GetStretch, &TppStretchable::SetStretch)
                         .Default(false)
                         .Property("TabStopPositions", &TppCustomMemo::GetTabStopPositions,
                                   &TppCustomMemo::SetTabStopPositions)
                         .Property("TextAlignment", &TppPrintable::GetTextAlignment, &TppPrintable::SetTextAlignment)
                         .Default(TppTextAlignment::taLeftJustified)
                         .Property("Transparent", &TppPrintable::GetTransparent, &TppPrintable::SetTransparent)
                         .Default(false)
                         .Property("UserName", &TppCommunicator::GetUserName, &TppStretchable::SetUserName)
                         .Property("Visible", &TppPrintable::GetVisible, &TppPrintable::SetVisible)
                         .Default(true)
                         .Event("OnPrint", &TppPrintable::OnPrint)))

IMPLEMENT_CLASSINFO(TppDBMemo,
                    (TClassInfo::Define<TppDBMemo, TppCustomMemo>("TppDBMemo")
                         .Property("Anchors", &TppComponent::GetAnchors, &TppStretchable::SetAnchors)
                         .Default(TppAnchors{TppAnchorType::atLeft, TppAnchorType::atTop})
                         .Property("AutoDisplay", &TppDBMemo::GetAutoDisplay, &TppDBMemo::SetAutoDisplay)
                         .Default(true)
                         .Property("Border", &TppPrintable::GetBorder, &TppPrintable::SetBorder)
                         .Property("CharWrap", &TppCustomMemo::GetCharWrap, &TppCustomMemo::SetCharWrap)
                         .Property("Color", &TppPrintable::GetColor, &TppPrintable::SetColor)
                         .Default(TColor(16777215))
                         .Idents(&ColorToIdent, &IdentToColor)
                         .Property("DataField", &TppPrintable::GetDataField, &TppDBMemo::SetDataField)
                         .Property("DataPipeline", &TppPrintable::DataPipeline, &TppPrintable::SetDataPipeline)
                         .Property("Font", &TppPrintable::GetFont, &TppPrintable::SetFont)
                         .Property("ForceJustifyLastLine", &TppPrintable::GetForceJustifyLastLine,
                                   &TppPrintable::SetForceJustifyLastLine)
                         .Default(false)
                         .Property("KeepTogether", &TppStretchable::GetKeepTogether, &TppStretchable::SetKeepTogether)
                         .Default(false)
                         .Event("OnDrawCommandClick", &TppPrintable::OnDrawCommandClick)
                         .Event("OnDrawCommandCreate", &TppPrintable::OnDrawCommandCreate)
                         .Event("OnGetMemo", &TppDBMemo::OnGetMemo)
                         .Property("ParentDataPipeline", &TppComponent::ParentDataPipeline,
                                   &TppComponent::SetParentDataPipeline)
                         .Default(true)
                         .Property("ReprintOnOverFlow", &TppPrintable::GetReprintOnOverFlow,
                                   &TppStretchable::SetReprintOnOverFlow)
                         .Default(false)
                         .Property("ResetGroup", &TppComponent::ResetGroup, &TppComponent::SetResetGroup)
                         .Property("ShiftRelativeTo", &TppStretchable::GetShiftRelativeTo,
                                   &TppStretchable::SetShiftRelativeTo)
                         .Property("Stretch", &TppStretchable::GetStretch, &TppStretchable::SetStretch)
                         .Default(false)
                         .Property("SuppressRepeatedValues", &TppDBMemo::GetSuppressRepeatedValues,
                                   &TppDBMemo::SetSuppressRepeatedValues)
                         .Default(false)
                         .Property("TabStopPositions", &TppCustomMemo::GetTabStopPositions,
                                   &TppCustomMemo::SetTabStopPositions)
                         .Property("TextAlignment", &TppPrintable::GetTextAlignment, &TppPrintable::SetTextAlignment)
                         .Default(TppTextAlignment::taLeftJustified)
                         .Property("Transparent", &TppPrintable::GetTransparent, &TppPrintable::SetTransparent)
                         .Default(false)
                         .Property("UserName", &TppCommunicator::GetUserName, &TppStretchable::SetUserName)
                         .Property("Visible", &TppPrintable::GetVisible, &TppPrintable::SetVisible)
                         .Default(true)
                         .Event("OnPrint", &TppPrintable::OnPrint)))

namespace {

// Lines joined with CR LF, without a terminator.
std::string JoinLines(const TStrings& aLines) {
  // FStartPosition counts bytes of this text, line breaks included: the lines "ab" and "c" give 5
  // bytes, with "c" at offset 4. An empty list gives an empty text.
  std::string text;
  for (int i = 0; i < aLines.Count(); ++i) {
    if (i > 0) text += "\r\n";
    text += aLines[i];
  }
  return text;
}

}  // namespace

// --- TppCustomMemo -----------------------------------------------------------------

TppCustomMemo::TppCustomMemo(TComponent* aOwner)
    : TppStretchable(aOwner), FLines(std::make_unique<TStringList>()), FTabStops(std::make_unique<TStringList>()) {
  // The size must cover what SaveToCache writes; TppDBMemo sets it again for its own record.
  SetCacheRecordSize(CacheRecordBytes);
  SetDrawCommandClass(&TppDrawText::ClassInfo());
}

TppCustomMemo::~TppCustomMemo() = default;

// Shared end of the layout setters. Wrapping or spacing has changed, so pages laid out before no
// longer hold and the report is reset. The setters skip it while a template loads.
void TppCustomMemo::ChangeAndReset(const char* aProperty) {
  BeforePropertyChange(aProperty);
  NotifyChange();
  PropertyChanged();
  ResetReport();
}

void TppCustomMemo::RefreshLines() {
  // FMemoStream is a joined copy of the lines and goes stale when they are edited in place, so the
  // getters below rebuild it on each call.
  FMemoStream = JoinLines(*FLines);
  NotifyChange();
}

TStringList* TppCustomMemo::GetLines() {
  // For a data memo this reloads the text and may raise OnGetMemo, which discards edits made to
  // the list earlier. Lines() reaches the list without that.
  RefreshLines();
  return FLines.get();
}

std::string TppCustomMemo::GetMemoStream() {
  RefreshLines();
  return FMemoStream;
}

void TppCustomMemo::SetLines(const TStrings* aLines) {
  FLines->Clear();
  // The strings are copied and the caller keeps its list; null leaves the memo empty.
  if (aLines) FLines->AddStrings(*aLines);
  RefreshLines();
}

// Joins the lines as they stand, without a refresh, so no data is read and no event is raised.
std::string TppCustomMemo::GetText() const { return JoinLines(*FLines); }

void TppCustomMemo::SetText(const std::string& aValue) {
  FLines->SetText(aValue);
  RefreshLines();
}

void TppCustomMemo::SetCharWrap(bool aValue) {
  if (aValue == FCharWrap) return;
  FCharWrap = aValue;
  // The value is kept even while loading; just the notifications and the reset are left out.
  if (!IsReadingOrLoading()) ChangeAndReset("CharWrap");
}

void TppCustomMemo::SetmmLeading(int32_t aValue) {
  FmmLeading = aValue;
  if (!IsReadingOrLoading()) ChangeAndReset("Leading");
}

// The leading is stored in thousandths of a millimetre and converted on access, so a change of
// report units does not alter the stored value.
float TppCustomMemo::GetLeading() const { return MMThousandthsToUnits(FmmLeading, Units(), ppVertical); }

void TppCustomMemo::SetLeading(float aValue) { SetmmLeading(UnitsToMMThousandths(aValue, Units(), ppVertical)); }

void TppCustomMemo::SetTabStopPositions(TStringList* aValue) {
  // The positions are copied as text and the caller's list is not kept; null removes all tab
  // stops.
  FTabStops->Clear();
  if (aValue) FTabStops->AddStrings(*aValue);
  if (!IsReadingOrLoading()) ChangeAndReset("TabStopPositions");
}

void TppCustomMemo::FontChanged() {
  TppStretchable::FontChanged();
  // The height of a stretching memo follows from its line height, so a new font can move
  // everything laid out after it. A memo of fixed height keeps its place.
  if (GetStretch()) ResetReport();
}

void TppCustomMemo::ConvertFromVersion(int aVersion) {
  TppStretchable::ConvertFromVersion(aVersion);
  // Templates below version 3000 hold the leading in screen pixels. The field is set directly, so
  // the conversion causes no reset.
  if (aVersion < 3000) FmmLeading = ppLegacyScreenPixelsToMM(FmmLeading);
}

void TppCustomMemo::DefineProperties(TFiler& aFiler) {
  TppStretchable::DefineProperties(aFiler);
  // Reading accepts an integer or a floating-point number, while writing produces an integer.
  aFiler.DefineProperty(
      "mmLeading", [this](TReader& r) { FmmLeading = ppReadIntegerOrFloat(r); },
      [this](TWriter& w) { w.WriteInteger(FmmLeading); }, true);
  // The value is skipped when a template contains it and is not written, so such templates still
  // load.
  aFiler.DefineProperty("Position", [](TReader& r) { r.SkipValue(); }, nullptr, false);
}

// aStart works both ways: wrapping begins at that offset, and on return it holds where the text
// that fitted ended. CalcContent depends on this to continue on the next page.
void TppCustomMemo::WrapInto(const std::string& aText, const TRect& aRect, int32_t& aStart) {
  std::vector<std::string> tabStops;
  for (int i = 0; i < FTabStops->Count(); ++i) tabStops.push_back((*FTabStops)[i]);
  // WordWrap's result replaces the lines of the previous print, which would otherwise be drawn
  // again.
  FWrappedLines.clear();
  TppPlainText::WordWrap(aText, aRect, FWrappedLines, aStart, GetPrinter(), &tabStops, FmmLeading, FCharWrap,
                         *GetFont(), false, GetTextAlignment());
}

void TppCustomMemo::CalcContent() {
  // A memo that cannot grow, or whose band cannot, prints from the beginning into its fixed
  // rectangle. The local start is thrown away, so text that does not fit is cut off and does not
  // overflow to another page.
  if (!(GetStretch() && IsParentDynamic())) {
    FStartPosition = 0;
    int32_t start = 0;
    WrapInto(GetText(), PrintRect, start);
    SetSpaceUsed(mmHeight());
    OverFlow = false;
    return;
  }
  const std::string text = GetMemoStream();
  // Kept because WrapInto overwrites FStartPosition, and two cases below have to go back to it.
  const int32_t remembered = FStartPosition;
  WrapInto(text, PrintRect, FStartPosition);
  int32_t lineHeight = 0;
  TppPlainText::CalcLinesPerHeight(*GetFont(), FmmLeading, lineHeight, GetPrinter(),
                                   PrintRect.Bottom - PrintRect.Top);
  // The space used is whole lines: 3 lines of 4233 take 12699.
  const int32_t used = static_cast<int32_t>(FWrappedLines.size()) * lineHeight;
  // A negative offset, or one at or past the end, means the text is finished. For a text of 500
  // bytes, stopping at 320 overflows and the next page starts there; reaching 500 ends it. An
  // empty text is finished at once. The position returns to 0 so that the next record starts at
  // its beginning.
  if (FStartPosition < 0 || FStartPosition >= static_cast<int32_t>(text.size())) {
    OverFlow = false;
    if (!FWrappedLines.empty()) SetSpaceUsed(used);
    FStartPosition = 0;
    SetKeptTogether(false);
    return;
  }
  // No room for a line: continue where this print began, so that a memo that
  // already printed part of its text does not start it over.
  if (FWrappedLines.empty()) FStartPosition = remembered;
  OverFlow = true;
  SetSpaceUsed(used);
  // A memo to be kept whole gives up this attempt: it takes no space, drops the lines just wrapped
  // and restores its position, so the same text is tried again in full. The flag remembers this
  // and is cleared when the text is finished.
  if (MustKeepTogether()) {
    SetSpaceUsed(0);
    SetKeptTogether(true);
    FStartPosition = remembered;
    FWrappedLines.clear();
  }
}

void TppCustomMemo::PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) {
  TppStretchable::PropertiesToDrawCommand(aDrawCommand);
  auto* command = dynamic_cast<TppDrawText*>(aDrawCommand);
  // A command of another class gets the inherited properties and nothing more.
  if (!command) return;
  command->SetAlignment(static_cast<int>(GetAlignment()));
  command->SetColor(GetColor());
  command->SetDataType(TppDataType::dtMemo);
  command->SetLeft(PrintRect.Left);
  command->SetTop(PrintRect.Top);
  command->SetWidth(PrintRect.Right - PrintRect.Left);
  command->SetHeight(PrintRect.Bottom - PrintRect.Top);
  command->SetFont(GetFont());
  command->SetTextAlignment(GetTextAlignment());
  command->SetForceJustifyLastLine(GetForceJustifyLastLine());
  command->SetIsMemo(true);
  // The leading is passed in its stored unit, the same value used for wrapping, so the drawn lines
  // take the height CalcContent reckoned with.
  command->SetLeading(FmmLeading);
  command->SetTransparent(GetTransparent());
  command->SetWordWrap(true);
  command->SetTabStopPositions(FTabStops.get());
  // The lines come from the last CalcContent and are not wrapped again here. The list is local, so
  // the command must have taken over the strings before this method returns.
  TStringList lines;
  for (const std::string& line : FWrappedLines) lines.Add(line);
  command->SetWrappedText(&lines);
}

void TppCustomMemo::InitForReport() {
  TppStretchable::InitForReport();
  // An earlier run may have ended in the middle of a text, and its offset must not carry over.
  FStartPosition = 0;
}

// Writes the stretch part, the flag, one skipped byte and the position. ReadMemoRecord must take
// them in exactly this order, and a derived class appends its own data after them.
void TppCustomMemo::WriteMemoRecord(TppCacheRecordWriter& aRecord, bool aPrintedOnce) const {
  WriteStretchRecord(aRecord, KeptTogether(), ShifterIndex());
  aRecord.Flag(aPrintedOnce).Skip(1).Int32(FStartPosition);
}

bool TppCustomMemo::ReadMemoRecord(TppCacheRecordReader& aRecord) {
  SetKeptTogether(ReadStretchRecord(aRecord));
  const bool printedOnce = aRecord.Flag();
  FStartPosition = aRecord.Skip(1).Int32();
  // Returned instead of stored, since the flag matters to TppDBMemo alone; the plain memo writes
  // false and ignores it on reading.
  return printedOnce;
}

void TppCustomMemo::SaveToCache(int aPageNo) {
  // Zeroed first, so bytes that the writer skips have a definite value.
  uint8_t record[CacheRecordBytes] = {};
  TppCacheRecordWriter writer(record);
  WriteMemoRecord(writer, false);
  WriteCacheRecord(aPageNo, record);
}

void TppCustomMemo::RestoreFromCache(int aPageNo) {
  uint8_t record[CacheRecordBytes] = {};
  ReadCacheRecord(aPageNo, record);
  TppCacheRecordReader reader(record);
  ReadMemoRecord(reader);
}

// --- TppMemo ---------------------------------------------------------------------------

void TppMemo::SetLines(const TStrings* aLines) {
  // During loading the lines are taken over silently. Otherwise the change is announced before the
  // old lines are lost, and the report is reset afterwards because its length may differ.
  const bool live = !IsReadingOrLoading();
  if (live) BeforePropertyChange("Lines");
  TppCustomMemo::SetLines(aLines);
  if (!live) return;
  PropertyChanged();
  ResetReport();
}

// --- TppDBMemo --------------------------------------------------------------------------

TppDBMemo::TppDBMemo(TComponent* aOwner) : TppCustomMemo(aOwner) { SetCacheRecordSize(CacheRecordBytes); }

void TppDBMemo::RefreshLines() {
  TppCustomReport* report = GetReport();
  // Listeners of the report count as a source of text just like the memo's own handler.
  const bool wanted = report && report->HasEventNotify(TppEventID::evOnGetMemo);
  // With AutoDisplay off and nobody to supply text, the method leaves before the clearing below,
  // so lines put there by other code survive.
  if (!FAutoDisplay && !OnGetMemo && !wanted) return;
  Lines().Clear();
  TppDataPipeline* pipeline = GetDataPipeline();
  if (pipeline) SetCaption(pipeline->GetFieldAliasForName(GetDataField()));
  // An event replaces the field. The field text goes straight into the list, because SetText of
  // the memo would call RefreshLines again without end.
  if (OnGetMemo || wanted)
    DoOnGetMemo();
  else if (pipeline && IsDataReady())
    Lines().SetText(VarToStr(pipeline->GetFieldValue(GetDataField())));
  // Comes last, as it joins the new lines into FMemoStream.
  TppCustomMemo::RefreshLines();
}

void TppDBMemo::DoOnGetMemo() {
  TppBand* band = Band();
  // The event is raised only while the main report prints. At other times the lines stay empty,
  // since the caller has just cleared them.
  if (!band || !band->GetMainReportPrinting()) return;
  // The handler goes first, and the report's listeners then receive the same list with its text in
  // it.
  if (OnGetMemo) OnGetMemo(this, &Lines());
  if (TppCustomReport* report = GetReport()) {
    TObject* lines = &Lines();  // class parameters are bound as objects
    report->SendEventNotifyWith(TppEventID::evOnGetMemo, lines);
  }
}

void TppDBMemo::SetDataField(const std::string& aValue) {
  // Stored first, because the refresh reads the field by this name.
  TppCustomMemo::SetDataField(aValue);
  RefreshLines();
  PropertyChanged();
}

void TppDBMemo::SetSuppressRepeatedValues(bool aValue) {
  if (aValue == FSuppressRepeatedValues) return;
  FSuppressRepeatedValues = aValue;
  ResetReport();
  PropertyChanged();
  // The memo needs the engine's traversal events only to compare values, so they are masked out
  // when suppression is off.
  if (aValue)
    EventMask().Include(TppEventID::evEngineTraversal);
  else
    EventMask().Exclude(TppEventID::evEngineTraversal);
}

void TppDBMemo::EventNotify(TppCommunicator* aSender, TppEventID aEventID, TraParamList* aParams) {
  TppCustomMemo::EventNotify(aSender, aEventID, aParams);
  // After a break of the reset group the last value is forgotten, so a new group prints its first
  // value even if it equals the last one of the group before.
  if (aSender && aSender == static_cast<TppCommunicator*>(ResetGroup()) && aEventID == TppEventID::evAfterGroupBreak) {
    ResetValue();
    return;
  }
  TppCustomReport* report = GetReport();
  // The engine's traversal event drives the comparison, which sets FRepeated ahead of the decision
  // in CalcContent.
  if (report && aSender && aSender == report->Engine() && aEventID == TppEventID::evEngineTraversal) Compute();
}

void TppDBMemo::ResetValue() {
  TppCustomMemo::ResetValue();
  FPrintedOnce = false;
  FLastValue.clear();
  FRepeated = false;
}

void TppDBMemo::Compute() {
  CheckRepeated();
  // Cleared after the comparison, since CheckRepeated reads it to treat the next value as new.
  SetResetOnCompute(false);
}

// Compares the current text with the last one and remembers it. For the values A, A, B after a
// reset, the first A is new, the second repeats and B is new. An empty text equals the cleared
// last value, so it counts as a repeat unless ResetOnCompute is set.
void TppDBMemo::CheckRepeated() {
  const std::string text = GetMemoStream();
  if (ResetOnCompute() || text != FLastValue) {
    FLastValue = text;
    FRepeated = false;
  } else {
    FRepeated = true;
  }
}

void TppDBMemo::CalcContent() {
  if (!FSuppressRepeatedValues) {
    TppCustomMemo::CalcContent();
    return;
  }
  TppDataPipeline* pipeline = GetDataPipeline();
  // The first record prints once even when it is marked as repeated; FPrintedOnce then ends the
  // exception.
  const bool first = pipeline && pipeline->RecordState.Contains(TppRecordStateType::FirstRecord) && !FPrintedOnce;
  // Decided before CheckRepeated runs. If Compute has already recorded this record's text, that
  // call compares the text with itself and turns FRepeated to true.
  const bool prints = !FRepeated || first;
  CheckRepeated();
  if (!prints) {
    // A suppressed memo takes no space and is not drawn, and its start position is left alone.
    SetSpaceUsed(0);
    DrawComponent = false;
    return;
  }
  FPrintedOnce = true;
  TppCustomMemo::CalcContent();
}

void TppDBMemo::InitForReport() {
  TppCustomMemo::InitForReport();
  // Values remembered from an earlier run would make the first memo of this one look like a
  // repeat.
  FPrintedOnce = false;
  FLastValue.clear();
  FRepeated = false;
  TppCustomReport* report = GetReport();
  // Without this subscription no traversal event arrives and Compute is not called. A memo that
  // does not suppress repeats has no use for it.
  if (FSuppressRepeatedValues && report && report->Engine()) report->Engine()->AddEventNotify(this);
}

void TppDBMemo::SaveToCache(int aPageNo) {
  uint8_t record[CacheRecordBytes] = {};
  TppCacheRecordWriter writer(record);
  WriteMemoRecord(writer, FPrintedOnce);
  // Appended after the common part and read back in the same order. The last value is not saved,
  // since a text of any length does not fit a record of fixed size.
  writer.Flag(FRepeated).Flag(ResetOnCompute());
  WriteCacheRecord(aPageNo, record);
}

// The data the memo shows is the current record's, positioned before the
// page is regenerated: the last value must follow it, or the first memo of a
// regenerated page would count as a repeat where the first run printed it.
void TppDBMemo::RestoreFromCache(int aPageNo) {
  uint8_t record[CacheRecordBytes] = {};
  ReadCacheRecord(aPageNo, record);
  TppCacheRecordReader reader(record);
  // ReadMemoRecord must run before the two flags are read, because it moves the reader past the
  // common part.
  FPrintedOnce = ReadMemoRecord(reader);
  FRepeated = reader.Flag();
  SetResetOnCompute(reader.Flag());
  FLastValue = GetMemoStream();
}
