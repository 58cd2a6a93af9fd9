/*
 * Prints RTF text held in a rich-edit control, merging data into it and splitting it over pages.
 * CalcContent refreshes the control through the virtual GetRichTextStream, merges the tags, then
 * paginates and keeps this page's character range, which PropertiesToDrawCommand passes on with
 * the text. FEndCharPos also tells the next page where to continue, so it is saved in the page
 * cache. TppRichText merges its template text once per record and restores it after the band
 * prints, while TppDBRichText takes its text from an event, a listener or a data field.
 */
#include "report/components/ppRichText.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"
#include "platform/richedit/RTFParser.h"
#include "report/data/ppCustomDataPipeline.h"
#include "report/data/ppDataPipeline.h"
#include "report/model/ppBand.h"
#include "report/model/ppCacheRecord.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppDisplayFormat.h"
#include "report/model/ppEvents.h"
#include "report/model/ppPrinter.h"
#include "report/model/ppResourceManager.h"
#include "report/model/ppUnits.h"
#include "report/page/ppDrawRichText.h"
#include "report/page/ppRTFEngine.h"

using C = TppCustomRichText;
using R = TppRichText;
using D = TppDBRichText;

IMPLEMENT_CLASSINFO(TppCustomRichText,
                    (TClassInfo::Define<TppCustomRichText, TppStretchable>("TppCustomRichText")
                         .Property("Font", &TppPrintable::GetFont, &TppPrintable::SetFont)
                         .Property("KeepTogether", &TppStretchable::GetKeepTogether, &TppStretchable::SetKeepTogether)
                         .Default(false)))

IMPLEMENT_CLASSINFO(TppRichText,
                    (TClassInfo::Define<TppRichText, TppCustomRichText>("TppRichText")
                         .Property("Anchors", &TppComponent::GetAnchors, &TppStretchable::SetAnchors)
                         .Default(TppAnchors{TppAnchorType::atLeft, TppAnchorType::atTop})
                         .Property("Border", &TppPrintable::GetBorder, &TppPrintable::SetBorder)
                         .Property("BottomOffset", &TppStretchable::GetBottomOffset, &TppStretchable::SetBottomOffset)
                         .Stored(false)
                         .Property("Caption", &TppPrintable::CaptionValue, &TppPrintable::SetCaption)
                         .Property("Color", &TppPrintable::GetColor, &TppPrintable::SetColor)
                         .Default(TColor(16777215))
                         .Idents(&ColorToIdent, &IdentToColor)
                         .Property("MailMerge", &R::GetMailMerge, &R::SetMailMerge)
                         .Default(false)
                         .Event("OnDrawCommandClick", &TppPrintable::OnDrawCommandClick)
                         .Event("OnDrawCommandCreate", &TppPrintable::OnDrawCommandCreate)
                         .Event("OnMailMerge", &R::OnMailMerge)
                         .Property("OverFlowOffset", &TppStretchable::GetOverFlowOffset,
                                   &TppStretchable::SetOverFlowOffset)
                         .Stored(false)
                         .Property("RichText", &R::RichTextValue, &R::SetRichTextValue)
                         .Property("ReprintOnOverFlow", &TppPrintable::GetReprintOnOverFlow,
                                   &TppStretchable::SetReprintOnOverFlow)
                         .Default(false)
                         .Property("ShiftRelativeTo", &TppStretchable::GetShiftRelativeTo,
                                   &TppStretchable::SetShiftRelativeTo)
                         .Property("Stretch", &TppStretchable::GetStretch, &TppStretchable::SetStretch)
                         .Default(false)
                         .Property("Transparent", &TppPrintable::GetTransparent, &TppPrintable::SetTransparent)
                         .Default(false)
                         .Property("UserName", &TppCommunicator::GetUserName, &TppStretchable::SetUserName)
                         .Property("Visible", &TppPrintable::GetVisible, &TppPrintable::SetVisible)
                         .Default(true)))

IMPLEMENT_CLASSINFO(TppDBRichText,
                    (TClassInfo::Define<TppDBRichText, TppCustomRichText>("TppDBRichText")
                         .Property("Anchors", &TppComponent::GetAnchors, &TppStretchable::SetAnchors)
                         .Default(TppAnchors{TppAnchorType::atLeft, TppAnchorType::atTop})
                         .Property("AutoDisplay", &D::GetAutoDisplay, &D::SetAutoDisplay)
                         .Default(true)
                         .Property("Border", &TppPrintable::GetBorder, &TppPrintable::SetBorder)
                         .Property("BottomOffset", &TppStretchable::GetBottomOffset, &TppStretchable::SetBottomOffset)
                         .Stored(false)
                         .Property("Color", &TppPrintable::GetColor, &TppPrintable::SetColor)
                         .Default(TColor(16777215))
                         .Idents(&ColorToIdent, &IdentToColor)
                         .Property("DataField", &TppPrintable::GetDataField, &D::SetDataField)
                         .Property("DataPipeline", &TppPrintable::DataPipeline, &TppPrintable::SetDataPipeline)
                         .Event("OnDrawCommandClick", &TppPrintable::OnDrawCommandClick)
                         .Event("OnDrawCommandCreate", &TppPrintable::OnDrawCommandCreate)
                         .Event("OnGetRichText", &D::OnGetRichText)
                         .Property("OverFlowOffset", &TppStretchable::GetOverFlowOffset,
                                   &TppStretchable::SetOverFlowOffset)
                         .Stored(false)
                         .Property("ParentDataPipeline", &TppComponent::ParentDataPipeline,
                                   &TppComponent::SetParentDataPipeline)
                         .Default(true)
                         .Property("ReprintOnOverFlow", &TppPrintable::GetReprintOnOverFlow,
                                   &TppStretchable::SetReprintOnOverFlow)
                         .Default(false)
                         .Property("ShiftRelativeTo", &TppStretchable::GetShiftRelativeTo,
                                   &TppStretchable::SetShiftRelativeTo)
                         .Property("Stretch", &TppStretchable::GetStretch, &TppStretchable::SetStretch)
                         .Default(false)
                         .Property("Transparent", &TppPrintable::GetTransparent, &TppPrintable::SetTransparent)
                         .Default(false)
                         .Property("UserName", &TppCommunicator::GetUserName, &TppStretchable::SetUserName)
                         .Property("Visible", &TppPrintable::GetVisible, &TppPrintable::SetVisible)
                         .Default(true)))

namespace {

// The result is in thousandths of a millimetre: at 96 pixels per inch, 96 pixels give 25400.
int32_t ScreenPixels(int32_t aPixels, int aDirection) {
  return ppToMMThousandths(TppUnitType::utScreenPixels, aDirection, nullptr, static_cast<float>(aPixels));
}

// Only the letters a to z change and no byte is added or removed, so an offset found in the result
// is also valid in the original text. QuotedValue depends on that.
std::string UpperCase(std::string aText) {
  for (char& c : aText)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return aText;
}

// The text between the first "'" after the key and the next "'", letter case kept.
std::string QuotedValue(const std::string& aTag, const std::string& aUpper, const std::string& aKey) {
  // The key is looked up in the upper-case copy, and the value is cut from the original. A missing
  // key or quote gives an empty string.
  const size_t key = aUpper.find(aKey);
  if (key == std::string::npos) return {};
  const size_t open = aTag.find('\'', key);
  if (open == std::string::npos) return {};
  const size_t close = aTag.find('\'', open + 1);
  return close == std::string::npos ? std::string() : aTag.substr(open + 1, close - open - 1);
}

// The field of the pipeline named (or aliased, case-insensitively) aName; empty when none.
std::string ResolveField(TppDataPipeline& aPipeline, const std::string& aName) {
  // Names are tried before aliases, so a field named Total wins over another field with the alias
  // Total. The result is a field name even when the alias matched. Names and aliases pair up by
  // index, and the shorter list ends the search.
  std::vector<std::string> names, aliases;
  aPipeline.GetFieldNames(names);
  aPipeline.GetFieldAliases(aliases);
  for (const std::string& name : names)
    if (SameText(name, aName)) return name;
  for (size_t i = 0; i < aliases.size() && i < names.size(); ++i)
    if (SameText(aliases[i], aName)) return names[i];
  return {};
}

std::string ToText(const std::u32string& aText) { return FromUTF32(aText, ActiveCodePage()); }

}  // namespace

// Splits one DBText tag into its parts. With DataPipeline='plCust', DisplayFormat='0.00' and the
// text Amount between the opening and closing tags, the result is plCust, 0.00 and Amount. A part
// that is missing stays empty.
TppMergeInfo ppParseMergeTag(const std::string& aTag) {
  const std::string upper = UpperCase(aTag);
  TppMergeInfo info;
  info.DataPipeline = QuotedValue(aTag, upper, "DATAPIPELINE");
  info.DisplayFormat = QuotedValue(aTag, upper, "DISPLAYFORMAT");
  const size_t open = aTag.find('>');
  const size_t close = open == std::string::npos ? std::string::npos : aTag.find('<', open + 1);
  if (close != std::string::npos) info.FieldName = aTag.substr(open + 1, close - open - 1);
  return info;
}

// --- TppCustomRichText -------------------------------------------------------------

TppCustomRichText::TppCustomRichText(TComponent* aOwner) : TppStretchable(aOwner), FControl(ppCreateRichEdit()) {
  SetAutoSize(false);
  SetWordWrap(true);
  SetmmWidth(ScreenPixels(185, ppHorizontal));
  SetmmHeight(ScreenPixels(89, ppVertical));
  SetCacheRecordSize(CacheRecordBytes);
  SetDrawCommandClass(&TppDrawRichText::ClassInfo());
}

TppCustomRichText::~TppCustomRichText() = default;

void TppCustomRichText::SaveControlToStream() {
  // The stream is replaced as a whole and rewound, so a reader starts at the first byte.
  const std::string rtf = FControl->SaveToString();
  FRichTextStream.Clear();
  FRichTextStream.WriteBuffer(rtf.data(), static_cast<int64_t>(rtf.size()));
  FRichTextStream.SetPosition(0);
}

TMemoryStream* TppCustomRichText::GetRichTextStream() { return &FRichTextStream; }

std::string TppCustomRichText::GetRichText() {
  // The stream is fetched before the length is tested because subclasses refresh the control
  // inside this call. An empty control gives an empty string, even if the stream still holds RTF
  // codes.
  TMemoryStream* stream = GetRichTextStream();
  if (FControl->TextLength() == 0) return {};
  const auto* bytes = reinterpret_cast<const char*>(stream->Memory());
  const std::string text(bytes, bytes + stream->Size());
  return text.substr(0, text.find('\0'));
}

// The text ends at the first zero byte. The stream receives the bytes as they were passed in, not
// the form the control would save. No change is announced here, so callers do that themselves when
// they need it.
void TppCustomRichText::LoadControl(const std::string& aBytes) {
  const std::string bytes = aBytes.substr(0, aBytes.find('\0'));
  FControl->LoadFromString(bytes);
  // A positive limit below the text size is raised: with a limit of 1000 and 1500 bytes of text it
  // becomes 1500. A limit of 0 is left as it is.
  if (FControl->GetMaxLength() > 0 && FControl->GetMaxLength() < static_cast<int32_t>(bytes.size()))
    FControl->SetMaxLength(static_cast<int32_t>(bytes.size()));
  FRichTextStream.Clear();
  FRichTextStream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  FRichTextStream.SetPosition(0);
}

void TppCustomRichText::SetRichText(const std::string& aValue) {
  // A data-aware control gets its text here while CalcContent runs, so the property change and the
  // report reset are kept for text that belongs to the template.
  if (!IsDataAware() && !IsReadingOrLoading()) BeforePropertyChange("RichText");
  LoadControl(aValue);
  NotifyChange();
  if (!IsDataAware() && !IsReadingOrLoading()) {
    PropertyChanged();
    ResetReport();
  }
}

void TppCustomRichText::LoadFromRTFStream(TStream& aStream) {
  // Reads from the current position to the end: a stream of 100 bytes at position 40 gives 60. A
  // position past the end gives an empty text.
  std::string bytes(static_cast<size_t>(std::max<int64_t>(aStream.Size() - aStream.Position(), 0)), '\0');
  aStream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  SetRichText(bytes);
}

void TppCustomRichText::LoadFromFile(const std::string& aFileName) {
  TMemoryStream stream;
  stream.LoadFromFile(aFileName);
  LoadFromRTFStream(stream);
}

void TppCustomRichText::SaveToRTFStream(TStream& aStream) {
  // The text comes from the control itself, so changes made there are included even if
  // FRichTextStream has not been updated.
  const std::string rtf = FControl->SaveToString();
  aStream.WriteBuffer(rtf.data(), static_cast<int64_t>(rtf.size()));
}

void TppCustomRichText::SaveToFile(const std::string& aFileName) {
  TMemoryStream stream;
  SaveToRTFStream(stream);
  stream.SaveToFile(aFileName);
}

void TppCustomRichText::SetRichTextStrings(const TStrings* aLines) {
  if (IsReadingOrLoading() || !aLines) return;
  FControl->LoadFromString(aLines->Text());
  // This call is virtual: TppRichText copies the control into its stream, while TppDBRichText may
  // load its field again.
  UpdateRichText();
}

int32_t TppCustomRichText::FindText(const std::string& aSearchStr, int32_t aStartPos, int32_t aLength,
                                    bool aWholeWord, bool aMatchCase) const {
  return FControl->FindText(aSearchStr, aStartPos, aLength, aWholeWord, aMatchCase);
}

void TppCustomRichText::ResetValue() {
  TppStretchable::ResetValue();
  FControl->Clear();
}

void TppCustomRichText::BoundsChanged() {
  // Only the designer's resizing re-lays the band; printing and reading keep their geometry.
  if (Designing() && !Printing() && Band() && !IsReadingOrLoading()) TppStretchable::BoundsChanged();
}

// A hook that MergeFields calls last, when the tags have been replaced.
void TppCustomRichText::DoOnMailMerge() {}

// A hook that CalcContent calls after the control is refreshed and before its length is read, so
// an override may change the text freely.
void TppCustomRichText::MergeFieldTags() {}

void TppCustomRichText::ReplaceTag(int32_t aStart, int32_t aEnd, const std::string& aValue) {
  // Inserted as text: a value holding RTF control characters prints them as they are.
  FControl->Document().ReplaceText(aStart, aEnd - aStart + 1, aValue);
}

// Replaces DBText tags from left to right, using the pipeline a tag names or else the report's
// own. The tag search ignores letter case.
void TppCustomRichText::MergeDBTextTags() {
  TppCustomReport* report = GetReport();
  const std::u32string open = U"<DBTEXT", close = U"</DBTEXT>";
  auto findNoCase = [this](const std::u32string& aWhat, int32_t aFrom) {
    return FControl->FindText(ToText(aWhat), aFrom, -1, false, false);
  };
  int32_t position = 0;
  for (;;) {
    const int32_t s = findNoCase(open, position);
    const int32_t e = s < 0 ? -1 : findNoCase(close, s);
    // An opening tag without its closing tag ends the merge and stays in the text.
    if (s < 0 || e < 0) return;
    // The last character of the closing tag, which is nine characters long: found at 40, it ends
    // at 48.
    const int32_t end = e + static_cast<int32_t>(close.size()) - 1;
    const TppMergeInfo info = ppParseMergeTag(FControl->Document().GetText(s, end - s + 1));
    TppDataPipeline* pipeline = report ? report->DataPipeline() : nullptr;
    if (report && !info.DataPipeline.empty()) {
      const TppDataPipelineList list(report);
      // The pipeline name must match exactly, including letter case. If none matches, the report's
      // pipeline stays selected.
      for (TppDataPipeline* candidate : list.Pipelines())
        if (candidate->Name() == info.DataPipeline) pipeline = candidate;
    }
    // The value stays empty for an unknown field, or for a null without a display format, and the
    // tag then disappears from the text.
    std::string value;
    const std::string field = pipeline ? ResolveField(*pipeline, info.FieldName) : std::string();
    if (!field.empty()) {
      const Variant v = pipeline->GetFieldValue(field);
      if (!info.DisplayFormat.empty()) value = ppFormat(info.DisplayFormat, pipeline->GetFieldDataType(field), v);
      else if (!v.IsNull()) value = VarToStr(v);
    }
    ReplaceTag(s, end, value);
    // The search goes on behind the inserted value, so a tag inside the data is not merged here.
    // Document positions count characters, not bytes, so an accented letter stored in two bytes
    // advances the position by one.
    position = s + static_cast<int32_t>(ToUTF32(value).size());
  }
}

bool TppCustomRichText::Printing() const { return Band() && Band()->GetMainReportPrinting(); }

TPoint TppCustomRichText::PrinterResolution() const {
  int x = ScreenPixelsPerInch, y = ScreenPixelsPerInch;
  // On failure both axes are set to the screen value again, whatever the call left in them.
  if (!ppPrinterResolution(GetPrinter(), x, y)) x = y = ScreenPixelsPerInch;
  return TPoint{x, y};
}

void TppCustomRichText::CalcContent() {
  // Called for its effect, not its result: it makes the subclass bring the control up to date
  // before tags are merged and the length is taken.
  GetRichText();
  MergeFieldTags();
  const int32_t length = FControl->TextLength();
  // Without stretching, the text gets its design height and does not continue on another page.
  if (!IsParentDynamic() || !GetStretch()) {
    FStartCharPos = 0;
    FEndCharPos = length;
    SetSpaceUsed(mmHeight());
    OverFlow = false;
    return;
  }
  // The range is inclusive and resumes after the last printed character. If 500 characters break
  // after 299, the first page holds 0 to 299 and the next one 300 to 499.
  FStartCharPos = OverFlow ? FEndCharPos + 1 : 0;
  FEndCharPos = length - 1;
  // This result stands when the range is empty: complete, with no height used.
  TppRTFEngine::TPagination page{true, 0, -1};
  if (length > 0 && FStartCharPos <= FEndCharPos) {
    const TObject* printer = GetPrinter();
    auto px = [printer](int32_t aMicrons, int aDirection) {
      return static_cast<int32_t>(ppFromMMThousandths(aMicrons, TppUnitType::utPrinterPixels, aDirection, printer));
    };
    // Pagination works in printer pixels at the printer's resolution, so the print rectangle is
    // converted first.
    const TRect rect{px(PrintRect.Left, ppHorizontal), px(PrintRect.Top, ppVertical), px(PrintRect.Right, ppHorizontal),
                     px(PrintRect.Bottom, ppVertical)};
    page = TppRTFEngine::Paginate(*FControl, PrinterResolution(), rect, FStartCharPos, FEndCharPos);
  }
  if (page.Complete) {
    OverFlow = false;
    // Empty text has an end of -1 and leaves the space used as it was.
    if (FEndCharPos >= 0)
      SetSpaceUsed(ppToMMThousandths(TppUnitType::utPrinterPixels, ppVertical, GetPrinter(),
                                     static_cast<float>(page.UsedHeight)));
    SetKeptTogether(false);
    return;
  }
  FEndCharPos = page.LastChar;
  if (FEndCharPos < FStartCharPos) {
    // Nothing fits: the whole rest waits for the next page.
    FEndCharPos = FStartCharPos - 1;
    // A start of -1 marks a page without text from this control. The end is set just before the
    // old start so that the next page resumes there: with a start of 300 the end is 299, and the
    // next start is 300 again.
    FStartCharPos = -1;
    OverFlow = true;
    SetSpaceUsed(0);
    return;
  }
  OverFlow = true;
  SetSpaceUsed(ppToMMThousandths(TppUnitType::utPrinterPixels, ppVertical, GetPrinter(),
                                 static_cast<float>(page.UsedHeight)));
  // Part of the text fits but must not be split, so the page is given up in the same way as when
  // nothing fits. KeptTogether stays set until a later page completes the text.
  if (MustKeepTogether()) {
    SetSpaceUsed(0);
    SetKeptTogether(true);
    FEndCharPos = FStartCharPos - 1;
    FStartCharPos = -1;
  }
}

void TppCustomRichText::PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) {
  TppStretchable::PropertiesToDrawCommand(aDrawCommand);
  auto* command = dynamic_cast<TppDrawRichText*>(aDrawCommand);
  if (!command) return;
  command->SetColor(GetColor());
  command->SetLeft(PrintRect.Left);
  command->SetTop(PrintRect.Top);
  command->SetWidth(PrintRect.Right - PrintRect.Left);
  command->SetHeight(PrintRect.Bottom - PrintRect.Top);
  command->SetStartCharPos(FStartCharPos);
  command->SetEndCharPos(FEndCharPos);
  command->SetTransparent(GetTransparent());
  // The command gets the whole text, because the character range counts from its beginning. It is
  // passed as a saved string, since the control may hold another record's text later.
  command->SetRichText(FControl->SaveToString());
}

void TppCustomRichText::SaveToCache(int aPageNo) {
  uint8_t record[CacheRecordBytes] = {};
  TppCacheRecordWriter writer(record);
  WriteStretchRecord(writer, KeptTogether(), ShifterIndex());
  // The end position matters most here, because CalcContent works out the next page's start from
  // it.
  writer.Skip(2).Int32(FStartCharPos).Int32(FEndCharPos);
  WriteCacheRecord(aPageNo, record);
}

void TppCustomRichText::RestoreFromCache(int aPageNo) {
  uint8_t record[CacheRecordBytes] = {};
  ReadCacheRecord(aPageNo, record);
  TppCacheRecordReader reader(record);
  // The fields must be read in the order SaveToCache wrote them, including the two skipped bytes.
  SetKeptTogether(ReadStretchRecord(reader));
  FStartCharPos = reader.Skip(2).Int32();
  FEndCharPos = reader.Int32();
}

// Replaces field names in angle brackets first and DBText tags second. The first pass takes its
// values from the report's pipeline and is left out when there is none. Bracketed text that names
// no field stays as it is.
void TppCustomRichText::MergeFields() {
  TppCustomReport* report = GetReport();
  TppDataPipeline* pipeline = report ? report->DataPipeline() : nullptr;
  if (!pipeline) return MergeDBTextTags();
  const TRichDocument& doc = FControl->Document();
  int32_t position = 0;
  for (;;) {
    const std::u32string& text = doc.Text();
    // A failed search returns npos, which the cast turns into -1 for the tests below.
    const auto a = static_cast<int32_t>(text.find(U'<', position));
    const auto b = static_cast<int32_t>(text.find(U'>', position));
    if (a >= 0 && b >= 0 && a < b) {
      const std::string field = ResolveField(*pipeline, ToText(text.substr(a + 1, b - a - 1)));
      if (!field.empty()) {
        const std::string value = pipeline->GetFieldAsString(field);
        ReplaceTag(a, b, value);
        // Goes on after the inserted value, so brackets inside the data are not read as fields in
        // this pass.
        position = a + static_cast<int32_t>(ToUTF32(value).size());
        continue;
      }
    }
    // No field was found, so the search moves by as little as it can. With two opening brackets
    // before Name, the first try reads a bracket plus Name and fails, and the second starts one
    // character later and finds Name. A closing bracket that comes first is skipped. The position
    // grows on each round, so the loop ends.
    if (a >= 0 && b >= 0) position = a < b ? a + 1 : b + 1;
    else if (b >= 0) position = b + 1;
    else if (a >= 0) position = a + 1;
    else break;
  }
  // The event comes after both passes, so its handler sees the text with the tags replaced.
  MergeDBTextTags();
  DoOnMailMerge();
}

// --- TppRichText -------------------------------------------------------------------

TppRichText::TppRichText(TComponent* aOwner) : TppCustomRichText(aOwner) {
  SetDefaultProp("Caption", 0);
  // StartOfReport registers with the band, and this mask entry lets in the event that restores the
  // unmerged text.
  EventMask().Include(TppEventID::evBandAfterPrint);
}

TMemoryStream* TppRichText::GetRichTextStream() {
  // The control is the master copy of the text, so the stream is rewritten from it on each
  // request.
  UpdateRichText();
  return TppCustomRichText::GetRichTextStream();
}

void TppRichText::UpdateRichText() {
  SaveControlToStream();
  NotifyChange();
}

void TppRichText::SetRichTextStrings(const TStrings* aLines) {
  // The base method has the same test, but it is needed here too, or loading a template would
  // reset the report and announce a change.
  if (IsReadingOrLoading()) return;
  TppCustomRichText::SetRichTextStrings(aLines);
  ResetReport();
  PropertyChanged();
}

void TppRichText::MergeFieldTags() {
  // Once per record: a continuation page prints the text merged for its first page.
  if (!FMailMerge || FMerged) return;
  // The text with its tags is saved before they are replaced. Without this copy the tags would be
  // gone after the first record, and later records would repeat its values.
  FMergeSource = Control().SaveToString();
  FHasMergeSource = true;
  FMerged = true;
  MergeFields();
}

void TppRichText::DoOnMailMerge() {
  // The object's own handler runs before the listeners are told.
  if (OnMailMerge) OnMailMerge(this);
  SendEventNotify(this, TppEventID::evOnMailMerge, nullptr);
}

void TppRichText::RestoreMergeSource() {
  FMerged = false;
  // LoadControl is used instead of SetRichText because going back to the template text is not a
  // property change and must not reset the report. An empty source is not loaded.
  if (FMailMerge && FHasMergeSource && !FMergeSource.empty()) LoadControl(FMergeSource);
}

void TppRichText::StartOfReport() {
  TppCustomRichText::StartOfReport();
  if (!FMailMerge) return;
  // A merge mark left from an earlier run would stop the first record from being merged.
  FMerged = false;
  if (Band()) Band()->AddEventNotify(this);
}

void TppRichText::EventNotify(TppCommunicator* aSender, TppEventID aEventID, TraParamList* aParams) {
  TppCustomRichText::EventNotify(aSender, aEventID, aParams);
  // The band has finished printing the record, continuation pages included in the merged text, so
  // the tags can come back for the next one.
  if (aEventID == TppEventID::evBandAfterPrint && aSender == Band()) RestoreMergeSource();
}

// --- TppDBRichText -----------------------------------------------------------------

TppDBRichText::TppDBRichText(TComponent* aOwner) : TppCustomRichText(aOwner) {}

TMemoryStream* TppDBRichText::GetRichTextStream() {
  std::string text;
  // A handler has full control: the text it leaves is loaded even when it is empty, and the data
  // field is not read.
  if (OnGetRichText) {
    OnGetRichText(this, text);
    SetRichText(text);
  } else {
    // Listeners may supply the text instead. If they leave it empty, the data field is used.
    SendEventNotifyWith(TppEventID::evOnGetText, text);
    if (!text.empty()) SetRichText(text);
    else UpdateRichText();
  }
  return TppCustomRichText::GetRichTextStream();
}

void TppDBRichText::UpdateRichText() {
  TppDataPipeline* pipeline = GetDataPipeline();
  // If any of these conditions fails, the control keeps the text it has, and only the change
  // notice is sent.
  if (FAutoDisplay && pipeline && IsDataReady()) {
    try {
      SetRichText(pipeline->GetFieldAsString(GetDataField()));
    } catch (const Exception&) {
      // A field that cannot be read or loaded shows a message from the resources in place of its
      // text, and the exception goes no further.
      LoadControl(ppLoadStr(414));
    }
  }
  NotifyChange();
}

void TppDBRichText::SetAutoDisplay(bool aValue) {
  FAutoDisplay = aValue;
  if (aValue) {
    UpdateRichText();
  } else {
    // Switching the display off empties the control at once, and UpdateRichText then leaves it
    // empty until the display is on again.
    LoadControl(std::string());
    NotifyChange();
  }
}

void TppDBRichText::SetDataField(const std::string& aValue) {
  TppCustomRichText::SetDataField(aValue);
  // While a template loads, the field is not read, because the pipeline may not be set yet.
  if (!IsReadingOrLoading()) UpdateRichText();
  PropertyChanged();
}

void TppDBRichText::Notify(TppCommunicator* aSender, TppOperationType aOperation) {
  TppCustomRichText::Notify(aSender, aOperation);
  // Only the control's own pipeline counts. Its changes refresh the text in the designer, while
  // during printing GetRichTextStream fetches the text when the page is laid out.
  if (InState(TComponentStateItem::csDestroying) || aSender != GetDataPipeline()) return;
  if ((aOperation == TppOperationType::opDataSetStateChanged || aOperation == TppOperationType::opDataChanged) && Designing() && !Printing())
    UpdateRichText();
}
