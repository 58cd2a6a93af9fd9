#include <gtest/gtest.h>


#include "platform/core/CodePage.h"
#include "platform/graphics/Bitmap.h"
#include "platform/richedit/RichEdit.h"
#include "tests/support/TestData.h"

namespace {

std::u32string LineText(const TRichDocument& aDoc, const TRichLine& aLine) {
  return aDoc.Text().substr(aLine.Start, aLine.End - aLine.Start);
}

// The columns and rows of the bitmap that hold ink (not white).
TRect InkBounds(TBitmap& aBitmap) {
  TRect ink{aBitmap.GetWidth(), aBitmap.GetHeight(), -1, -1};
  for (int32_t y = 0; y < aBitmap.GetHeight(); ++y)
    for (int32_t x = 0; x < aBitmap.GetWidth(); ++x)
      if (aBitmap.Canvas().GetPixel(x, y) != clWhite) {
        ink.Left = std::min(ink.Left, x);
        ink.Top = std::min(ink.Top, y);
        ink.Right = std::max(ink.Right, x);
        ink.Bottom = std::max(ink.Bottom, y);
      }
  return ink;
}

class RichLayoutTest : public ::testing::Test {
protected:
  void SetUp() override { SetActiveCodePage(CP_BIG5); }
  TRichEdit Edit;
};

}  // namespace

TEST_F(RichLayoutTest, LinesBreakAtBlanksAndBetweenIdeographs) {
  Edit.LoadFromString("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 alpha beta gamma delta\\par " +
                      FromUTF8("採購單明細，本公司，向供應商，訂購下列，商品，請於，交貨日前，送達") + "}");
  TRichLayout& layout = Edit.Layout();
  const TRichDocument& doc = Edit.Document();
  const int32_t width = layout.CharWidth(0, U'a') * 13;
  int32_t next = 0;
  const auto lines = layout.Layout(0, doc.Length(), width, -1, next);
  EXPECT_EQ(next, doc.Length());
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(LineText(doc, lines[0]), U"alpha beta ");
  EXPECT_EQ(LineText(doc, lines[1]), U"gamma delta\r");
  std::u32string joined;
  for (const TRichLine& line : lines) {
    joined += LineText(doc, line);
    int32_t right = 0;
    for (const TRichPiece& piece : line.Pieces)
      for (int32_t k = piece.Start; k < piece.End; ++k) right = piece.X + layout.CharWidth(piece.Format, doc.Text()[k]);
    EXPECT_LE(right, width);
    EXPECT_GT(line.Height, 0);
  }
  EXPECT_EQ(joined, doc.Text());
  // Closing punctuation never starts a line.
  for (const TRichLine& line : Edit.Layout().Layout(0, doc.Length(), layout.CharWidth(0, U'a') * 7, -1, next))
    EXPECT_NE(doc.Text()[line.Start], U'\uFF0C');
  // A word wider than the line breaks inside it rather than overflowing.
  const auto narrow = layout.Layout(0, 5, layout.CharWidth(0, U'a') * 2, -1, next);
  EXPECT_EQ(narrow.size(), 3u);
}

TEST_F(RichLayoutTest, ParagraphFormatsPlaceTheLines) {
  Edit.LoadFromString("{\\rtf1\\fs20\\pard\\li720\\fi360\\sb200\\sa100 ab\\par\\pard\\qr cd\\par\\pard\\qc ef\\par"
                      "\\pard\\sl-600 gh}");
  int32_t next = 0;
  const auto lines = Edit.Layout().Layout(0, Edit.TextLength(), 7200, -1, next);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].Pieces[0].X, 1080);
  EXPECT_EQ(lines[0].Top, 200);
  EXPECT_EQ(lines[1].Top, lines[0].Top + lines[0].Height + 100);
  const int32_t cd = Edit.Layout().CharWidth(lines[1].Pieces[0].Format, U'c') +
                     Edit.Layout().CharWidth(lines[1].Pieces[0].Format, U'd');
  EXPECT_EQ(lines[1].Pieces[0].X, 7200 - cd);
  EXPECT_NEAR(lines[2].Pieces[0].X, (7200 - cd) / 2, 30);
  EXPECT_EQ(lines[3].Height, 600);
}

// The right edge of a line's last visible character, in twips.
int32_t InkRight(TRichEdit& aEdit, const TRichLine& aLine) {
  const std::u32string& text = aEdit.Document().Text();
  int32_t right = 0;
  for (const TRichPiece& piece : aLine.Pieces) {
    int32_t x = piece.X;
    for (int32_t k = piece.Start; k < piece.End; ++k) {
      x += aEdit.Layout().CharWidth(piece.Format, text[k]);
      if (text[k] != U' ') right = x;
    }
  }
  return right;
}

TEST_F(RichLayoutTest, JustifiedLinesReachTheRightMarginButTheLastOfEachParagraph) {
  Edit.LoadFromString("{\\rtf1\\ansicpg950\\fs20\\pard\\qj\\ri360 alpha beta gamma delta epsilon zeta eta theta iota kappa "
                      "lambda mu\\line nu xi\\par " + FromUTF8("採購單明細本公司向供應商訂購下列商品請於交貨日前送達") +
                      "\\par\\pard\\qj short words here}");
  int32_t next = 0;
  const auto lines = Edit.Layout().Layout(0, Edit.TextLength(), 4000, -1, next);
  const std::u32string& text = Edit.Document().Text();
  int32_t justified = 0;
  for (const TRichLine& line : lines) {
    const char32_t last = text[line.End - 1];
    const bool endsParagraph = line.End == Edit.TextLength() || last == rcParagraph || last == rcLineBreak;
    if (endsParagraph) {
      EXPECT_LT(InkRight(Edit, line), 4000 - 360 - 100) << "last line stays left";
      EXPECT_EQ(line.Pieces.front().X, 0);
    } else {
      EXPECT_EQ(InkRight(Edit, line), 4000 - 360);
      ++justified;
    }
  }
  EXPECT_EQ(justified, 2);  // a Latin line and a Chinese one
  // Drawn, the ink of a justified line ends at the margin at any resolution.
  for (const int32_t ppi : {96, 600}) {
    TBitmap bitmap(ppi * 3, ppi / 4);
    bitmap.SetPixelsPerInch(ppi, ppi);
    bitmap.Canvas().Brush().SetColor(clWhite);
    bitmap.Canvas().FillRect(TRect{0, 0, bitmap.GetWidth(), bitmap.GetHeight()});
    Edit.Layout().Draw(bitmap.Canvas(), {lines[0]}, {0, 0}, {ppi, ppi});
    EXPECT_NEAR(InkBounds(bitmap).Right * 1440 / ppi, 4000 - 360, 45) << ppi;
  }
}

TEST_F(RichLayoutTest, FormatRangePagesAtWholeLines) {
  Edit.LoadFromString(ReadFileBytes(TestDataPath("richtext/letter-lo.rtf")));
  const TRect page{0, 0, 9000, 4000};  // twips
  int32_t all = 0;
  const auto lines = Edit.Layout().Layout(0, Edit.TextLength(), page.Right, -1, all);
  std::vector<int32_t> lineStarts;
  for (const TRichLine& line : lines) lineStarts.push_back(line.Start);
  int32_t start = 0, pages = 0;
  while (start < Edit.TextLength()) {
    const int32_t next = Edit.FormatRange(nullptr, {}, false, start, Edit.TextLength(), page);
    ASSERT_GT(next, start);
    EXPECT_NE(std::find(lineStarts.begin(), lineStarts.end(), next == Edit.TextLength() ? 0 : next), lineStarts.end());
    start = next;
    ++pages;
  }
  EXPECT_GT(pages, 3);
  // A rectangle lower than the first line takes nothing.
  EXPECT_EQ(Edit.FormatRange(nullptr, {}, false, 0, Edit.TextLength(), TRect{0, 0, 9000, 20}), 0);
}

TEST_F(RichLayoutTest, DrawingPlacesTheTextAlikeAtAnyResolution) {
  Edit.LoadFromString("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24 Left "
                      "{\\cf1\\b red} " + FromUTF8("中文") + "\\par second line}");
  const TRect twips{720, 720, 720 + 2880, 720 + 1440};  // 2 x 1 inch, half an inch in
  TRect inks[2];
  const int32_t resolutions[2] = {96, 300};
  for (int i = 0; i < 2; ++i) {
    const int32_t ppi = resolutions[i];
    TBitmap bitmap(ppi * 3, ppi * 2);
    bitmap.SetPixelsPerInch(ppi, ppi);
    bitmap.Canvas().Brush().SetColor(clWhite);
    bitmap.Canvas().FillRect(TRect{0, 0, bitmap.GetWidth(), bitmap.GetHeight()});
    EXPECT_EQ(Edit.FormatRange(&bitmap.Canvas(), {ppi, ppi}, true, 0, Edit.TextLength(), twips), Edit.TextLength());
    const TRect ink = InkBounds(bitmap);
    inks[i] = {ink.Left * 1440 / ppi, ink.Top * 1440 / ppi, ink.Right * 1440 / ppi, ink.Bottom * 1440 / ppi};
    EXPECT_GE(inks[i].Left, twips.Left);
    EXPECT_GE(inks[i].Top, twips.Top);
    EXPECT_LE(inks[i].Right, twips.Right);
    EXPECT_LE(inks[i].Bottom, twips.Bottom);
  }
  EXPECT_NEAR(inks[0].Left, inks[1].Left, 30);
  EXPECT_NEAR(inks[0].Bottom, inks[1].Bottom, 60);
  EXPECT_NEAR(inks[0].Right, inks[1].Right, 60);
}

TEST_F(RichLayoutTest, BulletsTheCodePageLacksAreDrawnAsALookAlike) {
  // Big5 has no U+2022: the bullet is drawn as the dot Big5 has, not as a question mark.
  Edit.LoadFromString(ReadFileBytes(TestDataPath("richtext/lists-pn.rtf")));
  int32_t next = 0;
  const auto lines = Edit.Layout().Layout(0, Edit.TextLength(), 7200, -1, next);
  TBitmap bitmap(200, 40);
  bitmap.Canvas().Brush().SetColor(clWhite);
  bitmap.Canvas().FillRect(TRect{0, 0, 200, 40});
  Edit.Layout().Draw(bitmap.Canvas(), {lines[0]}, {0, 0}, {96, 96});
  TRect ink{200, 40, -1, -1};
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 40; ++x)  // left of the text at the first tab stop
      if (bitmap.Canvas().GetPixel(x, y) != clWhite) {
        ink.Top = std::min(ink.Top, y);
        ink.Bottom = std::max(ink.Bottom, y);
      }
  ASSERT_GE(ink.Bottom, 0);
  EXPECT_LE(ink.Bottom - ink.Top, 4);  // a dot, not a glyph of the text's height
}

// The pictures of a document in text order.
std::vector<const TRichPicture*> Pictures(const TRichDocument& aDoc) {
  std::vector<const TRichPicture*> pictures;
  for (int32_t i = 0; i < aDoc.Length(); ++i)
    if (aDoc.Text()[i] == rcObject) pictures.push_back(aDoc.PictureOf(aDoc.CharFormatAt(i)));
  return pictures;
}

TEST_F(RichLayoutTest, PicturesReadAtTheirShownSize) {
  // The office suite writes each picture twice: as PNG or JPEG, and as a metafile for older
  // readers; the first is taken. Sizes are the goal size scaled.
  Edit.LoadFromString(ReadFileBytes(TestDataPath("richtext/lists-lo.rtf")));
  auto pictures = Pictures(Edit.Document());
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[0]->Kind, "pngblip");
  EXPECT_EQ(pictures[0]->Width, 1440);
  EXPECT_EQ(pictures[0]->Height, 720);
  ASSERT_TRUE(pictures[0]->Graphic);
  EXPECT_EQ(pictures[0]->Graphic->GetWidth(), 48);
  EXPECT_EQ(pictures[1]->Kind, "jpegblip");
  EXPECT_EQ(pictures[1]->Width, 960);
  ASSERT_TRUE(pictures[1]->Graphic);
  EXPECT_EQ(pictures[1]->Graphic->GetHeight(), 16);
  // As the rich-edit control writes them: a metafile stretching a bitmap, a bitmap, and a kind
  // no picture class here reads, which keeps its place.
  TRichEdit other;
  other.LoadFromString(ReadFileBytes(TestDataPath("richtext/pictures-re.rtf")));
  pictures = Pictures(other.Document());
  ASSERT_EQ(pictures.size(), 3u);
  ASSERT_TRUE(pictures[0]->Graphic);
  EXPECT_EQ(pictures[0]->Graphic->GetWidth(), 48);
  ASSERT_TRUE(pictures[1]->Graphic);
  EXPECT_EQ(pictures[1]->Graphic->GetWidth(), 4);
  EXPECT_FALSE(pictures[2]->Graphic);
  EXPECT_EQ(other.Layout().CharWidth(other.Document().CharFormatIndexAt(other.Document().Text().find(rcObject)),
                                     rcObject),
            720);
  // Written and read back, a picture keeps its bytes and size.
  TRichEdit copy;
  copy.LoadFromString(other.SaveToString());
  const auto copies = Pictures(copy.Document());
  ASSERT_EQ(copies.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(copies[i]->Data, pictures[i]->Data);
    EXPECT_EQ(copies[i]->Width, pictures[i]->Width);
    EXPECT_EQ(copies[i]->Height, pictures[i]->Height);
  }
  EXPECT_EQ(copy.PlainText(), "metafile  bitmap  enhanced  end");
}

TEST_F(RichLayoutTest, PicturesStandOnTheBaselineOfATallerLine) {
  Edit.LoadFromString(ReadFileBytes(TestDataPath("richtext/pictures-re.rtf")));
  int32_t next = 0;
  const auto lines = Edit.Layout().Layout(0, Edit.TextLength(), 20000, -1, next);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_GE(lines[0].Ascent, 360);
  for (const int32_t ppi : {96, 300}) {
    TBitmap bitmap(ppi * 14, ppi / 2);
    bitmap.SetPixelsPerInch(ppi, ppi);
    bitmap.Canvas().Brush().SetColor(clWhite);
    bitmap.Canvas().FillRect(TRect{0, 0, bitmap.GetWidth(), bitmap.GetHeight()});
    Edit.Layout().Draw(bitmap.Canvas(), lines, {0, 0}, {ppi, ppi});
    // The metafile's red frame fills its half by quarter inch box; the bitmap's rows are green
    // above blue.
    std::vector<int32_t> objects;  // their left edges in pixels
    for (const TRichPiece& piece : lines[0].Pieces)
      if (Edit.Document().Text()[piece.Start] == rcObject) objects.push_back(piece.X * ppi / 1440);
    ASSERT_EQ(objects.size(), 3u);
    const int32_t baseline = (lines[0].Top + lines[0].Ascent) * ppi / 1440;
    EXPECT_EQ(bitmap.Canvas().GetPixel(objects[0] + ppi / 16, baseline - ppi / 6), clRed) << ppi;
    const int32_t dx = objects[1] + ppi / 8;
    // (two rows stretched smoothly: mostly green above, mostly blue below)
    const TColor above = bitmap.Canvas().GetPixel(dx, baseline - ppi * 300 / 1440 + 2);
    const TColor below = bitmap.Canvas().GetPixel(dx, baseline - 2);
    EXPECT_TRUE(GetGValue(above) > 200 && GetBValue(above) < 128) << ppi;
    EXPECT_TRUE(GetBValue(below) > 200 && GetGValue(below) < 128) << ppi;
  }
}

TEST_F(RichLayoutTest, TableRowsPrintTheirCellsSideBySide) {
  Edit.LoadFromString(ReadFileBytes(TestDataPath("richtext/lists-lo.rtf")));
  const TRichDocument& doc = Edit.Document();
  const int32_t name = doc.FindText("Name", 0, -1, true, true);
  ASSERT_GE(name, 0);
  EXPECT_EQ(doc.ParaFormatAt(name).Cells, (std::vector<int32_t>{4231, 5237, 6228}));
  EXPECT_EQ(doc.GetText(name, 17), "Name\tCity\tAmount\t");
  int32_t next = 0;
  const auto lines = Edit.Layout().Layout(0, Edit.TextLength(), 9000, -1, next);
  auto lineOf = [&](int32_t aPos) {
    return *std::find_if(lines.begin(), lines.end(), [&](const TRichLine& l) { return l.Start <= aPos && aPos < l.End; });
  };
  auto pieceAt = [&](const TRichLine& aLine, int32_t aPos) {
    return *std::find_if(aLine.Pieces.begin(), aLine.Pieces.end(),
                         [&](const TRichPiece& p) { return p.Start <= aPos && aPos < p.End; });
  };
  // Each row is one line of the layout, so pages break between rows; its cells start at their
  // left edges.
  const TRichLine header = lineOf(name);
  EXPECT_EQ(header.Start, name);
  EXPECT_EQ(doc.Text()[header.End - 1], rcParagraph);
  EXPECT_EQ(pieceAt(header, name).X, 60);
  EXPECT_EQ(pieceAt(header, doc.FindText("City", 0, -1, true, true)).X, 4231 + 60);
  EXPECT_EQ(pieceAt(header, doc.FindText("Amount", 0, -1, true, true)).X, 5237 + 60);
  const int32_t bob = doc.FindText("Bob", 0, -1, true, true);
  EXPECT_EQ(pieceAt(lineOf(bob), doc.FindText("Taichung", 0, -1, true, true)).Y, pieceAt(lineOf(bob), bob).Y);
  // A cell too long for its width wraps inside it, and the row is as high as its highest cell.
  TRichEdit narrow;
  narrow.LoadFromString("{\\rtf1\\fs20\\trowd\\trgaph50\\cellx1000\\cellx3000\\intbl long words wrap\\cell short\\cell\\row after}");
  const auto rows = narrow.Layout().Layout(0, narrow.TextLength(), 9000, -1, next);
  ASSERT_EQ(rows.size(), 2u);
  const TRichLine& row = rows[0];
  std::vector<std::pair<int32_t, int32_t>> places;  // X and Y of each piece
  for (const TRichPiece& piece : row.Pieces) places.emplace_back(piece.X, piece.Y);
  EXPECT_EQ(places.front().first, 50);
  EXPECT_GT(places[places.size() - 2].second, places.front().second);  // "wrap" below "long"
  EXPECT_EQ(places.back(), std::make_pair(1000 + 50, places.front().second));  // "short" beside "long"
  EXPECT_GE(row.Height, 2 * rows[1].Height);
  // The paragraph after the table is no row.
  EXPECT_TRUE(doc.ParaFormatAt(doc.FindText("After the table", 0, -1, false, true)).Cells.empty());
  // Written and read back, the rows keep their cells.
  TRichEdit copy;
  copy.LoadFromString(Edit.SaveToString());
  EXPECT_EQ(copy.Document().ParaFormatAt(copy.Document().FindText("Bob", 0, -1, true, true)).Cells,
            (std::vector<int32_t>{4231, 5237, 6228}));
  EXPECT_EQ(copy.PlainText(), Edit.PlainText());
}
