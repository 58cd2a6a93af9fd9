/*
 * Shows report pages on screen by drawing one page at a time into an off-screen bitmap scaled to
 * the viewer's zoom. A Goto call sets the page request and asks for pages; ReceivePage then copies
 * the requested page into FPage and DrawCurrentPage renders it, while skipped pages only refresh
 * the status, page counts and pending texts. DrawCurrentPage sizes the bitmap and sets the scale
 * and page offset first, because CalcDeviceRect and the drawing methods read them for their
 * positions. Text highlights and text measures refer to FPage's commands by address, so they last
 * no longer than the page on display.
 */
#include "report/devices/ppScreenDevice.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/core/Application.h"
#include "platform/core/SysUtils.h"
#include "report/text/ppPlainText.h"
#include "report/text/ppRotatedText.h"
#include "report/page/ppDraw2DBarCode.h"
#include "report/page/ppDrawBarCode.h"
#include "report/page/ppDrawCommands.h"
#include "report/page/ppDrawRichText.h"
#include "report/page/ppPublisher.h"
#include "report/devices/ppDeviceDrawing.h"
#include "report/devices/ppViewer.h"
#include "report/model/ppBorder.h"
#include "report/model/ppProducer.h"
#include "report/model/ppResourceManager.h"
#include "report/model/ppUnits.h"

IMPLEMENT_CLASSINFO(TppScreenDevice, (TClassInfo::Define<TppScreenDevice, TppRasterDevice>("TppScreenDevice")))

namespace {

// Screen pixels at 100 % zoom: at 96 pixels per inch, 25400 microns give 96. Callers multiply by
// FScaleX or FScaleY themselves.
int32_t ToPixels(int32_t aMicrons, int aDirection) {
  return static_cast<int32_t>(ppFromMMThousandths(aMicrons, TppUnitType::utScreenPixels, aDirection, nullptr));
}

int32_t RoundInt(double aValue) { return static_cast<int32_t>(Round(aValue)); }

}  // namespace

// The viewer is the owner, if the owner is one; otherwise FViewer stays null and the device draws
// without a viewer, at 100 % and in default colours. FViewer is not owned here.
TppScreenDevice::TppScreenDevice(TComponent* aOwner)
    : TppRasterDevice(aOwner), FViewer(dynamic_cast<TppViewer*>(aOwner)), FPage(std::make_unique<TppPage>()) {
  NewBitmap(FViewer ? FViewer->GetClientWidth() : 0, FViewer ? FViewer->GetClientHeight() : 0);
  GetPageRequest()->SetPageSetting(TppPageSettingType::psFirstPage);
  GetPageRequest()->SetPageRequested(1);
  // EventNotify acts on this event.
  EventMask().Include(TppEventID::evOnNoData);
}

TppScreenDevice::~TppScreenDevice() = default;

int32_t TppScreenDevice::ScreenPpi() const { return ppGetScreenPixelsPerInch(); }

bool TppScreenDevice::ReportCompleted() const { return GetPublisher() && GetPublisher()->GetReportCompleted(); }

// Replacing the bitmap destroys the old one, so a canvas or bitmap reference taken earlier dangles
// afterwards. Sides are raised to at least one pixel, since a viewer without a client area reports
// 0.
void TppScreenDevice::NewBitmap(int32_t aWidth, int32_t aHeight) {
  FBitmap = std::make_unique<TBitmap>(std::max(aWidth, 1), std::max(aHeight, 1));
}

void TppScreenDevice::StartJob() {
  TppRasterDevice::StartJob();
  SetStatus(ppLoadStr(2));
  // The map's keys are addresses of the page's commands, so it is emptied along with the page.
  FTextMeasures.clear();
  FPage->Clear();
}

void TppScreenDevice::CancelJob() {
  SetStatus(FPage->GetShortCaption());
  TppRasterDevice::CancelJob();
}

void TppScreenDevice::EndJob() {
  // The long caption waits until the publisher reports completion; until then the short one is
  // shown.
  SetStatus(ReportCompleted() ? FPage->GetLongCaption() : FPage->GetShortCaption());
  TppRasterDevice::EndJob();
}

void TppScreenDevice::Reset() {
  TppRasterDevice::Reset();
  // ResetView dereferences FViewer without a check, so it may be called only when there is a
  // viewer.
  if (FViewer) ResetView();
  GetPageRequest()->SetPageSetting(TppPageSettingType::psFirstPage);
  GetPageRequest()->SetPageRequested(1);
}

void TppScreenDevice::SetStatus(const std::string& aValue) {
  // With status disabled or unchanged, the message pump below is skipped as well.
  if (!FStatusEnabled || aValue == GetStatus()) return;
  TppRasterDevice::SetStatus(aValue);
  if (FViewer) FViewer->StatusChanged();
  // Queued input is handled here, in the middle of a job, so handlers may run and change the
  // device's state before this returns. Code that sets the status must allow for that.
  Application::ProcessMessages();
}

// The right and bottom edges are scaled from the sum of position and size, not by adding a scaled
// size, so that neighbours share an edge. At scale 0.7, a box at 11 px and 11 px wide runs from 8
// (7.7) to 15 (15.4), and a box starting at 22 px also begins at 15; rounding the width by itself
// would end the first at 16.
TRect TppScreenDevice::CalcDeviceRect(const TppDrawCommand& aCommand) const {
  const int32_t x = ToPixels(aCommand.GetLeft(), ppHorizontal);
  const int32_t y = ToPixels(aCommand.GetTop(), ppVertical);
  const int32_t w = ToPixels(aCommand.GetWidth(), ppHorizontal);
  const int32_t h = ToPixels(aCommand.GetHeight(), ppVertical);
  return TRect{RoundInt(x * FScaleX) + FPageOffset.X, RoundInt(y * FScaleY) + FPageOffset.Y,
               RoundInt((x + w) * FScaleX) + FPageOffset.X, RoundInt((y + h) * FScaleY) + FPageOffset.Y};
}

void TppScreenDevice::Redraw(TppDrawCommand* aDrawCommand) {
  // A pending text is drawn over its old value, so it must cover it.
  FOpaqueText = true;
  bool drawn = false;
  try {
    drawn = Draw(aDrawCommand);
  } catch (...) {
    // Left set, the flag would give later transparent texts a solid background.
    FOpaqueText = false;
    throw;
  }
  FOpaqueText = false;
  if (drawn && FViewer) {
    FViewer->SetPainting(true);
    FViewer->Repaint();
    FViewer->SetPainting(false);
  }
}

// Once the base class has seen the page, there are three cases: requested and skipped changes only
// the status; requested alone replaces the page on display; skipped alone updates what the
// displayed page says about the rest of the report. The combined case has to be tested first, or
// the second branch would catch it.
void TppScreenDevice::ReceivePage(TppPage* aPage) {
  TppRasterDevice::ReceivePage(aPage);
  if (ComponentState().Contains(TComponentStateItem::csDesigning)) return;
  const std::string document = aPage->GetDocumentName();
  if (GetPageIsRequested() && GetPageIsSkipped()) {
    if (ReportCompleted())
      SetStatus(ppLoadStrFormat(10, {aPage->GetAbsolutePageNo(), aPage->GetAbsolutePageCount(), document}));
    else
      SetStatus(ppLoadStrFormat(4, {aPage->GetAbsolutePageNo(), document}));
  } else if (GetPageIsRequested()) {
    FTextHighlights.clear();  // they point into the page that goes
    // The device keeps a copy, so the displayed page does not depend on the caller's page staying
    // alive.
    FPage->Assign(aPage);
    DrawCurrentPage();
    // Without a viewer the page is still drawn into the bitmap; only the status and the
    // notification are left out.
    if (!FViewer) return;
    SetStatus(ReportCompleted() ? FPage->GetLongCaption() : FPage->GetShortCaption());
    FViewer->PageReceived();
  } else if (GetPageIsSkipped()) {
    SetStatus(ppLoadStrFormat(4, {aPage->GetAbsolutePageNo(), document}));
    // A later page can carry a higher total than the page on display had when it was copied. The
    // page count belongs to a control group, so it is taken over only when both pages have the
    // same group break number.
    if (aPage->GetAbsolutePageCount() != FPage->GetAbsolutePageCount()) {
      FPage->SetAbsolutePageCount(aPage->GetAbsolutePageCount());
      if (aPage->GetControlGroupBreakNo() == FPage->GetControlGroupBreakNo()) FPage->SetPageCount(aPage->GetPageCount());
    }
    // This comes after the count update so that pending values are worked out with the new counts
    // already on the page.
    if (FPage->HasPendingValues()) {
      FPage->UpdatePendingValues(this);
      Application::ProcessMessages();
    }
  }
}

void TppScreenDevice::EventNotify(TppCommunicator* aSender, TppEventID aEventID, TraParamList* aParams) {
  TppRasterDevice::EventNotify(aSender, aEventID, aParams);
  // Only the viewer's own report counts; the same event from another sender draws nothing.
  if (aEventID == TppEventID::evOnNoData && FViewer && aSender == FViewer->GetReport())
    DrawCurrentPage();
}

void TppScreenDevice::GotoFirstPage() {
  if (GetBusy() || GetCancelled() || CurrentPageNo() == 1) return;
  GetPageRequest()->SetPageSetting(TppPageSettingType::psFirstPage);
  RequestPages();
}

void TppScreenDevice::GotoLastPage() {
  if (GetBusy() || GetCancelled()) return;
  // Before a page has arrived, number and count can both be 0; without the first test they would
  // compare equal and the request would be dropped.
  if (CurrentPageNo() != 0 && CurrentPageNo() == FPage->GetAbsolutePageCount()) return;
  GetPageRequest()->SetPageSetting(TppPageSettingType::psLastPage);
  RequestPages();
}

void TppScreenDevice::GotoPage(int32_t aPageNo) {
  if (GetBusy() || aPageNo == CurrentPageNo()) return;
  // The setting and the number must both be in place before RequestPages is called.
  GetPageRequest()->SetPageSetting(TppPageSettingType::psSinglePage);
  GetPageRequest()->SetPageRequested(aPageNo);
  RequestPages();
}

int32_t TppScreenDevice::CurrentPageNo() const { return FPage->GetAbsolutePageNo(); }

void TppScreenDevice::CancelReport() {
  if (FViewer && FViewer->GetReport()) FViewer->GetReport()->Cancel();
}

// Takes bitmap coordinates, so the result depends on the scale and offset of the last
// DrawCurrentPage. All four edges count as inside; where two commands touch, the earlier one in
// the list wins. The command found belongs to FPage and must not be kept once another page
// arrives.
TppDrawCommand* TppScreenDevice::FindClickableCommand(int32_t aX, int32_t aY) const {
  for (TppDrawCommand* command : FPage->ClickableDrawCommands()) {
    const TRect r = CalcDeviceRect(*command);
    if (aX >= r.Left && aX <= r.Right && aY >= r.Top && aY <= r.Bottom) return command;
  }
  return nullptr;
}

void TppScreenDevice::ResetView() {
  // The highlights point at the commands freed on the next line, so they go first.
  FTextHighlights.clear();
  FPage->FreeDrawCommands();
  NewBitmap(FViewer->GetClientWidth(), FViewer->GetClientHeight());
  // With the commands gone, the printer setup still gives the empty page the report's paper size
  // to be drawn at.
  if (FViewer->GetReport()) FPage->GetPrinterSetup()->Assign(FViewer->GetReport()->GetPrinterSetup());
  DrawCurrentPage();
  FViewer->Repaint();
}

// Zoom.

int32_t TppScreenDevice::PageWidthPixels() const { return FPage->GetPageDef()->GetScreenWidth(); }
int32_t TppScreenDevice::PageHeightPixels() const { return FPage->GetPageDef()->GetScreenHeight(); }

// The zoom in percent for the viewer's setting. It divides by the page's width and height, so both
// must be positive; DrawCurrentPage checks this before it calls SizePage.
int32_t TppScreenDevice::CalcZoom() {
  if (!FViewer) return 100;
  const double pw = PageWidthPixels(), ph = PageHeightPixels();
  const int32_t ppi = ScreenPpi();
  switch (FViewer->GetZoomSetting()) {
    case TppZoomSettingType::zs100Percent:
      return 100;
    case TppZoomSettingType::zsPercentage:
      return FViewer->GetZoomPercentage();
    case TppZoomSettingType::zsPageWidth: {
      // Leaves a margin on both sides and a further strip free. At 96 pixels per inch and a client
      // width of 838, 838 - 24 - 14 = 800; a page of 816 by 1056 then gets a height of 1035, which
      // is 98 %.
      const int32_t width = FViewer->GetClientWidth() - 2 * RoundInt(ppi * 0.125) - RoundInt(ppi * 0.1458);
      const int32_t height = RoundInt(width * ph / pw);
      return RoundInt(height / ph * 100);
    }
    case TppZoomSettingType::zsWholePage: {
      const int32_t bitmapWidth = FViewer->GetClientWidth(), bitmapHeight = FViewer->GetClientHeight();
      const int32_t step = RoundInt(ppi * 0.25);
      // Starts from the full client height less a margin above and below, then takes off one step
      // at a time until the width fits too. At 96 pixels per inch, a client area of 500 by 800 and
      // a page of 816 by 1056, the height goes from 752 (width 581) down to 632 (width 488), which
      // gives 60 %.
      int32_t height = bitmapHeight - 2 * step;
      int32_t width = RoundInt(height * pw / ph);
      // Requiring a height above one step keeps the subtraction from reaching zero.
      while (2 * step < bitmapWidth && 2 * step < bitmapHeight && width >= bitmapWidth && height > step) {
        height -= step;
        width = RoundInt(height * pw / ph);
      }
      // In a very low viewer the height can be zero or negative; the zoom still stays at 1 % or
      // more.
      return std::max(1, RoundInt(height / ph * 100));
    }
  }
  return 100;
}

// Computes the page's pixel size and makes a bitmap that holds it with a margin around it, and
// never smaller than the viewer's client area, so the page can be centred.
void TppScreenDevice::SizePage() {
  const int32_t zoom = CalcZoom();
  const int32_t pw = PageWidthPixels(), ph = PageHeightPixels();
  FPageHeight = RoundInt(ph * zoom / 100.0);
  FPageWidth = RoundInt(pw * zoom / 100.0);
  const int32_t margin = 2 * RoundInt(ScreenPpi() * 0.125);
  if (FViewer)
    NewBitmap(std::max(FViewer->GetClientWidth(), FPageWidth + margin),
              std::max(FViewer->GetClientHeight(), FPageHeight + margin));
  else
    NewBitmap(pw + margin, ph + margin);
  // Recomputed from the rounded height, so it tells the zoom really drawn.
  FZoomPercentage = RoundInt(static_cast<double>(FPageHeight) / ph * 100);
}

// Zeros for a text that has no entry, which includes rotated ones: DrawRotatedText records no
// measures.
TppScreenDevice::TTextMeasures TppScreenDevice::GetTextMeasures(const TppDrawText& aText) const {
  const auto found = FTextMeasures.find(&aText);
  return found == FTextMeasures.end() ? TTextMeasures{} : found->second;
}

// Order matters: SizePage replaces the bitmap, so the canvas is fetched after it, and scale and
// offset must be set before the event and DrawPage, which rely on CalcDeviceRect. A page without a
// size leaves the old bitmap as it is, but the measures are gone.
void TppScreenDevice::DrawCurrentPage() {
  FTextMeasures.clear();
  if (PageWidthPixels() <= 0 || PageHeightPixels() <= 0) return;
  SizePage();
  TCanvas& canvas = GetCanvas();
  canvas.Brush().SetColor(FViewer ? FViewer->GetColor() : clBtnShadow);
  canvas.FillRect(TRect{0, 0, FBitmap->GetWidth(), FBitmap->GetHeight()});
  const int32_t left = (FBitmap->GetWidth() - FPageWidth) / 2;
  const int32_t top = (FBitmap->GetHeight() - FPageHeight) / 2;
  canvas.Brush().SetColor(FViewer ? FViewer->GetPageColor() : clWhite);
  canvas.Rectangle(left, top, left + FPageWidth, top + FPageHeight);
  // Taken from the rounded page size rather than from the zoom, so that the page's far edge falls
  // exactly on the edge of the rectangle drawn above.
  FScaleX = static_cast<double>(FPageWidth) / PageWidthPixels();
  FScaleY = static_cast<double>(FPageHeight) / PageHeightPixels();
  FPageOffset = TPoint{left, top};
  SendEventNotify(this, TppEventID::evBeforePageDraw, nullptr);
  DrawPage(FPage.get());
  SendEventNotify(this, TppEventID::evAfterPageDraw, nullptr);
  if (OnPageDrawn) OnPageDrawn(this);
}

// Drawing.

bool TppScreenDevice::DrawShape(const TppDrawShape& aCommand) {
  TCanvas& canvas = GetCanvas();
  canvas.Pen().Assign(*aCommand.GetPen());
  canvas.Brush().Assign(*aCommand.GetBrush());
  // Set after Assign, which would otherwise put the unzoomed width back.
  canvas.Pen().SetWidth(RoundInt(aCommand.GetPen()->GetWidth() * FScaleX));
  const TRect& r = CalcDeviceRect(aCommand);
  switch (aCommand.GetShapeType()) {
    case TShapeType::stRectangle:
      canvas.Rectangle(r);
      break;
    case TShapeType::stRoundRect:
      canvas.RoundRect(r.Left, r.Top, r.Right, r.Bottom,
                       RoundInt(ToPixels(aCommand.GetXCornerRound(), ppHorizontal) * FScaleX),
                       RoundInt(ToPixels(aCommand.GetYCornerRound(), ppVertical) * FScaleY));
      break;
    case TShapeType::stEllipse:
      canvas.Ellipse(r);
      break;
    // Other shape types draw nothing but still count as drawn.
    default:
      break;
  }
  return true;
}

bool TppScreenDevice::DrawLine(const TppDrawLine& aCommand) {
  // Screen resolution times scale is the effective resolution: 96 at scale 0.5 makes a line as
  // thick as on a 48 pixels per inch device.
  const int32_t thickness = ppLineThickness(ScreenPpi() * FScaleX, aCommand.GetWeight());
  TRect r = CalcDeviceRect(aCommand);
  const TppBorderPositionType side = ppLineSide(aCommand.GetLinePosition());
  // The rectangle's bottom and right lie one past its last pixel, so a line on those sides is
  // moved in by one.
  if (side == TppBorderPositionType::bpBottom) --r.Bottom;
  if (side == TppBorderPositionType::bpRight) --r.Right;
  TCanvas& canvas = GetCanvas();
  canvas.Pen().Assign(*aCommand.GetPen());
  // The thickness is passed on as a number, so the pen itself stays one pixel wide.
  canvas.Pen().SetWidth(1);
  ppDrawLineStrokes(canvas, r, side, thickness, aCommand.GetLineStyle() == TppLineStyleType::lsDouble, 2 * thickness);
  return true;
}

bool TppScreenDevice::DrawImage(const TppDrawImage& aCommand) {
  if (aCommand.GetPicture() && aCommand.GetPicture()->GetGraphic()) DrawGraphic(aCommand);
  return true;
}

// Bars are drawn at the zoomed screen resolution so that every module is whole
// pixels; a copy is encoded, the page's command stays as it is.
bool TppScreenDevice::DrawBarCode(const TppDrawBarCode& aCommand) {
  const TRect r = CalcDeviceRect(aCommand);
  TCanvas& canvas = GetCanvas();
  // The background covers the whole rectangle, border area included, so it has to come before the
  // bars and the border.
  if (!aCommand.GetTransparent()) ppFillSolid(canvas, aCommand.GetColor(), r);
  const TPoint origin = InsideBorder(aCommand);
  TppDrawBarCode copy;
  copy.Assign(&aCommand);
  copy.DrawTo(canvas, origin.X, origin.Y, TPoint{RoundInt(ScreenPpi() * FScaleX), RoundInt(ScreenPpi() * FScaleY)});
  DrawBorder(aCommand, r);
  return true;
}

// The symbol is painted at the zoomed screen resolution, inside the border's top and left lines.
bool TppScreenDevice::Draw2DBarCode(const TppDraw2DBarCode& aCommand) {
  aCommand.PaintTo(GetCanvas(), InsideBorder(aCommand),
                   TPoint{RoundInt(ScreenPpi() * FScaleX), RoundInt(ScreenPpi() * FScaleY)});
  DrawBorder(aCommand, CalcDeviceRect(aCommand));
  return true;
}

// The text is laid out as on paper and drawn at the zoomed screen resolution, inside the border.
bool TppScreenDevice::DrawRichText(const TppDrawRichText& aCommand) {
  const TRect r = CalcDeviceRect(aCommand);
  const TPoint inside = InsideBorder(aCommand);
  // Only the top left corner moves in; the right and bottom edges stay those of the whole
  // rectangle.
  aCommand.DrawTo(GetCanvas(), TRect{inside.X, inside.Y, r.Right, r.Bottom},
                  TPoint{RoundInt(ScreenPpi() * FScaleX), RoundInt(ScreenPpi() * FScaleY)});
  DrawBorder(aCommand, r);
  return true;
}

// Each side moves the corner only if its line is drawn: with a border 2 pixels thick on the top
// side alone, the corner goes down by 2 and not to the right.
TPoint TppScreenDevice::InsideBorder(const TppDrawCommand& aCommand) const {
  const TRect r = CalcDeviceRect(aCommand);
  const TppBorder* border = aCommand.GetBorder();
  const bool bordered = border && border->GetVisible();
  const int32_t thickness = bordered ? BorderThickness(*border) : 0;
  const TppBorderPositions sides = bordered ? border->GetBorderPositions() : TppBorderPositions{};
  return TPoint{r.Left + (sides.Contains(TppBorderPositionType::bpLeft) ? thickness : 0),
                r.Top + (sides.Contains(TppBorderPositionType::bpTop) ? thickness : 0)};
}

void TppScreenDevice::DrawGraphic(const TppDrawImage& aCommand) {
  TGraphic& graphic = *aCommand.GetPicture()->GetGraphic();
  const int32_t gw = graphic.GetWidth(), gh = graphic.GetHeight();
  // An empty graphic has no proportions to fit, so it is left out together with its border.
  if (gw == 0 || gh == 0) return;
  TCanvas& canvas = GetCanvas();
  // Combining with AND leaves the background as it is under white pixels, which makes white look
  // transparent.
  canvas.SetCopyMode(aCommand.GetTransparent() ? cmSrcAnd : cmSrcCopy);
  const TRect r = CalcDeviceRect(aCommand);
  TRect target = r;
  if (aCommand.GetStretch()) {
    if (aCommand.GetMaintainAspectRatio()) target = ppFitPicture(r, gw, gh, aCommand.GetCenter());
    canvas.StretchDraw(target, graphic);
  } else {
    int32_t dx = 0, dy = 0;
    if (aCommand.GetCenter()) {
      // The spare room is halved at 100 % and zoomed afterwards: a box of 200 px and a picture of
      // 100 px at scale 0.5 give an offset of 25. A picture larger than its box gets a negative
      // offset and is cut on both sides by the clip below.
      dx = static_cast<int32_t>((ToPixels(aCommand.GetWidth(), ppHorizontal) - gw) / 2 * FScaleX);
      dy = static_cast<int32_t>((ToPixels(aCommand.GetHeight(), ppVertical) - gh) / 2 * FScaleY);
    }
    target = TRect{r.Left + dx, r.Top + dy, r.Left + dx + static_cast<int32_t>(gw * FScaleX),
                   r.Top + dy + static_cast<int32_t>(gh * FScaleY)};
    canvas.IntersectClipRect(r);
    canvas.StretchDraw(target, graphic);
    canvas.ResetClip();
  }
  // The canvas is shared by all commands, so the copy mode must not leak into the next one.
  canvas.SetCopyMode(cmSrcCopy);
  // The border follows the picture as placed, which may differ from the command's own box.
  DrawBorder(aCommand, target);
}

void TppScreenDevice::DrawBorder(const TppDrawCommand& aCommand, const TRect& aRect) {
  const TppBorder* border = aCommand.GetBorder();
  if (!border || !border->GetVisible()) return;
  const int32_t thickness = BorderThickness(*border);
  ppDrawBorderStrokes(GetCanvas(), *border, aRect, thickness, thickness, aRect.Bottom + 1);
}

// The horizontal scale serves all four sides, so they come out equally thick.
int32_t TppScreenDevice::BorderThickness(const TppBorder& aBorder) const {
  return ppLineThickness(ScreenPpi() * FScaleX, aBorder.GetWeight());
}

// The command's font at the zoom, on the canvas.
void TppScreenDevice::SelectTextFont(const TppDrawText& aCommand) {
  TFont& font = GetCanvas().Font();
  font.Assign(*aCommand.GetFont());
  font.SetName(TppDeviceSubstitutions::SubstituteFont(aCommand.GetFont()->GetName()));
  const int32_t height = RoundInt(aCommand.GetFont()->GetHeight() * FScaleY);
  // A height of 0 would make the system pick a default size, so a font zoomed down to nothing
  // becomes one pixel: -13 at scale 0.02 rounds to 0 and is set to -1.
  font.SetHeight(height == 0 ? -1 : height);
}

namespace {

// One pixel smaller; false when the font is already one pixel high.
bool ShrinkFont(TFont& aFont) {
  const int32_t height = aFont.GetHeight();
  if (std::abs(height) <= 1) return false;
  // The sign tells how the height is measured, so it is kept: -12 becomes -11 and 12 becomes 11.
  aFont.SetHeight(height < 0 ? height + 1 : height - 1);
  return true;
}

// Behind found texts: every match of the page, and the one the search stands on.
constexpr TColor kFoundColor = clYellow;
constexpr TColor kCurrentFoundColor = clAqua;

}  // namespace

// How a text's lines go into its rectangle.
struct TppScreenDevice::TTextLayout {
  // Only a view of the command's lines; the command must outlive the layout.
  std::span<const TppDrawText::TLine> Lines;
  TRect Rect;
  int32_t LineHeight = 0;
  // How many lines are drawn, which can be fewer than Lines holds when a memo does not fit.
  size_t LineCount = 0;
  int32_t TabCount = 0;
  TppTabPositions Tabs{};
  bool Memo = false;

  // Measures with the font now on the canvas, so the result changes after ShrinkFont.
  int32_t WidthOf(TCanvas& aCanvas, const std::string& aLine) const {
    return TppPlainText::GetTabbedTextWidth(aCanvas, aLine, TabCount, Tabs);
  }
};

void TppScreenDevice::FillTextBackground(const TppDrawText& aCommand, const TRect& aRect) {
  if (!aCommand.GetTransparent() || FOpaqueText) ppFillSolid(GetCanvas(), aCommand.GetColor(), aRect);
}

// Zooming rounds box and font separately, so a box can end up lower than its line: 14 pixels for a
// line of 16 is extended to 16.
TRect TppScreenDevice::TextRect(const TppDrawText& aCommand, int32_t aLineHeight) const {
  TRect r = CalcDeviceRect(aCommand);
  if (aCommand.GetAutoSize() && !aCommand.GetWordWrap() && !aCommand.GetText().empty())
    r.Bottom = std::max(r.Bottom, r.Top + aLineHeight);
  return r;
}

bool TppScreenDevice::DrawText(const TppDrawText& aCommand) {
  if (aCommand.GetAngle() != 0) {
    DrawRotatedText(aCommand);
    return true;
  }
  // The line height below comes from the metrics of the font selected here.
  SelectTextFont(aCommand);
  const TTextMetric metrics = GetCanvas().GetTextMetrics();
  TTextLayout layout;
  layout.Lines = aCommand.GetShownLines();
  layout.LineCount = layout.Lines.size();
  layout.LineHeight = std::max(1, metrics.tmExternalLeading + metrics.tmHeight);
  layout.Rect = TextRect(aCommand, layout.LineHeight);
  DrawTextLines(aCommand, layout);
  return true;
}

// A memo's lines keep their tab stops and are fitted into its box: lines too wide shrink the
// font; lines too tall give up their leading first, then font size, then the lines below.
bool TppScreenDevice::DrawMemoText(const TppDrawText& aCommand) {
  if (aCommand.GetAngle() != 0) {
    DrawRotatedText(aCommand);
    return true;
  }
  TCanvas& canvas = GetCanvas();
  SelectTextFont(aCommand);
  int32_t gap = ToPixels(aCommand.GetLeading(), ppVertical);
  // Reads the gap and the metrics afresh on each call, so it follows the changes made while
  // fitting.
  const auto heightOfLines = [&] { return std::max(1, gap + canvas.GetTextMetrics().tmHeight); };
  TTextLayout layout;
  layout.Memo = true;
  layout.Lines = aCommand.GetLines();
  layout.LineCount = layout.Lines.size();
  layout.Rect = TextRect(aCommand, heightOfLines());
  const TRect& r = layout.Rect;

  std::vector<std::string> stops;
  const TStringList& positions = *aCommand.GetTabStopPositions();
  for (int i = 0; i < positions.Count(); ++i) stops.push_back(positions[i]);
  TppPlainText::ConvertTabStops(TppUnitType::utScreenPixels, stops, nullptr, layout.TabCount, layout.Tabs);
  // The stops were converted at 100 %; they are zoomed before the first width is measured, since
  // WidthOf uses them.
  for (int32_t i = 0; i < layout.TabCount; ++i) layout.Tabs[i] = RoundInt(layout.Tabs[i] * FScaleX);
  // Each line is measured once, with the font as the lines before it left it, and takes at most
  // one pixel off. What still sticks out is cut by the clip in DrawTextLines.
  for (const TppDrawText::TLine& line : layout.Lines)
    if (layout.WidthOf(canvas, line.Text) > r.Width() && !ShrinkFont(canvas.Font())) break;
  layout.LineHeight = heightOfLines();
  if (!layout.Lines.empty()) {
    const auto count = static_cast<int32_t>(layout.Lines.size());
    const int32_t share = RoundInt(static_cast<double>(r.Height()) / count);
    // Differences of up to a tenth come from rounding at the zoom and are absorbed in the line
    // step, without touching the font. In a box 100 high, 7 lines get a share of 14; a line height
    // of 15 is off by 1, within 1.5, so 14 is used.
    if (std::abs(share - layout.LineHeight) <= layout.LineHeight / 10.0) {
      layout.LineHeight = std::max(1, share);
    } else {
      // Does not run when there is room to spare; the natural line height is then kept. With 10
      // lines in 100 pixels, a gap of 2 and a font 12 high, the height goes from 14 to 12 by using
      // up the gap, and then the font shrinks until 10 is reached. It ends at the latest when the
      // font is one pixel high.
      while (r.Height() / count < layout.LineHeight) {
        if (gap > 0)
          --gap;
        else if (!ShrinkFont(canvas.Font()))
          break;
        layout.LineHeight = heightOfLines();
      }
      if (r.Height() / count < layout.LineHeight)
        layout.LineCount = std::min(layout.Lines.size(), static_cast<size_t>(r.Height() / layout.LineHeight) + 1);
    }
  }
  DrawTextLines(aCommand, layout);
  return true;
}

// Expects the final font on the canvas and changes the layout's rectangle. Background, highlights,
// text and border are painted in that order, each over the one before.
void TppScreenDevice::DrawTextLines(const TppDrawText& aCommand, TTextLayout& aLayout) {
  TCanvas& canvas = GetCanvas();
  const TTextMetric metrics = canvas.GetTextMetrics();
  const bool memo = aLayout.Memo;
  TRect& r = aLayout.Rect;
  const TppBorder* border = aCommand.GetBorder();
  const bool bordered = border && border->GetVisible();
  const int32_t thickness = bordered ? BorderThickness(*border) : 0;
  const TppBorderPositions sides = bordered ? border->GetBorderPositions() : TppBorderPositions{};
  const auto side = [&](TppBorderPositionType aSide) { return sides.Contains(aSide) ? thickness : 0; };
  // An auto-sized box takes the width of its widest line plus its side borders, and alignment
  // tells which edge stays put. For a box from 100 to 200 and a width of 60, alignment 1 gives 140
  // to 200, 2 gives 120 to 180, and the others 100 to 160.
  if (aCommand.GetAutoSize()) {
    int32_t widest = 0;
    for (size_t i = 0; i < aLayout.LineCount; ++i)
      widest = std::max(widest, aLayout.WidthOf(canvas, aLayout.Lines[i].Text));
    const int32_t width = widest + side(TppBorderPositionType::bpLeft) + side(TppBorderPositionType::bpRight);
    switch (aCommand.GetAlignment()) {
      case 1: r.Left = r.Right - width; break;
      case 2: r.Left += RoundInt((r.Width() - width) / 2.0); r.Right = r.Left + width; break;
      default: r.Right = r.Left + width; break;
    }
  }
  const int32_t lineHeight = aLayout.LineHeight;
  if (bordered) {
    if (aCommand.GetAutoSize())
      r.Bottom = r.Top + static_cast<int32_t>(aLayout.LineCount) * lineHeight + side(TppBorderPositionType::bpTop) +
                 side(TppBorderPositionType::bpBottom);
    if (memo) r.Bottom += metrics.tmDescent;
  }

  FillTextBackground(aCommand, r);
  // With a clear brush the text does not paint its own background over the fill or the highlights.
  canvas.Brush().SetStyle(TBrushStyle::bsClear);

  const TppTextAlignment alignment = aCommand.GetTextAlignment();
  // Keeps text off the border line: left-justified text moves right by the thickness,
  // right-justified text moves left, each only if that side has a line. Full justification uses
  // the shift on both sides whichever lines are drawn; centred text stays put. A memo adds 500
  // microns, zoomed.
  int32_t shift = 0;
  if (bordered) {
    shift = thickness + (memo ? RoundInt(ToPixels(500, ppHorizontal) * FScaleX) : 0);
    const bool left = alignment == TppTextAlignment::taLeftJustified && sides.Contains(TppBorderPositionType::bpLeft);
    const bool right = alignment == TppTextAlignment::taRightJustified && sides.Contains(TppBorderPositionType::bpRight);
    shift = left || alignment == TppTextAlignment::taFullJustified ? shift : right ? -shift : 0;
  }
  if (memo) canvas.IntersectClipRect(r);
  int32_t y = r.Top + side(TppBorderPositionType::bpTop);
  for (size_t i = 0; i < aLayout.LineCount; ++i, y += lineHeight) {
    const TppDrawText::TLine& drawn = aLayout.Lines[i];
    const std::string* line = &drawn.Text;
    std::string justified;
    const TRect lineRect{r.Left, y, r.Right, std::min(y + lineHeight, r.Bottom)};
    int32_t x = r.Left;
    switch (alignment) {
      case TppTextAlignment::taRightJustified:
        x = r.Right - aLayout.WidthOf(canvas, *line);
        break;
      case TppTextAlignment::taCentered:
        x = r.Left + RoundInt((r.Width() - aLayout.WidthOf(canvas, *line)) / 2.0 - 0.5);
        break;
      case TppTextAlignment::taFullJustified:
        if (ppJustifiesLine(*line, drawn.ParagraphEnd, aCommand.GetForceJustifyLastLine())) {
          const TRect box{r.Left + shift, y, r.Right - shift, lineRect.Bottom};
          // Justifying may change the string, so it works on a copy and the command keeps its
          // text.
          justified = *line;
          TppPlainText::JustifyLine(canvas, box, aLayout.Tabs, aLayout.TabCount, justified);
          line = &justified;
        }
        break;
      default:
        break;
    }
    x += shift;
    // Painted before the text so that it lies behind it. It gets the original line, not the
    // justified copy, because the matches are counted in bytes of the original.
    MarkFoundText(aCommand, i, drawn.Text, x, lineRect, aLayout);
    // A memo relies on the clip set above and needs its tab stops. An auto-sized text without
    // wrapping is written unclipped; other text is cut to its line's rectangle.
    if (memo)
      canvas.TabbedTextOut(x, y, *line, aLayout.TabCount, aLayout.Tabs, x);
    else if (aCommand.GetAutoSize() && !aCommand.GetWordWrap())
      canvas.TextOut(x, y, *line);
    else
      canvas.TextRect(lineRect, x, y, *line);
    // The extra spacing stays on the canvas until reset and would stretch the following lines.
    canvas.SetTextJustification(0, 0);
  }
  if (memo) canvas.ResetClip();
  // A redraw of the same command overwrites its entry. Line step and width are converted from
  // bitmap pixels, so they vary with the zoom.
  FTextMeasures[&aCommand] = {metrics.tmHeight,
                              ppToMMThousandths(TppUnitType::utScreenPixels, ppVertical, nullptr, lineHeight),
                              ppToMMThousandths(TppUnitType::utScreenPixels, ppHorizontal, nullptr, r.Width())};
  DrawBorder(aCommand, r);
}

void TppScreenDevice::MarkFoundText(const TppDrawText& aCommand, size_t aLine, const std::string& aText, int32_t aX,
                                    const TRect& aLineRect, const TTextLayout& aLayout) {
  TCanvas& canvas = GetCanvas();
  for (const TppTextHighlight& found : FTextHighlights) {
    // A match that runs past the end of the line is skipped; substr would throw for a start beyond
    // it.
    if (found.Command != &aCommand || found.Line != aLine || found.Start + found.Length > aText.size()) continue;
    // Both edges are measured from the start of the line, so tabs before the match count: start 4
    // and length 3 measure the first 4 and the first 7 bytes.
    const int32_t left = aX + aLayout.WidthOf(canvas, aText.substr(0, found.Start));
    const int32_t right = aX + aLayout.WidthOf(canvas, aText.substr(0, found.Start + found.Length));
    canvas.Brush().SetColor(found.Current ? kCurrentFoundColor : kFoundColor);
    canvas.Brush().SetStyle(TBrushStyle::bsSolid);
    canvas.FillRect(TRect{left, aLineRect.Top, right, aLineRect.Bottom});
  }
  // FillRect needed a solid brush; the text that follows needs the clear one again.
  canvas.Brush().SetStyle(TBrushStyle::bsClear);
}

void TppScreenDevice::DrawRotatedText(const TppDrawText& aCommand) {
  TCanvas& canvas = GetCanvas();
  // The origin is placed in page units with the font at 100 %, then zoomed.
  TFont unzoomed;
  unzoomed.Assign(*aCommand.GetFont());
  unzoomed.SetName(TppDeviceSubstitutions::SubstituteFont(aCommand.GetFont()->GetName()));
  const std::string text = aCommand.GetText();
  const int angle = aCommand.GetAngle();
  const int alignment = aCommand.GetAlignment();
  const TRect r = CalcDeviceRect(aCommand);
  TPoint origin{aCommand.GetRotatedOriginLeft(), aCommand.GetRotatedOriginTop()};
  // An auto-sized text uses the origin stored in the command; for a fixed box it is worked out
  // from the box and alignment.
  if (!aCommand.GetAutoSize())
    TppRotatedText::CalcOrigin(canvas, text, unzoomed, aCommand.GetWidth(), aCommand.GetHeight(), angle, false,
                               alignment, aCommand.GetBorder(), origin);
  // The origin is relative to the text's box, in microns: 25400 at 96 pixels per inch and scale
  // 0.5 lands 48 pixels from the box's left edge.
  origin = TPoint{r.Left + RoundInt(ToPixels(origin.X, ppHorizontal) * FScaleX),
                  r.Top + RoundInt(ToPixels(origin.Y, ppVertical) * FScaleY)};
  SelectTextFont(aCommand);
  TFont font;
  font.Assign(canvas.Font());
  if (aCommand.GetAutoSize()) {
    // Measured at the zoom, the text may need a box of another size than the page's.
    TRect bounds;
    TppRotatedText::CalcBounds(canvas, text, font, aCommand.GetWidth(), aCommand.GetHeight(), angle, true,
                               alignment, aCommand.GetBorder(), 0, 0, bounds);
    const int32_t width = ToPixels(bounds.Right, ppHorizontal), height = ToPixels(bounds.Bottom, ppVertical);
    if ((width != r.Width() || height != r.Height()) && alignment != 0)
      origin = TppRotatedText::AlignOrigin(origin, angle, alignment, r.Width() - width, r.Height() - height);
  }
  FillTextBackground(aCommand, r);
  const TppBorder* border = aCommand.GetBorder();
  // The origin moves inside the left and top lines, which DrawBorder paints last and would
  // otherwise lay over the text.
  if (border && border->GetVisible()) {
    const int32_t thickness = BorderThickness(*border);
    const TppBorderPositions sides = border->GetBorderPositions();
    if (sides.Contains(TppBorderPositionType::bpLeft)) origin.X += thickness;
    if (sides.Contains(TppBorderPositionType::bpTop)) origin.Y += thickness;
  }
  TppRotatedText::TextRect(canvas, font, r, origin.X, origin.Y, angle, text);
  DrawBorder(aCommand, r);
}

void ppRegisterScreenDevice() { ppRegisterDeviceClass<TppScreenDevice>(); }
void ppUnregisterScreenDevice() { ppUnregisterDeviceClass<TppScreenDevice>(); }
