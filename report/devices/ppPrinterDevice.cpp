/*
 * Prints pages by drawing their commands on the printer's canvas, repeated for the copies wanted.
 * StartJob begins the document and takes its canvas; ReceivePage then runs StartPrinterPage,
 * DrawPage and EndPrinterPage for a requested page. The drawing methods turn microns into printer
 * pixels with the origin and resolution that StartPrinterPage stores, so they depend on a page
 * having been started. EndJob closes the document, unless collated copies remain, in which case it
 * asks for the pages again and the job goes on.
 */
#include "report/devices/ppPrinterDevice.h"

#include <algorithm>

#include "platform/core/Application.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Metafile.h"
#include "report/devices/ppDeviceDrawing.h"
#include "report/model/ppBorder.h"
#include "report/model/ppDeviceCanvas.h"
#include "report/model/ppForms.h"
#include "report/model/ppResourceManager.h"
#include "report/model/ppUnits.h"
#include "report/page/ppDraw2DBarCode.h"
#include "report/page/ppDrawBarCode.h"
#include "report/page/ppDrawRichText.h"
#include "report/page/ppDrawCommands.h"
#include "report/page/ppPublisher.h"
#include "report/text/ppPlainText.h"
#include "report/text/ppRotatedText.h"

IMPLEMENT_CLASSINFO(TppPrinterDevice, (TClassInfo::Define<TppPrinterDevice, TppRasterDevice>("TppPrinterDevice")
                                           .Property("Printer", &TppPrinterDevice::GetPrinter, nullptr)))

// Printer devices share one stack: a section's own job takes the pages from the
// report's job while it prints (its device is the newest).
TppPrinterDevice::TppPrinterDevice(TComponent* aOwner)
    : TppRasterDevice(aOwner), FPrinter(std::make_unique<TppPrinter>()) {
  SetStackable(true);
  SetStackName(DeviceName());
}

TppPrinterDevice::~TppPrinterDevice() {
  // A device freed in the middle of a job prints nothing.
  if (GetBusy()) FPrinter->AbortDoc();
}

// Job and copies.

void TppPrinterDevice::StartJob() {
  // A second start during a job must not begin another document or set FFirstPage again, which
  // would restart the count of copies.
  if (GetBusy()) return;
  TppRasterDevice::StartJob();
  ShowPageStatus(nullptr);
  // With FBeginsDocument off the job draws on the printer's canvas as it stands, without opening a
  // document; FEndsDocument does the same for the closing in EndJob and CancelJob.
  if (FBeginsDocument) FPrinter->BeginDoc();
  FCanvas = FPrinter->GetCanvas();
  FFirstPage = true;
}

void TppPrinterDevice::ReceivePage(TppPage* aPage) {
  TppRasterDevice::ReceivePage(aPage);
  if (!GetBusy() || GetCancelled() || !GetPageIsRequested()) return;
  ShowPageStatus(aPage);
  if (GetPageIsSkipped()) return;
  const TppPrinterSetup& setup = FPrinter->GetPrinterSetup();
  // Repeats the single page for uncollated copies: 3 copies of two pages come out as 1 1 1 2 2 2.
  // Collated copies repeat the whole run through CopiesComplete, and delegated ones are not
  // repeated here. A count of 0 or less still prints the page once.
  const int32_t copies =
      setup.GetCollation() || setup.GetDelegateCopies() ? 1 : std::max(1, aPage->GetPrinterSetup()->GetCopies());
  FLastPageNo = aPage->GetAbsolutePageNo();
  for (int32_t copy = 0; copy < copies; ++copy) {
    StartPrinterPage(aPage);
    DrawPage(aPage);
    EndPrinterPage(aPage);
  }
}

void TppPrinterDevice::StartPrinterPage(TppPage* aPage) {
  // The number of collated passes is taken once per job, before the page's own setup replaces the
  // printer's below. Taking it again on a later pass would refill the counter, and the job would
  // never end.
  if (FFirstPage) {
    const TppPrinterSetup& setup = FPrinter->GetPrinterSetup();
    if (setup.GetCollation()) FCopyPassesLeft = std::max(1, setup.GetCopies());
    FFirstPage = false;
  }
  // A page of another paper, orientation or bin changes the job settings before it starts.
  FPrinter->SetPrinterSetup(*aPage->GetPrinterSetup());
  FPrinter->NewPage();
  // Offsets and resolution are read after the setup has changed and the page has begun, since
  // another paper or orientation can alter them.
  const TppCustomPrinter::TPageOffsets offsets = FPrinter->GetPageOffsets();
  // Positions on the page are measured from its edge, those on the canvas from the page offsets.
  // With an offset of 100 the origin is -100, and a command 150 pixels from the edge lands at 50.
  FPageOrigin = TPoint{-offsets.X, -offsets.Y};
  const TppCustomPrinter::TPoint ppi = FPrinter->GetPixelsPerInch();
  FResolution = TPoint{ppi.X, ppi.Y};
  // Called once origin and resolution are set and before any command is drawn, so what a handler
  // draws lies beneath the page's content.
  if (BeforePrintPage) BeforePrintPage(this, aPage);
}

void TppPrinterDevice::EndPrinterPage(TppPage* aPage) {
  FPrinter->EndPage();
  if (AfterPrintPage) AfterPrintPage(this, aPage);
}

void TppPrinterDevice::EndJob() {
  // CopiesComplete does more than answer: it uses up one pass and asks for the pages again. When
  // it returns false the job stays open and EndJob is expected once more after those pages.
  if (!GetBusy() || !CopiesComplete()) return;
  try {
    if (FEndsDocument) FPrinter->EndDoc();
  } catch (...) {
    // A failed end of the document still closes the job, so that the device can start another one.
    // Without a canvas Draw turns commands away.
    FCanvas = nullptr;
    TppRasterDevice::EndJob();
    throw;
  }
  FCanvas = nullptr;
  TppRasterDevice::EndJob();
}

bool TppPrinterDevice::CopiesComplete() {
  // For 3 copies the counter starts at 3. The first two calls lower it to 2 and then 1 and ask for
  // another run; the third finds 1 and lets the job end.
  if (FCopyPassesLeft <= 1) return true;
  --FCopyPassesLeft;
  // Each copy of a two-sided job starts on a sheet of its own.
  if (FPrinter->GetPrinterSetup().GetDuplex() != TppDuplexType::dpNone && FLastPageNo % 2 == 1) {
    // An empty page takes the back of the last sheet: after page 5 it fills the sixth side, and
    // the next copy begins on a front.
    FPrinter->NewPage();
    FPrinter->EndPage();
  }
  RequestPages();
  return false;
}

// The whole document is handed to the printing system when it ends, so a
// cancelled job is dropped rather than delivered with the pages so far.
void TppPrinterDevice::CancelJob() {
  if (FEndsDocument) FPrinter->AbortDoc();
  FCanvas = nullptr;
  // Passes left over from the cancelled job would otherwise keep the next job from ending.
  FCopyPassesLeft = 1;
  TppRasterDevice::CancelJob();
}

void TppPrinterDevice::ShowPageStatus(TppPage* aPage) {
  auto* dialog = dynamic_cast<TppCustomCancelDialog*>(GetCancelDialog());
  // A device without a publisher counts as having a complete report. The page count is shown only
  // then, and a page skipped before that leaves the dialog's text alone.
  const bool complete = !GetPublisher() || GetPublisher()->GetReportCompleted();
  std::string text;
  if (!aPage)
    text = ppLoadStr(2);
  else if (GetPageIsSkipped() && !complete)
    text = dialog ? dialog->Status() : std::string();
  else if (complete)
    text = ppLoadStrFormat(28, {aPage->GetAbsolutePageNo(), aPage->GetAbsolutePageCount(), aPage->GetDocumentName(),
                                FPrinter->GetPrinterDescription()});
  else
    text = ppLoadStrFormat(27, {aPage->GetAbsolutePageNo(), aPage->GetDocumentName(), FPrinter->GetPrinterDescription()});
  if (dialog && dialog->Status() != text) {
    dialog->SetStatus(text);
    Application::ProcessMessages();
  }
}

// Measures.

TCanvas& TppPrinterDevice::Canvas() const { return *FCanvas; }

// Converts a distance and leaves out the page origin; CalcDeviceRect adds that for positions.
int32_t TppPrinterDevice::ToPixels(int32_t aMicrons, int aDirection) const {
  return static_cast<int32_t>(ppFromMMThousandths(aMicrons, TppUnitType::utPrinterPixels, aDirection, FPrinter.get()));
}

int32_t TppPrinterDevice::ScreenToPixels(int32_t aScreenPixels, int aDirection) const {
  return static_cast<int32_t>(ppFromScreenPixels(aScreenPixels, TppUnitType::utPrinterPixels, aDirection, FPrinter.get()));
}

TPoint TppPrinterDevice::Thickness(float aWeight) const {
  // Each direction has its own count because a printer's resolutions may differ: at 600 x 300 a
  // weight of 1 gives 8 pixels across and 4 down. X is the thickness of upright lines, Y that of
  // level ones.
  return TPoint{ppLineThickness(FResolution.X, aWeight), ppLineThickness(FResolution.Y, aWeight)};
}

TRect TppPrinterDevice::CalcDeviceRect(const TppDrawCommand& aCommand) const {
  // Right and bottom are converted as positions, not as a width added to a converted left.
  // Commands that touch in microns thus share the same pixel edge, where separate rounding could
  // leave a gap or an overlap.
  return TRect{ToPixels(aCommand.GetLeft(), ppHorizontal) + FPageOrigin.X,
               ToPixels(aCommand.GetTop(), ppVertical) + FPageOrigin.Y,
               ToPixels(aCommand.GetLeft() + aCommand.GetWidth(), ppHorizontal) + FPageOrigin.X,
               ToPixels(aCommand.GetTop() + aCommand.GetHeight(), ppVertical) + FPageOrigin.Y};
}

// Commands are drawn only onto an open printer page.
bool TppPrinterDevice::Draw(TppDrawCommand* aDrawCommand) { return FCanvas && TppRasterDevice::Draw(aDrawCommand); }

void TppPrinterDevice::DrawBorder(const TppDrawCommand& aCommand, const TRect& aRect) {
  const TppBorder* border = aCommand.GetBorder();
  if (!border || !border->GetVisible()) return;
  const TPoint n = Thickness(border->GetWeight());
  ppDrawBorderStrokes(Canvas(), *border, aRect, n.X, n.Y, aRect.Bottom);
}

// Shapes and lines.

bool TppPrinterDevice::DrawShape(const TppDrawShape& aCommand) {
  TCanvas& canvas = Canvas();
  canvas.Pen().Assign(*aCommand.GetPen());
  canvas.Brush().Assign(*aCommand.GetBrush());
  const int32_t width = aCommand.GetPen()->GetWidth();
  // The pen's width is meant in screen pixels and is scaled to look alike on paper; a width of 0
  // stays a single printer pixel.
  canvas.Pen().SetWidth(width == 0 ? 1 : ScreenToPixels(width, ppHorizontal));
  const TRect r = CalcDeviceRect(aCommand);
  switch (aCommand.GetShapeType()) {
    case TShapeType::stRoundRect:
      canvas.RoundRect(r.Left, r.Top, r.Right, r.Bottom, ToPixels(aCommand.GetXCornerRound(), ppHorizontal),
                       ToPixels(aCommand.GetYCornerRound(), ppVertical));
      break;
    case TShapeType::stEllipse:
      canvas.Ellipse(r);
      break;
    case TShapeType::stRectangle:
      // With a clear brush only the outline is drawn, as a line through five points, the last
      // repeating the first to close it.
      if (aCommand.GetBrush()->GetStyle() == TBrushStyle::bsClear)
        canvas.Polyline({{r.Left, r.Top}, {r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}, {r.Left, r.Top}});
      else
        canvas.Rectangle(r);
      break;
    // Other shapes draw nothing but still count as handled.
    default:
      break;
  }
  return true;
}

bool TppPrinterDevice::DrawLine(const TppDrawLine& aCommand) {
  const TppBorderPositionType side = ppLineSide(aCommand.GetLinePosition());
  const bool vertical = side == TppBorderPositionType::bpLeft || side == TppBorderPositionType::bpRight;
  const TPoint n = Thickness(aCommand.GetWeight());
  // The strokes of an upright line lie side by side across the page, so their number follows the
  // horizontal resolution.
  const int32_t count = vertical ? n.X : n.Y;
  // Twice the count leaves a space as wide as one line: with 8 strokes and a gap of 16 the lines
  // cover pixels 0 to 7 and 16 to 23. A pen of width 0 gets two screen pixels, scaled to the
  // printer, instead.
  const int32_t gap = aCommand.GetPen()->GetWidth() == 0 ? ScreenToPixels(2, vertical ? ppHorizontal : ppVertical)
                                                         : 2 * count;
  TCanvas& canvas = Canvas();
  canvas.Pen().Assign(*aCommand.GetPen());
  // The pen's own width has only served to choose the gap; the thickness comes from the stroke
  // count.
  canvas.Pen().SetWidth(1);
  ppDrawLineStrokes(canvas, CalcDeviceRect(aCommand), side, count,
                    aCommand.GetLineStyle() == TppLineStyleType::lsDouble, gap);
  return true;
}

// Images.

bool TppPrinterDevice::DrawImage(const TppDrawImage& aCommand) {
  TGraphic* graphic = aCommand.GetPicture() ? aCommand.GetPicture()->GetGraphic() : nullptr;
  // A command without a picture is treated as done, not as one the device cannot draw.
  if (!graphic || graphic->Empty()) return true;
  if (auto* bitmap = dynamic_cast<TBitmap*>(graphic)) {
    // Direct drawing is honoured for monochrome bitmaps only; other bitmaps go through DrawBitmap
    // whatever the command asks. Graphics of other kinds follow the setting, and of those not
    // drawn directly just the metafiles take the off-screen way.
    if (bitmap->GetMonochrome() && aCommand.GetDirectDraw())
      DrawGraphicDirect(aCommand);
    else
      DrawBitmap(aCommand);
  } else if (aCommand.GetDirectDraw()) {
    DrawGraphicDirect(aCommand);
  } else if (!dynamic_cast<TMetafile*>(graphic)) {
    DrawBitmap(aCommand);
  } else {
    DrawMetafile(aCommand);
  }
  return true;
}

// Where the picture goes inside aArea: stretched, fitted or at its own size, centred on demand.
TRect TppPrinterDevice::PlacePicture(const TppDrawImage& aCommand, TGraphic& aGraphic) const {
  const TRect r = CalcDeviceRect(aCommand);
  // The picture's size is counted in screen pixels; taken over unchanged it would come out far too
  // small on a finer printer.
  const int32_t width = ScreenToPixels(aGraphic.GetWidth(), ppHorizontal);
  const int32_t height = ScreenToPixels(aGraphic.GetHeight(), ppVertical);
  if (aCommand.GetStretch())
    return aCommand.GetMaintainAspectRatio() ? ppFitPicture(r, width, height, aCommand.GetCenter()) : r;
  // Negative when the picture is larger than its rectangle: 140 pixels in a width of 100 start at
  // -20, so both sides lose the same amount to the clip.
  const int32_t dx = aCommand.GetCenter() ? (r.Width() - width) / 2 : 0;
  const int32_t dy = aCommand.GetCenter() ? (r.Height() - height) / 2 : 0;
  return TRect{r.Left + dx, r.Top + dy, r.Left + dx + width, r.Top + dy + height};
}

namespace {

// Combining by AND leaves the page as it is wherever the picture is white, which makes the white
// parts transparent.
TCopyMode PictureCopyMode(const TppDrawImage& aCommand) { return aCommand.GetTransparent() ? cmSrcAnd : cmSrcCopy; }

// Pictures at their own size stay inside their rectangle.
class TPictureClip {
public:
  // Stretched pictures are already placed within the rectangle and need no clip. For the others
  // the clip lasts as long as this object, so its scope decides which drawing is cut.
  TPictureClip(TCanvas& aCanvas, const TppDrawImage& aCommand, const TRect& aRect)
      : FCanvas(aCanvas), FOn(!aCommand.GetStretch()) {
    if (FOn) FCanvas.IntersectClipRect(aRect);
  }
  ~TPictureClip() {
    if (FOn) FCanvas.ResetClip();
  }
  TPictureClip(const TPictureClip&) = delete;
  TPictureClip& operator=(const TPictureClip&) = delete;

private:
  TCanvas& FCanvas;
  bool FOn;
};

}  // namespace

void TppPrinterDevice::DrawBitmap(const TppDrawImage& aCommand) {
  TGraphic& graphic = *aCommand.GetPicture()->GetGraphic();
  const TRect target = PlacePicture(aCommand, graphic);
  {
    // The inner block ends the clip before DrawBorder. The border follows the picture's placed
    // rectangle, which may reach beyond the command's own, and would otherwise be cut.
    TPictureClip clip(Canvas(), aCommand, CalcDeviceRect(aCommand));
    if (aCommand.GetTransparent())
      ppDrawGraphicTransparent(Canvas(), target, graphic, cmSrcCopy);
    else
      ppDrawDIB(Canvas(), target, graphic, cmSrcCopy);
  }
  DrawBorder(aCommand, target);
}

void TppPrinterDevice::DrawGraphicDirect(const TppDrawImage& aCommand) {
  TGraphic& graphic = *aCommand.GetPicture()->GetGraphic();
  const TRect target = PlacePicture(aCommand, graphic);
  TCanvas& canvas = Canvas();
  {
    TPictureClip clip(canvas, aCommand, CalcDeviceRect(aCommand));
    canvas.SetCopyMode(PictureCopyMode(aCommand));
    canvas.StretchDraw(target, graphic);
    // The canvas is shared by all commands of the page; a copy mode left at AND would blend later
    // pictures too.
    canvas.SetCopyMode(cmSrcCopy);
  }
  DrawBorder(aCommand, target);
}

// A metafile is played on an off-screen canvas at the printer's resolution first,
// which is then copied onto the page in one piece.
void TppPrinterDevice::DrawMetafile(const TppDrawImage& aCommand) {
  TGraphic& graphic = *aCommand.GetPicture()->GetGraphic();
  const TRect r = CalcDeviceRect(aCommand);
  const TRect placed = PlacePicture(aCommand, graphic);
  // The off-screen canvas has its corner at 0, 0, so the place is given relative to the command's
  // rectangle: with r at 200 and the picture at 250 it starts at 50. What falls outside this
  // canvas is lost, which does the work of TPictureClip here.
  const TRect target = aCommand.GetStretch() && !aCommand.GetMaintainAspectRatio()
                           ? TRect{0, 0, r.Width(), r.Height()}
                           : TRect{placed.Left - r.Left, placed.Top - r.Top, placed.Right - r.Left, placed.Bottom - r.Top};
  TppDeviceCompatibleCanvas offscreen(Canvas(), nullptr, r.Height(), r.Width());
  if (dynamic_cast<TBitmap*>(&graphic))
    ppDrawDIB(offscreen, target, graphic, cmSrcCopy);
  else
    offscreen.StretchDraw(target, graphic);
  offscreen.RenderToDevice(r, nullptr, PictureCopyMode(aCommand));
  // Moved back to page coordinates, as the border is drawn on the page itself.
  DrawBorder(aCommand, TRect{target.Left + r.Left, target.Top + r.Top, target.Right + r.Left, target.Bottom + r.Top});
}

// Barcodes: modules are whole printer pixels.

namespace {

TPoint InsideBorder(const TppDrawCommand& aCommand, const TRect& r, TPoint aThickness) {
  const TppBorder* border = aCommand.GetBorder();
  if (!border || !border->GetVisible()) return TPoint{r.Left, r.Top};
  const TppBorderPositions sides = border->GetBorderPositions();
  // Only sides that are really drawn push the content inward: a left border of 8 pixels alone
  // moves a corner at 100, 50 to 108, 50.
  return TPoint{r.Left + (sides.Contains(TppBorderPositionType::bpLeft) ? aThickness.X : 0),
                r.Top + (sides.Contains(TppBorderPositionType::bpTop) ? aThickness.Y : 0)};
}

float BorderWeight(const TppDrawCommand& aCommand) {
  // Thickness turns the 0 of a missing border into one pixel, which does no harm because
  // InsideBorder ignores the thickness when no border is visible.
  return aCommand.GetBorder() ? aCommand.GetBorder()->GetWeight() : 0;
}

}  // namespace

bool TppPrinterDevice::DrawBarCode(const TppDrawBarCode& aCommand) {
  TCanvas& canvas = Canvas();
  const TRect r = CalcDeviceRect(aCommand);
  if (!aCommand.GetTransparent()) ppFillSolid(canvas, aCommand.GetColor(), r);
  const TPoint origin = InsideBorder(aCommand, r, Thickness(BorderWeight(aCommand)));
  // DrawTo works on a copy, which keeps the page's command unchanged for further copies and other
  // devices.
  TppDrawBarCode copy;
  copy.Assign(&aCommand);
  copy.DrawTo(canvas, origin.X, origin.Y, Resolution());
  DrawBorder(aCommand, r);
  return true;
}

bool TppPrinterDevice::Draw2DBarCode(const TppDraw2DBarCode& aCommand) {
  const TRect r = CalcDeviceRect(aCommand);
  aCommand.PaintTo(Canvas(), InsideBorder(aCommand, r, Thickness(BorderWeight(aCommand))), Resolution());
  DrawBorder(aCommand, r);
  return true;
}

// Rich text is laid out as on paper and drawn at the printer's resolution, inside the border.
bool TppPrinterDevice::DrawRichText(const TppDrawRichText& aCommand) {
  const TRect r = CalcDeviceRect(aCommand);
  const TPoint inside = InsideBorder(aCommand, r, Thickness(BorderWeight(aCommand)));
  aCommand.DrawTo(Canvas(), TRect{inside.X, inside.Y, r.Right, r.Bottom}, Resolution());
  DrawBorder(aCommand, r);
  return true;
}

// Texts.

bool TppPrinterDevice::DrawText(const TppDrawText& aCommand) {
  if (aCommand.GetAngle() != 0)
    DrawRotatedText(aCommand);
  else
    DrawPlainText(aCommand);
  return true;
}

bool TppPrinterDevice::DrawMemoText(const TppDrawText& aCommand) {
  // A memo takes the plain way whatever its angle.
  DrawPlainText(aCommand);
  return true;
}

// Selecting a font into a printer is costly: the canvas keeps its font while it is the same.
void TppPrinterDevice::SelectFont(const TppDrawText& aCommand) {
  TFont& font = Canvas().Font();
  const TFont& wanted = *aCommand.GetFont();
  if (font.GetCharset() == wanted.GetCharset() && font.GetColor() == wanted.GetColor() &&
      font.GetPitch() == wanted.GetPitch() && font.GetSize() == wanted.GetSize() &&
      font.GetStyle() == wanted.GetStyle() && font.GetName() == wanted.GetName())
    return;
  font.Assign(wanted);
  FCanvas->UpdateFont();
}

// Measures the lines with the selected font, fits the rectangle to them for an auto-sized text,
// fills the background, and then places one line after another before the border goes on top. The
// rectangle r serves fill and text, while deviceRect keeps the command's original place for the
// border.
void TppPrinterDevice::DrawPlainText(const TppDrawText& aCommand) {
  TCanvas& canvas = Canvas();
  const bool memo = aCommand.GetIsMemo();
  int32_t tabCount = 0;
  TppTabPositions tabs{};
  if (memo && aCommand.GetTabStopPositions()->Count() > 0) {
    std::vector<std::string> stops;
    const TStringList& positions = *aCommand.GetTabStopPositions();
    for (int i = 0; i < positions.Count(); ++i) stops.push_back(positions[i]);
    TppPlainText::ConvertTabStops(TppUnitType::utPrinterPixels, stops, FPrinter.get(), tabCount, tabs);
  }
  // Must come before the metrics and widths below, which are those of the canvas's current font.
  SelectFont(aCommand);
  const TppBorder* border = aCommand.GetBorder();
  const bool bordered = border && border->GetVisible();
  const TPoint b = bordered ? Thickness(border->GetWeight()) : TPoint{0, 0};
  const TppBorderPositions sides = bordered ? border->GetBorderPositions() : TppBorderPositions{};
  const auto has = [&](TppBorderPositionType aSide) { return sides.Contains(aSide); };
  const TTextMetric metrics = canvas.GetTextMetrics();
  // A memo spaces its lines by the command's own leading, other texts by the spacing the font
  // suggests.
  const int32_t lineHeight =
      metrics.tmHeight + (memo ? ToPixels(aCommand.GetLeading(), ppVertical) : metrics.tmExternalLeading);

  const TRect deviceRect = CalcDeviceRect(aCommand);
  TRect r = deviceRect;
  // A single line gets at least its full height, or the rectangle passed to TextRect would cut it
  // off.
  if (aCommand.GetAutoSize() && !aCommand.GetWordWrap() && !aCommand.GetText().empty())
    r.Bottom = std::max(r.Bottom, r.Top + lineHeight);
  std::vector<TppDrawText::TLine> lines;
  if (aCommand.GetWordWrap() || memo)
    lines = aCommand.GetLines();
  else if (!aCommand.GetText().empty())
    lines.push_back(aCommand.GetTextLine());
  const auto widthOf = [&](const std::string& aLine) {
    return TppPlainText::GetTabbedTextWidth(canvas, aLine, tabCount, tabs);
  };

  if (aCommand.GetAutoSize()) {
    int32_t widest = 0;
    for (const TppDrawText::TLine& line : lines) widest = std::max(widest, widthOf(line.Text));
    const int32_t width =
        widest + (has(TppBorderPositionType::bpLeft) ? b.X : 0) + (has(TppBorderPositionType::bpRight) ? b.X : 0);
    if (width != r.Width()) {
      // The alignment decides which edge stays put when the width changes. Going from 100..200 to
      // a width of 60, alignment 1 gives 140..200, alignment 2 gives 120..180 and the rest
      // 100..160.
      switch (aCommand.GetAlignment()) {
        case 1: r.Left = r.Right - width; break;
        case 2: r.Left += static_cast<int32_t>(Round((r.Width() - width) / 2.0)); r.Right = r.Left + width; break;
        default: r.Right = r.Left + width; break;
      }
    }
  }
  if (!aCommand.GetTransparent()) ppFillSolid(canvas, aCommand.GetColor(), r);
  // Makes room for text that a top border pushes down. It follows the fill, so the background does
  // not grow with it.
  if (bordered) r.Bottom += b.Y;
  // Keeps the text output from painting a background over the fill and the line above.
  canvas.Brush().SetStyle(TBrushStyle::bsClear);

  const TppTextAlignment alignment = aCommand.GetTextAlignment();
  const int32_t padding = bordered && memo ? ToPixels(500, ppHorizontal) : 0;
  int32_t offset = 0;
  for (size_t i = 0; i < lines.size(); ++i, offset += lineHeight) {
    std::string& line = lines[i].Text;
    // Reaches down to the bottom of the whole text rather than one line height, so that low parts
    // of letters are not cut.
    TRect lineRect{r.Left, r.Top + offset, r.Right, r.Bottom};
    int32_t x = lineRect.Left;
    int32_t y = r.Top + offset;
    switch (alignment) {
      case TppTextAlignment::taRightJustified:
        x = lineRect.Right - widthOf(line);
        break;
      case TppTextAlignment::taCentered:
        // The half is taken off before rounding, so an odd remainder leans to the left: 41 spare
        // pixels give 20.5 - 0.5 = 20.
        x = r.Left + static_cast<int32_t>(Round((lineRect.Width() - widthOf(line)) / 2.0 - 0.5));
        break;
      case TppTextAlignment::taFullJustified:
        if (ppJustifiesLine(line, lines[i].ParagraphEnd, aCommand.GetForceJustifyLastLine())) {
          if (has(TppBorderPositionType::bpLeft)) lineRect.Left += b.X;
          if (has(TppBorderPositionType::bpRight)) lineRect.Right -= b.X;
          TppPlainText::JustifyLine(canvas, lineRect, tabs, tabCount, line);
        } else {
          // The spacing set for an earlier line stays on the canvas and would stretch this one as
          // well.
          canvas.SetTextJustification(0, 0);
        }
        break;
      default:
        break;
    }
    // So far x belongs to the bare rectangle. Border and padding now move left- and full-justified
    // lines to the right and right-justified ones to the left, while centred lines keep their
    // place.
    if (bordered) {
      if (has(TppBorderPositionType::bpTop)) y += b.Y;
      if ((has(TppBorderPositionType::bpLeft) && alignment == TppTextAlignment::taLeftJustified) ||
          alignment == TppTextAlignment::taFullJustified)
        x += b.X + padding;
      if (has(TppBorderPositionType::bpRight) && alignment == TppTextAlignment::taRightJustified) x -= b.X + padding;
    }
    // A memo's tab stops are counted from the start of the line, hence x as their origin. Other
    // texts are cut to their rectangle.
    if (memo)
      canvas.TabbedTextOut(x, y, line, tabCount, tabs, x);
    else
      canvas.TextRect(lineRect, x, y, line);
  }
  canvas.SetTextJustification(0, 0);

  // Starts again from the command's rectangle, because r has been lengthened for the text. After
  // the loop offset is the height of all lines: three lines of 100 pixels between borders of 8
  // make 316.
  TRect device = deviceRect;
  if (aCommand.GetAutoSize()) {
    device.Left = r.Left;
    device.Right = r.Right;
    device.Bottom = device.Top + offset + (has(TppBorderPositionType::bpTop) ? b.Y : 0) +
                    (has(TppBorderPositionType::bpBottom) ? b.Y : 0);
  }
  if (memo) device.Bottom += metrics.tmDescent;
  DrawBorder(aCommand, device);
}

void TppPrinterDevice::DrawRotatedText(const TppDrawText& aCommand) {
  const std::string text = aCommand.GetText();
  if (text.empty()) return;
  TCanvas& canvas = Canvas();
  canvas.Font().Assign(*aCommand.GetFont());
  // The substitute font is set on the canvas directly, past SelectFont. A later plain text
  // compares its font with this one and selects its own again when they differ.
  canvas.Font().SetName(TppDeviceSubstitutions::SubstituteFont(aCommand.GetFont()->GetName()));
  FCanvas->UpdateFont();
  TFont font;
  font.Assign(canvas.Font());
  const int angle = aCommand.GetAngle();
  const int alignment = aCommand.GetAlignment();
  TRect r = CalcDeviceRect(aCommand);
  TPoint origin{aCommand.GetRotatedOriginLeft(), aCommand.GetRotatedOriginTop()};
  // An auto-sized text uses the origin stored in the command; otherwise it is worked out afresh
  // from the font now on the canvas.
  if (!aCommand.GetAutoSize())
    TppRotatedText::CalcOrigin(canvas, text, font, aCommand.GetWidth(), aCommand.GetHeight(), angle, false, alignment,
                               aCommand.GetBorder(), origin);
  // Up to here the origin is in microns within the command; from here on it is a printer pixel on
  // the page.
  origin = TPoint{r.Left + ToPixels(origin.X, ppHorizontal), r.Top + ToPixels(origin.Y, ppVertical)};
  if (aCommand.GetAutoSize()) {
    TRect bounds;
    TppRotatedText::CalcBounds(canvas, text, font, aCommand.GetWidth(), aCommand.GetHeight(), angle, true, alignment,
                               aCommand.GetBorder(), 0, 0, bounds);
    const int32_t width = ToPixels(bounds.Right, ppHorizontal), height = ToPixels(bounds.Bottom, ppVertical);
    if (width != r.Width() || height != r.Height()) {
      const TRect placed =
          TppRotatedText::CalcAlignedRect(angle, alignment, r.Left, r.Top, r.Width(), r.Height(), width, height);
      // The origin moves by the difference between the old size and the new, so r may take the new
      // rectangle only afterwards. With alignment 0 it stays where it is.
      if (alignment != 0)
        origin = TppRotatedText::AlignOrigin(origin, angle, alignment, r.Width() - width, r.Height() - height);
      r = placed;
    }
  }
  if (!aCommand.GetTransparent()) ppFillSolid(canvas, aCommand.GetColor(), r);
  const TppBorder* border = aCommand.GetBorder();
  // Applied last, to the final origin, so that the text is moved clear of the border after any
  // alignment.
  if (border && border->GetVisible()) origin = ppOffsetForBorder(*border, angle, origin, FPrinter.get());
  TppRotatedText::TextRect(canvas, font, r, origin.X, origin.Y, angle, text);
  DrawBorder(aCommand, r);
}

void ppRegisterPrinterDevice() { ppRegisterDeviceClass<TppPrinterDevice>(); }
void ppUnregisterPrinterDevice() { ppUnregisterDeviceClass<TppPrinterDevice>(); }
