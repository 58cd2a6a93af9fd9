// Text on a canvas: GDI-like measuring, TextOut, DrawText and tabbed text.

#include <algorithm>
#include <cmath>

#include "platform/graphics/CairoLibrary.h"
#include "platform/graphics/Canvas.h"
#include "platform/core/CodePage.h"

// Measures and draws code-page text on the canvas. Drawing routines place their text and hand it
// to DrawGlyphs, which paints background, glyphs and line decorations; while a list is being
// recorded they append a record first. Measuring and drawing share the face that Face() looks up
// on first need and keeps in FFace until it is cleared. A selected logical font takes precedence
// over the canvas font. Public entry points run Changing() before they use the face, because that
// hook may alter the font.
TFontFace& TCanvas::Face() {
  if (!FFace) {
    if (FSelected)
      FFace = &FontEngine::Face(FSelected->lfFaceName, FSelected->lfHeight, FSelected->lfWeight >= 600,
                                FSelected->lfItalic);
    else {
      const TFontStyles style = FFont.GetStyle();
      // The key is filled only for a face found through the canvas font; a selected logical font
      // leaves it as it was.
      FFaceKey = TFaceKey{FFont.GetName(), FFont.GetHeight(), style.Contains(TFontStyle::fsBold),
                          style.Contains(TFontStyle::fsItalic)};
      FFace = &FontEngine::Face(FFaceKey.Name, FFaceKey.Height, FFaceKey.Bold, FFaceKey.Italic);
    }
  }
  return *FFace;
}

// Colour, underline and strikeout are left out because DrawGlyphs reads them from the font at each
// call, so changing them needs no other face.
bool TCanvas::TFaceKey::Matches(const TFont& aFont) const {
  const TFontStyles style = aFont.GetStyle();
  return Height == aFont.GetHeight() && Bold == style.Contains(TFontStyle::fsBold) &&
         Italic == style.Contains(TFontStyle::fsItalic) && Name == aFont.GetName();
}

void TCanvas::SelectLogFont(const TLogFont* font) {
  // The logical font is copied, so the caller's structure need not outlive the call. Clearing
  // FFace afterwards makes the next Face() look up the new choice.
  if (font) FSelected = *font;
  else FSelected.reset();
  FFace = nullptr;
}

void TCanvas::KeepFontSizeAt(int32_t pixelsPerInch) {
  if (FFont.GetPixelsPerInch() == pixelsPerInch) return;
  // The size must be read before the resolution changes and set again afterwards, so that the
  // points stay and the pixel height follows.
  int32_t size = FFont.GetSize();
  FFont.SetPixelsPerInch(pixelsPerInch);
  FFont.SetSize(size);
  FFace = nullptr;
}

const TTextMetric& TCanvas::GetTextMetrics() {
  Changing();
  return Face().Metrics();
}

void TCanvas::SetTextJustification(int32_t extra, int32_t breakCount) {
  // A break count of zero or less switches justification off entirely, which also keeps DrawGlyphs
  // from dividing by zero.
  FJustifyExtra = breakCount > 0 ? extra : 0;
  FJustifyBreaks = breakCount > 0 ? breakCount : 0;
}

TSize TCanvas::TextExtent(std::string_view text) {
  Changing();
  TFontFace& face = Face();
  int32_t width = face.TextWidth(text);
  // The whole extra is added once, however many blanks there are. This equals the width DrawGlyphs
  // produces when the text holds exactly FJustifyBreaks blanks.
  if (FJustifyBreaks > 0 && std::find(text.begin(), text.end(), ' ') != text.end()) width += FJustifyExtra;
  return {width, face.Metrics().tmHeight};
}

namespace {

struct TPlacedGlyph {
  unsigned long Index;
  double X;
  uint8_t Face;
};

}  // namespace

void TCanvas::DrawGlyphs(int32_t x, int32_t y, std::string_view text, const TRect* clip, bool opaque) {
  Changing();
  cairo_t* cr = Handle();
  TFontFace& face = Face();
  const TTextMetric& tm = face.Metrics();
  std::vector<TPlacedGlyph> glyphs;
  glyphs.reserve(text.size());
  int32_t pen = 0, breaks = 0;
  bool faces[2] = {false, false};
  // The first pass only collects glyphs and their pen positions, since the background box needs
  // the total advance before anything is drawn over it.
  for (size_t i = 0; i < text.size();) {
    size_t n = CharLength(text, i);
    bool blank = text[i] == ' ';
    const TFontFace::Glyph& g = face.GlyphFor(text, i, n);
    i += n;
    glyphs.push_back({g.Index, static_cast<double>(pen), g.Face});
    faces[g.Face] = true;
    pen += g.Advance;
    // With 7 extra pixels over 3 breaks, the blanks grow by 3, 2 and 2.
    if (blank && FJustifyBreaks > 0) {
      // GDI gives each break the same share and the first ones the remainder.
      pen += FJustifyExtra / FJustifyBreaks + (breaks < FJustifyExtra % FJustifyBreaks ? 1 : 0);
      ++breaks;
    }
  }
  Cairo().cairo_save(cr);
  // Clip and background fill come before the translation and rotation, so the rectangle stays in
  // canvas coordinates even for turned text. The paint covers the whole clip rectangle, not just
  // the text.
  if (clip) {
    Cairo().cairo_rectangle(cr, clip->Left, clip->Top, clip->Width(), clip->Height());
    Cairo().cairo_clip(cr);
    if (opaque) {
      SetSourceColor(FBrush.GetColor());
      Cairo().cairo_paint(cr);
    }
  }
  Cairo().cairo_translate(cr, x, y);
  int32_t angle = FSelected ? FSelected->lfEscapement : FFont.GetOrientation();
  // Angles are tenths of a degree counterclockwise, while cairo turns clockwise for positive
  // angles with y pointing down, hence the minus sign: 900 becomes -π/2.
  if (angle % 3600 != 0) Cairo().cairo_rotate(cr, -angle * M_PI / 1800.0);
  // Without a clip rectangle only the text's own cell is filled, and as this follows the rotation,
  // the box turns with the text.
  if (opaque && !clip) {
    SetSourceColor(FBrush.GetColor());
    Cairo().cairo_rectangle(cr, 0, 0, pen, tm.tmHeight);
    Cairo().cairo_fill(cr);
  }
  Cairo().cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  SetSourceColor(FFont.GetColor());
  std::vector<cairo_glyph_t> run;
  for (int which = 0; which < 2; ++which) {
    // Glyphs are shown one face at a time because cairo holds a single current font. Glyphs of a
    // face without a cairo face are left out, but their advance still counts.
    if (!faces[which] || !face.CairoFace(which)) continue;
    run.clear();
    for (const TPlacedGlyph& g : glyphs)
      if (g.Face == which) run.push_back({g.Index, g.X, static_cast<double>(tm.tmAscent)});
    Cairo().cairo_set_font_face(cr, face.CairoFace(which));
    Cairo().cairo_set_font_size(cr, face.CairoPixelSize(which));
    Cairo().cairo_show_glyphs(cr, run.data(), static_cast<int>(run.size()));
  }
  bool underline = FSelected ? FSelected->lfUnderline : FFont.GetStyle().Contains(TFontStyle::fsUnderline);
  bool strikeOut = FSelected ? FSelected->lfStrikeOut : FFont.GetStyle().Contains(TFontStyle::fsStrikeOut);
  if (underline) {
    // The offset runs down from the baseline to the middle of the line: ascent 12, position 2 and
    // thickness 2 put its top at 13.
    Cairo().cairo_rectangle(cr, 0, tm.tmAscent + face.UnderlinePosition() - face.UnderlineThickness() / 2, pen,
                    face.UnderlineThickness());
    Cairo().cairo_fill(cr);
  }
  if (strikeOut) {
    Cairo().cairo_rectangle(cr, 0, tm.tmAscent - face.StrikeOutPosition(), pen, face.UnderlineThickness());
    Cairo().cairo_fill(cr);
  }
  // Undoes clip, translation, rotation, operator and font together, so that nothing leaks into the
  // next drawing call.
  Cairo().cairo_restore(cr);
  Changed();
}

void TCanvas::TextOut(int32_t x, int32_t y, std::string_view text) {
  if (Recording()) {
    Changing();
    TSize size = TextExtent(text);
    TCanvasRecord& rec = Record(TCanvasOp::coTextOut, Bounds(x, y, size.cx, size.cy));
    rec.Point = {x, y};
    rec.Text = text;
  }
  DrawGlyphs(x, y, text, nullptr, FBrush.GetStyle() != TBrushStyle::bsClear);
  FPenPos = {x + TextWidth(text), y};
}

void TCanvas::TextRect(const TRect& r, int32_t x, int32_t y, std::string_view text) {
  if (Recording()) {
    Changing();
    TCanvasRecord& rec = Record(TCanvasOp::coTextRect, r);
    // The pen position stays untouched here, unlike in TextOut, which moves it to the end of the
    // text.
    rec.Rect = r;
    rec.Point = {x, y};
    rec.Text = text;
  }
  DrawGlyphs(x, y, text, &r, FBrush.GetStyle() != TBrushStyle::bsClear);
}

// Width of text with tabs expanded to the stops of a tab table (GDI's TabbedTextOut rules:
// no entry: every 8 average characters; one entry: every that many pixels).
int32_t TCanvas::TabbedWidth(std::string_view text, int32_t tabCount, const int32_t* tabs, int32_t origin,
                             int32_t x, std::vector<std::pair<std::string_view, int32_t>>* runs) {
  TFontFace& face = Face();
  int32_t interval = 8 * face.Metrics().tmAveCharWidth;
  if (tabCount == 1 && tabs && tabs[0] > 0) interval = tabs[0];
  int32_t pos = x;
  size_t start = 0;
  // The loop also runs once with i at the end of the text, so the part after the last tab is
  // measured and stored too.
  for (size_t i = 0; i <= text.size();) {
    if (i == text.size() || text[i] == '\t') {
      std::string_view part = text.substr(start, i - start);
      // The stored parts are views into the caller's text, which must outlive the list.
      if (runs && !part.empty()) runs->push_back({part, pos});
      pos += face.TextWidth(part);
      if (i == text.size()) break;
      int32_t next = -1;
      if (tabCount > 1 && tabs) {
        // Takes the first entry beyond the current position in table order, so stops should
        // ascend. A negative stop counts by its absolute value.
        for (int32_t k = 0; k < tabCount; ++k)
          if (origin + std::abs(tabs[k]) > pos) {
            next = origin + std::abs(tabs[k]);
            break;
          }
      }
      // Past the last table stop the regular interval takes over. With origin 0 and interval 40,
      // position 45 goes to 80, and so does 80's predecessor 40, so a tab on a stop still moves
      // on.
      if (next < 0) next = interval > 0 ? origin + ((pos - origin) / interval + 1) * interval : pos;
      pos = next;
      start = ++i;
    } else {
      i += CharLength(text, i);
    }
  }
  return pos - x;
}

uint32_t TCanvas::GetTabbedTextExtent(std::string_view text, int32_t tabCount, const int32_t* tabPositions) {
  Changing();
  int32_t width = TabbedWidth(text, tabCount, tabPositions, 0, 0, nullptr);
  int32_t height = Face().Metrics().tmHeight;
  // Only the low 16 bits of the width survive: 70000 pixels would come back as 4464.
  return (static_cast<uint32_t>(height) << 16) | (static_cast<uint32_t>(width) & 0xFFFF);
}

TSize TCanvas::TabbedTextOut(int32_t x, int32_t y, std::string_view text, int32_t tabCount,
                             const int32_t* tabPositions, int32_t tabOrigin) {
  Changing();
  if (Recording()) {
    int32_t width = TabbedWidth(text, tabCount, tabPositions, tabOrigin, x, nullptr);
    TCanvasRecord& rec = Record(TCanvasOp::coTabbedTextOut, Bounds(x, y, width, Face().Metrics().tmHeight));
    rec.Point = {x, y};
    rec.Text = text;
    if (tabPositions && tabCount > 0) rec.Tabs.assign(tabPositions, tabPositions + tabCount);
    // The origin travels as unsigned bits in Format, so a negative one has to be cast back to be
    // read.
    rec.Format = static_cast<uint32_t>(tabOrigin);
  }
  std::vector<std::pair<std::string_view, int32_t>> runs;
  int32_t width = TabbedWidth(text, tabCount, tabPositions, tabOrigin, x, &runs);
  for (auto& [part, px] : runs) DrawGlyphs(px, y, part, nullptr, FBrush.GetStyle() != TBrushStyle::bsClear);
  return {width, Face().Metrics().tmHeight};
}

int32_t TCanvas::LineWidth(std::string_view text, bool expandTabs, int32_t tabWidth) {
  if (!expandTabs) return Face().TextWidth(text);
  return TabbedWidth(text, 1, &tabWidth, 0, 0, nullptr);
}

void TCanvas::DrawTextLine(int32_t x, int32_t y, std::string_view text, bool expandTabs, int32_t tabWidth) {
  bool opaque = FBrush.GetStyle() != TBrushStyle::bsClear;
  if (!expandTabs) {
    DrawGlyphs(x, y, text, nullptr, opaque);
    return;
  }
  std::vector<std::pair<std::string_view, int32_t>> runs;
  // Stops count from the line's own start, so the drawn line has the width LineWidth measured,
  // wherever alignment puts it.
  TabbedWidth(text, 1, &tabWidth, x, x, &runs);
  for (auto& [part, px] : runs) DrawGlyphs(px, y, part, nullptr, opaque);
}

namespace {

// Removes the accelerator prefixes: "&&" gives "&", "&x" gives "x".
std::string StripPrefixes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t n = CharLength(text, i);
    if (text[i] == '&' && n == 1) {
      ++i;
      // "Save && E&xit" becomes "Save & Exit"; a lone "&" at the end simply disappears.
      if (i < text.size() && text[i] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace

int32_t TCanvas::DrawText(std::string_view input, TRect& r, uint32_t format) {
  Changing();
  TFontFace& face = Face();
  const TTextMetric& tm = face.Metrics();
  // Declared at this level because the line views point into it until the last line is drawn.
  std::string stripped;
  std::string_view text = input;
  if (!(format & DT_NOPREFIX)) {
    stripped = StripPrefixes(input);
    text = stripped;
  }
  bool expandTabs = format & DT_EXPANDTABS;
  int32_t tabChars = (format & DT_TABSTOP) ? static_cast<int32_t>((format >> 8) & 0xFF) : 8;
  // At least one pixel, because the word breaking divides by it.
  int32_t tabWidth = std::max(1, tabChars * tm.tmAveCharWidth);
  int32_t lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  int32_t width = r.Width();

  std::vector<std::string_view> lines;
  if (format & DT_SINGLELINE) {
    lines.push_back(text);
  } else {
    size_t start = 0;
    // Going up to i equal to the size closes the last paragraph. Empty text therefore gives one
    // empty line, and "a\r\n" gives two, the second empty.
    for (size_t i = 0; i <= text.size();) {
      if (i < text.size() && text[i] != '\r' && text[i] != '\n') {
        i += CharLength(text, i);
        continue;
      }
      std::string_view para = text.substr(start, i - start);
      if (!(format & DT_WORDBREAK)) {
        lines.push_back(para);
      } else {
        // Breaks fall after blanks and beside double-byte characters; a word wider than
        // the rectangle keeps its own line uncut, as GDI does.
        size_t lineStart = 0;
        while (true) {
          size_t pos = lineStart, lastBreak = std::string_view::npos;
          int32_t x = 0;  // width of the line so far
          while (pos < para.size()) {
            size_t n = CharLength(para, pos);
            bool wide = n > 1;
            int32_t next = expandTabs && para[pos] == '\t' ? (x / tabWidth + 1) * tabWidth
                                                            : x + face.GlyphFor(para, pos, n).Advance;
            // A blank never overflows the line; it hangs over the edge and is trimmed later. A
            // double-byte character that does not fit may itself start the next line.
            if (next > width && para[pos] != ' ') {
              if (wide && pos > lineStart) lastBreak = pos;
              break;
            }
            if (para[pos] == ' ' || wide) lastBreak = pos + n;
            x = next;
            pos += n;
          }
          if (pos >= para.size()) {
            lines.push_back(para.substr(lineStart));
            break;
          }
          // At width 50 with 10-pixel characters, "aaa bbb" overflows at the second "b"; the last
          // break is 4, giving "aaa" and "bbb". At width 30, "abcdef gh" has no break before the
          // overflow, so "abcdef" stays whole.
          size_t cut = lastBreak != std::string_view::npos && lastBreak > lineStart ? lastBreak : std::string_view::npos;
          if (cut == std::string_view::npos) {
            // No break in the line: the long word runs on to its end.
            cut = pos;
            while (cut < para.size() && para[cut] != ' ') cut += CharLength(para, cut);
          }
          std::string_view line = para.substr(lineStart, cut - lineStart);
          while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
          lines.push_back(line);
          lineStart = cut;
          while (lineStart < para.size() && para[lineStart] == ' ') ++lineStart;
          // Blanks skipped at the end of a paragraph must not produce another, empty line.
          if (lineStart >= para.size()) break;
        }
      }
      if (i >= text.size()) break;
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = ++i;
    }
  }

  int32_t widest = 0;
  std::vector<int32_t> widths;
  widths.reserve(lines.size());
  for (std::string_view line : lines) {
    widths.push_back(LineWidth(line, expandTabs, tabWidth));
    widest = std::max(widest, widths.back());
  }
  int32_t height = static_cast<int32_t>(lines.size()) * lineHeight;
  // Measuring returns before anything is recorded or drawn; only the right and bottom edges of r
  // change.
  if (format & DT_CALCRECT) {
    r.Right = r.Left + widest;
    r.Bottom = r.Top + height;
    return height;
  }
  if (Recording()) {
    TRect bounds = (format & DT_NOCLIP) ? TRect{r.Left, r.Top, r.Left + std::max(widest, r.Width()), r.Top + height} : r;
    TCanvasRecord& rec = Record(TCanvasOp::coDrawText, bounds);
    rec.Rect = r;
    // The unstripped input is kept because the format stored with it still asks for stripping; a
    // second pass would lose a real "&".
    rec.Text = input;
    rec.Format = format;
  }
  int32_t y = r.Top;
  if (format & DT_SINGLELINE) {
    // Vertical placement applies to single lines only. Height 30 and line height 16 start the text
    // 7 pixels down; a line taller than r starts above it.
    if (format & DT_VCENTER) y = r.Top + (r.Height() - lineHeight) / 2;
    else if (format & DT_BOTTOM) y = r.Bottom - lineHeight;
  }
  cairo_t* cr = Handle();
  if (!(format & DT_NOCLIP)) {
    Cairo().cairo_save(cr);
    Cairo().cairo_rectangle(cr, r.Left, r.Top, r.Width(), r.Height());
    Cairo().cairo_clip(cr);
  }
  for (size_t k = 0; k < lines.size(); ++k, y += lineHeight) {
    int32_t x = r.Left;
    // Each line is aligned by its own width, and DT_RIGHT wins over DT_CENTER when both are set.
    if (format & DT_RIGHT) x = r.Right - widths[k];
    else if (format & DT_CENTER) x = r.Left + (width - widths[k]) / 2;
    DrawTextLine(x, y, lines[k], expandTabs, tabWidth);
  }
  if (!(format & DT_NOCLIP)) Cairo().cairo_restore(cr);
  return height;
}
