/*
 * Holds what a report page draws: texts, shapes, lines, images and outlines, as objects that carry
 * their settings and hand themselves to a TppDevice in Draw. Assign copies one command into
 * another and IsEqual compares two of them, while the class info tables and DefineProperties give
 * the streamed properties. Text passes through ResolveLine on its way in, which takes out the
 * explicit line break marker and records it as a paragraph end. Some texts get their value late: a
 * TppDrawVariable listens for look-ahead events, and TppDrawVar and TppDrawCalc work theirs out
 * from the page in UpdatePendingValue. Bitmaps, string lists and outline trees are made on first
 * request and then kept.
 */
#include "report/page/ppDrawCommands.h"

#include <array>
#include <cstdio>
#include <mutex>

#include "platform/core/Filer.h"
#include "platform/graphics/Metafile.h"
#include "report/page/ppDevice.h"
#include "report/page/ppOutlineNode.h"
#include "report/model/ppDisplayFormat.h"
#include "report/model/ppTextMarkups.h"
#include "report/model/ppUnits.h"
#include "report/model/ppUtils.h"

using T = TppDrawText;
// Alignment is not in this table although texts can be read with it: DefineProperties takes it in
// by hand and turns it into TextAlignment.
IMPLEMENT_CLASSINFO(TppDrawText,
                    (TClassInfo::Define<TppDrawText, TppDrawCommand>("TppDrawText")
                         .Property("Angle", &T::GetAngle, &T::SetAngle).Default(0)
                         .Property("AutoSize", &T::GetAutoSize, &T::SetAutoSize).Default(false)
                         .Property("Color", &T::GetColor, &T::SetColor).Default(clWhite)
                         .Idents(&ColorToIdent, &IdentToColor)
                         .Property("Font", &T::GetFont, &T::SetFont)
                         .Property("ForceJustifyLastLine", &T::GetForceJustifyLastLine, &T::SetForceJustifyLastLine)
                         .Default(false)
                         .Property("IsMemo", &T::GetIsMemo, &T::SetIsMemo).Default(false)
                         .Property("Leading", &T::GetLeading, &T::SetLeading).Default(0)
                         .Property("TabStopPositions", &T::GetTabStopPositions, &T::SetTabStopPositions)
                         .Property("Text", &T::GetText, &T::SetText)
                         .Property("TextAlignment", &T::GetTextAlignment, &T::SetTextAlignment)
                         .Default(TppTextAlignment::taLeftJustified)
                         .Property("Transparent", &T::GetTransparent, &T::SetTransparent).Default(false)
                         .Property("WordWrap", &T::GetWordWrap, &T::SetWordWrap).Default(false)
                         .Property("WrappedText", &T::GetWrappedText, &T::SetWrappedText)
                         .Property("BandSave", &T::GetBandSave, &T::SetBandSave).Default(false)
                         .Property("BandSaveNo", &T::GetBandSaveNo, &T::SetBandSaveNo).Default(0)
                         .Property("ComponentSave", &T::GetComponentSave, &T::SetComponentSave).Default(false)
                         .Property("ComponentSaveNo", &T::GetComponentSaveNo, &T::SetComponentSaveNo).Default(0)
                         .Property("SaveLength", &T::GetSaveLength, &T::SetSaveLength).Default(0)))

IMPLEMENT_CLASSINFO(TppDrawVariable, (TClassInfo::Define<TppDrawVariable, TppDrawText>("TppDrawVariable")))

IMPLEMENT_CLASSINFO(TppDrawVar, (TClassInfo::Define<TppDrawVar, TppDrawText>("TppDrawVar")
                                     .Property("VarType", &TppDrawVar::GetVarType, &TppDrawVar::SetVarType)
                                     .Default(TppVarType::vtDate)))

IMPLEMENT_CLASSINFO(TppDrawCalc, (TClassInfo::Define<TppDrawCalc, TppDrawText>("TppDrawCalc")
                                      .Property("CalcType", &TppDrawCalc::GetCalcType, &TppDrawCalc::SetCalcType)
                                      .Default(TppCalcType::ctDate)))

IMPLEMENT_CLASSINFO(TppDrawShape,
                    (TClassInfo::Define<TppDrawShape, TppDrawCommand>("TppDrawShape")
                         .Property("Brush", &TppDrawShape::GetBrush, &TppDrawShape::SetBrush)
                         .Property("Pen", &TppDrawShape::GetPen, &TppDrawShape::SetPen)
                         .Property("ShapeType", &TppDrawShape::GetShapeType, &TppDrawShape::SetShapeType)
                         .Default(TShapeType::stRectangle)
                         .Property("XCornerRound", &TppDrawShape::GetXCornerRound, &TppDrawShape::SetXCornerRound)
                         .Default(0)
                         .Property("YCornerRound", &TppDrawShape::GetYCornerRound, &TppDrawShape::SetYCornerRound)
                         .Default(0)))

IMPLEMENT_CLASSINFO(TppDrawLine,
                    (TClassInfo::Define<TppDrawLine, TppDrawCommand>("TppDrawLine")
                         .Property("LinePosition", &TppDrawLine::GetLinePosition, &TppDrawLine::SetLinePosition)
                         .Default(TppLinePositionType::lpTop)
                         .Property("LineStyle", &TppDrawLine::GetLineStyle, &TppDrawLine::SetLineStyle)
                         .Default(TppLineStyleType::lsSingle)
                         .Property("Pen", &TppDrawLine::GetPen, &TppDrawLine::SetPen)
                         .Property("Weight", &TppDrawLine::GetWeight, &TppDrawLine::SetWeight)))

using I = TppDrawImage;
// Picture is the one property here with a Stored condition, so GetStorePicture decides whether the
// image goes into the stream with the command.
IMPLEMENT_CLASSINFO(TppDrawImage,
                    (TClassInfo::Define<TppDrawImage, TppDrawCommand>("TppDrawImage")
                         .Property("Center", &I::GetCenter, &I::SetCenter).Default(false)
                         .Property("MaintainAspectRatio", &I::GetMaintainAspectRatio, &I::SetMaintainAspectRatio)
                         .Default(false)
                         .Property("Picture", &I::GetPicture, &I::SetPicture).Stored(&I::GetStorePicture)
                         .Property("Scale", &I::GetScale, &I::SetScale).Default(false)
                         .Property("Stretch", &I::GetStretch, &I::SetStretch).Default(false)
                         .Property("Transparent", &I::GetTransparent, &I::SetTransparent).Default(false)
                         .Property("DirectDraw", &I::GetDirectDraw, &I::SetDirectDraw).Default(false)
                         .Property("ImageName", &I::GetImageName, &I::SetImageName)))

IMPLEMENT_CLASSINFO(TppOutlineDrawCommand,
                    (TClassInfo::Define<TppOutlineDrawCommand, TppDrawCommand>("TppOutlineDrawCommand")
                         .Property("Completed", &TppOutlineDrawCommand::GetCompleted,
                                   &TppOutlineDrawCommand::SetCompleted)
                         .Default(false)))

namespace {

// Into the line in place: a plain text is copied once, into the room the line has.
void ResolveLine(const std::string& aLine, TppDrawText::TLine& aResolved) {
  // Both fields are set on either path because aResolved may still hold an earlier line:
  // WrappedTextChanged and SetText resolve into lines that were used before.
  const std::string& marker = TppTextMarkups::ExplicitLineBreak();
  // A byte search is enough to rule the marker out. A hit proves nothing yet, as the bytes may
  // straddle a two-byte character, so it just sends the line on to RemoveText.
  if (aLine.find(marker) == std::string::npos) {
    aResolved.Text = aLine;
    aResolved.ParagraphEnd = false;
    return;
  }
  // Only a whole-character marker counts: "$" before the lead byte of a Big5 character is text.
  std::string text = TppTextMarkups::RemoveText(aLine, marker);
  // A shorter result means that a real marker was taken out: a 12-byte line that comes back with
  // 10 bytes ends a paragraph, one that comes back with 12 does not. The sizes must be compared
  // before the text is moved away.
  aResolved.ParagraphEnd = text.size() != aLine.size();
  aResolved.Text = std::move(text);
}

// A list made on first use, as Assign takes it: an empty one where the source made none but the
// copy did, so that the copy's is emptied.
TStringList* ListOrNone(const std::unique_ptr<TStringList>& aSource, const std::unique_ptr<TStringList>& aCopy) {
  // One empty list serves every caller, so it must stay empty: it may be assigned from but not
  // filled or freed. With neither list made the result is null, which the setters ignore, and the
  // copy goes on without a list.
  static TStringList none;
  return aSource ? aSource.get() : aCopy ? &none : nullptr;
}

// A list that was never made reads the same as an empty one, so IsEqual does not tell two texts
// apart by whether someone has asked for the list.
std::string ListText(const std::unique_ptr<TStringList>& aList) { return aList ? aList->Text() : std::string(); }

// TppDrawVar::IsEqual treats these four as interchangeable.
bool IsDateOrTime(TppVarType aVarType) {
  return aVarType == TppVarType::vtDate || aVarType == TppVarType::vtDateTime ||
         aVarType == TppVarType::vtPrintDateTime || aVarType == TppVarType::vtTime;
}

}  // namespace

// TppDrawText

TppDrawText::TppDrawText(TComponent* aOwner) : TppDrawCommand(aOwner) {}

namespace {

// Blocks of freed texts, kept for the next texts of the thread up to a page's worth: a page's
// texts are made and freed on one thread (background printing has its own), so no lock is
// taken. Under the address sanitizer none are kept, so that a freed text stays poisoned.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kKeptTextBlocks = 0;
#else
constexpr size_t kKeptTextBlocks = 1024;
#endif

// Trivially destroyed, so that texts freed late in the thread's end still find it.
struct TTextBlocks {
  // Raw memory of texts whose destructors have already run, used as a stack: the entries below
  // Count are valid, the rest are not to be read.
  std::array<void*, kKeptTextBlocks> Blocks;
  size_t Count = 0;
  bool Released = false;  // the thread is ending: its texts go straight back
};
thread_local TTextBlocks tKeptTextBlocks;

// Gives the thread's kept blocks back when the thread ends.
struct TTextBlocksRelease {
  // Runs at the end of a thread that has kept at least one block.
  ~TTextBlocksRelease() {
    TTextBlocks& kept = tKeptTextBlocks;
    // Set before the blocks are freed: a text deleted later in the thread's end then goes straight
    // to the global operator delete instead of into a list that nobody will empty again.
    kept.Released = true;
    while (kept.Count > 0) ::operator delete(kept.Blocks[--kept.Count]);
  }
};
// A separate object, because giving TTextBlocks itself a destructor would end its life before the
// last texts of the thread are freed.
thread_local TTextBlocksRelease tTextBlocksRelease;

}  // namespace

// Derived commands inherit this operator and may ask for more room than a TppDrawText takes, so a
// kept block is handed out just for the exact size. Other sizes, and an empty stack, go to the
// global heap.
void* TppDrawText::operator new(size_t aSize) {
  TTextBlocks& kept = tKeptTextBlocks;
  if (aSize == sizeof(TppDrawText) && kept.Count > 0) return kept.Blocks[--kept.Count];
  return ::operator new(aSize);
}

// Kept blocks come from the global operator new, so a text may be freed on another thread than the
// one that made it: its block then joins the freeing thread's stack. Once 1024 are kept, further
// blocks go back to the heap.
void TppDrawText::operator delete(void* aBlock, size_t aSize) {
  TTextBlocks& kept = tKeptTextBlocks;
  if (aSize == sizeof(TppDrawText) && kept.Count < kKeptTextBlocks && !kept.Released) {
    // The first kept block has the thread give them back at its end.
    if (kept.Count == 0) static_cast<void>(&tTextBlocksRelease);
    // With three blocks kept, this one goes into Blocks[3] and Count becomes 4; the next new of
    // that size takes it out again first.
    kept.Blocks[kept.Count++] = aBlock;
    return;
  }
  ::operator delete(aBlock);
}

// The first call makes the list, even on a const text, and the text keeps ownership. Code that
// just wants to compare or copy reads FTabStopPositions directly, so that no list is made for it.
TStringList* TppDrawText::GetTabStopPositions() const {
  if (!FTabStopPositions) FTabStopPositions = std::make_unique<TStringList>();
  return FTabStopPositions.get();
}

TStringList* TppDrawText::GetWrappedText() const {
  // Made here for callers that fill it; the text itself is unchanged by making an empty list.
  return &const_cast<TppDrawText*>(this)->MakeWrappedText();
}

// The single place where the list is made, so that it cannot exist without its change handler.
// FLines depends on that: a list filled without the handler would leave the resolved lines behind.
TStringList& TppDrawText::MakeWrappedText() {
  if (FWrappedText) return *FWrappedText;
  FWrappedText = std::make_unique<TStringList>();
  // Streaming fills the list in place, so its lines are resolved whenever it changes.
  FWrappedText->OnChange = TNotifyEvent(this, &TppDrawText::WrappedTextChanged);
  return *FWrappedText;
}

// Keeps FLines parallel to the list, FLines[i] being the resolved form of line i. Any change
// resolves all the lines again, whichever of them was touched; entries that survive the resize are
// overwritten in place.
void TppDrawText::WrappedTextChanged(TObject*) {
  FLines.resize(static_cast<size_t>(FWrappedText->Count()));
  for (size_t i = 0; i < FLines.size(); ++i) ResolveLine(FWrappedText->Get(static_cast<int>(i)), FLines[i]);
}

void TppDrawText::SetText(const std::string& aValue) {
  ResolveLine(aValue, FTextLine);
  // Only a text whose marker was taken out is kept apart from its line.
  if (FTextLine.ParagraphEnd)
    FText = aValue;
  else
    FText.clear();
}

// A source of another command class gives just the part that TppDrawCommand copies. The two lists
// go through their setters, which copy the contents, so source and copy never share a list.
void TppDrawText::Assign(const TPersistent* aSource) {
  TppDrawCommand::Assign(aSource);
  const auto* source = dynamic_cast<const TppDrawText*>(aSource);
  if (!source) return;
  FAngle = source->FAngle;
  FAutoSize = source->FAutoSize;
  FColor = source->FColor;
  FFont.Assign(source->FFont);
  FForceJustifyLastLine = source->FForceJustifyLastLine;
  FIsMemo = source->FIsMemo;
  FLeading = source->FLeading;
  SetTabStopPositions(ListOrNone(source->FTabStopPositions, FTabStopPositions));
  // FText and FTextLine belong together and are copied as they are, which saves resolving the text
  // a second time.
  FText = source->FText;
  FTextLine = source->FTextLine;
  FTextAlignment = source->FTextAlignment;
  FTransparent = source->FTransparent;
  FWordWrap = source->FWordWrap;
  // FLines is not copied by hand: filling the list sets off WrappedTextChanged, which rebuilds it.
  SetWrappedText(ListOrNone(source->FWrappedText, FWrappedText));
  FBandSave = source->FBandSave;
  FBandSaveNo = source->FBandSaveNo;
  FComponentSave = source->FComponentSave;
  FComponentSaveNo = source->FComponentSaveNo;
  FSaveLength = source->FSaveLength;
  FAlignment = source->FAlignment;
  FRotatedOriginLeft = source->FRotatedOriginLeft;
  FRotatedOriginTop = source->FRotatedOriginTop;
  FTextComponent = source->FTextComponent;
}

// IsMemo alone picks the device routine; the device then reads the settings from this object.
bool TppDrawText::Draw(TppDevice& aDevice) const {
  return FIsMemo ? aDevice.DrawMemoText(*this) : aDevice.DrawText(*this);
}

// Compares the settings and contents that are listed here. The angle, the rotated origin, the
// font's colour and the band and component save numbers are not among them, so texts that differ
// just in those count as equal.
bool TppDrawText::IsEqual(const TppDrawCommand& aOther) const {
  const auto* other = dynamic_cast<const TppDrawText*>(&aOther);
  if (!other || !TppDrawCommand::IsEqual(aOther)) return false;
  return FAlignment == other->FAlignment && FTextAlignment == other->FTextAlignment &&
         FForceJustifyLastLine == other->FForceJustifyLastLine && FAutoSize == other->FAutoSize &&
         FColor == other->FColor && FFont.GetName() == other->FFont.GetName() &&
         FFont.GetSize() == other->FFont.GetSize() && FFont.GetStyle() == other->FFont.GetStyle() &&
         FIsMemo == other->FIsMemo && FLeading == other->FLeading && FSaveLength == other->FSaveLength &&
         GetText() == other->GetText() && FTransparent == other->FTransparent &&
         ListText(FTabStopPositions) == ListText(other->FTabStopPositions) && FWordWrap == other->FWordWrap &&
         ListText(FWrappedText) == ListText(other->FWrappedText);
}

// Alignment has a reader but no writer, so it is accepted from a stream and never written back.
// "taRightJustify" becomes code 1 and through SetAlignment also taRightJustified; an identifier
// that is none of the three leaves the alignment as it was.
void TppDrawText::DefineProperties(TFiler& aFiler) {
  TppDrawCommand::DefineProperties(aFiler);
  aFiler.DefineProperty(
      "Alignment",
      [this](TReader& aReader) {
        const std::string ident = aReader.ReadIdent();
        if (ident == "taLeftJustify") SetAlignment(0);
        else if (ident == "taRightJustify") SetAlignment(1);
        else if (ident == "taCenter") SetAlignment(2);
      },
      nullptr, false);
  // The rotated origin has something to write just for a text with an angle; it is left out of the
  // stream for an upright one.
  const bool turned = FAngle != 0;
  aFiler.DefineProperty(
      "RotatedOriginLeft", [this](TReader& aReader) { FRotatedOriginLeft = aReader.ReadInteger(); },
      [this](TWriter& aWriter) { aWriter.WriteInteger(FRotatedOriginLeft); }, turned);
  aFiler.DefineProperty(
      "RotatedOriginTop", [this](TReader& aReader) { FRotatedOriginTop = aReader.ReadInteger(); },
      [this](TWriter& aWriter) { aWriter.WriteInteger(FRotatedOriginTop); }, turned);
}

// Pads both numbers to eight places, band first: band 12 and component 3 give six spaces, "12",
// seven spaces and "3". Thanks to the padding, non-negative numbers of up to eight digits sort as
// strings in numeric order. The buffer has room for the longest case, two 11-character negative
// numbers and the terminator.
std::string TppDrawText::GetSaveKey() const {
  char key[24];
  std::snprintf(key, sizeof key, "%8d%8d", FBandSaveNo, FComponentSaveNo);
  return key;
}

// Copies the settings into the text's own font; the caller keeps aValue, and null changes nothing.
void TppDrawText::SetFont(TFont* aValue) {
  if (aValue) FFont.Assign(*aValue);
}

// The contents are copied and the caller keeps aValue. Null leaves the present tab stops alone; an
// empty list clears them.
void TppDrawText::SetTabStopPositions(TStringList* aValue) {
  // An empty list into none that was made leaves nothing to make.
  if (aValue && (FTabStopPositions || aValue->Count() > 0)) GetTabStopPositions()->Assign(aValue);
}

// Follows the same rules as the tab stops, but goes through MakeWrappedText so that the change
// handler is in place before the lines arrive.
void TppDrawText::SetWrappedText(TStringList* aValue) {
  if (aValue && (FWrappedText || aValue->Count() > 0)) MakeWrappedText().Assign(aValue);
}

// Keeps the numeric code in step: 0 left, 1 right, 2 centred. Any other alignment also gives 0, so
// the code cannot be turned back into the full value.
void TppDrawText::SetTextAlignment(TppTextAlignment aValue) {
  FTextAlignment = aValue;
  FAlignment = aValue == TppTextAlignment::taRightJustified ? 1 : aValue == TppTextAlignment::taCentered ? 2 : 0;
}

// The way back from code to alignment. The table is indexed by the code, so its order must match
// the codes of SetTextAlignment: 1 is right and 2 is centred. A code outside 0 to 2 is ignored,
// which also keeps the index inside the table.
void TppDrawText::SetAlignment(int aValue) {
  static constexpr TppTextAlignment kAlignments[] = {TppTextAlignment::taLeftJustified,
                                                     TppTextAlignment::taRightJustified, TppTextAlignment::taCentered};
  if (aValue < 0 || aValue > 2) return;
  FAlignment = aValue;
  FTextAlignment = kAlignments[aValue];
}

// TppDrawVariable

TppDrawVariable::TppDrawVariable(TComponent* aOwner) : TppDrawText(aOwner) { SetPending(true); }

TppDrawVariable::~TppDrawVariable() = default;

// A copy of a text that still waits for its value must wait too. It takes over the key and
// traversal count, then signs up with each sender that notifies the source, so that both get the
// same later values.
void TppDrawVariable::Assign(const TPersistent* aSource) {
  TppDrawText::Assign(aSource);
  const auto* source = dynamic_cast<const TppDrawVariable*>(aSource);
  if (!source) return;
  FLookAheadKey = source->FLookAheadKey;
  FTraversalCount = source->FTraversalCount;
  SetPending(source->FPending);
  // Nothing to sign up for when the value is final or the source has stopped listening.
  if (!FPending || !source->FNotifyLink || !source->FListening) return;
  const TppCommunicator* theirs = source->FNotifyLink.get();
  for (int i = 0; i < theirs->GetReferenceCount(); ++i) {
    TppCommunicator* sender = theirs->GetReference(i);
    // A reference alone does not show that the sender notifies the source, so its notify list is
    // searched. The break matters: AddEventNotify changes the list being walked, and one entry per
    // sender is enough.
    for (int j = 0; j < sender->GetEventNotifyCount(); ++j)
      if (sender->GetEventNotify(j) == theirs) {
        sender->AddEventNotify(FNotifyLink.get());
        break;
      }
  }
}

// Pending makes the link that receives look-ahead events, and not pending destroys it. Passing
// false from within the link's own dispatch would delete the object that is still running, which
// is why LookAheadNotify uses StopListening instead.
void TppDrawVariable::SetPending(bool aValue) {
  FPending = aValue;
  if (!aValue) {
    FNotifyLink.reset();
    FListening = false;
    return;
  }
  // A link that exists is kept together with the senders it is signed up with.
  if (FNotifyLink) return;
  FNotifyLink = std::make_unique<TppCommunicator>();
  FNotifyLink->EventMask().Include(TppEventID::evLookAheadValue);
  FNotifyLink->OnEventNotify = TppEventNotifyEvent(this, &TppDrawVariable::LookAheadNotify);
  FListening = true;
}

// Takes values for this text's key until an event with another key arrives, which ends the
// waiting. The FListening test drops events that still get here after that.
void TppDrawVariable::LookAheadNotify(TObject*, TppCommunicator*, TppEventID aEventID, TraParamList* aParams) {
  if (aEventID != TppEventID::evLookAheadValue || !aParams || !FListening) return;
  const std::string key = aParams->Get<std::string>(aParams->IndexOf("aLookAheadKey"));
  if (key != FLookAheadKey) {
    // Another key's value arrived: this one's is final.
    StopListening();
    return;
  }
  const int32_t count = aParams->Get<int32_t>(aParams->IndexOf("aTraversalCount"));
  // Takes later traversals only: after count 2, another event with 2 or one with 1 is ignored, and
  // one with 3 replaces the text.
  if (count <= FTraversalCount) return;
  SetText(aParams->Get<std::string>(aParams->IndexOf("aText")));
  FTraversalCount = count;
}

// Ends the waiting without touching the text, so the last value received stands.
void TppDrawVariable::StopListening() {
  // The link stays alive: this runs inside its own dispatch.
  FListening = false;
  FPending = false;
  TppCommunicator* link = FNotifyLink.get();
  // The count is read anew on each turn because the list shrinks as senders are removed; taking
  // the last one avoids skipping entries. The tie is undone on both sides, so no sender goes on
  // notifying this link.
  while (link->GetReferenceCount() > 0) {
    TppCommunicator* sender = link->GetReference(link->GetReferenceCount() - 1);
    sender->RemoveEventNotify(link);
    link->RemoveReference(sender);
  }
}

// TppDrawVar

TppDrawVar::TppDrawVar(TComponent* aOwner) : TppDrawText(aOwner) {}

void TppDrawVar::Assign(const TPersistent* aSource) {
  TppDrawText::Assign(aSource);
  if (const auto* source = dynamic_cast<const TppDrawVar*>(aSource)) FVarType = source->FVarType;
}

// Two date or time variables are equal at once, even a vtDate and a vtTime, with no look at their
// text or the other settings: what they show depends on the clock. Other variables need the same
// type and equal texts.
bool TppDrawVar::IsEqual(const TppDrawCommand& aOther) const {
  const auto* other = dynamic_cast<const TppDrawVar*>(&aOther);
  if (other && IsDateOrTime(FVarType) && IsDateOrTime(other->FVarType)) return true;
  return other && FVarType == other->FVarType && TppDrawText::IsEqual(aOther);
}

// Tests a range, so it relies on the order of the enumerators: a type added between vtPageCount
// and vtPageNoDesc counts as pending too.
bool TppDrawVar::HasPendingValue() const {
  return FVarType >= TppVarType::vtPageCount && FVarType <= TppVarType::vtPageNoDesc;
}

// Recomputes the text from the page the command is on, and returns false with the text unchanged
// if there is no page or the type does not depend on it. It can be called again when the page
// numbers change, as nothing is used up.
bool TppDrawVar::UpdatePendingValue() {
  const TppPage* page = GetPage();
  if (!page || !HasPendingValue()) return false;
  const bool count = FVarType == TppVarType::vtPageCount;
  // A bare page number or count follows the DisplayFormat of the component it came from. On page 3
  // of 12 the value formatted is 12 for vtPageCount and 3 for vtPageNo. Without a component these
  // two take the general path below.
  if (GetTextComponent() && (count || FVarType == TppVarType::vtPageNo)) {
    const int32_t value = count ? page->GetPageCount() : page->GetPageNo();
    SetText(ppFormat(ppGetStrPropValue(GetTextComponent(), "DisplayFormat"), TppDataType::dtInteger, Variant(value)));
    return true;
  }
  SetText(ppFormatSystemVariable(FVarType, page->GetPageNo(), page->GetPageCount(), true, page->GetPrintDateTime()));
  return true;
}

// TppDrawCalc

TppDrawCalc::TppDrawCalc(TComponent* aOwner) : TppDrawText(aOwner) {}

void TppDrawCalc::Assign(const TPersistent* aSource) {
  TppDrawText::Assign(aSource);
  if (const auto* source = dynamic_cast<const TppDrawCalc*>(aSource)) FCalcType = source->FCalcType;
}

// Three page-dependent types are recomputed here, by way of the matching variable type; for the
// others, or without a page, the text stays as it is and the result is false.
bool TppDrawCalc::UpdatePendingValue() {
  const TppPage* page = GetPage();
  if (!page) return false;
  if (FCalcType != TppCalcType::ctPageCount && FCalcType != TppCalcType::ctPageSet &&
      FCalcType != TppCalcType::ctPageSetDesc)
    return false;
  SetText(ppFormatSystemVariable(ppCalcTypeToVarType(FCalcType), page->GetPageNo(), page->GetPageCount(), true,
                                 page->GetPrintDateTime()));
  return true;
}

// TppDrawShape

TppDrawShape::TppDrawShape(TComponent* aOwner)
    : TppDrawCommand(aOwner), FBrush(std::make_unique<TBrush>()), FPen(std::make_unique<TPen>()) {
  SetDataType(TppDataType::dtGraphic);
}

// Brush and pen are copied by content into the shape's own objects, so changing one shape later
// leaves the other as it was.
void TppDrawShape::Assign(const TPersistent* aSource) {
  TppDrawCommand::Assign(aSource);
  const auto* source = dynamic_cast<const TppDrawShape*>(aSource);
  if (!source) return;
  FShapeType = source->FShapeType;
  FXCornerRound = source->FXCornerRound;
  FYCornerRound = source->FYCornerRound;
  FBrush->Assign(*source->FBrush);
  FPen->Assign(*source->FPen);
}

bool TppDrawShape::Draw(TppDevice& aDevice) const { return aDevice.DrawShape(*this); }

// The pens are compared by colour, style and width, the brushes by their own IsEqual.
bool TppDrawShape::IsEqual(const TppDrawCommand& aOther) const {
  const auto* other = dynamic_cast<const TppDrawShape*>(&aOther);
  return other && TppDrawCommand::IsEqual(aOther) && FBrush->IsEqual(*other->FBrush) &&
         FPen->GetColor() == other->FPen->GetColor() && FPen->GetStyle() == other->FPen->GetStyle() &&
         FPen->GetWidth() == other->FPen->GetWidth() && FShapeType == other->FShapeType &&
         FXCornerRound == other->FXCornerRound && FYCornerRound == other->FYCornerRound;
}

// The brush object stays the same and takes over the settings, so pointers to it remain valid;
// null is ignored.
void TppDrawShape::SetBrush(TBrush* aValue) {
  if (aValue) FBrush->Assign(*aValue);
}

void TppDrawShape::SetPen(TPen* aValue) {
  if (aValue) FPen->Assign(*aValue);
}

// TppDrawLine

TppDrawLine::TppDrawLine(TComponent* aOwner) : TppDrawCommand(aOwner), FPen(std::make_unique<TPen>()) {
  SetDataType(TppDataType::dtGraphic);
}

// The pen is copied by content, so each line keeps and frees its own.
void TppDrawLine::Assign(const TPersistent* aSource) {
  TppDrawCommand::Assign(aSource);
  const auto* source = dynamic_cast<const TppDrawLine*>(aSource);
  if (!source) return;
  FLinePosition = source->FLinePosition;
  FLineStyle = source->FLineStyle;
  FPen->Assign(*source->FPen);
  FWeight = source->FWeight;
}

bool TppDrawLine::Draw(TppDevice& aDevice) const { return aDevice.DrawLine(*this); }

bool TppDrawLine::IsEqual(const TppDrawCommand& aOther) const {
  const auto* other = dynamic_cast<const TppDrawLine*>(&aOther);
  return other && TppDrawCommand::IsEqual(aOther) && FLinePosition == other->FLinePosition &&
         FLineStyle == other->FLineStyle && FPen->GetColor() == other->FPen->GetColor() &&
         FPen->GetStyle() == other->FPen->GetStyle() && FPen->GetWidth() == other->FPen->GetWidth();
}

void TppDrawLine::SetPen(TPen* aValue) {
  if (aValue) FPen->Assign(*aValue);
}

// TppDrawImage

TppDrawImage::TppDrawImage(TComponent* aOwner) : TppDrawCommand(aOwner), FPicture(std::make_unique<TPicture>()) {
  SetDataType(TppDataType::dtGraphic);
}

bool TppDrawImage::Draw(TppDevice& aDevice) const { return aDevice.DrawImage(*this); }

void TppDrawImage::Assign(const TPersistent* aSource) {
  TppDrawCommand::Assign(aSource);
  const auto* source = dynamic_cast<const TppDrawImage*>(aSource);
  if (!source) return;
  FCenter = source->FCenter;
  FDirectDraw = source->FDirectDraw;
  FMaintainAspectRatio = source->FMaintainAspectRatio;
  FScale = source->FScale;
  FStretch = source->FStretch;
  FTransparent = source->FTransparent;
  FImageName = source->FImageName;
  // Goes through the setter rather than straight to FPicture, so that a bitmap made from the
  // former picture is dropped.
  SetPicture(source->FPicture.get());
}

// Copies aValue, which stays with the caller; null keeps the present picture.
void TppDrawImage::SetPicture(TPicture* aValue) {
  if (!aValue) return;
  FPicture->Assign(aValue);
  // The bitmap and its flag are reset together: with the flag left set, GetBitmap would go on
  // returning null for the new picture.
  FBitmap.reset();
  FBitmapMade = false;
}

// Returns the picture as a bitmap that the caller must not free: the picture's own if it is one
// already, otherwise a drawn copy kept in FBitmap. The result is null for an empty picture, for a
// metafile and for a graphic that could not be drawn.
TBitmap* TppDrawImage::GetBitmap() {
  TGraphic* graphic = FPicture->GetGraphic();
  if (auto* bitmap = dynamic_cast<TBitmap*>(graphic)) return bitmap;
  if (FBitmapMade) return FBitmap.get();
  // Set before the attempt, so that a failure is remembered as well and later calls return null
  // without drawing again.
  FBitmapMade = true;
  if (!graphic || dynamic_cast<TMetafile*>(graphic)) return nullptr;
  try {
    auto bitmap = std::make_unique<TBitmap>(graphic->GetWidth(), graphic->GetHeight());
    bitmap->Canvas().Draw(0, 0, *graphic);
    // Handed over after the drawing has succeeded; if that throws, the half-made bitmap is freed
    // and never seen by a caller.
    FBitmap = std::move(bitmap);
  } catch (const Exception&) {
    // A graphic that refuses a plain Draw gets a second try, stretched to its own size, so the
    // result has the same dimensions.
    try {
      auto bitmap = std::make_unique<TBitmap>(graphic->GetWidth(), graphic->GetHeight());
      bitmap->Canvas().StretchDraw(Rect(0, 0, graphic->GetWidth(), graphic->GetHeight()), *graphic);
      FBitmap = std::move(bitmap);
    } catch (const Exception&) {
      FBitmap.reset();
    }
  }
  return FBitmap.get();
}

// TppOutlineDrawCommand

TppOutlineDrawCommand::TppOutlineDrawCommand(TComponent* aOwner) : TppDrawCommand(aOwner) {}

TppOutlineDrawCommand::~TppOutlineDrawCommand() = default;

// Builds the tree from the snapshot on the first request. The lock lets threads ask at the same
// time: one builds, the others wait and get the same tree. The command owns the result, which
// lasts until another outline is set.
TppOutlineNode* TppOutlineDrawCommand::GetOutlineNode() const {
  std::lock_guard guard(FLock);
  if (!FSnapshot.Empty()) {
    // The snapshot is cleared after the build, so it is still there for another attempt if
    // building throws.
    FOutlineNode.reset(FSnapshot.Build());
    FSnapshot = TppOutlineSnapshot();
  }
  return FOutlineNode.get();
}

// Takes ownership of aRoot; null leaves the command without an outline. Any snapshot is dropped
// first, or the next GetOutlineNode would build it over the new tree.
void TppOutlineDrawCommand::SetOutlineNode(TppOutlineNode* aRoot) {
  std::lock_guard guard(FLock);
  FSnapshot = TppOutlineSnapshot();
  // Resetting the pointer to the tree it already holds would delete that tree and leave the
  // pointer dangling.
  if (aRoot == FOutlineNode.get()) return;
  // The tree is held here, not filed with a parent.
  if (aRoot) aRoot->SetParent(nullptr);
  FOutlineNode.reset(aRoot);
}

// Stores the outline without building nodes, which waits until GetOutlineNode is called. The old
// tree goes, so that a tree and a snapshot are never held together.
void TppOutlineDrawCommand::SetOutlineSnapshot(TppOutlineSnapshot aSnapshot) {
  std::lock_guard guard(FLock);
  FOutlineNode.reset();
  FSnapshot = std::move(aSnapshot);
}

// Copies the completed flag and the outline. The copy gets a clone because each command frees its
// own tree.
void TppOutlineDrawCommand::Assign(const TPersistent* aSource) {
  const auto* source = dynamic_cast<const TppOutlineDrawCommand*>(aSource);
  if (!source) return TPersistent::Assign(aSource);
  FCompleted = source->FCompleted;
  // Makes the source build its tree if it still has a snapshot. Its lock is released before
  // SetOutlineNode takes this command's, so the two are never held together.
  const TppOutlineNode* root = source->GetOutlineNode();
  SetOutlineNode(root ? static_cast<TppOutlineNode*>(root->CloneNode(nullptr, true)) : nullptr);
}

bool TppOutlineDrawCommand::Draw(TppDevice& aDevice) const { return aDevice.DrawOutline(*this); }

bool TppOutlineDrawCommand::IsEqual(const TppDrawCommand& aOther) const {
  const auto* other = dynamic_cast<const TppOutlineDrawCommand*>(&aOther);
  if (!other || FCompleted != other->FCompleted) return false;
  const TppOutlineNode* mine = GetOutlineNode();
  const TppOutlineNode* theirs = other->GetOutlineNode();
  // True when just one of the two has an outline; after this, testing one pointer is enough for
  // both.
  if (!mine != !theirs) return false;
  return !mine || mine->IsSameAs(*theirs);
}

// Reports the root as the command's child, building it first if need be; without an outline there
// is nothing to report.
void TppOutlineDrawCommand::GetChildren(const TGetChildProc& aProc, TComponent*) {
  if (TppOutlineNode* root = GetOutlineNode()) aProc(root);
}

// Routines

void ppTextOutRotated(TCanvas& aCanvas, const TFont& aFont, int32_t aX, int32_t aY, const std::string& aText,
                      int aAngle) {
  // The font is saved as a copy because the canvas's own font object is changed in place below.
  TFont previousFont;
  previousFont.Assign(aCanvas.Font());
  const TBrushStyle previousStyle = aCanvas.Brush().GetStyle();
  // A clear brush keeps the background behind the text from being painted over.
  aCanvas.Brush().SetStyle(TBrushStyle::bsClear);
  try {
    aCanvas.Font().AssignLogFont(ppCreateRotatedFont(aFont, aAngle));
    // Set after the log font, which carries no colour.
    aCanvas.Font().SetColor(aFont.GetColor());
    aCanvas.TextOut(aX, aY, aText);
  } catch (...) {
    // Restored here as well, so that the caller finds the canvas unchanged when the exception
    // reaches it.
    aCanvas.Font().Assign(previousFont);
    aCanvas.Brush().SetStyle(previousStyle);
    throw;
  }
  aCanvas.Font().Assign(previousFont);
  aCanvas.Brush().SetStyle(previousStyle);
}

// Converts thousandths of a millimetre: 25400 gives 1 inch. No printer is passed, since the ratio
// between the two units is fixed.
float ppMMThousandthsToInches(int32_t aValue) {
  return ppFromMMThousandths(aValue, TppUnitType::utInches, ppHorizontal, nullptr);
}
