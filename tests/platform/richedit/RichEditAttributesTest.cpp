#include "platform/richedit/RichEditAttributes.h"

#include <gtest/gtest.h>

#include "platform/richedit/RTFWriter.h"

namespace {

// A change of one attribute leaves the others of every selected character and paragraph.
TEST(RichEditAttributesTest, WritesChangeOneAttributeOfTheSelection) {
  TRichEdit control;
  control.LoadFromString("{\\rtf1 {\\b bold}{\\cf1 plain}\\par {\\i next}}");
  control.SelectAll();
  TTextAttributes text(&control);
  text.SetSize(16);
  EXPECT_TRUE(control.Document().CharFormatAt(0).Bold);
  EXPECT_FALSE(control.Document().CharFormatAt(4).Bold);
  EXPECT_EQ(control.Document().CharFormatAt(10).SizeHalfPoints, 32);
  control.SetSelStart(0);
  EXPECT_EQ(text.GetStyle(), TFontStyles{TFontStyle::fsBold});

  // Indents in points: the first line's from the margin, the other lines' from it.
  control.SelectAll();
  TParaAttributes para(&control);
  para.SetFirstIndent(30);
  para.SetLeftIndent(-10);
  EXPECT_EQ(para.GetFirstIndent(), 30);
  EXPECT_EQ(para.GetLeftIndent(), -10);
  EXPECT_EQ(control.Document().ParaFormatOf(1).LeftIndent, 400);
  EXPECT_EQ(control.Document().ParaFormatOf(1).FirstIndent, 200);
  para.SetAlignment(TAlignment::taCenter);
  EXPECT_EQ(control.Document().ParaFormatOf(1).Alignment, TRichAlignment::raCenter);
}

// Bullets go in front of each selected paragraph's text and out again; the selection stays on
// its characters, and written RTF reads back with one bullet a paragraph.
TEST(RichEditAttributesTest, NumberingBulletsTheSelectedParagraphs) {
  TRichEdit control;
  control.LoadFromString("{\\rtf1 {\\b one}\\par two\\par three}");
  control.SetSelStart(1);
  control.SetSelLength(5);  // "ne", the paragraph end, "tw"
  TParaAttributes para(&control);
  para.SetNumbering(TNumberingStyle::nsBullet);
  EXPECT_EQ(control.Document().Text(), U"\u2022\tone\r\u2022\ttwo\rthree");
  EXPECT_EQ(control.GetSelStart(), 3);
  EXPECT_EQ(control.GetSelLength(), 7) << "from the same character to the same one";
  EXPECT_TRUE(control.Document().CharFormatAt(0).Bold) << "the bullet takes its paragraph's format";
  EXPECT_EQ(para.GetNumbering(), TNumberingStyle::nsBullet);
  para.SetNumbering(TNumberingStyle::nsBullet);
  EXPECT_EQ(control.Document().Text(), U"\u2022\tone\r\u2022\ttwo\rthree") << "bulleted once";

  TRichEdit copy;
  copy.LoadFromString(control.SaveToString());
  EXPECT_EQ(copy.Document().Text(), control.Document().Text());
  EXPECT_EQ(copy.Document().ParaFormatOf(1).Numbering, TRichNumbering::rnBullet);
  EXPECT_EQ(copy.Document().ParaFormatOf(2).Numbering, TRichNumbering::rnNone);
  // A range from inside a bulleted paragraph has no bullet of its own to write.
  TRichEdit tabbed;
  tabbed.LoadFromString("{\\rtf1 a\\tab b}");
  TParaAttributes(&tabbed).SetNumbering(TNumberingStyle::nsBullet);
  EXPECT_NE(TRTFWriter::Write(tabbed.Document()).find("{\\pntext"), std::string::npos);
  EXPECT_EQ(TRTFWriter::Write(tabbed.Document(), 2, 3).find("pntext"), std::string::npos);
  // Bullets of two bytes in the code page, in two paragraphs: each number group's fallback
  // count ends with the group.
  TRichEdit dotted;
  dotted.LoadFromString("{\\rtf1 one\\par two}");
  dotted.SelectAll();
  TParaAttributes(&dotted).SetNumbering(TNumberingStyle::nsBullet);
  dotted.Document().Replace(0, 1, U"\u00B7");
  dotted.Document().Replace(6, 1, U"\u00B7");
  TRichEdit dottedBack;
  dottedBack.LoadFromString(dotted.SaveToString());
  EXPECT_EQ(dottedBack.Document().Text(), U"\u00B7\tone\r\u00B7\ttwo");
  // Nor has one whose text comes before its bullet: it reads back as it is, unbulleted.
  tabbed.Document().Replace(0, 0, U"words first ");
  TRichEdit back;
  back.LoadFromString(TRTFWriter::Write(tabbed.Document()));
  EXPECT_EQ(back.Document().Text(), tabbed.Document().Text());

  para.SetNumbering(TNumberingStyle::nsNone);
  EXPECT_EQ(control.Document().Text(), U"one\rtwo\rthree");
  EXPECT_EQ(control.GetSelText(), "ne\r\ntw");
  EXPECT_EQ(para.GetNumbering(), TNumberingStyle::nsNone);
}

// Tab stops in points: setting one past the count makes it the last; the count cuts or adds stops.
TEST(RichEditAttributesTest, TabStopsOfTheSelectedParagraphs) {
  TRichEdit control;
  control.LoadFromString("{\\rtf1 a\\tab b\\par c}");
  control.SelectAll();
  TParaAttributes para(&control);
  para.SetTab(0, 36);
  para.SetTab(2, 108);
  EXPECT_EQ(para.GetTabCount(), 3);
  EXPECT_EQ(para.GetTab(2), 108);
  EXPECT_EQ(para.GetTab(5), 0);
  EXPECT_EQ(control.Document().ParaFormatOf(1).Tabs, (std::vector<int32_t>{720, 0, 2160}));
  para.SetTabCount(1);
  EXPECT_EQ(control.Document().ParaFormatOf(0).Tabs, std::vector<int32_t>{720});
  TRichEdit copy;
  copy.LoadFromString(control.SaveToString());
  EXPECT_EQ(copy.Document().ParaFormatOf(0).Tabs, std::vector<int32_t>{720});
  EXPECT_THROW(para.GetTab(TParaAttributes::MaxTabStops), EListError);
  EXPECT_THROW(para.SetTab(-1, 10), EListError);
}

}  // namespace
