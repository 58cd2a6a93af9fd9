/*
 * Gathers the positioned items of a report page and, when the page ends, measures them, marks the
 * ones not to be written and passes the rest of the work to WriteItems, which a concrete writer
 * overrides. Items arrive through the Add methods, which give back a pointer for the caller to
 * fill in, and live until EndPage has processed them. StartDocument has to run first, since it
 * creates Buffer and fills the checksum table that image lookup relies on, while Stream is
 * supplied from outside. The static drawing helpers work apart from this flow: they put single
 * items on a canvas in pixels, whereas the items keep their boxes in microns.
 */
#include "export/ExtraFormat.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "export/ExtraUtils.h"
#include "platform/core/Exception.h"
#include "platform/graphics/Jpeg.h"

namespace {

// The limit is inclusive: tops 2000 apart share a row, tops 2001 apart do not.
constexpr int32_t kRowTolerance = 2000;  // microns within which tops count as one row

bool SameRow(const TReportItem& a, const TReportItem& b) { return std::abs(a.Top - b.Top) <= kRowTolerance; }

// Orders by row, then left to right within it. Being in the same row does not carry over: with
// tops 0, 1500 and 3000 the middle one matches both others, yet those two do not match each other.
bool RowBefore(const TReportItem* a, const TReportItem* b) {
  if (!SameRow(*a, *b)) return a->Top < b->Top;
  return a->Left < b->Left;
}

int32_t Trunc(long double aValue) { return static_cast<int32_t>(std::truncl(aValue)); }

}  // namespace

TExtraFormat::TExtraFormat() = default;
TExtraFormat::~TExtraFormat() = default;

// Stream must be set before any non-empty text arrives; empty text never touches it.
void TExtraFormat::WriteText(const std::string& aText) {
  if (!aText.empty()) Stream->WriteBuffer(aText.data(), static_cast<int64_t>(aText.size()));
}

// The base writes nothing. The pointers handed to an override are still owned by Items and die
// when EndPage empties it, so they must not be kept.
void TExtraFormat::WriteItems(const std::vector<TReportItem*>&) {}

void TExtraFormat::StartDocument() {
  Buffer = std::make_unique<TMemoryStream>();
  // Each entry is the remainder of one byte value after eight shift steps, which lets StreamCRC
  // take a byte at a time. For 128, seven plain shifts give 1 and the eighth gives 0xEDB88320.
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    CRCTable[n] = c;
  }
  ImageCRCs.clear();
  RowIndex = 0;
  ColumnIndex = 0;
  PageCount = 0;
  ImageCount = 0;
}

void TExtraFormat::EndDocument() {
  // WriteBuffered cannot be used from here until the next StartDocument creates a new buffer. The
  // counters keep their values until then.
  Buffer.reset();
  ImageCRCs.clear();
}

void TExtraFormat::StartPage() { ++PageCount; }

void TExtraFormat::EndPage() {
  ProcessItems();
  while (!Items.empty()) Items.pop_back();  // last to first
}

// These bytes wait in Buffer and reach the output only when the buffer is passed to WriteBuffer.
void TExtraFormat::WriteBuffered(const std::string& aText) {
  if (!aText.empty()) Buffer->WriteBuffer(aText.data(), static_cast<int64_t>(aText.size()));
}

void TExtraFormat::WriteBuffer(TMemoryStream& aBuffer) { Stream->WriteBuffer(aBuffer.Memory(), aBuffer.Size()); }

// Kind must agree with the class created here, because FilterItems casts by Kind alone. The
// returned pointer stays valid while Items grows, since the vector moves only the owning pointers
// and not the items.
template <class Item>
Item* TExtraFormat::AddItem(uint8_t aKind, int32_t aTop, int32_t aLeft, int32_t aWidth, int32_t aHeight) {
  auto item = std::make_unique<Item>();
  item->Kind = aKind;
  item->Top = aTop;
  item->Left = aLeft;
  item->Width = aWidth;
  item->Height = aHeight;
  Item* result = item.get();
  Items.push_back(std::move(item));
  return result;
}

TReportTextItem* TExtraFormat::AddTextItem(int32_t aTop, int32_t aLeft, int32_t aWidth, int32_t aHeight) {
  return AddItem<TReportTextItem>(ikText, aTop, aLeft, aWidth, aHeight);
}
TReportImageItem* TExtraFormat::AddImageItem(int32_t aTop, int32_t aLeft, int32_t aWidth, int32_t aHeight) {
  return AddItem<TReportImageItem>(ikImage, aTop, aLeft, aWidth, aHeight);
}
TReportLineItem* TExtraFormat::AddLineItem(int32_t aTop, int32_t aLeft, int32_t aWidth, int32_t aHeight) {
  return AddItem<TReportLineItem>(ikLine, aTop, aLeft, aWidth, aHeight);
}
TReportShapeItem* TExtraFormat::AddShapeItem(int32_t aTop, int32_t aLeft, int32_t aWidth, int32_t aHeight) {
  return AddItem<TReportShapeItem>(ikShape, aTop, aLeft, aWidth, aHeight);
}

TReportRichTextItem* TExtraFormat::AddRichTextItem(int32_t aTop, int32_t aLeft, int32_t aWidth, int32_t aHeight) {
  return AddItem<TReportRichTextItem>(ikRichText, aTop, aLeft, aWidth, aHeight);
}

void TExtraFormat::DrawRichText(TBitmap* aBitmap, TCanvas& aCanvas, int32_t aPixelsPerInch, bool aResize,
                                TRect& aRect, TReportRichTextItem& aItem) {
  if (aItem.RichEdit) aItem.RichEdit->DrawTo(aBitmap, aCanvas, aPixelsPerInch, aResize, aRect);
}

void TExtraFormat::ProcessItems() {
  // Filtering comes before sorting because measuring can move an item, such as a bottom line whose
  // Top shifts down, and rows are formed from the final tops.
  FilterItems();
  if (RowGrouping) {
    // The tolerance makes the order inexact; a merge sort stays within bounds with it.
    std::stable_sort(Items.begin(), Items.end(), [](const auto& a, const auto& b) { return RowBefore(a.get(), b.get()); });
    return WriteRowGroups();
  }
  // Without grouping, the items go out in the order they were added, in a single call that also
  // happens for an empty page; with grouping, an empty page makes no call.
  std::vector<TReportItem*> list;
  list.reserve(Items.size());
  for (auto& item : Items) list.push_back(item.get());
  WriteItems(list);
}

void TExtraFormat::WriteRowGroups() {
  for (size_t first = 0; first < Items.size();) {
    std::vector<TReportItem*> group{Items[first].get()};
    size_t next = first + 1;
    // Each top is compared with the first item of the group, not the previous one, so a row cannot
    // creep downwards: tops 0, 1500 and 3000 give one group of two and one of one. Dropped items
    // take part too.
    for (; next < Items.size() && SameRow(*Items[first], *Items[next]); ++next) group.push_back(Items[next].get());
    WriteItems(group);
    first = next;
  }
}

// Unwanted items are only marked as dropped and stay in Items, so WriteItems has to skip them.
void TExtraFormat::FilterItems() {
  for (auto& entry : Items) {
    TReportItem& item = *entry;
    if (item.Kind == ikText) MeasureText(static_cast<TReportTextItem&>(item));
    // Measuring must precede the size test: a top line with height 0 receives its thickness here
    // and would otherwise be dropped.
    if (item.Kind == ikLine) MeasureLine(static_cast<TReportLineItem&>(item));
    if (item.Width <= 0 || item.Height <= 0) item.Kind = ikDropped;
    if (item.Kind == ikShape) {
      const auto& shape = static_cast<const TReportShapeItem&>(item);
      if (shape.Pen.GetStyle() == TPenStyle::psClear && shape.Brush.GetStyle() == TBrushStyle::bsClear)
        item.Kind = ikDropped;
    }
    // Item kinds start at 1 and export types at 0, hence the subtraction. The dropped test goes
    // first because kind 0 has no export type.
    if (item.Kind != ikDropped && !ItemsToExport.Contains(static_cast<TReportExportType>(item.Kind - 1)))
      item.Kind = ikDropped;
  }
}

// Works out where the text starts inside its box and how wide it is. Memo text keeps the box size;
// a single line is measured in its own font. Afterwards AutoSize is false only for a single line
// wider than its box.
void TExtraFormat::MeasureText(TReportTextItem& aItem) {
  int32_t w = aItem.Width, h = aItem.Height;
  if (!aItem.IsMemo) {
    TCanvas canvas;  // a measuring canvas at screen resolution
    canvas.Font().Assign(&aItem.Font);
    const TSize extent = canvas.TextExtent(aItem.Text);
    w = ScreenPixelsToMicrons(extent.cx);
    h = ScreenPixelsToMicrons(extent.cy);
  }
  int32_t startX = aItem.Left;
  // Alignment 2 is right, 1 is centred, and other values start at the left. With Left 1000, Width
  // 5000 and a text width of 2000, right gives 4000 and centred gives 2500.
  if (aItem.Alignment == 2)
    startX = aItem.Left + aItem.Width - w;
  else if (aItem.Alignment == 1)
    startX = aItem.Left + aItem.Width / 2 - w / 2;
  if (aItem.AutoSize) {
    aItem.Left = startX;
    aItem.Width = w;
    aItem.Height = h;
  } else if (aItem.IsMemo || w <= aItem.Width) {
    aItem.AutoSize = true;
  }
  // Left may just have been moved to the start, which makes the offset 0. Otherwise it is the
  // distance into the box, and is negative when right-aligned or centred text overflows.
  aItem.TextOffset = startX - aItem.Left;
  aItem.TextWidth = w;
}

void TExtraFormat::MeasureLine(TReportLineItem& aItem) {
  if (aItem.Pen.GetStyle() == TPenStyle::psClear) {
    aItem.Kind = ikDropped;
    return;
  }
  const int32_t penWidth = aItem.Pen.GetWidth() == 0 ? 1 : aItem.Pen.GetWidth();
  // A double line takes three thicknesses: stroke, gap, stroke, matching the spacing in DrawLine.
  const int32_t t = (ScreenPixelsToMicrons(penWidth) + 3) * (aItem.DoubleLine ? 3 : 1);
  switch (aItem.Position) {
    case lpkTop: aItem.Height = t; break;
    case lpkLeft: aItem.Width = t; break;
    case lpkBottom:
      // Top moves before Height is overwritten, so the lower edge stays put: Top 1000, Height 5000
      // and t 300 become Top 5700 and Height 300, still ending at 6000.
      aItem.Top += aItem.Height - t;
      aItem.Height = t;
      break;
    case lpkRight:
      aItem.Left += aItem.Width - t;
      aItem.Width = t;
      break;
  }
}

void TExtraFormat::DrawLine(TCanvas& aCanvas, const TReportLineItem& aItem, const TRect& r) {
  aCanvas.Pen().Assign(&aItem.Pen);
  aCanvas.Pen().SetWidth(1);
  const int32_t w = aItem.Pen.GetWidth() == 0 ? 1 : aItem.Pen.GetWidth();
  const int strokeSets = aItem.DoubleLine ? 2 : 1;
  for (int i = 0; i < strokeSets; ++i)
    for (int32_t k = 0; k < w; ++k) {
      // Thickness is built from one-pixel strokes growing inward from the edge. A double line of
      // width 2 uses offsets 0, 1, 4 and 5. Right and Bottom lie just outside the box, hence the
      // extra -1 there.
      const int32_t d = k + 2 * w * i;
      switch (aItem.Position) {
        case lpkTop: aCanvas.MoveTo(r.Left, r.Top + d), aCanvas.LineTo(r.Right, r.Top + d); break;
        case lpkBottom: aCanvas.MoveTo(r.Left, r.Bottom - 1 - d), aCanvas.LineTo(r.Right, r.Bottom - 1 - d); break;
        case lpkLeft: aCanvas.MoveTo(r.Left + d, r.Top), aCanvas.LineTo(r.Left + d, r.Bottom); break;
        case lpkRight: aCanvas.MoveTo(r.Right - 1 - d, r.Top), aCanvas.LineTo(r.Right - 1 - d, r.Bottom); break;
      }
    }
}

void TExtraFormat::DrawShape(TCanvas& aCanvas, const TReportShapeItem& aItem, const TRect& r) {
  aCanvas.Brush().Assign(&aItem.Brush);
  aCanvas.Pen().Assign(&aItem.Pen);
  if (aCanvas.Pen().GetWidth() == 0) aCanvas.Pen().SetWidth(1);
  const int32_t w = r.Width(), h = r.Height();
  // The largest centred square in the box: a 100 by 60 box gives a side of 60, starting 20 from
  // the left.
  TRect square = r;
  if (h < w) {
    square.Left = r.Left + (w - h) / 2;
    square.Right = square.Left + h;
  } else {
    square.Top = r.Top + (h - w) / 2;
    square.Bottom = square.Top + w;
  }
  const int32_t cx = MicronsToPixels(aItem.XCornerRound, ScreenPixelsPerInch);
  const int32_t cy = MicronsToPixels(aItem.YCornerRound, ScreenPixelsPerInch);
  switch (aItem.ShapeKind) {
    case skCircle: aCanvas.Ellipse(square); break;
    case skEllipse: aCanvas.Ellipse(r); break;
    case skSquare: aCanvas.Rectangle(square); break;
    case skRoundSquare: aCanvas.RoundRect(square.Left, square.Top, square.Right, square.Bottom, cx, cy); break;
    case skRoundRect: aCanvas.RoundRect(r.Left, r.Top, r.Right, r.Bottom, cx, cy); break;
    default: aCanvas.Rectangle(r); break;
  }
}

void TExtraFormat::RenderImage(TBitmap* aBitmap, TCanvas& aCanvas, int32_t p, TPixelFormat aFormat, bool aNaturalSize,
                               bool aNaturalRect, bool aAdoptFormat, const TRect& R, TReportImageItem& aItem) {
  TGraphic* graphic = aItem.Picture.GetGraphic();
  if (!graphic) return;
  // The picture's size scaled from screen resolution to p: at twice the screen resolution, 100
  // pixels become 200.
  const int32_t e = Trunc(static_cast<long double>(aItem.Picture.GetWidth()) * p / ScreenPixelsPerInch);
  const int32_t q = Trunc(static_cast<long double>(aItem.Picture.GetHeight()) * p / ScreenPixelsPerInch);
  const int32_t r = R.Width(), s = R.Height();
  TBitmap temp(aNaturalSize ? e : r, aNaturalSize ? q : s, aFormat);
  FillWhite(temp);

  TRect P{0, 0, e, q};
  if (!aNaturalRect) {
    if (aItem.Stretch && aItem.MaintainAspectRatio) {
      // The smaller ratio makes the whole picture fit. A 200 by 100 picture in a 100 by 100 box
      // gives m 0.5 and a size of 100 by 50, placed 25 down when centred.
      const float m = std::min(static_cast<float>(s) / q, static_cast<float>(r) / e);
      const int32_t pw = Trunc(e * m), ph = Trunc(q * m);
      P = aItem.Center ? TRect{(r - pw) / 2, (s - ph) / 2, 0, 0} : TRect{};
      P.Right = P.Left + pw;
      P.Bottom = P.Top + ph;
    } else if (aItem.Stretch) {
      P = TRect{0, 0, r, s};
    } else if (aItem.Center) {
      P = TRect{(r - e) / 2, (s - q) / 2, (r - e) / 2 + e, (s - q) / 2 + q};
    }
  }
  if (aAdoptFormat && aBitmap) {
    aBitmap->SetPixelFormat(temp.GetPixelFormat());
    aBitmap->SetSize(temp.GetWidth(), temp.GetHeight());
  }
  if (aNaturalSize) {
    if (aBitmap) aBitmap->Canvas().Draw(0, 0, *graphic);
    // The picture goes out unscaled, so the item's box takes over the shrinking; it changes only
    // when stretching made P smaller than the picture.
    if (e > P.Width() || q > P.Height()) {
      aItem.Top += ScreenPixelsToMicrons(P.Top);
      aItem.Left += ScreenPixelsToMicrons(P.Left);
      aItem.Width = ScreenPixelsToMicrons(P.Width());
      aItem.Height = ScreenPixelsToMicrons(P.Height());
    }
    return;
  }
  // Drawing through the white temporary bitmap clips whatever falls outside the box and leaves the
  // uncovered part white. The caller's copy mode is put back afterwards.
  temp.Canvas().StretchDraw(P, *graphic);
  const TCopyMode mode = aCanvas.GetCopyMode();
  aCanvas.SetCopyMode(cmSrcCopy);
  aCanvas.CopyRect(R, temp.Canvas(), TRect{0, 0, r, s});
  aCanvas.SetCopyMode(mode);
}

void TExtraFormat::RenderTextBitmap(TBitmap& aBitmap, const TReportTextItem& aItem, int32_t p, const TRect& R) {
  aBitmap.SetPixelFormat(TPixelFormat::pf8bit);
  aBitmap.SetSize(R.Width(), R.Height());
  FillWhite(aBitmap);
  TFont& font = aBitmap.Canvas().Font();
  font.SetName(aItem.Font.GetName());
  font.SetPixelsPerInch(p);
  font.SetSize(aItem.Font.GetSize());
  font.SetColor(clBlack);
  // Takes a tenth off the size, with the reduction truncated: 25 becomes 23, while 9 stays 9.
  font.SetSize(font.GetSize() - Trunc(font.GetSize() * 0.1L));
  aBitmap.Canvas().TextOut(0, 1, aItem.Text);
  aBitmap.SetPixelFormat(TPixelFormat::pf1bit);
}

std::string TExtraFormat::SaveImageFile(TBitmap& aBitmap, bool aUseTextFileName) {
  std::string name = aUseTextFileName
                         ? NumberedFileName(std::filesystem::path(FileName).replace_extension(".JPG").string(), ImageCount, false)
                         : NumberedFileName("IMG.JPG", ImageCount, false);
  TJPEGImage jpeg;
  jpeg.Assign(&aBitmap);
  const int found = FindImage(jpeg, name, false);
  if (found >= 0) return ImageCRCs[static_cast<size_t>(found)].FileName;
  // The count rises only for a new image, so repeats reuse the earlier name and leave no gap in
  // the numbering.
  ++ImageCount;
  try {
    jpeg.SaveToFile(FileFolder(FileName) + name);
  } catch (const std::exception&) {
    throw Exception("File Error: " + name);
  }
  return name;
}

// Images count as identical when the checksums of their saved bytes are equal. A miss records
// aName at once, so the call is not a mere query.
int TExtraFormat::FindImage(const TGraphic& aGraphic, const std::string& aName, bool aIsBitmap) {
  std::ostringstream data;
  if (aIsBitmap) {
    TBitmap bitmap;
    bitmap.Assign(&aGraphic);
    bitmap.SaveToStream(data);
  } else {
    TJPEGImage jpeg;
    jpeg.Assign(&aGraphic);
    jpeg.SaveToStream(data);
  }
  const uint32_t crc = StreamCRC(data.str());
  for (size_t i = 0; i < ImageCRCs.size(); ++i)
    if (ImageCRCs[i].Checksum == crc) return static_cast<int>(i);
  ImageCRCs.push_back({aName, crc});
  return -1;
}

// Needs the table from StartDocument. The final inversion makes empty input give 0xFFFFFFFF, and
// the single byte 0x80 gives 0x12477CDF.
uint32_t TExtraFormat::StreamCRC(const std::string& aBytes) const {
  uint32_t reg = 0;
  for (unsigned char b : aBytes) reg = CRCTable[(b ^ reg) & 0xFF] ^ (reg >> 8);
  return ~reg;
}
