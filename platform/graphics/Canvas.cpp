/*
 * Carries out GDI-style drawing calls with cairo. A typical call announces itself with Changing(),
 * adds a record if a recording is running, gets the context from Handle(), sets up pen or brush,
 * draws, and ends with Changed(). Pen, brush and font live in the canvas and are applied to the
 * context anew for each shape, as the context keeps whatever operator, dash or source was set
 * last. PlayRecords sends stored records back through the same methods, scaled into a rectangle.
 */
#include "platform/graphics/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CairoLibrary.h"
#include "platform/graphics/Graphic.h"

// The handler drops the cached face when the changed font no longer matches its key, or whenever a
// selected log font is in force. It captures this, so it is tied to this one canvas object.
TCanvas::TCanvas() {
  FFont.OnChange = [this](TGraphicsObject*) {
    // Texts measured one after another mostly set the same font again.
    if (FSelected || !FFaceKey.Matches(FFont)) FFace = nullptr;
  };
}

TCanvas::~TCanvas() { ReleaseSurface(); }

// Both calls are guarded, so a canvas that never drew anything does not load cairo on its way out.
// A surface handed in from outside is left to its owner. The clip list goes too, because the clips
// it mirrors ended with the context.
void TCanvas::ReleaseSurface() {
  if (FCairo) Cairo().cairo_destroy(FCairo);
  if (FSurface && FOwnsSurface) Cairo().cairo_surface_destroy(FSurface);
  FCairo = nullptr;
  FSurface = nullptr;
  FOwnsSurface = false;
  FClips.clear();
}

// Points the canvas at a surface that stays the caller's: ReleaseSurface has cleared FOwnsSurface,
// and Handle sets it again for its own surface.
void TCanvas::BindSurface(_cairo_surface* surface, int32_t width, int32_t height, int32_t ppiX, int32_t ppiY,
                          int32_t bitsPerPixel, double unitScaleX, double unitScaleY) {
  ReleaseSurface();
  FSurface = surface;
  FCairo = Cairo().cairo_create(surface);
  FWidth = width;
  FHeight = height;
  FPpiX = ppiX;
  FPpiY = ppiY;
  FBitsPerPixel = bitsPerPixel;
  FUnitX = unitScaleX;
  FUnitY = unitScaleY;
  ApplyBaseMatrix();
  // A new context starts with cairo's defaults, so the remembered setting has to be applied again.
  SetAntialias(FAntialias);
}

// Sets the resolution without creating a context, so cairo is not needed until something calls
// Handle.
void TCanvas::BindMeasuring(int32_t ppiX, int32_t ppiY) {
  ReleaseSurface();
  FWidth = FHeight = 1;
  FPpiX = ppiX;
  FPpiY = ppiY;
  FBitsPerPixel = 24;
  FUnitX = FUnitY = 1.0;
}

_cairo* TCanvas::Handle() {
  if (!FCairo) {
    // A measuring canvas still accepts drawing: it goes into one pixel.
    cairo_surface_t* s = Cairo().cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    BindSurface(s, 1, 1, FPpiX, FPpiY, FBitsPerPixel);
    // Must follow BindSurface, which resets the flag; set earlier, it would be lost and the
    // surface would leak.
    FOwnsSurface = true;
  }
  return FCairo;
}

// Starting from the identity replaces the old scale instead of multiplying by it.
void TCanvas::ApplyBaseMatrix() {
  Cairo().cairo_identity_matrix(FCairo);
  Cairo().cairo_scale(FCairo, FUnitX, FUnitY);
}

// Without a context only the flag is kept, and BindSurface applies it later. Metric hinting is off
// in both cases, so glyph advances are not rounded to whole pixels.
void TCanvas::SetAntialias(bool on) {
  FAntialias = on;
  if (!FCairo) return;
  Cairo().cairo_set_antialias(FCairo, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_font_options_t* options = Cairo().cairo_font_options_create();
  Cairo().cairo_font_options_set_antialias(options, on ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  Cairo().cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  Cairo().cairo_font_options_set_hint_style(options, on ? CAIRO_HINT_STYLE_SLIGHT : CAIRO_HINT_STYLE_FULL);
  Cairo().cairo_set_font_options(FCairo, options);
  // The context has taken its own copy of the options.
  Cairo().cairo_font_options_destroy(options);
}

void TCanvas::SetSourceColor(TColor color) {
  TColor rgb = ColorToRGB(color);
  Cairo().cairo_set_source_rgb(FCairo, GetRValue(rgb) / 255.0, GetGValue(rgb) / 255.0, GetBValue(rgb) / 255.0);
}

// Returns false when the pen leaves no mark, and callers then skip the stroke. It uses FCairo
// directly, so Handle() must have been called before.
bool TCanvas::ApplyPen() {
  if (FPen.GetStyle() == TPenStyle::psClear || FPen.GetMode() == TPenMode::pmNop) return false;
  cairo_t* cr = FCairo;
  // A pen width of 0 draws as one pixel.
  int32_t width = std::max(1, FPen.GetWidth());
  Cairo().cairo_set_line_width(cr, width);
  Cairo().cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  Cairo().cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  // The cosmetic dash patterns of a one-pixel pen; wider pens draw solid, as GDI does.
  static const double dash[] = {18, 6}, dot[] = {3, 3}, dashDot[] = {9, 6, 3, 6},
                      dashDotDot[] = {9, 3, 3, 3, 3, 3};
  switch (width == 1 ? FPen.GetStyle() : TPenStyle::psSolid) {
    case TPenStyle::psDash: Cairo().cairo_set_dash(cr, dash, 2, 0); break;
    case TPenStyle::psDot: Cairo().cairo_set_dash(cr, dot, 2, 0); break;
    case TPenStyle::psDashDot: Cairo().cairo_set_dash(cr, dashDot, 4, 0); break;
    case TPenStyle::psDashDotDot: Cairo().cairo_set_dash(cr, dashDotDot, 6, 0); break;
    // Clears a dash pattern that an earlier pen left on the context.
    default: Cairo().cairo_set_dash(cr, nullptr, 0, 0); break;
  }
  TColor color = FPen.GetColor();
  cairo_operator_t op = CAIRO_OPERATOR_OVER;
  // Difference with white inverts: a channel of 200 becomes 255 - 200 = 55. Modes without a case
  // of their own paint the pen colour over the ground.
  switch (FPen.GetMode()) {
    case TPenMode::pmBlack: color = clBlack; break;
    case TPenMode::pmWhite: color = clWhite; break;
    case TPenMode::pmNot: color = clWhite; op = CAIRO_OPERATOR_DIFFERENCE; break;
    case TPenMode::pmXor:
    case TPenMode::pmNotXor: op = CAIRO_OPERATOR_DIFFERENCE; break;
    case TPenMode::pmMask: op = CAIRO_OPERATOR_MULTIPLY; break;
    case TPenMode::pmMerge: op = CAIRO_OPERATOR_LIGHTEN; break;
    default: break;
  }
  Cairo().cairo_set_operator(cr, op);
  SetSourceColor(color);
  return true;
}

// Makes the brush the context's source; false means there is nothing to fill. Like ApplyPen, it
// relies on Handle() having been called.
bool TCanvas::ApplyBrush() {
  TBrushStyle style = FBrush.GetStyle();
  if (style == TBrushStyle::bsClear) return false;
  cairo_t* cr = FCairo;
  // The pen may have left a blend operator behind, which would otherwise tint the fill.
  Cairo().cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  if (style == TBrushStyle::bsSolid) {
    SetSourceColor(FBrush.GetColor());
    return true;
  }
  // Hatches: an 8 x 8 tile of lines in the brush colour over a transparent ground.
  cairo_surface_t* tile = Cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  cairo_t* t = Cairo().cairo_create(tile);
  // Keeps the tile's pixels either fully set or fully clear.
  Cairo().cairo_set_antialias(t, CAIRO_ANTIALIAS_NONE);
  TColor rgb = ColorToRGB(FBrush.GetColor());
  Cairo().cairo_set_source_rgb(t, GetRValue(rgb) / 255.0, GetGValue(rgb) / 255.0, GetBValue(rgb) / 255.0);
  bool horizontal = style == TBrushStyle::bsHorizontal || style == TBrushStyle::bsCross;
  bool vertical = style == TBrushStyle::bsVertical || style == TBrushStyle::bsCross;
  bool fdiag = style == TBrushStyle::bsFDiagonal || style == TBrushStyle::bsDiagCross;
  bool bdiag = style == TBrushStyle::bsBDiagonal || style == TBrushStyle::bsDiagCross;
  // Lines run along row 0, column 0 or the diagonals. For a cross, pixel (0, 0) is added twice,
  // which the default winding rule still fills; even-odd would leave a hole there.
  for (int i = 0; i < 8; ++i) {
    if (horizontal) Cairo().cairo_rectangle(t, i, 0, 1, 1);
    if (vertical) Cairo().cairo_rectangle(t, 0, i, 1, 1);
    if (fdiag) Cairo().cairo_rectangle(t, i, i, 1, 1);
    if (bdiag) Cairo().cairo_rectangle(t, 7 - i, i, 1, 1);
  }
  Cairo().cairo_fill(t);
  Cairo().cairo_destroy(t);
  cairo_pattern_t* pattern = Cairo().cairo_pattern_create_for_surface(tile);
  // The tile repeats from the origin of the coordinates, not from the shape's corner, so hatches
  // of neighbouring shapes line up.
  Cairo().cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  Cairo().cairo_set_source(cr, pattern);
  // The context still holds the pattern and the pattern holds the tile, so both references can be
  // dropped here.
  Cairo().cairo_pattern_destroy(pattern);
  Cairo().cairo_surface_destroy(tile);
  return true;
}

void TCanvas::MoveTo(int32_t x, int32_t y) { FPenPos = {x, y}; }

void TCanvas::LineTo(int32_t x, int32_t y) {
  Changing();
  if (Recording()) {
    // Bounds exclude their right and bottom edge, hence the + 1: a line from (10, 5) to (3, 5)
    // gives {3, 5, 11, 6}. The record keeps the start in Point and the end in the corner of Rect,
    // where PlayRecords looks for them.
    TCanvasRecord& rec = Record(TCanvasOp::coLineTo, {std::min(x, FPenPos.X), std::min(y, FPenPos.Y),
                                                      std::max(x, FPenPos.X) + 1, std::max(y, FPenPos.Y) + 1});
    rec.Point = FPenPos;
    rec.Rect = {x, y, x, y};
  }
  cairo_t* cr = Handle();
  if (ApplyPen()) {
    // Lines run along pixel centres and leave out their last pixel, as GDI's do.
    double c = std::max(1, FPen.GetWidth()) % 2 ? 0.5 : 0.0;
    if (FPenPos.Y == y) {
      Cairo().cairo_move_to(cr, FPenPos.X, y + c);
      Cairo().cairo_line_to(cr, x, y + c);
    } else if (FPenPos.X == x) {
      Cairo().cairo_move_to(cr, x + c, FPenPos.Y);
      Cairo().cairo_line_to(cr, x + c, y);
    } else {
      Cairo().cairo_move_to(cr, FPenPos.X + c, FPenPos.Y + c);
      Cairo().cairo_line_to(cr, x + c, y + c);
    }
    Cairo().cairo_stroke(cr);
  }
  // The position moves even if the pen drew nothing, as the next LineTo starts from it.
  FPenPos = {x, y};
  Changed();
}

// Fills and then outlines the current path. The preserving calls keep the path for the second
// step, and the final cairo_new_path stops it from running into the next shape.
void TCanvas::FillAndStroke() {
  cairo_t* cr = FCairo;
  if (ApplyBrush()) Cairo().cairo_fill_preserve(cr);
  if (ApplyPen()) Cairo().cairo_stroke_preserve(cr);
  Cairo().cairo_new_path(cr);
}

void TCanvas::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Changing();
  if (Recording()) Record(TCanvasOp::coRectangle, {x1, y1, x2, y2}).Rect = {x1, y1, x2, y2};
  cairo_t* cr = Handle();
  // Half the pen width, which keeps the border inside the box: from 10 to 20 with a one-pixel pen,
  // the outline runs from 10.5 to 19.5 and its ink covers 10 to 20.
  double inset = std::max(1, FPen.GetWidth()) / 2.0;
  if (ApplyBrush()) {
    Cairo().cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
    Cairo().cairo_fill(cr);
  }
  if (ApplyPen()) {
    Cairo().cairo_rectangle(cr, x1 + inset, y1 + inset, x2 - x1 - 2 * inset, y2 - y1 - 2 * inset);
    Cairo().cairo_stroke(cr);
  }
  Changed();
}

namespace {

void RoundRectPath(cairo_t* cr, double x1, double y1, double x2, double y2, double rx, double ry) {
  // Radii stop at half the side, so a radius of 8 in a box 10 wide becomes 5. Without a radius a
  // plain rectangle is drawn, since scaling by zero below would put the context into an error
  // state.
  rx = std::min(rx, (x2 - x1) / 2);
  ry = std::min(ry, (y2 - y1) / 2);
  if (rx <= 0 || ry <= 0) {
    Cairo().cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
    return;
  }
  Cairo().cairo_new_sub_path(cr);
  // Draws a quarter of a unit circle under a stretched matrix. The matrix is restored at once
  // while the path stays, so a later stroke has an even width instead of one stretched by rx and
  // ry.
  auto corner = [&](double cx, double cy, double a1, double a2) {
    Cairo().cairo_save(cr);
    Cairo().cairo_translate(cr, cx, cy);
    Cairo().cairo_scale(cr, rx, ry);
    Cairo().cairo_arc(cr, 0, 0, 1, a1, a2);
    Cairo().cairo_restore(cr);
  };
  // Clockwise from the top right; cairo joins each arc to the one before with a straight side, and
  // closing the path adds the last.
  corner(x2 - rx, y1 + ry, -M_PI / 2, 0);
  corner(x2 - rx, y2 - ry, 0, M_PI / 2);
  corner(x1 + rx, y2 - ry, M_PI / 2, M_PI);
  corner(x1 + rx, y1 + ry, M_PI, 3 * M_PI / 2);
  Cairo().cairo_close_path(cr);
}

}  // namespace

void TCanvas::RoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
  Changing();
  if (Recording()) {
    TCanvasRecord& rec = Record(TCanvasOp::coRoundRect, {x1, y1, x2, y2});
    rec.Rect = {x1, y1, x2, y2};
    rec.Point = {x3, y3};
  }
  cairo_t* cr = Handle();
  double inset = std::max(1, FPen.GetWidth()) / 2.0;
  // x3 and y3 are the full width and height of the corner ellipse, so they are halved into radii.
  RoundRectPath(cr, x1 + inset, y1 + inset, x2 - inset, y2 - inset, x3 / 2.0, y3 / 2.0);
  FillAndStroke();
  Changed();
}

void TCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Changing();
  if (Recording()) Record(TCanvasOp::coEllipse, {x1, y1, x2, y2}).Rect = {x1, y1, x2, y2};
  cairo_t* cr = Handle();
  double inset = std::max(1, FPen.GetWidth()) / 2.0;
  double rx = (x2 - x1) / 2.0 - inset, ry = (y2 - y1) / 2.0 - inset;
  // A box no larger than the pen leaves no radius: 1 wide with a one-pixel pen gives 0.5 - 0.5 =
  // 0. Nothing is drawn then, which also avoids a zero scale.
  if (rx > 0 && ry > 0) {
    Cairo().cairo_save(cr);
    Cairo().cairo_translate(cr, (x1 + x2) / 2.0, (y1 + y2) / 2.0);
    Cairo().cairo_scale(cr, rx, ry);
    Cairo().cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    Cairo().cairo_restore(cr);
    FillAndStroke();
  }
  Changed();
}

namespace {

// Needs at least one point; both callers return early on an empty list.
TRect PointBounds(const std::vector<TPoint>& points) {
  TRect r{points[0].X, points[0].Y, points[0].X + 1, points[0].Y + 1};
  for (const TPoint& p : points)
    r = {std::min(r.Left, p.X), std::min(r.Top, p.Y), std::max(r.Right, p.X + 1), std::max(r.Bottom, p.Y + 1)};
  return r;
}

}  // namespace

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  if (points.empty()) return;
  Changing();
  if (Recording()) Record(TCanvasOp::coPolygon, PointBounds(points)).Points = points;
  cairo_t* cr = Handle();
  Cairo().cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  // With no current point, the first cairo_line_to only moves there, so no separate start is
  // needed.
  for (const TPoint& p : points) Cairo().cairo_line_to(cr, p.X + 0.5, p.Y + 0.5);
  Cairo().cairo_close_path(cr);
  FillAndStroke();
  Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  if (points.empty()) return;
  Changing();
  if (Recording()) Record(TCanvasOp::coPolyline, PointBounds(points)).Points = points;
  cairo_t* cr = Handle();
  if (ApplyPen()) {
    for (const TPoint& p : points) Cairo().cairo_line_to(cr, p.X + 0.5, p.Y + 0.5);
    Cairo().cairo_stroke(cr);
  }
  // Later LineTo calls continue from the last point, whether or not the pen drew.
  FPenPos = points.back();
  Changed();
}

void TCanvas::FillRect(const TRect& r) {
  Changing();
  if (Recording()) Record(TCanvasOp::coFillRect, r).Rect = r;
  cairo_t* cr = Handle();
  if (ApplyBrush()) {
    Cairo().cairo_rectangle(cr, r.Left, r.Top, r.Width(), r.Height());
    Cairo().cairo_fill(cr);
  }
  Changed();
}

// Draws a one-pixel frame with the brush, not the pen. Under the even-odd rule the area inside the
// second rectangle counts twice and stays empty: a 10 x 6 frame leaves 8 x 4 free.
void TCanvas::FrameRect(const TRect& r) {
  Changing();
  if (Recording()) Record(TCanvasOp::coFrameRect, r).Rect = r;
  cairo_t* cr = Handle();
  if (!r.IsEmpty() && ApplyBrush()) {
    Cairo().cairo_rectangle(cr, r.Left, r.Top, r.Width(), r.Height());
    Cairo().cairo_rectangle(cr, r.Left + 1, r.Top + 1, r.Width() - 2, r.Height() - 2);
    Cairo().cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    Cairo().cairo_fill(cr);
  }
  Changed();
}

void TCanvas::IntersectClipRect(const TRect& r) {
  if (Recording()) Record(TCanvasOp::coIntersectClip, {}).Rect = r;
  cairo_t* cr = Handle();
  // cairo does the clipping itself; this list is what ClipRect computes its answer from, so the
  // two must change together.
  FClips.push_back(r);
  Cairo().cairo_rectangle(cr, r.Left, r.Top, r.Width(), r.Height());
  Cairo().cairo_clip(cr);
}

void TCanvas::ResetClip() {
  if (Recording()) Record(TCanvasOp::coResetClip, {});
  cairo_t* cr = Handle();
  FClips.clear();
  Cairo().cairo_reset_clip(cr);
}

TRect TCanvas::ClipRect() {
  TRect r{0, 0, FWidth, FHeight};
  for (const TRect& c : FClips)
    r = {std::max(r.Left, c.Left), std::max(r.Top, c.Top), std::min(r.Right, c.Right), std::min(r.Bottom, c.Bottom)};
  if (r.IsEmpty()) r = {};
  return r;
}

void TCanvas::Draw(int32_t x, int32_t y, TGraphic& graphic) {
  StretchDraw(Bounds(x, y, graphic.GetWidth(), graphic.GetHeight()), graphic);
}

void TCanvas::StretchDraw(const TRect& r, TGraphic& graphic) {
  if (graphic.Empty()) return;
  Changing();
  if (Recording()) {
    TCanvasRecord& rec = Record(TCanvasOp::coStretchDraw, r);
    rec.Rect = r;
    // The record gets a clone, so later changes to the graphic do not reach the recording.
    rec.Graphic = graphic.Clone();
  }
  graphic.Draw(*this, r);
  Changed();
}

void TCanvas::PaintSurface(_cairo_surface* surface, const TRect& src, const TRect& r, TCopyMode mode) {
  cairo_t* cr = Handle();
  if (src.IsEmpty() || r.Width() == 0 || r.Height() == 0) return;
  Cairo().cairo_save(cr);
  auto fillWith = [&](TColor color, cairo_operator_t op) {
    SetSourceColor(color);
    Cairo().cairo_set_operator(cr, op);
    Cairo().cairo_rectangle(cr, r.Left, r.Top, r.Width(), r.Height());
    Cairo().cairo_fill(cr);
  };
  // These modes ignore the source pixels, so a plain fill does: black or white replaces the
  // ground, and difference with white inverts it.
  if (mode == cmBlackness || mode == cmWhiteness || mode == cmDstInvert) {
    fillWith(mode == cmBlackness ? clBlack : clWhite,
             mode == cmDstInvert ? CAIRO_OPERATOR_DIFFERENCE : CAIRO_OPERATOR_SOURCE);
    Cairo().cairo_restore(cr);
    return;
  }
  // Boolean raster operations become the blend modes that agree with them on black and white.
  cairo_operator_t op = CAIRO_OPERATOR_OVER;
  if (mode == cmSrcAnd) op = CAIRO_OPERATOR_MULTIPLY;
  else if (mode == cmSrcInvert) op = CAIRO_OPERATOR_DIFFERENCE;
  else if (mode == cmSrcPaint || mode == cmMergePaint) op = CAIRO_OPERATOR_LIGHTEN;
  // The clip is set in target coordinates, before the matrix changes, and keeps surface pixels
  // outside src from being painted beyond r.
  Cairo().cairo_rectangle(cr, r.Left, r.Top, r.Width(), r.Height());
  Cairo().cairo_clip(cr);
  // Maps src onto r. With src from 10 to 20 and r from 100 to 120 across, the scale is 2 and
  // source column 15 lands at 100 + (15 - 10) * 2 = 110.
  Cairo().cairo_translate(cr, r.Left, r.Top);
  Cairo().cairo_scale(cr, static_cast<double>(r.Width()) / src.Width(), static_cast<double>(r.Height()) / src.Height());
  Cairo().cairo_set_source_surface(cr, surface, -src.Left, -src.Top);
  // At equal size pixels are taken one for one; smoothing is used only for real scaling with
  // antialiasing on.
  bool exact = r.Width() == src.Width() && r.Height() == src.Height();
  Cairo().cairo_pattern_set_filter(Cairo().cairo_get_source(cr), exact || !FAntialias ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  Cairo().cairo_set_operator(cr, op);
  Cairo().cairo_paint(cr);
  Cairo().cairo_restore(cr);
  // Inverts the painted result in a second pass, after the restore because r is in target
  // coordinates. Under cmNotSrcCopy a source channel of 200 ends as 55.
  if (mode == cmNotSrcCopy || mode == cmMergePaint) {
    Cairo().cairo_save(cr);
    fillWith(clWhite, CAIRO_OPERATOR_DIFFERENCE);
    Cairo().cairo_restore(cr);
  }
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect) {
  Changing();
  if (Recording() && !sourceRect.IsEmpty()) {
    // A recording keeps the copied pixels as a picture of their own.
    auto pixels = std::make_shared<TBitmap>(sourceRect.Width(), sourceRect.Height());
    // The copy is taken through the new bitmap's own canvas and stored as a stretched picture, so
    // playback does not need the source canvas.
    pixels->Canvas().CopyRect(Rect(0, 0, sourceRect.Width(), sourceRect.Height()), source, sourceRect);
    TCanvasRecord& rec = Record(TCanvasOp::coStretchDraw, dest);
    rec.Rect = dest;
    rec.Graphic = std::move(pixels);
  }
  // Gives a source that has not drawn yet a surface; without this FSurface could be null.
  source.Handle();
  Cairo().cairo_surface_flush(source.FSurface);
  PaintSurface(source.FSurface, sourceRect, dest, FCopyMode);
  Changed();
}

// Reads surface pixels directly, so the coordinates bypass the unit scale. Surfaces that are not
// images and points outside yield clNone.
TColor TCanvas::GetPixel(int32_t x, int32_t y) {
  Handle();
  if (Cairo().cairo_surface_get_type(FSurface) != CAIRO_SURFACE_TYPE_IMAGE) return clNone;
  Cairo().cairo_surface_flush(FSurface);
  int w = Cairo().cairo_image_surface_get_width(FSurface), h = Cairo().cairo_image_surface_get_height(FSurface);
  if (x < 0 || y < 0 || x >= w || y >= h) return clNone;
  const unsigned char* data = Cairo().cairo_image_surface_get_data(FSurface);
  // The stride counts bytes and a pixel is one 32-bit word with red above green above blue:
  // 0x336699 gives 0x33, 0x66, 0x99.
  uint32_t v = *reinterpret_cast<const uint32_t*>(data + y * Cairo().cairo_image_surface_get_stride(FSurface) + x * 4);
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// Writes straight into the image memory, past clip, pen mode and matrix. A point outside is
// ignored, though it is still recorded.
void TCanvas::SetPixel(int32_t x, int32_t y, TColor color) {
  Changing();
  if (Recording()) {
    TCanvasRecord& rec = Record(TCanvasOp::coSetPixel, {x, y, x + 1, y + 1});
    rec.Point = {x, y};
    rec.Color = color;
  }
  Handle();
  if (Cairo().cairo_surface_get_type(FSurface) == CAIRO_SURFACE_TYPE_IMAGE) {
    Cairo().cairo_surface_flush(FSurface);
    int w = Cairo().cairo_image_surface_get_width(FSurface), h = Cairo().cairo_image_surface_get_height(FSurface);
    if (x >= 0 && y >= 0 && x < w && y < h) {
      TColor rgb = ColorToRGB(color);
      unsigned char* data = Cairo().cairo_image_surface_get_data(FSurface);
      *reinterpret_cast<uint32_t*>(data + y * Cairo().cairo_image_surface_get_stride(FSurface) + x * 4) =
          0xFF000000u | GetRValue(rgb) << 16 | GetGValue(rgb) << 8 | GetBValue(rgb);
      // Tells cairo that the memory changed behind its back; the flush before the write is the
      // other half of this.
      Cairo().cairo_surface_mark_dirty(FSurface);
    }
  }
  Changed();
}

// Adds a record with a snapshot of the current tools, so playback does not depend on what is set
// later. FRecording is used unchecked, so call this only while Recording() holds. Callers fill in
// what is particular to the operation through the returned reference.
TCanvasRecord& TCanvas::Record(TCanvasOp op, const TRect& bounds) {
  TCanvasRecord& rec = FRecording->emplace_back();
  rec.Op = op;
  rec.Bounds = bounds;
  rec.PenColor = FPen.GetColor();
  rec.PenStyle = FPen.GetStyle();
  rec.PenWidth = FPen.GetWidth();
  rec.PenMode = FPen.GetMode();
  rec.BrushColor = FBrush.GetColor();
  rec.BrushStyle = FBrush.GetStyle();
  // A selected log font takes precedence over the canvas font.
  rec.Font = FSelected ? *FSelected : FFont.GetLogFont();
  rec.FontColor = FFont.GetColor();
  rec.CopyMode = FCopyMode;
  rec.JustifyExtra = FJustifyExtra;
  rec.JustifyBreaks = FJustifyBreaks;
  return rec;
}

void TCanvas::PlayRecords(const TCanvasRecords& records, int32_t width, int32_t height, const TRect& r) {
  if (records.empty() || width <= 0 || height <= 0) return;
  cairo_t* cr = Handle();
  // The canvas's own tools come back afterwards.
  TPen pen;
  pen.Assign(FPen);
  TBrush brush;
  brush.Assign(FBrush);
  TColor fontColor = FFont.GetColor();
  std::optional<TLogFont> selected = FSelected;
  TCopyMode copyMode = FCopyMode;
  int32_t extra = FJustifyExtra, breaks = FJustifyBreaks;
  TPoint penPos = FPenPos;
  FPlaying = true;
  // Two states are saved: the outer one is the caller's, the inner one has the playback scale but
  // no recorded clip, and coResetClip goes back to that.
  Cairo().cairo_save(cr);
  Cairo().cairo_translate(cr, r.Left, r.Top);
  // A recording 200 wide played into a rectangle 100 wide is drawn at half size.
  Cairo().cairo_scale(cr, static_cast<double>(r.Width()) / width, static_cast<double>(r.Height()) / height);
  Cairo().cairo_save(cr);
  for (const TCanvasRecord& rec : records) {
    FPen.SetColor(rec.PenColor);
    FPen.SetStyle(rec.PenStyle);
    FPen.SetWidth(rec.PenWidth);
    FPen.SetMode(rec.PenMode);
    FBrush.SetStyle(rec.BrushStyle);
    if (rec.BrushStyle != TBrushStyle::bsClear) FBrush.SetColor(rec.BrushColor);
    // The recorded font is in the recording's pixels: selected as it is, the scale does the rest.
    SelectLogFont(&rec.Font);
    FFont.SetColor(rec.FontColor);
    FCopyMode = rec.CopyMode;
    SetTextJustification(rec.JustifyExtra, rec.JustifyBreaks);
    const TRect& q = rec.Rect;
    switch (rec.Op) {
      case TCanvasOp::coLineTo:
        // Sets the recorded start first, because LineTo draws from FPenPos.
        MoveTo(rec.Point.X, rec.Point.Y);
        LineTo(q.Left, q.Top);
        break;
      case TCanvasOp::coRectangle: Rectangle(q); break;
      case TCanvasOp::coRoundRect: RoundRect(q.Left, q.Top, q.Right, q.Bottom, rec.Point.X, rec.Point.Y); break;
      case TCanvasOp::coEllipse: Ellipse(q); break;
      case TCanvasOp::coPolygon: Polygon(rec.Points); break;
      case TCanvasOp::coPolyline: Polyline(rec.Points); break;
      case TCanvasOp::coFillRect: FillRect(q); break;
      case TCanvasOp::coFrameRect: FrameRect(q); break;
      case TCanvasOp::coTextOut: TextOut(rec.Point.X, rec.Point.Y, rec.Text); break;
      case TCanvasOp::coTextRect: TextRect(q, rec.Point.X, rec.Point.Y, rec.Text); break;
      case TCanvasOp::coDrawText: {
        // A copy, so whatever DrawText does to its box leaves the record fit for another playback.
        TRect box = q;
        DrawText(rec.Text, box, rec.Format);
        break;
      }
      case TCanvasOp::coTabbedTextOut:
        TabbedTextOut(rec.Point.X, rec.Point.Y, rec.Text, static_cast<int32_t>(rec.Tabs.size()), rec.Tabs.data(),
                      static_cast<int32_t>(rec.Format));
        break;
      case TCanvasOp::coIntersectClip:
        // Clips on the context directly, without IntersectClipRect, so the clip list of the canvas
        // itself stays unchanged.
        Cairo().cairo_rectangle(cr, q.Left, q.Top, q.Width(), q.Height());
        Cairo().cairo_clip(cr);
        break;
      case TCanvasOp::coResetClip:
        // Drops the recorded clips but keeps those the caller had set, which ResetClip would
        // remove as well. Saving again prepares for the next reset and keeps the two final
        // restores balanced.
        Cairo().cairo_restore(cr);
        Cairo().cairo_save(cr);
        break;
      case TCanvasOp::coStretchDraw:
        if (rec.Graphic) const_cast<TGraphic&>(*rec.Graphic).Draw(*this, q);
        break;
      case TCanvasOp::coSetPixel: {
        // A pixel of the recording becomes a block of the stretched picture.
        SetSourceColor(rec.Color);
        Cairo().cairo_rectangle(cr, rec.Point.X, rec.Point.Y, 1, 1);
        Cairo().cairo_fill(cr);
        break;
      }
    }
  }
  Cairo().cairo_restore(cr);
  Cairo().cairo_restore(cr);
  FPlaying = false;
  FPen.Assign(pen);
  FBrush.Assign(brush);
  FFont.SetColor(fontColor);
  // Null when no font had been selected, which hands control back to the canvas font.
  SelectLogFont(selected ? &*selected : nullptr);
  FCopyMode = copyMode;
  SetTextJustification(extra, breaks);
  // Put back because replayed lines have moved it.
  FPenPos = penPos;
  Changed();
}
