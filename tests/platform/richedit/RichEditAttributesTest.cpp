#include "platform/richedit/RichEditAttributes.h"

#include <gtest/gtest.h>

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

}  // namespace
