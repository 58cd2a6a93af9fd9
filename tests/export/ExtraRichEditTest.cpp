/*
 * Runs the same checks over two implementations of rich text access, one per test parameter. Each
 * case puts RTF into a memory stream, selects a range of characters and a width, and then asks for
 * the range as plain text, as RTF or as a drawing on a bitmap. Text results are compared directly
 * or read back through a TRichEdit, and drawings are judged by single pixels and by the bounds of
 * the ink.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "export/ExtraRichEdit.h"
#include "platform/core/CodePage.h"
#include "platform/core/Streams.h"
#include "platform/graphics/Bitmap.h"

namespace {

// Both accesses answer alike; each case runs over both.
using TMaker = std::function<std::unique_ptr<TExtraCustomRichEdit>(TMemoryStream*)>;
// The test parameter is the index into this table, so the values and names given to
// INSTANTIATE_TEST_SUITE_P have to follow its order.
const TMaker kAccesses[] = {
    [](TMemoryStream* s) { return std::make_unique<TExtraRichEdit>(s); },
    [](TMemoryStream* s) { return std::make_unique<TExtraDeviceRichEdit>(s); },
};

class ExtraRichEditTest : public ::testing::TestWithParam<int> {
protected:
  // The Chinese text in the range test is converted from UTF-8 into the active code page, which
  // therefore must be able to hold it.
  void SetUp() override { SetActiveCodePage(CP_BIG5); }

  std::unique_ptr<TExtraCustomRichEdit> Access(const std::string& aRTF, int32_t aStart, int32_t aEnd,
                                               int32_t aWidth = 100000) {
    // All accesses of a test share this one stream. Making a new one replaces the content under
    // the older, which should not be used after that.
    FStream.Clear();
    FStream.WriteBuffer(aRTF.data(), static_cast<int64_t>(aRTF.size()));
    auto access = kAccesses[GetParam()](&FStream);
    access->StartCharPos = aStart;
    access->EndCharPos = aEnd;
    access->Width = aWidth;
    return access;
  }

  TMemoryStream FStream;
};

// The bounds of the pixels that are neither of the two background colours.
TRect InkBounds(TBitmap& aBitmap, TColor aPage, TColor aBackground) {
  // Starts inside out, so the first ink pixel sets all four sides. Without ink, Left stays at the
  // bitmap width and Right at -1; otherwise all bounds are inclusive.
  TRect ink{aBitmap.GetWidth(), aBitmap.GetHeight(), -1, -1};
  for (int32_t y = 0; y < aBitmap.GetHeight(); ++y)
    for (int32_t x = 0; x < aBitmap.GetWidth(); ++x)
      if (const TColor c = aBitmap.Canvas().GetPixel(x, y); c != aPage && c != aBackground) {
        ink.Left = std::min(ink.Left, x);
        ink.Top = std::min(ink.Top, y);
        ink.Right = std::max(ink.Right, x);
        ink.Bottom = std::max(ink.Bottom, y);
      }
  return ink;
}

}  // namespace

TEST_P(ExtraRichEditTest, TextsOfTheRange) {
  std::string plain, range;
  // Both ends of the range are inclusive: positions 5 to 9 give five characters, and plain text
  // closes the line with a break.
  Access("{\\rtf1\\fs20 0123456789ABC}", 5, 9)->PlainText(plain);
  EXPECT_EQ(plain, "56789\r\n");
  // In "first bold line" the b is at 6 and the last e at 14, so the range starts inside the
  // paragraph and stops before its break.
  auto access = Access("{\\rtf1\\fs20 first {\\b bold} line\\par " + FromUTF8("第二段") + "\\par}", 6, 14);
  access->RTFText(range);
  ASSERT_GE(range.size(), 2u);
  EXPECT_NE(range.substr(range.size() - 2), "\r\n");
  TRichEdit read;
  read.LoadFromString(range);
  EXPECT_EQ(read.PlainText(), "bold line");
  EXPECT_TRUE(read.Document().CharFormatAt(0).Bold);
  // Lines break in the item's width: 100 mm is 378 screen pixels, a little less on the page.
  std::string words;
  // Forty words of five characters make 200 positions, which is why the range below ends at 199.
  for (int i = 0; i < 40; ++i) words += "word ";
  const std::string rtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 " + words + "}";
  Access(rtf, 0, 199)->PlainText(plain);
  const auto perLine = static_cast<int32_t>(plain.find("\r\n") / 5);
  TRichEdit edit;
  edit.LoadFromString(rtf);
  int32_t word = 0;
  for (char32_t c : std::u32string(U"word ")) word += edit.Layout().CharWidth(0, c);
  const int32_t blank = edit.Layout().CharWidth(0, U' ');
  // At 15 twips a pixel the line holds 378 * 15 = 5670 twips. The blank after the last word may
  // hang over the edge, so it is not counted.
  EXPECT_LE(perLine * word - blank, 378 * 15);
  // One more word must not fit. The 45 twips, three pixels, allow for the slightly narrower page.
  EXPECT_GT((perLine + 1) * word - blank, 378 * 15 - 45);
}

TEST_P(ExtraRichEditTest, DrawsTheRangeIntoTheRectangle) {
  for (bool transparent : {false, true}) {
    // The paragraph break counts as one position: 10 characters, the break and 11 more end at
    // position 21.
    auto access = Access("{\\rtf1\\fs24 Drawn text\\par second line}", 0, 21);
    access->Transparent = transparent;
    access->Color = clRed;
    TBitmap bitmap(300, 120);
    bitmap.Canvas().Brush().SetColor(clLime);
    bitmap.Canvas().FillRect(TRect{0, 0, 300, 120});
    TRect r{50, 20, 250, 100};
    access->DrawTo(&bitmap, bitmap.Canvas(), 96, false, r);
    EXPECT_EQ(bitmap.Canvas().GetPixel(10, 10), clLime);
    EXPECT_EQ(bitmap.Canvas().GetPixel(248, 98), transparent ? clLime : clRed);
    const TRect ink = InkBounds(bitmap, clLime, clRed);
    EXPECT_GE(ink.Left, 50);
    EXPECT_GE(ink.Top, 20);
    // Besides the small left margin this catches an empty drawing, for which Left would be 300.
    EXPECT_LT(ink.Left, 60);
    EXPECT_LT(ink.Bottom, 100);
  }
  // Resize takes the bitmap to 300 pixels per inch and draws over the whole of it.
  auto access = Access("{\\rtf1\\fs24 Drawn text}", 0, 9);
  // At 96 pixels per inch this is 1 by 0.5 inch, hence 300 by 150 after the resize. The caller's
  // rectangle is updated along with the bitmap.
  TBitmap bitmap(96, 48);
  TRect r{0, 0, 96, 48};
  access->DrawTo(&bitmap, bitmap.Canvas(), 96, true, r);
  EXPECT_EQ(bitmap.GetWidth(), 300);
  EXPECT_EQ(r.Right, 300);
  EXPECT_EQ(r.Bottom, 150);
}

INSTANTIATE_TEST_SUITE_P(Accesses, ExtraRichEditTest, ::testing::Values(0, 1),
                         [](const auto& aInfo) { return aInfo.param == 0 ? "ClassLibrary" : "Device"; });
