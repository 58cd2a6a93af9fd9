/*
 * Paints a page's draw commands onto one white bitmap, in command order, so a later command covers
 * an earlier one. RenderPage converts positions and sizes through a TScale built for the requested
 * resolution and hands each shape, line or image to its own drawing function; a command of another
 * kind leaves no mark. All of them share one canvas, so each sets the pen, brush or clip it
 * depends on and must not rely on what the previous command left.
 */
#include "tests/report/components/PageRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "report/page/ppDrawCommands.h"
#include "report/page/ppPage.h"
#include "report/model/ppUnits.h"

namespace graphics_test {
namespace {

// 25400 microns make an inch, so at 96 pixels per inch 12700 microns become 48 pixels.
struct TScale {
  int32_t Ppi;
  int32_t operator()(int32_t aMicrons) const {
    return static_cast<int32_t>(std::lround(static_cast<double>(aMicrons) * Ppi / 25400.0));
  }
  // Width and height are rounded apart from the position, so equal sizes stay equal wherever they
  // stand. The right edge can therefore differ by a pixel from a rounded sum: at 96 pixels per
  // inch, left 400 and width 400 give 2 + 2 = 4, while 800 alone gives 3.
  TRect Box(const TppDrawCommand& aCommand) const {
    const int32_t l = (*this)(aCommand.GetLeft()), t = (*this)(aCommand.GetTop());
    return TRect{l, t, l + (*this)(aCommand.GetWidth()), t + (*this)(aCommand.GetHeight())};
  }
};

void DrawShape(TCanvas& aCanvas, const TppDrawShape& aShape, const TScale& aScale) {
  aCanvas.Pen().Assign(*aShape.GetPen());
  // Pen width counts screen pixels, unlike the box, which is in microns. With a 96 dpi screen a
  // width of 1 becomes 3 on a 300 dpi bitmap; the lower bound keeps a thin pen from rounding down
  // to 0.
  aCanvas.Pen().SetWidth(std::max(1, aShape.GetPen()->GetWidth() * aScale.Ppi / ppGetScreenPixelsPerInch()));
  aCanvas.Brush().Assign(*aShape.GetBrush());
  const TRect r = aScale.Box(aShape);
  switch (aShape.GetShapeType()) {
    case TShapeType::stRoundRect:
      aCanvas.RoundRect(r.Left, r.Top, r.Right, r.Bottom, aScale(aShape.GetXCornerRound()),
                        aScale(aShape.GetYCornerRound()));
      break;
    case TShapeType::stEllipse:
      aCanvas.Ellipse(r);
      break;
    // Every shape type without a case above gets a plain rectangle.
    default:
      aCanvas.Rectangle(r);
  }
}

// A line is a filled band of its weight along the chosen edge; a double line
// is two such bands with a gap of one weight between them.
void DrawLine(TCanvas& aCanvas, const TppDrawLine& aLine, const TScale& aScale) {
  const TRect box = aScale.Box(aLine);
  // Weight is in points, 72 to the inch: 2.25 points at 96 pixels per inch make 3 pixels. A
  // hairline that would round to 0 still gets one pixel.
  const int32_t w = std::max<int32_t>(1, std::lround(aLine.GetWeight() * aScale.Ppi / 72.0));
  aCanvas.Brush().SetStyle(TBrushStyle::bsSolid);
  aCanvas.Brush().SetColor(aLine.GetPen()->GetColor());
  const int bands = aLine.GetLineStyle() == TppLineStyleType::lsDouble ? 2 : 1;
  for (int i = 0; i < bands; ++i) {
    // With w = 3 the second band starts 6 pixels in: pixels 0 to 2 are the first band, 3 to 5 the
    // gap, 6 to 8 the second.
    const int32_t in = i * 2 * w;
    switch (aLine.GetLinePosition()) {
      case TppLinePositionType::lpTop:
        aCanvas.FillRect(TRect{box.Left, box.Top + in, box.Right, box.Top + in + w});
        break;
      case TppLinePositionType::lpBottom:
        // Bottom and right lines are measured inward from their edge, so the first band touches it
        // and the second lies further inside the box.
        aCanvas.FillRect(TRect{box.Left, box.Bottom - in - w, box.Right, box.Bottom - in});
        break;
      case TppLinePositionType::lpLeft:
        aCanvas.FillRect(TRect{box.Left + in, box.Top, box.Left + in + w, box.Bottom});
        break;
      case TppLinePositionType::lpRight:
        aCanvas.FillRect(TRect{box.Right - in - w, box.Top, box.Right - in, box.Bottom});
        break;
    }
  }
}

void DrawImage(TCanvas& aCanvas, const TppDrawImage& aImage, const TScale& aScale) {
  TGraphic* graphic = aImage.GetPicture()->GetGraphic();
  if (!graphic || graphic->Empty()) return;
  const TRect box = aScale.Box(aImage);
  // The picture's pixels are screen pixels.
  const int32_t screen = ppGetScreenPixelsPerInch();
  const TRect r = PlaceImage(box, graphic->GetWidth() * aScale.Ppi / screen, graphic->GetHeight() * aScale.Ppi / screen,
                             aImage.GetStretch(), aImage.GetCenter(), aImage.GetMaintainAspectRatio());
  // An unstretched picture may be larger than its box, so the overhang is cut off here. The clip
  // has to be lifted again afterwards, or the following commands would be cut to this box too.
  aCanvas.IntersectClipRect(box);
  aCanvas.StretchDraw(r, *graphic);
  aCanvas.ResetClip();
}

}  // namespace

// Without aStretch the picture keeps its size and aAspect has no effect. With both, the smaller
// ratio wins so that the whole picture fits: 40 x 40 in a 100 x 50 box scales by 1.25 to 50 x 50,
// and centring puts it 25 from the left. A picture larger than the box gets a negative offset when
// centred and overhangs on both sides.
TRect PlaceImage(const TRect& aBox, int32_t aWidth, int32_t aHeight, bool aStretch, bool aCenter, bool aAspect) {
  const int32_t bw = aBox.Right - aBox.Left, bh = aBox.Bottom - aBox.Top;
  int32_t w = aWidth, h = aHeight;
  if (aStretch) {
    w = bw;
    h = bh;
    // A zero width or height would divide by zero below; such a picture simply takes the whole
    // box.
    if (aAspect && aWidth > 0 && aHeight > 0) {
      const double scale = std::min(static_cast<double>(bw) / aWidth, static_cast<double>(bh) / aHeight);
      w = static_cast<int32_t>(std::lround(aWidth * scale));
      h = static_cast<int32_t>(std::lround(aHeight * scale));
    }
  }
  const int32_t l = aCenter ? aBox.Left + (bw - w) / 2 : aBox.Left;
  const int32_t t = aCenter ? aBox.Top + (bh - h) / 2 : aBox.Top;
  return TRect{l, t, l + w, t + h};
}

std::unique_ptr<TBitmap> RenderPage(const TppPage& aPage, int32_t aWidth, int32_t aHeight, int32_t aPixelsPerInch) {
  auto bitmap = std::make_unique<TBitmap>(aWidth, aHeight);
  bitmap->SetPixelsPerInch(aPixelsPerInch, aPixelsPerInch);
  TCanvas& canvas = bitmap->Canvas();
  canvas.Brush().SetColor(clWhite);
  canvas.FillRect(TRect{0, 0, aWidth, aHeight});
  const TScale scale{aPixelsPerInch};
  for (int i = 0; i < aPage.DrawCommandCount(); ++i) {
    const TppDrawCommand* command = aPage.DrawCommands(i);
    if (const auto* shape = dynamic_cast<const TppDrawShape*>(command)) DrawShape(canvas, *shape, scale);
    if (const auto* line = dynamic_cast<const TppDrawLine*>(command)) DrawLine(canvas, *line, scale);
    if (const auto* image = dynamic_cast<const TppDrawImage*>(command)) DrawImage(canvas, *image, scale);
  }
  return bitmap;
}

}  // namespace graphics_test
