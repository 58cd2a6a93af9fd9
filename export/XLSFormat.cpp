/*
 * Turns row groups into cell and picture records that wait in Buffer, while the fonts, number
 * formats, colours and cell formats they use gather in four shared lists. EndDocument writes the
 * globals made from those lists, then the buffered records, then the closing ones, because the
 * lists are complete only after the last item. Buffered cells already contain list positions, so
 * entries must not move or disappear before that. StartDocument has to clear and seed the lists
 * before the first item.
 */
#include "export/XLSFormat.h"

#include <algorithm>
#include <cmath>

#include "export/ExtraUtils.h"
#include "platform/core/CodePage.h"
#include "platform/core/SysUtils.h"

namespace {

constexpr int32_t kPictureBlock = 2068;   // most pixel bytes of one CONTINUE record
constexpr int32_t kFirstCellFormat = 20;  // after the fixed cell formats
constexpr int32_t kFirstColor = 8;        // palette colours follow the eight fixed ones

std::string Words(std::initializer_list<uint32_t> aValues) {
  std::string out;
  for (uint32_t value : aValues) out += Word2(value);
  return out;
}

// Low word first, as the records store 32-bit values.
std::string Long4(uint32_t aValue) { return Word2(aValue & 0xFFFF) + Word2(aValue >> 16); }

int32_t Trunc(long double aValue) { return static_cast<int32_t>(std::truncl(aValue)); }

// Position inside a cell of the given size, in 1/1024 of it.
int32_t Offset1024(int32_t aRemainder, int32_t aSize) {
  // The division is done in floating point, since a whole-number one would give 0 for a remainder
  // below the size. A remainder of 250 in a cell of 1000 gives 0.25 * 1024 = 256.
  return Trunc(static_cast<long double>(aRemainder) / aSize * 1024);
}

// StartDocument adds these to FFormats in this order and cell formats refer to them by position,
// so the order matters. A mask equal to one of the 34 reuses its position; the first new mask gets
// position 34.
constexpr const char* kBuiltInFormats[] = {"General",
                                           "0",
                                           "0.00",
                                           "#,##0",
                                           "#,##0.00",
                                           "#,##0_);\\(#,##0\\)",
                                           "#,##0_);[Red]\\(#,##0\\)",
                                           "#,##0.00_);\\(#,##0.00\\)",
                                           "#,##0.00_);[Red]\\(#,##0.00\\)",
                                           "\"$\"#,##0_);\\(\"$\"#,##0\\)",
                                           "\"$\"#,##0_);[Red]\\(\"$\"#,##0\\)",
                                           "\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)",
                                           "\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)",
                                           "0%",
                                           "0.00%",
                                           "0.00E+00",
                                           "#\\ ?/?",
                                           "#\\ ?\?/?\?",
                                           "m/d/yyyy",
                                           "d\\-mmm\\-yy",
                                           "d\\-mmm",
                                           "mmm\\-yy",
                                           "h:mm\\ AM/PM",
                                           "h:mm:ss\\ AM/PM",
                                           "h:mm",
                                           "h:mm:ss",
                                           "m/d/yyyy\\ h:mm",
                                           "##0.0E+0",
                                           "mm:ss",
                                           "@",
                                           "_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)",
                                           "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)",
                                           "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"?\?_);_(@_)",
                                           "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"?\?_);_(@_)"};

// These fill the first sixteen places of FPalette. Pure red is at position 2, so ColorIndex
// returns 2 + 8 = 10 for it.
constexpr uint8_t kBasePalette[16][3] = {{0, 0, 0},     {255, 255, 255}, {255, 0, 0},     {0, 255, 0},
                                         {0, 0, 255},   {255, 255, 0},   {255, 0, 255},   {0, 255, 255},
                                         {128, 0, 0},   {0, 128, 0},     {0, 0, 128},     {128, 128, 0},
                                         {128, 0, 128}, {0, 128, 128},   {192, 192, 192}, {128, 128, 128}};

// The twenty style and cell formats every sheet starts with.
const std::string& FixedCellFormats() {
  // Built once, on the first call, and shared afterwards. The records number 1 + 2 + 2 + 10 + 1 +
  // 4 = 20, which must stay equal to kFirstCellFormat, or the cells would point at the wrong
  // formats.
  static const std::string records = [] {
    // The length is given because the bytes include zeros, at which a plain C string would end.
    const std::string normal("\x00\x00\xF5\xFF\x20\xF4\x00\xCE\x00\x00\x00\x00", 12);
    std::string out = SheetRecord(0x0443, std::string("\x00\x00\xF5\xFF\x20\x00\x00\xCE\x00\x00\x00\x00", 12));
    for (int i = 0; i < 2; ++i)
      out += SheetRecord(0x0443, std::string("\x01\x00\xF5\xFF\x20\xF4\x00\xCE\x00\x00\x00\x00", 12));
    for (int i = 0; i < 2; ++i)
      out += SheetRecord(0x0443, std::string("\x02\x00\xF5\xFF\x20\xF4\x00\xCE\x00\x00\x00\x00", 12));
    for (int i = 0; i < 10; ++i) out += SheetRecord(0x0443, normal);
    out += SheetRecord(0x0443, std::string("\x00\x00\x01\x00\x20\x00\x00\xCE\x00\x00\x00\x00", 12));
    for (char format : {'\x21', '\x1F', '\x20', '\x1E'})
      out += SheetRecord(0x0443,
                         std::string("\x01") + format + std::string("\xF5\xFF\x20\xF8\x00\xCE\x00\x00\x00\x00", 10));
    return out;
  }();
  return records;
}

// WriteItems casts the items accepted here to TReportTextItem, so a kind may be added only if its
// class derives from that one.
bool IsTextCell(const TReportItem& aItem) { return aItem.Kind == ikText || aItem.Kind == ikCheckBox; }

// The cell format of rich text: the fixed "General" format of the defaults.
constexpr uint32_t kRichTextCellFormat = 15;

// The label of a text: a memo keeps its line feeds when it has several lines.
std::string LabelText(const TReportTextItem& aItem) {
  if (!aItem.IsMemo) return CellLabel(ReplaceEvery(aItem.Text, "\r\n", " "));
  // With one line or none, a CR LF pair is dropped and no blank takes its place. With more lines
  // only the carriage returns go, so "a\r\nb" becomes "a\nb".
  const std::string text = aItem.WrappedText.Text();
  if (aItem.WrappedText.Count() <= 1) return CellLabel(ReplaceEvery(text, "\r\n", ""));
  return CellLabel(ReplaceEvery(text, "\r", ""));
}

}  // namespace

void TXLSFormat::StartDocument() {
  TExtraFormat::StartDocument();
  RowGrouping = true;
  FOptions.AssignFrom(GlobalOptions.Excel.get());
  ItemsToExport = FOptions.ItemsToExport;
  for (TStringList* list : {&FFonts, &FFormats, &FPalette, &FCellFormats}) list->Clear();
  FImageNumber = 0;
  // The colours must be in place before the fonts, because FontEntry looks up its colour through
  // ColorIndex, which would otherwise append it at position 0 and shift the base palette.
  for (const auto& rgb : kBasePalette) FPalette.Add(std::string{char(rgb[0]), char(rgb[1]), char(rgb[2]), '\0'});
  const TColor text = clWindowText;
  // Five fonts take positions 0 to 4, so the first different font of the report gets position 5,
  // which FontNumber turns into 6.
  for (TFontStyles style :
       {TFontStyles{}, TFontStyles{TFontStyle::fsBold}, TFontStyles{TFontStyle::fsBold, TFontStyle::fsItalic},
        TFontStyles{TFontStyle::fsBold, TFontStyle::fsItalic, TFontStyle::fsUnderline},
        TFontStyles{TFontStyle::fsBold, TFontStyle::fsItalic, TFontStyle::fsUnderline, TFontStyle::fsStrikeOut}})
    FFonts.Add(FontEntry("Arial", 10, style, text));
  for (const char* format : kBuiltInFormats) FFormats.Add(format);
}

void TXLSFormat::WriteItems(const std::vector<TReportItem*>& aItems) {
  ColumnIndex = 0;
  // The row record uses the current RowIndex, so it is written before the cells and pictures below
  // can move the index on.
  if (FOptions.RowSizing) WriteRow(aItems);
  int32_t previous = -1;
  bool used = false;
  for (const TReportItem* item : aItems) {
    if (IsTextCell(*item)) {
      previous = ColumnIndex = SheetColumn(item->Left, FOptions.ColSpacing, previous);
      used = true;
      WriteCell(static_cast<const TReportTextItem&>(*item), previous);
    } else if (item->Kind == ikRichText) {
      previous = ColumnIndex = SheetColumn(item->Left, FOptions.ColSpacing, previous);
      used = true;
      WriteLabel(RichTextLabel(static_cast<const TReportRichTextItem&>(*item)), previous, kRichTextCellFormat);
    } else if (item->Kind == ikImage || item->Kind == ikBarCode) {
      // A picture leaves previous unchanged, so the column of a text after it is worked out from
      // the last text and not from the picture.
      WritePicture(static_cast<const TReportImageItem&>(*item));
      used = true;
    }
  }
  // A group with neither texts nor pictures takes up no row. An empty number still counts,
  // although WriteCell writes nothing for it.
  if (used) ++RowIndex;
}

void TXLSFormat::WriteRow(const std::vector<TReportItem*>& aItems) {
  // Starting at -1 tells a row without text cells, which gets no row record, from one whose texts
  // have height 0. Rich text and pictures do not affect the height.
  int32_t height = -1;
  for (const TReportItem* item : aItems)
    if (IsTextCell(*item)) height = std::max(height, item->Height);
  if (height < 0) return;
  WriteBuffered(SheetRecord(0x0208, Words({static_cast<uint32_t>(RowIndex), 0, 1,
                                           static_cast<uint32_t>(MicronsToTwips(height)), 0, 0, 0x0140, 0x00EF})));
}

void TXLSFormat::WriteCell(const TReportTextItem& aItem, int32_t aColumn) {
  const auto row = static_cast<uint32_t>(RowIndex), column = static_cast<uint32_t>(aColumn);
  // Data kinds 3 and 4 are numbers whatever their text. Other items become numbers only when the
  // option is on, the item is not a memo and its text reads as a number.
  const bool number = aItem.DataKind == 3 || aItem.DataKind == 4 ||
                      (!aItem.IsMemo && FOptions.AutoConvertToNumber && IsNumber(aItem.Text, FOptions.FormatChars));
  if (number) {
    // An empty number leaves its cell out. Returning here also keeps an unused format from being
    // added to the lists.
    if (Trim(aItem.Text).empty()) return;
    const int32_t xf = CellFormatIndex(aItem, NumberMask(aItem.Text, FOptions.FormatChars), aItem.Alignment);
    WriteBuffered(SheetRecord(0x0203, Words({row, column, static_cast<uint32_t>(xf)}) + TextToDouble8(aItem.Text)));
    return;
  }
  const std::string label = LabelText(aItem);
  // In column 0 an alignment of 1 is written as 0. Other labels, and numbers in every column, keep
  // the alignment of the item.
  const uint8_t alignment = aColumn == 0 && aItem.Alignment == 1 ? 0 : aItem.Alignment;
  WriteLabel(label, aColumn, static_cast<uint32_t>(CellFormatIndex(aItem, "General", alignment)));
}

void TXLSFormat::WriteLabel(const std::string& aLabel, int32_t aColumn, uint32_t aCellFormat) {
  const auto row = static_cast<uint32_t>(RowIndex), column = static_cast<uint32_t>(aColumn);
  // The length word counts the bytes of the label, not its characters.
  WriteBuffered(SheetRecord(0x0204, Words({row, column, aCellFormat, static_cast<uint32_t>(aLabel.size())}) + aLabel));
}

int32_t TXLSFormat::EntryIndex(TStringList& aList, const std::string& aEntry) {
  // Equal entries share one position, so a font, mask, colour or cell format used by many cells is
  // written once.
  const int found = IndexOfExact(aList, aEntry);
  return found >= 0 ? found : aList.Add(aEntry);
}

std::string TXLSFormat::FontEntry(const std::string& aName, int32_t aSize, TFontStyles aStyle, TColor aColor) {
  uint32_t attributes = 0;
  if (aStyle.Contains(TFontStyle::fsBold)) attributes |= 1;
  if (aStyle.Contains(TFontStyle::fsItalic)) attributes |= 2;
  if (aStyle.Contains(TFontStyle::fsUnderline)) attributes |= 4;
  if (aStyle.Contains(TFontStyle::fsStrikeOut)) attributes |= 8;
  // The length of the name is stored in a single byte, which holds at most 255.
  const std::string name(TruncateChars(aName, 255));
  // The size is stored in twentieths of a point, so 10 points become 200. The result is the
  // complete body of a font record, which WriteGlobals writes as it is. Asking for the colour may
  // append it to FPalette.
  return Words({static_cast<uint32_t>(aSize * 20), attributes, static_cast<uint32_t>(ColorIndex(aColor))}) +
         static_cast<char>(name.size()) + name;
}

// Font number 4 is not used, so the fifth font and the later ones are numbered one up.
int32_t TXLSFormat::FontNumber(const TFont& aFont) {
  const int32_t position =
      EntryIndex(FFonts, FontEntry(aFont.GetName(), aFont.GetSize(), aFont.GetStyle(), aFont.GetColor()));
  // Position 3 stays 3, while position 4 becomes 5.
  return position < 4 ? position : position + 1;
}

int32_t TXLSFormat::ColorIndex(TColor aColor) {
  // A system colour is first resolved to its RGB value, so that it shares the palette entry of an
  // equal plain colour. The bytes must be laid out as in StartDocument, or the base colours would
  // not be found.
  const TColor rgb = ColorToRGB(aColor);
  return EntryIndex(FPalette, std::string{char(GetRValue(rgb)), char(GetGValue(rgb)), char(GetBValue(rgb)), '\0'}) +
         kFirstColor;
}

int32_t TXLSFormat::CellFormatIndex(const TReportTextItem& aItem, const std::string& aFormat, uint8_t aAlignment) {
  // The stored alignment is one higher than the item's, with 8 added for a text of several lines:
  // alignment 2 with three lines gives 3 + 8 = 11.
  uint32_t alignment = aAlignment + 1u;
  if (aItem.WrappedText.Count() >= 2) alignment += 8;
  std::string entry;
  entry += static_cast<char>(FontNumber(aItem.Font));
  entry += static_cast<char>(EntryIndex(FFormats, aFormat));
  // With the font and format bytes this makes 12 bytes, the same length as the fixed cell formats,
  // since both are written as the same kind of record.
  entry += std::string(2, '\0') + Word2(alignment) + std::string(6, '\0');
  // The first entry of the list becomes cell format 20, right after the fixed ones.
  return EntryIndex(FCellFormats, entry) + kFirstCellFormat;
}

void TXLSFormat::WritePicture(const TReportImageItem& aItem) {
  TGraphic* graphic = aItem.Picture.GetGraphic();
  // Without a graphic no record is written and neither RowIndex nor ColumnIndex moves here.
  if (!graphic) return;
  const int32_t width = aItem.Picture.GetWidth(), height = aItem.Picture.GetHeight();
  // Whatever its kind, the graphic is redrawn into a 24-bit bitmap, so that the code below can
  // count on three bytes a pixel. The white ground shows where the graphic paints nothing.
  TBitmap bitmap(width, height, TPixelFormat::pf24bit);
  FillWhite(bitmap);
  bitmap.Canvas().Draw(0, 0, *graphic);
  // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
  const int32_t rowSize = (width * 3 + 3) / 4 * 4;
  // Raised before use, so the first picture of a document is number 1.
  ++FImageNumber;

  // Without a column width the sheet's default one places the picture.
  const int32_t col = FOptions.ColSpacing != 0 ? FOptions.ColSpacing : TXLSFormatOptions().ColSpacing;
  const int32_t rowHeight = FOptions.RowHeight;
  const int32_t right = aItem.Left + aItem.Width, bottom = aItem.Top + aItem.Height;
  // With columns 1000 wide, a left edge of 2500 falls in column 2, and its remainder of 500
  // becomes an offset of 512.
  const int32_t cL = aItem.Left / col, cR = right / col;
  // The top row is the current sheet row, not one worked out from the page position, because rows
  // follow the groups. Only the span comes from the page: with rows of 500, a top of 1200 and a
  // bottom of 2600 give 5 - 2 = 3 rows more.
  const int32_t rT = RowIndex, rB = RowIndex + bottom / rowHeight - aItem.Top / rowHeight;
  const auto w = [](int32_t v) { return static_cast<uint32_t>(v); };
  // The corners are stored as a cell and an offset inside it, in the order left, top, right,
  // bottom.
  std::string object = Words({1, 0, 8, w(FImageNumber), 0x0615, w(cL), w(Offset1024(aItem.Left % col, col)), w(rT),
                              w(Offset1024(aItem.Top % rowHeight, rowHeight)), w(cR), w(Offset1024(right % col, col)),
                              w(rB), w(Offset1024(bottom % rowHeight, rowHeight)), 0, 0});
  object += std::string(5, '\0') + std::string("\xFF\x01\x00", 3) + Words({0, 9, 0, 0, 0, 0, 1});
  WriteBuffered(SheetRecord(0x005D, object));

  // The 12 bytes are the small header after the size: its own length in four bytes, then width,
  // height, 1 and 24 in two bytes each. A picture 5 wide and 2 high gives 2 * 16 + 12 = 44.
  const uint32_t dataSize = static_cast<uint32_t>(height) * rowSize + 12;
  WriteBuffered(SheetRecord(0x007F, Words({9, 1}) + Long4(dataSize) + Long4(12) + Words({w(width), w(height), 1, 24})));

  std::string pixels;
  pixels.reserve(static_cast<size_t>(height) * rowSize);
  // The rows are stored bottom row first. Only the pixel bytes are copied from the scan line; the
  // padding is filled with zeros.
  for (int32_t y = height - 1; y >= 0; --y) {
    const uint8_t* line = bitmap.ScanLine(y);
    pixels.append(reinterpret_cast<const char*>(line), static_cast<size_t>(width) * 3);
    pixels.append(static_cast<size_t>(rowSize - width * 3), '\0');
  }
  // The blocks continue the bitmap record, so nothing may be written between them. For example,
  // 5000 bytes are split into 2068, 2068 and 864.
  for (size_t at = 0; at < pixels.size(); at += kPictureBlock)
    WriteBuffered(SheetRecord(0x003C, pixels.substr(at, kPictureBlock)));

  // This moves to the picture's bottom row; WriteItems then adds one, so the next group starts
  // below the picture.
  RowIndex += rB - rT;
  ColumnIndex = cR + 1;
}

void TXLSFormat::EndDocument() {
  WriteGlobals();
  WriteBuffer(*Buffer);
  // The empty record 0x000A marks the end of the sheet and has to stay last.
  WriteText(SheetRecord(0x003D, Words({0xF0, 0x4B, 0x210C, 0x1A8B, 0})) +
            SheetRecord(0x023E, Words({0xB6, 0, 0, 0, 0})) +
            SheetRecord(0x001D, std::string("\x03\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00", 15)) +
            SheetRecord(0x00AB, Word2(0x20) + std::string(32, '\xFF')) + SheetRecord(0x000A, ""));
  for (TStringList* list : {&FFonts, &FFormats, &FPalette, &FCellFormats}) list->Clear();
  TExtraFormat::EndDocument();
}

void TXLSFormat::WriteGlobals() {
  std::string out = SheetRecord(0x0409, Words({0, 0x10, 0x15EC}));
  out += SheetRecord(0x005C, std::string(1, '\0') + std::string(111, ' '));
  // The code page the labels are written in, so that readers show them as they are.
  out += SheetRecord(0x0042, Word2(static_cast<uint32_t>(ActiveCodePage())));
  out += SheetRecord(0x000D, Word2(1)) + SheetRecord(0x000C, Word2(100)) + SheetRecord(0x000F, Word2(1)) +
         SheetRecord(0x0011, Word2(0));
  out += SheetRecord(0x0010, Double8(0.001));
  out += SheetRecord(0x005F, Word2(1)) + SheetRecord(0x000E, Word2(1)) + SheetRecord(0x0022, Word2(0)) +
         SheetRecord(0x002A, Word2(0)) + SheetRecord(0x002B, Word2(0)) + SheetRecord(0x0082, Word2(1));
  out += SheetRecord(0x0080, std::string(8, '\0')) + SheetRecord(0x0225, Words({0, 0xFF})) +
         SheetRecord(0x008C, Words({1, 1})) + SheetRecord(0x008D, Word2(0)) + SheetRecord(0x0081, Word2(0x04C1));
  // Fonts are numbered by their order here and number 4 gets no record, so the fifth record is
  // font 5, as FontNumber counts.
  for (int i = 0; i < FFonts.Count(); ++i) out += SheetRecord(0x0231, FFonts.Get(i));
  out +=
      SheetRecord(0x0014, "") + SheetRecord(0x0015, "") + SheetRecord(0x0083, Word2(0)) + SheetRecord(0x0084, Word2(0));
  out += SheetRecord(0x0026, Double8(0.75)) + SheetRecord(0x0027, Double8(0.75)) + SheetRecord(0x0028, Double8(1.0)) +
         SheetRecord(0x0029, Double8(1.0));
  out += SheetRecord(0x00A1, Words({0, 1, 1, 1, 1, 4, 0x2020, 0x2020}) + Double8(0.5) + Double8(0.5) + Word2(0x2020));
  out += SheetRecord(0x0040, Word2(0)) + SheetRecord(0x0056, Word2(0x1B));
  // Written in list order, because the cell formats refer to a mask by its position.
  for (int i = 0; i < FFormats.Count(); ++i) {
    const std::string& format = FFormats.Get(i);
    out += SheetRecord(0x041E, std::string(2, '\0') + static_cast<char>(format.size()) + format);
  }
  out += SheetRecord(0x0019, Word2(0));
  // Fonts and masks go out before the cell formats that refer to them.
  WriteText(out);
  WriteCellFormats();
}

void TXLSFormat::WriteCellFormats() {
  // The fixed formats come first, so that the list entries after them start at number 20, as
  // CellFormatIndex assumes.
  std::string out = FixedCellFormats();
  for (int i = 0; i < FCellFormats.Count(); ++i) out += SheetRecord(0x0443, FCellFormats.Get(i));
  // Each style is taken as exactly four bytes, since one of them starts with a zero byte.
  for (const char* style : {"\x10\x90\x03\xFF", "\x11\x90\x06\xFF", "\x12\x90\x04\xFF", "\x13\x90\x07\xFF",
                            "\x00\x90\x00\xFF", "\x14\x90\x05\xFF"})
    out += SheetRecord(0x0293, std::string(style, 4));
  // The record is a count followed by four bytes for each colour: the sixteen base colours and two
  // new ones give 18 and 72 bytes.
  std::string palette = Word2(FPalette.Count());
  for (int i = 0; i < FPalette.Count(); ++i) palette += FPalette.Get(i);
  out += SheetRecord(0x0092, palette);
  out += SheetRecord(0x0055, Word2(8));
  out += SheetRecord(0x0200, Words({0, 3, 0, 1, 0}));
  WriteText(out);
}
