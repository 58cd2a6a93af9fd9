/*
 * Turns a recorded drawing list into the bytes of an EMF file. A record writer appends aligned,
 * length-prefixed records to a string, and a converter translates each drawing operation into one
 * or more of them, remembering the selected pen, brush, font and text settings so that it writes
 * only changes. The body is built completely before the header, because the header states the
 * total size and the record count. Both are then written to the stream, header first.
 */
#include "export/EnhMetafileFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/CodePage.h"
#include "platform/graphics/Bitmap.h"

namespace {

// Record type numbers fixed by the EMF format; a player recognises a record by them alone.
enum : uint32_t {
  EMR_HEADER = 1, EMR_EOF = 14, EMR_SETBKMODE = 18, EMR_SETTEXTALIGN = 22, EMR_SETTEXTCOLOR = 24,
  EMR_SETBKCOLOR = 25, EMR_MOVETOEX = 27, EMR_INTERSECTCLIPRECT = 30, EMR_SETPIXELV = 15, EMR_SELECTOBJECT = 37,
  EMR_CREATEPEN = 38, EMR_CREATEBRUSHINDIRECT = 39, EMR_DELETEOBJECT = 40, EMR_ELLIPSE = 42, EMR_RECTANGLE = 43,
  EMR_ROUNDRECT = 44, EMR_LINETO = 54, EMR_EXTSELECTCLIPRGN = 75, EMR_STRETCHDIBITS = 81,
  EMR_EXTCREATEFONTINDIRECTW = 82, EMR_EXTTEXTOUTW = 84, EMR_POLYGON = 3, EMR_POLYLINE = 4
};
// Slots in the metafile's object table. Slot 0 belongs to the metafile itself, so ours start at 1
// and kHandles counts it too. There is one slot per kind of object, reused for each new pen, brush
// or font.
enum : uint32_t { hPen = 1, hBrush = 2, hFont = 3, kHandles = 4 };
// Stock objects are addressed with the high bit set and need no creation or deletion.
constexpr uint32_t kNullBrush = 0x80000005, kNullPen = 0x80000008, kSystemFont = 0x8000000D;
constexpr uint32_t ETO_OPAQUE = 2, ETO_CLIPPED = 4, TA_CENTER = 6, TA_RIGHT = 2, TA_LEFT = 0;

// One record being built; sizes are filled in when it is finished.
class TRecordWriter {
public:
  // Keeps a reference, so the string has to outlive the writer.
  explicit TRecordWriter(std::string& aOut) : FOut(aOut) {}
  // Writes the type and a zero in place of the size, which End fills in. There is a single start
  // offset, so a record has to be ended before the next one begins.
  void Begin(uint32_t aType) {
    FStart = FOut.size();
    U32(aType);
    U32(0);
  }
  // Pads the record to a multiple of four bytes, then stores the size, padding included, at offset
  // 4. A record of 78 bytes becomes 80 and says 80.
  void End() {
    while ((FOut.size() - FStart) % 4) FOut += '\0';
    const auto size = static_cast<uint32_t>(FOut.size() - FStart);
    std::memcpy(&FOut[FStart + 4], &size, 4);
    ++Records;
  }
  // Values are appended in the machine's byte order. EMF is little-endian, so this relies on a
  // little-endian host.
  void U32(uint32_t v) { FOut.append(reinterpret_cast<const char*>(&v), 4); }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void U16(uint16_t v) { FOut.append(reinterpret_cast<const char*>(&v), 2); }
  void F32(float v) { FOut.append(reinterpret_cast<const char*>(&v), 4); }
  void Rect(const TRect& r) { I32(r.Left), I32(r.Top), I32(r.Right), I32(r.Bottom); }
  void Bytes(const void* p, size_t n) { FOut.append(static_cast<const char*>(p), n); }
  size_t Offset() const { return FOut.size() - FStart; }
  // Writes a whole record whose fields are all 32 bits wide. Unsigned values are cast by the
  // caller and keep their bits.
  void Simple(uint32_t aType, std::initializer_list<int32_t> aValues) {
    Begin(aType);
    for (int32_t v : aValues) I32(v);
    End();
  }
  // Counts finished records only; the header needs the number.
  uint32_t Records = 0;

private:
  std::string& FOut;
  size_t FStart = 0;
};

// Resolves symbolic colours first, then clears the top byte, which has to be zero in a GDI colour
// value.
uint32_t ColorRef(TColor c) { return ColorToRGB(c) & 0xFFFFFF; }

// Converts the drawing list, selecting pens, brushes and fonts only when they change.
class TEmfConverter {
public:
  explicit TEmfConverter(std::string& aOut) : W(aOut) {}

  // The first record sets the transparent background mode that FOpaque assumes at the start. At
  // the end each object made is replaced by a stock one before it is deleted, because GDI objects
  // should not be deleted while selected.
  void Convert(const TCanvasRecords& aRecords) {
    W.Simple(EMR_SETBKMODE, {1});  // transparent
    for (const TCanvasRecord& rec : aRecords) Convert(rec);
    for (uint32_t h : {hPen, hBrush, hFont})
      if (FMade[h]) {
        W.Simple(EMR_SELECTOBJECT, {static_cast<int32_t>(h == hPen ? kNullPen : h == hBrush ? kNullBrush : kSystemFont)});
        W.Simple(EMR_DELETEOBJECT, {static_cast<int32_t>(h)});
      }
  }

  TRecordWriter W;

private:
  void Convert(const TCanvasRecord& r) {
    switch (r.Op) {
      // The line's end is kept in the left and top of Rect. Each line writes its own start, so no
      // current position has to be tracked between records.
      case TCanvasOp::coLineTo:
        UsePen(r);
        W.Simple(EMR_MOVETOEX, {r.Point.X, r.Point.Y});
        W.Simple(EMR_LINETO, {r.Rect.Left, r.Rect.Top});
        break;
      case TCanvasOp::coRectangle:
      case TCanvasOp::coEllipse:
        UsePen(r), UseBrush(r);
        W.Simple(r.Op == TCanvasOp::coRectangle ? EMR_RECTANGLE : EMR_ELLIPSE,
                 {r.Rect.Left, r.Rect.Top, r.Rect.Right, r.Rect.Bottom});
        break;
      case TCanvasOp::coRoundRect:
        UsePen(r), UseBrush(r);
        // For a round rectangle Point holds the width and height of the corner ellipse, not a
        // position.
        W.Simple(EMR_ROUNDRECT, {r.Rect.Left, r.Rect.Top, r.Rect.Right, r.Rect.Bottom, r.Point.X, r.Point.Y});
        break;
      case TCanvasOp::coPolygon:
      case TCanvasOp::coPolyline:
        UsePen(r);
        // A polyline encloses nothing, so the brush is left as it is.
        if (r.Op == TCanvasOp::coPolygon) UseBrush(r);
        W.Begin(r.Op == TCanvasOp::coPolygon ? EMR_POLYGON : EMR_POLYLINE);
        W.Rect(r.Bounds);
        W.U32(static_cast<uint32_t>(r.Points.size()));
        for (const TPoint& p : r.Points) W.I32(p.X), W.I32(p.Y);
        W.End();
        break;
      case TCanvasOp::coFillRect:
      case TCanvasOp::coFrameRect: {
        // A null pen and the brush: the filled rectangle GDI paints.
        TCanvasRecord pen = r;
        pen.PenStyle = TPenStyle::psClear;
        UsePen(pen), UseBrush(r);
        const TRect& b = r.Rect;
        // With a null pen GDI paints a rectangle one pixel smaller at the right and bottom, so
        // both edges are moved out by one. A box from 10 to 20 is written as 10 to 21 and fills
        // pixels 10 to 19.
        if (r.Op == TCanvasOp::coFillRect) {
          W.Simple(EMR_RECTANGLE, {b.Left, b.Top, b.Right + 1, b.Bottom + 1});
        } else {
          // The frame is four filled strips one pixel thick, painted with the brush; the pen has
          // no part in it.
          for (const TRect& side : {TRect{b.Left, b.Top, b.Right, b.Top + 1}, TRect{b.Left, b.Bottom - 1, b.Right, b.Bottom},
                                    TRect{b.Left, b.Top, b.Left + 1, b.Bottom}, TRect{b.Right - 1, b.Top, b.Right, b.Bottom}})
            W.Simple(EMR_RECTANGLE, {side.Left, side.Top, side.Right + 1, side.Bottom + 1});
        }
        break;
      }
      case TCanvasOp::coTextOut: Text(r, r.Point, r.Text, nullptr, TA_LEFT); break;
      case TCanvasOp::coTextRect: Text(r, r.Point, r.Text, &r.Rect, TA_LEFT); break;
      case TCanvasOp::coTabbedTextOut: Text(r, r.Point, ExpandTabs(r.Text), nullptr, TA_LEFT); break;
      case TCanvasOp::coDrawText: DrawText(r); break;
      case TCanvasOp::coIntersectClip:
        W.Simple(EMR_INTERSECTCLIPRECT, {r.Rect.Left, r.Rect.Top, r.Rect.Right, r.Rect.Bottom});
        break;
      case TCanvasOp::coResetClip: W.Simple(EMR_EXTSELECTCLIPRGN, {0, 5}); break;  // no region, RGN_COPY
      case TCanvasOp::coStretchDraw: Picture(r); break;
      case TCanvasOp::coSetPixel:
        W.Simple(EMR_SETPIXELV, {r.Point.X, r.Point.Y, static_cast<int32_t>(ColorRef(r.Color))});
        break;
    }
  }

  // Each tab becomes a single blank; there are no tab stops.
  static std::string ExpandTabs(std::string aText) {
    std::replace(aText.begin(), aText.end(), '\t', ' ');
    return aText;
  }

  // The key has to cover each property written into the record, or a change in that property would
  // leave the old pen selected. The same holds for the brush below.
  void UsePen(const TCanvasRecord& r) {
    const std::string key = std::to_string(static_cast<int>(r.PenStyle)) + ',' + std::to_string(r.PenWidth) + ',' +
                            std::to_string(ColorRef(r.PenColor));
    if (!Change(hPen, key)) return;
    W.Begin(EMR_CREATEPEN);
    W.U32(hPen);
    W.U32(static_cast<uint32_t>(r.PenStyle));  // the pen styles share GDI's numbers
    W.I32(r.PenWidth), W.I32(0);
    W.U32(ColorRef(r.PenColor));
    W.End();
    W.Simple(EMR_SELECTOBJECT, {static_cast<int32_t>(hPen)});
  }

  void UseBrush(const TCanvasRecord& r) {
    uint32_t style = 0, hatch = 0;  // BS_SOLID
    if (r.BrushStyle == TBrushStyle::bsClear) {
      style = 1;  // BS_NULL
    } else if (r.BrushStyle != TBrushStyle::bsSolid) {
      style = 2;  // BS_HATCHED, hatch styles in GDI's order
      // Hatch numbers count from the horizontal style, which becomes 0.
      hatch = static_cast<uint32_t>(r.BrushStyle) - static_cast<uint32_t>(TBrushStyle::bsHorizontal);
    }
    const std::string key = std::to_string(style) + ',' + std::to_string(hatch) + ',' + std::to_string(ColorRef(r.BrushColor));
    if (!Change(hBrush, key)) return;
    W.Begin(EMR_CREATEBRUSHINDIRECT);
    W.U32(hBrush);
    W.U32(style), W.U32(ColorRef(r.BrushColor)), W.U32(hatch);
    W.End();
    W.Simple(EMR_SELECTOBJECT, {static_cast<int32_t>(hBrush)});
  }

  void UseFont(const TCanvasRecord& r) {
    const TLogFont& f = r.Font;
    const std::string key = f.lfFaceName + ',' + std::to_string(f.lfHeight) + ',' + std::to_string(f.lfWeight) + ',' +
                            std::to_string(f.lfItalic) + std::to_string(f.lfUnderline) + std::to_string(f.lfStrikeOut) +
                            ',' + std::to_string(f.lfEscapement);
    if (Change(hFont, key)) {
      W.Begin(EMR_EXTCREATEFONTINDIRECTW);
      W.U32(hFont);
      W.I32(f.lfHeight), W.I32(f.lfWidth), W.I32(f.lfEscapement), W.I32(f.lfOrientation), W.I32(f.lfWeight);
      // Four single-byte font flags, then output precision, clipping precision, quality and pitch
      // left at their defaults of zero.
      const uint8_t flags[8] = {f.lfItalic, f.lfUnderline, f.lfStrikeOut, static_cast<uint8_t>(f.lfCharSet), 0, 0, 0, 0};
      W.Bytes(flags, 8);
      char16_t face[32] = {};
      const std::u16string name = ToUTF16(f.lfFaceName);
      // Copies at most 31 UTF-16 units so that the last of the 32 stays zero and ends the name.
      std::copy_n(name.begin(), std::min<size_t>(name.size(), 31), face);
      W.Bytes(face, sizeof face);
      W.End();
      W.Simple(EMR_SELECTOBJECT, {static_cast<int32_t>(hFont)});
    }
    // Text colour is a setting of the device context, not of the font, so it is tracked on its own
    // and can change while the font stays.
    if (FTextColor != ColorRef(r.FontColor)) {
      FTextColor = ColorRef(r.FontColor);
      W.Simple(EMR_SETTEXTCOLOR, {static_cast<int32_t>(FTextColor)});
    }
  }

  // One line of text at its reference point; opaque when the brush is solid.
  void Text(const TCanvasRecord& r, TPoint aAt, const std::string& aText, const TRect* aClip, uint32_t aAlign) {
    UseFont(r);
    if (FAlign != aAlign) {
      FAlign = aAlign;
      W.Simple(EMR_SETTEXTALIGN, {static_cast<int32_t>(aAlign)});
    }
    const bool opaque = r.BrushStyle != TBrushStyle::bsClear;
    // The background colour matters only for opaque text, so transparent text leaves it untouched.
    if (opaque && FBkColor != ColorRef(r.BrushColor)) {
      FBkColor = ColorRef(r.BrushColor);
      W.Simple(EMR_SETBKCOLOR, {static_cast<int32_t>(FBkColor)});
    }
    if (opaque != FOpaque) {
      FOpaque = opaque;
      W.Simple(EMR_SETBKMODE, {opaque ? 2 : 1});
    }
    const std::u16string text = ToUTF16(aText);
    W.Begin(EMR_EXTTEXTOUTW);
    W.Rect(r.Bounds);
    W.U32(1);  // GM_COMPATIBLE
    W.F32(1), W.F32(1);
    W.I32(aAt.X), W.I32(aAt.Y);
    W.U32(static_cast<uint32_t>(text.size()));
    // The fixed part of the record takes 76 bytes: type and size 8, bounds 16, mode 4, scales 8,
    // reference point 8, count 4, string offset 4, options 4, clip rectangle 16 and advance offset
    // 4. The string follows, rounded up to four bytes: three characters take 6 bytes, padded to 8,
    // so their advances start at 84. A field added above changes this number.
    const size_t offString = 76;
    const size_t stringBytes = (text.size() * 2 + 3) / 4 * 4;
    W.U32(static_cast<uint32_t>(offString));
    W.U32(aClip ? ETO_CLIPPED : 0);
    W.Rect(aClip ? *aClip : TRect{});
    W.U32(static_cast<uint32_t>(offString + stringBytes));
    W.Bytes(text.data(), text.size() * 2);
    while (W.Offset() % 4) W.Bytes("", 1);
    // Advances of the characters as the recording canvas measured them.
    TCanvas measure;
    measure.SelectLogFont(&r.Font);
    // One advance per UTF-16 unit, matching the count written above; a player places the
    // characters by these instead of its own font metrics.
    for (size_t i = 0; i < text.size(); ++i) W.I32(measure.TextWidth(FromUTF16(text.substr(i, 1))));
    W.End();
  }

  // Breaks the text into lines and writes each as its own text record. A request with DT_CALCRECT
  // only measures, so it draws nothing.
  void DrawText(const TCanvasRecord& r) {
    if (r.Format & DT_CALCRECT) return;
    TCanvas measure;
    measure.SelectLogFont(&r.Font);
    const int32_t lineHeight = measure.GetTextMetrics().tmHeight;
    std::vector<std::string> lines = Lines(measure, r);
    const TRect& box = r.Rect;
    int32_t y = box.Top;
    // Vertical alignment applies to single-line text only. In a box 40 high with lines of 16,
    // centred text starts 12 below the top. If both flags are set, the bottom one wins.
    if (r.Format & DT_SINGLELINE) {
      if (r.Format & DT_VCENTER) y = box.Top + (box.Height() - lineHeight) / 2;
      if (r.Format & DT_BOTTOM) y = box.Bottom - lineHeight;
    }
    const uint32_t align = (r.Format & DT_CENTER) ? TA_CENTER : (r.Format & DT_RIGHT) ? TA_RIGHT : TA_LEFT;
    // The alignment is relative to the reference point, so x is the middle, right or left of the
    // box to match. Centre takes precedence over right.
    const int32_t x = align == TA_CENTER ? (box.Left + box.Right) / 2 : align == TA_RIGHT ? box.Right : box.Left;
    for (const std::string& line : lines) {
      Text(r, {x, y}, line, (r.Format & DT_NOCLIP) ? nullptr : &box, align);
      y += lineHeight;
    }
  }

  // The lines DrawText shows: paragraphs, broken at blanks to the box's width when asked.
  static std::vector<std::string> Lines(TCanvas& aMeasure, const TCanvasRecord& r) {
    const std::string text = (r.Format & DT_EXPANDTABS) ? ExpandTabs(r.Text) : r.Text;
    // Single-line text is returned whole, line breaks included.
    if (r.Format & DT_SINGLELINE) return {text};
    std::vector<std::string> lines;
    size_t start = 0;
    // Splits at CR, LF or the pair CR LF, which counts as one break. An empty line between two
    // breaks is kept, a break at the very end adds no line, and empty text gives one empty line.
    while (start <= text.size()) {
      size_t end = text.find_first_of("\r\n", start);
      if (end == std::string::npos) end = text.size();
      const std::string para = text.substr(start, end - start);
      if (!(r.Format & DT_WORDBREAK)) {
        lines.push_back(para);
      } else {
        std::string line;
        size_t pos = 0;
        // Each word keeps the blank after it, and that blank counts towards the width. A word
        // wider than the box is not split: it starts a line of its own and runs over.
        while (pos < para.size()) {
          size_t next = para.find(' ', pos);
          next = next == std::string::npos ? para.size() : next + 1;
          const std::string word = para.substr(pos, next - pos);
          if (!line.empty() && aMeasure.TextWidth(line + word) > r.Rect.Width()) {
            lines.push_back(line);
            line.clear();
          }
          line += word;
          pos = next;
        }
        lines.push_back(line);
      }
      if (end >= text.size()) break;
      start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
      if (start >= text.size()) break;
    }
    return lines;
  }

  // A picture as a 24-bit device-independent bitmap stretched into its rectangle.
  void Picture(const TCanvasRecord& r) {
    if (!r.Graphic || r.Graphic->Empty()) return;
    TBitmap bitmap;
    bitmap.Assign(*r.Graphic);
    // Forces three bytes per pixel, which the row copies and the size arithmetic below depend on.
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    const int32_t w = bitmap.GetWidth(), h = bitmap.GetHeight();
    // Bitmap rows are padded to four bytes: a width of 5 needs 15 bytes and takes 16, so pad holds
    // one byte.
    const uint32_t stride = static_cast<uint32_t>((w * 3 + 3) / 4 * 4);
    const uint32_t bitsSize = stride * static_cast<uint32_t>(h);
    W.Begin(EMR_STRETCHDIBITS);
    W.Rect(r.Bounds);
    W.I32(r.Rect.Left), W.I32(r.Rect.Top), W.I32(0), W.I32(0), W.I32(w), W.I32(h);
    // Offset and size of the bitmap header, then of the pixels. The fixed part of the record ends
    // at 80 and the header takes 40, so the pixels begin at 120.
    W.U32(80), W.U32(40), W.U32(120), W.U32(bitsSize);
    W.U32(0);           // DIB_RGB_COLORS
    W.U32(0x00CC0020);  // SRCCOPY
    W.I32(r.Rect.Width()), W.I32(r.Rect.Height());
    // The 40-byte bitmap header. Its positive height declares the bottom row first, which is why
    // the loop below runs from the last row up.
    W.U32(40), W.I32(w), W.I32(h), W.U16(1), W.U16(24), W.U32(0), W.U32(bitsSize), W.I32(0), W.I32(0), W.U32(0),
        W.U32(0);
    const std::string pad(stride - static_cast<uint32_t>(w) * 3, '\0');
    for (int32_t y = h - 1; y >= 0; --y) {  // bottom-up rows
      W.Bytes(bitmap.ScanLine(y), static_cast<size_t>(w) * 3);
      W.Bytes(pad.data(), pad.size());
    }
    W.End();
  }

  // Tells the caller whether it has to create a new object. An equal key means the right one is
  // already selected. Otherwise the old object is swapped for a stock one and deleted, freeing its
  // slot. After true the caller has to create and select the object at once, because the key is
  // already stored as current.
  bool Change(uint32_t aHandle, const std::string& aKey) {
    if (FMade[aHandle] && FKeys[aHandle] == aKey) return false;
    if (FMade[aHandle]) {
      W.Simple(EMR_SELECTOBJECT,
               {static_cast<int32_t>(aHandle == hPen ? kNullPen : aHandle == hBrush ? kNullBrush : kSystemFont)});
      W.Simple(EMR_DELETEOBJECT, {static_cast<int32_t>(aHandle)});
    }
    FMade[aHandle] = true;
    FKeys[aHandle] = aKey;
    return true;
  }

  bool FMade[kHandles] = {};
  std::string FKeys[kHandles];
  // These start values have to agree with the state at the start of playback: black text, white
  // background, left alignment, and the transparent mode that Convert writes first. A different
  // value here would suppress a record that is needed.
  uint32_t FTextColor = 0;
  uint32_t FBkColor = 0xFFFFFF;
  uint32_t FAlign = TA_LEFT;
  bool FOpaque = false;
};

}  // namespace

void SaveEnhancedMetafile(const TMetafile& aMetafile, std::ostream& aStream) {
  // Has to equal the number of bytes the header fields below add up to, since the file size is
  // computed from it before the header is finished.
  constexpr uint32_t kHeaderSize = 108;
  std::string body;
  TEmfConverter converter(body);
  converter.Convert(aMetafile.Records());
  TRecordWriter& w = converter.W;
  w.Begin(EMR_EOF);
  // No palette entries, their offset, and the record's own size again: 8 bytes of type and size
  // plus three fields make 20.
  w.U32(0), w.U32(16), w.U32(20);
  w.End();

  // At least 1 in each direction, so an empty metafile still has valid inclusive bounds of 0 to 0.
  const int32_t width = std::max(1, aMetafile.GetWidth()), height = std::max(1, aMetafile.GetHeight());
  const int32_t mmWidth = std::max(1, aMetafile.GetMMWidth()), mmHeight = std::max(1, aMetafile.GetMMHeight());
  std::string header;
  TRecordWriter h(header);
  h.Begin(EMR_HEADER);
  h.Rect(TRect{0, 0, width - 1, height - 1});        // bounds, device pixels, inclusive
  h.Rect(TRect{0, 0, mmWidth - 1, mmHeight - 1});    // frame, hundredths of a millimetre
  h.U32(0x464D4520);                                 // " EMF"
  h.U32(0x10000);
  h.U32(static_cast<uint32_t>(kHeaderSize + body.size()));
  // The header is written through its own writer, so it is not in the body's count and is added
  // here.
  h.U32(w.Records + 1);
  h.U16(kHandles), h.U16(0);
  h.U32(0), h.U32(0), h.U32(0);                      // no description, no palette
  h.I32(width), h.I32(height);                       // the reference device: the page in pixels
  // Hundredths of a millimetre rounded to whole millimetres: 29749 gives 297.
  h.I32((mmWidth + 50) / 100), h.I32((mmHeight + 50) / 100);
  h.U32(0), h.U32(0), h.U32(0);                      // no pixel format, no OpenGL
  h.I32(mmWidth * 10), h.I32(mmHeight * 10);         // micrometres
  h.End();
  aStream.write(header.data(), static_cast<std::streamsize>(header.size()));
  aStream.write(body.data(), static_cast<std::streamsize>(body.size()));
}
