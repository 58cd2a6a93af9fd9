/*
 * Checks TRichEditStrings, which presents the paragraphs of a rich edit as a TStrings list.
 * Changes are made through the list and read back from the control.
 */
#include "platform/richedit/RichEditStrings.h"

#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"

namespace {

struct TLinesCase {
  const char* Loaded;
  // A lambda without captures converts to this plain pointer, so each row can carry its own edit.
  void (*Edit)(TStrings&);
  const char* Text;  // the control's text afterwards
  int Count;
};

// Edits through the list land in the control; a closing paragraph end starts no line.
TEST(RichEditStringsTest, EditsThroughTheListChangeTheControl) {
  // The RTF row already ends its paragraph, so Add must not put a second break before "two".
  // Deleting the last line also removes the break in front of it.
  const TLinesCase cases[] = {
      {"", [](TStrings& l) { l.Add("one"); }, "one", 1},
      {"one", [](TStrings& l) { l.Add("two"); }, "one\r\ntwo", 2},
      {"{\\rtf1 one\\par}", [](TStrings& l) { l.Add("two"); }, "one\r\ntwo", 2},
      {"one\r\ntwo", [](TStrings& l) { l.Insert(1, "mid"); }, "one\r\nmid\r\ntwo", 3},
      {"one\r\ntwo", [](TStrings& l) { l.Put(1, "2"); }, "one\r\n2", 2},
      {"one\r\ntwo\r\nsix", [](TStrings& l) { l.Delete(1); }, "one\r\nsix", 2},
      {"one\r\ntwo", [](TStrings& l) { l.Delete(1); }, "one", 1},
      {"one\r\ntwo", [](TStrings& l) { l.Delete(0); }, "two", 1},
      {"one\r\ntwo", [](TStrings& l) { l.Clear(); }, "", 0},
  };
  for (const TLinesCase& c : cases) {
    SCOPED_TRACE(c.Loaded);
    TRichEdit control;
    control.LoadFromString(c.Loaded);
    TRichEditStrings lines(&control);
    c.Edit(lines);
    EXPECT_EQ(control.PlainText(), c.Text);
    EXPECT_EQ(lines.Count(), c.Count);
  }
}

TEST(RichEditStringsTest, ReadsParagraphsAndRefusesIndexesOutside) {
  TRichEdit control;
  control.LoadFromString("{\\rtf1 Dear {\\b customer}\\par thanks}");
  TRichEditStrings lines(&control);
  ASSERT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines.Get(0), "Dear customer");
  // Text() ends the last line with CR LF too, while PlainText() puts breaks only between
  // paragraphs.
  EXPECT_EQ(lines.Text(), "Dear customer\r\nthanks\r\n");
  EXPECT_THROW(lines.Get(2), EStringListError);
  // Get already fails at 2, the count; Insert is tried one past that end position.
  EXPECT_THROW(lines.Insert(3, "x"), EStringListError);
}

}  // namespace
