/*
 * Places printable components in their band or region and hands their text to draw commands.
 * Generate runs the print handler and calls PositionInBand, which sets PrintRect and then lets
 * CalcSpaceUsed wrap the text; PropertiesToDrawCommand copies that rectangle and those lines, so
 * it relies on a finished placement. Outside printing, a change of caption or angle can lead to
 * AdjustSize, which fits the bounds to the caption or to the rotated text. Component lengths are
 * thousandths of a millimetre, while the canvas measures in pixels. The container layout function
 * and the clock are shared slots that callers can swap.
 */
#include "report/components/ppCtrls.h"

#include <algorithm>
#include <utility>

#include "platform/core/Filer.h"
#include "platform/core/StringList.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphics.h"
#include "report/text/ppPlainText.h"
#include "report/text/ppRotatedText.h"
#include "report/page/ppDrawCommands.h"
#include "report/model/ppCustomEngine.h"
#include "report/model/ppBand.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppGroup.h"
#include "report/model/ppResourceManager.h"
#include "report/engine/ppCustomBand.h"
#include "report/components/ppStrtch.h"

IMPLEMENT_CLASSINFO(TppCustomComponent, (TClassInfo::Define<TppCustomComponent, TppComponent>("TppCustomComponent")))

IMPLEMENT_CLASSINFO(TppCustomText,
                    (TClassInfo::Define<TppCustomText, TppCustomComponent>("TppCustomText")
                         .Property("Angle", &TppCustomText::GetAngle, &TppCustomText::SetAngle)
                         .Default(0)
                         .Property("CharWrap", &TppCustomText::GetCharWrap, &TppCustomText::SetCharWrap)
                         .Default(false)
                         .Event("OnGetText", &TppCustomText::OnGetText)
                         .Property("ReprintOnOverFlow", &TppPrintable::GetReprintOnOverFlow,
                                   &TppPrintable::SetReprintOnOverFlow)
                         .Default(false)
                         .Property("Save", &TppCustomText::GetSave, &TppCustomText::SetSave)
                         .Default(false)
                         .Property("SaveLength", &TppCustomText::GetSaveLength, &TppCustomText::SetSaveLength)
                         .Default(0)
                         .Property("SaveOrder", &TppCustomText::GetSaveOrder, &TppCustomText::SetSaveOrder)
                         .Default(-1)
                         .Property("UserName", &TppCommunicator::GetUserName, &TppCommunicator::SetUserName)))

IMPLEMENT_CLASSINFO(TppLabel,
                    (TClassInfo::Define<TppLabel, TppCustomText>("TppLabel")
                         .Property("Anchors", &TppComponent::GetAnchors, &TppComponent::SetAnchors)
                         .Default(TppAnchors{TppAnchorType::atLeft, TppAnchorType::atTop})
                         .Property("AutoSize", &TppPrintable::GetAutoSize, &TppPrintable::SetAutoSize)
                         .Default(true)
                         .Property("Border", &TppPrintable::GetBorder, &TppPrintable::SetBorder)
                         .Property("Caption", &TppPrintable::CaptionValue, &TppPrintable::SetCaption)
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
                         .Property("UserName", &TppCommunicator::GetUserName, &TppCommunicator::SetUserName)
                         PP_PUBLISH_TEXT_TAIL))

namespace {

// The slot is a function-local static, so it is constructed on first use and can be read even
// while other static objects are still being initialised. While it is empty, BandLayout answers
// instead.
TppContainerLayoutFunc& ContainerLayoutFunc() {
  static TppContainerLayoutFunc func;
  return func;
}

// A component is placed in the band whose pass is generating it, or in its
// region, which lays its children out the way a band does.
TppContainerLayout BandLayout(const TppComponent& aComponent) {
  TppContainerLayout layout;
  auto* band = ClassCast<TppCustomBand>(aComponent.Band());
  if (!band) {
    // Half the integer range leaves room for sums such as PageBottom + 1 without overflow. CanGrow
    // stays false here, so PositionInBand can't report a lack of space.
    layout.PageBottom = INT32_MAX / 2;
    return layout;
  }
  const bool dynamicBand = band->PrintHeight() == TppPrintHeightType::phDynamic;
  layout.Left = band->GetPrintRect().Left;
  if (auto* region = ClassCast<const TppStretchable>(aComponent.Region())) {
    // A child's mmTop counts from the band, not from the region, so the region's own mmTop is
    // taken off. A region designed at 3000 and printed at 20000 gives 17000, and a child at 3500
    // then lands at 20500, 500 below the region's top.
    layout.Top = region->PrintRect.Top - region->mmTop();
    layout.CurrentPosition = region->CurrentPosition();
    layout.PageBottom = region->PageBottom();
    layout.PartialGeneration = region->PartialGeneration();
    layout.PartialAdjustment = region->PartialAdjustment();
    // While no space is used the pointer stays null, and PositionInBand then leaves shifting
    // components at their designed top.
    if (region->SpaceUsed() > 0) layout.MaxStretchable = region->LowestStretchable();
    // A region that doesn't stretch counts as fixed even in a dynamic band, so its children are
    // placed without the test against the page bottom.
    layout.CanGrow = dynamicBand && region->GetStretch();
    layout.OverFlow = region->OverFlow;
    return layout;
  }
  layout.Top = band->GetPrintRect().Top;
  layout.CurrentPosition = band->GetCurrentPosition();
  layout.PageBottom = band->GetPageBottom();
  layout.PartialGeneration = band->GetPartialGeneration();
  layout.PartialAdjustment = band->GetPartialAdjustment();
  if (band->GetSpaceUsed() > 0) layout.MaxStretchable = band->GetMaxStretchable();
  layout.CanGrow = dynamicBand;
  layout.OverFlow = band->GetOverFlow();
  return layout;
}

// DrawText flags of the measurement.
constexpr uint32_t kCalcRectFlags = 0xE40;  // DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX | DT_EXTERNALLEADING
// DT_WORDBREAK, added only for wrapped text, so that the measured rectangle grows in height
// instead of running on in one line.
constexpr uint32_t kWordBreak = 0x10;

// A null printer means that the pixels are screen pixels; otherwise they are pixels of that
// printer. The canvas that measured the text must belong to the same device, or the result has the
// wrong scale.
int32_t ToMicrons(int32_t aPixels, int aDirection, const TObject* aPrinter) {
  return ppToMMThousandths(aPrinter ? TppUnitType::utPrinterPixels : TppUnitType::utScreenPixels, aDirection, aPrinter,
                           static_cast<float>(aPixels));
}

// The inverse of ToMicrons, with the same choice of device. The cast drops any fraction of a
// pixel, so a round trip can come back slightly smaller.
int32_t FromMicrons(int32_t aMicrons, int aDirection, const TObject* aPrinter) {
  return static_cast<int32_t>(ppFromMMThousandths(
      aMicrons, aPrinter ? TppUnitType::utPrinterPixels : TppUnitType::utScreenPixels, aDirection, aPrinter));
}

}  // namespace

namespace {
TppClockFunc Clock = nullptr;
}

// The previous clock is returned so that the caller can put it back; null restores Now().
TppClockFunc ppSetClock(TppClockFunc aClock) { return std::exchange(Clock, aClock); }

TDateTime ppNow() { return Clock ? Clock() : Now(); }

TppEngineInfo ppGetEngineInfo(const TppCustomEngine* aEngine) {
  TppEngineInfo info;
  if (!aEngine) return info;
  // The getters below are called through a non-const pointer, although the caller only lends a
  // const engine.
  auto* engine = const_cast<TppCustomEngine*>(aEngine);
  info.AbsolutePageNo = engine->AbsolutePageNo();
  info.PageNo = engine->GetPageNo();
  info.PageCount = engine->GetPageCount();
  info.CurrentColumn = engine->CurrentColumn();
  info.ReportBandCount = engine->ReportBandCount();
  info.FirstPass = engine->HasState(ppesFirstPass);
  info.PrintDateTime = engine->PrintDateTime();
  return info;
}

TppContainerLayoutFunc ppSetContainerLayoutFunc(TppContainerLayoutFunc aFunc) {
  // The old function is moved out before the new one is stored, since a moved-from std::function
  // has no specified content until it is assigned again.
  TppContainerLayoutFunc old = std::move(ContainerLayoutFunc());
  ContainerLayoutFunc() = std::move(aFunc);
  return old;
}


// TppCustomComponent

TppCustomComponent::TppCustomComponent(TComponent* aOwner) : TppComponent(aOwner) { SetCacheRecordSize(1); }

// A component without a band counts as not printing.
bool TppCustomComponent::Printing() const { return Band() && Band()->GetMainReportPrinting(); }

bool TppCustomComponent::ReportDesigned() const {
  TppCustomReport* report = GetReport();
  return report && report->HasState(ppstDesignShown);
}

TppEngineInfo TppCustomComponent::EngineInfo() const {
  TppCustomReport* report = GetReport();
  return ppGetEngineInfo(report ? report->Engine() : nullptr);
}

// Asked on every record: the page alone, not the whole of EngineInfo.
int32_t TppCustomComponent::AbsolutePageNo() const {
  TppCustomReport* report = GetReport();
  TppCustomEngine* engine = report ? report->Engine() : nullptr;
  return engine ? engine->AbsolutePageNo() : 0;
}

// Reads the main report's engine, unlike EngineInfo, which reads the engine of the component's own
// report; in a subreport the two can differ.
bool TppCustomComponent::FirstPass() const {
  TppCustomReport* main = GetMainReport();
  return main && ppGetEngineInfo(main->Engine()).FirstPass;
}

void TppCustomComponent::Generate() {
  const TppContainerLayoutFunc& func = ContainerLayoutFunc();
  // This has to precede the reads of DrawComponent below, because the reset concerns the current
  // pass: a component that reprints gets it when its container continues an overflow.
  if (GetReprintOnOverFlow() && (func ? func(*this) : BandLayout(*this)).OverFlow) ResetDrawComponent();
  if (GetVisible() || DrawComponent) {
    DoOnPrint();
  } else {
    // The handler may show a component that was hidden. DrawComponent is then set by hand, since
    // otherwise the test below would skip the placement for this pass.
    DoOnPrint();
    if (GetVisible()) DrawComponent = true;
  }
  if (DrawComponent && GetVisible()) {
    PositionInBand();
    // Leaving here keeps GenerationComplete from being set, which distinguishes a component that
    // didn't fit from one that is placed or has nothing to draw.
    if (OutOfSpace) return;
  }
  GenerationComplete = true;
}

// Works out the rectangle on the page in steps that build on each other: the designed place, the
// shift below a stretched object, the stretch to the container's position, and last the test for
// space. When the component doesn't fit, only OutOfSpace is set, and PrintRect and the used space
// keep their old values.
void TppCustomComponent::PositionInBand() {
  const TppContainerLayoutFunc& func = ContainerLayoutFunc();
  const TppContainerLayout layout = func ? func(*this) : BandLayout(*this);
  const int32_t left = layout.Left + mmLeft();
  int32_t height = mmHeight();
  int32_t top = layout.Top + mmTop();
  if (layout.PartialGeneration) top -= layout.PartialAdjustment;
  const TppPrintable* stretcher = layout.MaxStretchable;
  // Keeps the designed distance to the bottom of the stretched object. If that object was designed
  // at 2000 with height 3000, is printed at 10000 and used 8000, a component at 6000 moves to
  // 10000 + 8000 + 6000 - 5000 = 19000, still 1000 below it.
  if (GetShiftWithParent() && stretcher && (stretcher->SpaceUsed() > 0 || stretcher->OutOfSpace))
    top = stretcher->PrintRect.Top + stretcher->SpaceUsed() + mmTop() - (stretcher->mmTop() + stretcher->mmHeight());
  if (GetStretchWithParent()) {
    // The height reaches down to the container's current position, then is cut at the page bottom.
    // With top 1000, position 9000 and page bottom 7000 it becomes 8000 and then 6000. A component
    // that starts at or below the page bottom isn't cut.
    if (top < layout.CurrentPosition) height = layout.CurrentPosition - top;
    if (top < layout.PageBottom && layout.PageBottom < top + height) height = layout.PageBottom - top;
  }
  // One unit of excess is tolerated, so a rounding difference of a thousandth of a millimetre
  // doesn't make the component miss the page.
  if (layout.CanGrow && top + height > layout.PageBottom + 1) {
    OutOfSpace = true;
    return;
  }
  PrintRect = TRect{left, top, left + mmWidth(), top + height};
  // The height is the default answer, which stands when CalcSpaceUsed does nothing, as in this
  // class or for rotated text. PrintRect must be set before the call because the word wrap reads
  // it; its bottom is corrected afterwards.
  SetSpaceUsed(height);
  CalcSpaceUsed();
  PrintRect.Bottom = top + SpaceUsed();
}

// The buffer's single byte matches the record size given in the constructor. A class that stores
// more must enlarge both together.
void TppCustomComponent::SaveToCache(int aPageNo) {
  uint8_t record[1] = {};
  TppCacheRecordWriter(record).Flag(DrawComponent);
  WriteCacheRecord(aPageNo, record);
}

void TppCustomComponent::RestoreFromCache(int aPageNo) {
  uint8_t record[1] = {};
  // The buffer starts with the current flag, so if the read leaves it untouched, DrawComponent
  // keeps its value.
  TppCacheRecordWriter(record).Flag(DrawComponent);
  ReadCacheRecord(aPageNo, record);
  DrawComponent = TppCacheRecordReader(record).Flag();
}

void TppCustomComponent::DefineProperties(TFiler& aFiler) {
  TppComponent::DefineProperties(aFiler);
  // These two names are only read, never written: they feed the ShiftWithParent and
  // StretchWithParent settings from templates that still use them.
  aFiler.DefineProperty("ShiftWithBand", [this](TReader& r) { SetShiftWithParent(r.ReadBoolean()); }, nullptr, false);
  aFiler.DefineProperty("StretchWithBand", [this](TReader& r) { SetStretchWithParent(r.ReadBoolean()); }, nullptr,
                        false);
}

// TppCustomText

TppCustomText::TppCustomText(TComponent* aOwner) : TppCustomComponent(aOwner) {
  // The starting AutoSize and colour agree with the defaults that TppLabel publishes; change them
  // together.
  InitAutoSize(true);
  SetColor(clWhite);
  SetDrawCommandClass(&TppDrawText::ClassInfo());
}

TppCustomText::~TppCustomText() {
  // The groups that break on this text lose their break name (last first).
  const std::vector<TppGroup*> groups = FBreakGroups;
  // The loop walks a copy because RemoveBreakGroup erases from FBreakGroups, which would
  // invalidate the iterators if clearing the name leads there.
  for (auto it = groups.rbegin(); it != groups.rend(); ++it) (*it)->SetBreakName("");
}

// Starts from the virtual default text, then lets OnGetText and after it the evOnGetText listeners
// work on it. Measuring and drawing can both come here, so the handler may run more than once for
// one printed text and should not count its calls.
std::string TppCustomText::GetText() const {
  std::string text = GetDefaultText();
  if (IsReading() || IsLoading()) return text;
  // In the designer the handlers stay out unless the report is printing, so the design view shows
  // the default text.
  if (ReportDesigned() && !Printing()) return text;
  auto* self = const_cast<TppCustomText*>(this);
  if (OnGetText) OnGetText(self, text);
  self->SendEventNotifyWith(TppEventID::evOnGetText, text);
  return text;
}

TCanvas& TppCustomText::MeasuringCanvas(const TObject* aPrinter) const {
  return TppPlainText::MeasuringCanvas(aPrinter);
}

// Measures the height of one line and, with word wrap, fills FWrappedLines for
// PropertiesToDrawCommand. With AutoSize the used space is the number of lines times the line
// height, so three lines of 4000 take 12000; an empty result still takes one line. Without
// AutoSize it is the designed height.
void TppCustomText::CalcSpaceUsed() {
  // Rotated text isn't wrapped and keeps the height that PositionInBand has already stored.
  if (FAngle != 0) return;
  int32_t h = mmHeight();
  FWrappedLines.clear();
  const TObject* printer = GetPrinter();
  if (GetWordWrap() || GetAutoSize()) {
    TCanvas& canvas = MeasuringCanvas(printer);
    canvas.Font().Assign(*GetFont());
    const TTextMetric& tm = canvas.GetTextMetrics();
    h = ToMicrons(tm.tmHeight + tm.tmExternalLeading, ppVertical, printer);
  }
  if (GetWordWrap()) {
    TRect rect = PrintRect;
    // The rectangle is made at least one line high, so a component designed lower than its font
    // still has room for a line.
    if (rect.Bottom < rect.Top + h) rect.Bottom = rect.Top + h;
    int32_t start = 0;
    TppPlainText::WordWrap(GetText(), rect, FWrappedLines, start, printer, nullptr, 0, FCharWrap, *GetFont(),
                           GetAutoSize(), GetTextAlignment());
  }
  if (GetAutoSize())
    SetSpaceUsed(FWrappedLines.empty() ? h : static_cast<int32_t>(FWrappedLines.size()) * h);
  else
    SetSpaceUsed(mmHeight());
}

void TppCustomText::AdjustSize() {
  if (IsReading()) return;
  if (FAngle != 0)
    AdjustRotatedBounds();
  else
    AdjustBounds();
}

void TppCustomText::AdjustBounds() {
  // Bounds don't move while printing, and a wrapped text of fixed size has nothing to fit.
  if (Printing() || (!GetAutoSize() && GetWordWrap())) return;
  const TObject* printer = GetPrinter();
  TCanvas& canvas = MeasuringCanvas(printer);
  canvas.Font().Assign(*GetFont());
  uint32_t format = kCalcRectFlags;
  switch (GetAlignment()) {
    case TAlignment::taLeftJustify: break;
    // 2 is DT_RIGHT, and 1 in the next case is DT_CENTER.
    case TAlignment::taRightJustify: format |= 2; break;
    case TAlignment::taCenter: format |= 1; break;
    default: throw EDesignError("TppCustomText.AdjustBounds: Unknown alignment type.");
  }
  if (GetWordWrap()) format |= kWordBreak;
  TRect r{0, 0, FromMicrons(mmWidth(), ppHorizontal, printer), FromMicrons(mmHeight(), ppVertical, printer)};
  // With DT_CALCRECT nothing is drawn; the call adjusts r to the size of the text. The caption is
  // measured, not GetText, so the text handlers don't run here.
  canvas.DrawText(CaptionValue(), r, format);
  int32_t width = ToMicrons(r.Right - r.Left, ppHorizontal, printer);
  int32_t height = ToMicrons(r.Bottom - r.Top, ppVertical, printer);
  int32_t left = mmLeft();
  const TppBorder& border = *GetBorder();
  // Without AutoSize the width stays, and the height follows the text only while no border is
  // visible.
  if (!GetAutoSize()) {
    width = mmWidth();
    if (border.GetVisible()) height = mmHeight();
  } else if (border.GetVisible()) {
    const int32_t b = ppGetBordermmWeight(border);
    const TppBorderPositions sides = border.GetBorderPositions();
    // Each drawn side adds its own weight: a border of weight 300 on the left and right widens the
    // component by 600 and leaves the height alone.
    height += b * ((sides.Contains(TppBorderPositionType::bpTop) ? 1 : 0) +
                   (sides.Contains(TppBorderPositionType::bpBottom) ? 1 : 0));
    width += b * ((sides.Contains(TppBorderPositionType::bpLeft) ? 1 : 0) +
                  (sides.Contains(TppBorderPositionType::bpRight) ? 1 : 0));
  }
  // A border whose sides just changed keeps the left edge.
  if (GetAutoSize() && border.GetPreviousPositions() == border.GetBorderPositions()) {
    // The centre or the right edge stays in place. If a text at 2000 shrinks from 10000 to 6000, a
    // centred one moves to 4000 (centre still 7000) and a right-aligned one to 6000 (right edge
    // still 12000).
    if (GetAlignment() == TAlignment::taCenter) {
      left = mmLeft() + (mmWidth() - width) / 2;
    } else if (GetAlignment() == TAlignment::taRightJustify) {
      left = mmLeft() + (mmWidth() - width);
    }
  }
  SetmmBounds(left, mmTop(), width, height);
}

// Here bounds is not a plain rectangle: Right and Bottom carry the width and height that
// SetmmBounds expects. An empty text skips the calculation and gets a square of 5000, which is 5
// mm.
void TppCustomText::AdjustRotatedBounds() {
  const std::string text = GetText();
  TRect bounds{mmLeft(), mmTop(), 5000, 5000};
  if (!text.empty()) {
    TCanvas& canvas = MeasuringCanvas(GetPrinter());
    TppRotatedText::CalcBounds(canvas, text, *GetFont(), mmWidth(), mmHeight(), FAngle, GetAutoSize(),
                               static_cast<int>(GetAlignment()), GetBorder(), mmLeft(), mmTop(), bounds);
  }
  SetmmBounds(bounds.Left, bounds.Top, bounds.Right, bounds.Bottom);
  NotifyChange();
}

// The origin of rotated text depends on the size, so it is computed again after the base class has
// handled the change. An empty text keeps the previous origin.
void TppCustomText::BoundsChanged() {
  TppCustomComponent::BoundsChanged();
  if (FAngle == 0) return;
  const std::string text = GetText();
  if (text.empty()) return;
  TPoint origin{};
  TppRotatedText::CalcOrigin(MeasuringCanvas(GetPrinter()), text, *GetFont(), mmWidth(), mmHeight(), FAngle,
                             GetAutoSize(), static_cast<int>(GetAlignment()), GetBorder(), origin);
  FRotatedOriginLeft = origin.X;
  FRotatedOriginTop = origin.Y;
}

void TppCustomText::PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) {
  TppCustomComponent::PropertiesToDrawCommand(aDrawCommand);
  auto* text = ClassCast<TppDrawText>(aDrawCommand);
  // A command of another class receives only what the base class copies.
  if (!text) return;
  text->SetAlignment(static_cast<int>(GetAlignment()));
  text->SetAngle(FAngle);
  text->SetAutoSize(GetAutoSize());
  text->SetColor(GetColor());
  text->SetForceJustifyLastLine(GetForceJustifyLastLine());
  // The place on the page comes from PrintRect, not from the designed bounds, so shifts,
  // stretching and AutoSize show up in the command.
  text->SetLeft(PrintRect.Left);
  text->SetTop(PrintRect.Top);
  text->SetWidth(PrintRect.Right - PrintRect.Left);
  text->SetHeight(PrintRect.Bottom - PrintRect.Top);
  text->SetRotatedOriginLeft(FRotatedOriginLeft);
  text->SetRotatedOriginTop(FRotatedOriginTop);
  text->SetTextAlignment(GetTextAlignment());
  text->SetTransparent(GetTransparent());
  text->SetWordWrap(GetWordWrap());
  text->SetFont(GetFont());
  // The lines wrapped during placement are used again, so what is drawn matches the space
  // reserved. Without them GetText is called once more.
  if (GetWordWrap() && !FWrappedLines.empty()) {
    TStringList lines;
    for (const std::string& line : FWrappedLines) lines.Add(line);
    text->SetWrappedText(&lines);
    text->SetText(lines.Text());
  } else {
    text->SetText(GetText());
  }
  text->SetBandSave(Band() && Band()->GetSave());
  text->SetBandSaveNo(EngineInfo().ReportBandCount);
  text->SetTextComponent(this);
  text->SetComponentSave(FSave);
  text->SetComponentSaveNo(GetSaveOrder());
  text->SetSaveLength(FSaveLength);
}

void TppCustomText::SetCaption(const std::string& aValue) {
  TppCustomComponent::SetCaption(aValue);
  // The box of rotated text depends on its text even without AutoSize, so a new caption has to
  // recompute it.
  if (!GetAutoSize() && FAngle != 0) AdjustSize();
}

void TppCustomText::SetTextAlignment(TppTextAlignment aValue) {
  // Full justification is ignored without an error, and the former alignment stays.
  if (aValue == TppTextAlignment::taFullJustified) return;
  TppCustomComponent::SetTextAlignment(aValue);
}

// Rotated text never wraps, because CalcSpaceUsed skips it; a request for wrapping is stored as
// false while the angle isn't 0.
void TppCustomText::SetWordWrap(bool aValue) { TppCustomComponent::SetWordWrap(FAngle == 0 && aValue); }

void TppCustomText::SetAngle(int aValue) {
  if (aValue == FAngle) return;
  BeforePropertyChange("Angle");
  // Negative angles are stored as their positive equivalent, so -90 becomes 270. FAngle thus stays
  // within 0 to 359, and a value beyond 359 in either direction leaves it unchanged.
  if (aValue >= -359 && aValue <= -1)
    FAngle = aValue + 360;
  else if (aValue >= 0 && aValue <= 359)
    FAngle = aValue;
  // Wrapping goes off before AdjustSize, so the new bounds are computed with the final settings.
  if (aValue != 0) SetWordWrap(false);
  AdjustSize();
  PropertyChanged();
}

void TppCustomText::SetCharWrap(bool aValue) {
  if (Printing() || aValue == FCharWrap) return;
  BeforePropertyChange("CharWrap");
  FCharWrap = aValue;
  NotifyChange();
  PropertyChanged();
  ResetReport();
}

void TppCustomText::SetDisplayFormat(const std::string& aValue) {
  if (aValue == FDisplayFormat) return;
  BeforePropertyChange("DisplayFormat");
  FDisplayFormat = aValue;
  PropertyChanged();
}

void TppCustomText::SetSave(bool aValue) {
  if (aValue == FSave) return;
  FSave = aValue;
  // During reading only the flag is kept. The place in the band's list arrives separately as the
  // loaded save order, so the list isn't touched yet.
  if (IsReading()) return;
  if (Band()) aValue ? Band()->AddSave(this) : Band()->RemoveSave(this);
  if (HasDesignControl()) PropertyChanged();
  ResetReport();
}

void TppCustomText::SetSaveLength(int32_t aValue) {
  if (aValue == FSaveLength) return;
  FSaveLength = aValue;
  ResetReport();
}

// The order isn't stored here; it is the index in the band's save list, and -1 without a band.
int TppCustomText::GetSaveOrder() const { return Band() ? Band()->IndexOfSave(this) : -1; }

void TppCustomText::SetSaveOrder(int aValue) {
  if (IsReading()) {
    // The order is only remembered while reading, and StoredSaveOrder hands it out later.
    FLoadedSaveOrder = static_cast<int16_t>(aValue);
    return;
  }
  ChangeSaveOrder(aValue);
  ResetReport();
}

// Moves the text within its band's save list, with the wanted index limited to the list. In a list
// of four, a text at index 1 that asks for 9 gets 3; removal leaves three entries, so it is
// inserted at 3, the end.
void TppCustomText::ChangeSaveOrder(int aValue) {
  if (!FSave || !Band()) return;
  const int current = GetSaveOrder();
  const int count = Band()->SaveCount();
  if (aValue < 0) aValue = 0;
  if (count > 0 && aValue >= count) aValue = count - 1;
  if (current == aValue) return;
  if (current >= 0) Band()->RemoveSave(this);
  Band()->InsertSave(std::min(aValue, Band()->SaveCount()), this);
}

bool TppCustomText::AddBreakGroup(TppGroup* aGroup) {
  // A group is entered once however often it is added, so a rename reaches it a single time.
  if (std::find(FBreakGroups.begin(), FBreakGroups.end(), aGroup) == FBreakGroups.end()) FBreakGroups.push_back(aGroup);
  return true;
}

void TppCustomText::RemoveBreakGroup(TppGroup* aGroup) { std::erase(FBreakGroups, aGroup); }

void TppCustomText::SetName(const std::string& aName) {
  const std::string old = Name();
  TppCustomComponent::SetName(aName);
  // The name is compared after the base call, so groups are told only of a change that took
  // effect. While loading they aren't told at all.
  if (IsReading() || IsLoading() || Name() == old) return;
  for (TppGroup* group : FBreakGroups) group->RenameBreakComponent(old, Name());
}

void TppCustomText::ConvertFromVersion(int aVersion) {
  TppCustomComponent::ConvertFromVersion(aVersion);
  // Before version 3100 the save handler belonged to the text. Its name, read under OnSave by
  // DefineProperties, is passed on to the report, so reading must come before this conversion.
  if (aVersion >= 3100 || FLegacySaveHandlerName.empty()) return;
  if (TppCustomReport* report = GetReport()) report->SetOnSaveTextName(FLegacySaveHandlerName);
}

void TppCustomText::DefineProperties(TFiler& aFiler) {
  TppCustomComponent::DefineProperties(aFiler);
  aFiler.DefineProperty("OnSave", [this](TReader& r) { FLegacySaveHandlerName = r.ReadIdent(); }, nullptr, false);
  // Both origin values are written only for rotated text; an unrotated one has no use for them.
  aFiler.DefineProperty(
      "RotatedOriginLeft", [this](TReader& r) { FRotatedOriginLeft = r.ReadInteger(); },
      [this](TWriter& w) { w.WriteInteger(FRotatedOriginLeft); }, FAngle != 0);
  aFiler.DefineProperty(
      "RotatedOriginTop", [this](TReader& r) { FRotatedOriginTop = r.ReadInteger(); },
      [this](TWriter& w) { w.WriteInteger(FRotatedOriginTop); }, FAngle != 0);
}

// TppLabel

TppLabel::TppLabel(TComponent* aOwner) : TppCustomText(aOwner) { SetDefaultProp("Caption", 0); }

std::string TppLabel::GetDefaultPropHint() const { return ppLoadStr(119); }

// The caption follows the user name only while both are equal. With both at Label1, renaming to
// Total changes the caption too, but a caption of Sum stays. Reading is excluded, and loading as
// well unless the component is being restored.
void TppLabel::SetUserName(const std::string& aValue) {
  const std::string old = GetUserName();
  TppCustomText::SetUserName(aValue);
  if (GetUserName() == old || IsReading()) return;
  if (IsLoading() && !HasState(ppstRestoring)) return;
  if (CaptionValue() == old) SetCaption(GetUserName());
}
