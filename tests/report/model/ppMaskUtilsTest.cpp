/*
 * Checks FormatMaskText, which lays a text value into an edit mask and adds the literals the value
 * lacks.
 */
#include "report/model/ppMaskUtils.h"

#include <gtest/gtest.h>

TEST(FormatMaskText, PredefinedTextFormats) {
  struct Case {
    const char* Mask;
    std::string Value;
    std::string Expected;
  };
  // A leading "!" fills from the right: "5551212" leaves the area code blank. Without it filling
  // starts at the left, so "12345" leaves the last four places blank. A value too long for "00000"
  // comes back whole.
  for (const Case& c : std::vector<Case>{
           {"!\\(999\\)\\ 000\\-0000;0; ", "8005551212", "(800) 555-1212"},
           {"!\\(999\\)\\ 000\\-0000;0; ", "5551212", "(   ) 555-1212"},
           {"!99999;0; ", "42", "   42"},
           {"000\\-00\\-0000;0; ", "123456789", "123-45-6789"},
           {"00000;0; ", "1234567", "1234567"},
           {"00000\\-9999;0; ", "12345", "12345-    "},
           {"!99/99/00;0; ", "010295", "01/02/95"},
           {"!90:00:00\\ >LL;0; ", "13055PM", " 1:30:55 PM"},
           {"!90:00;0; ", "130", " 1:30"},
           // Literals already in the value are kept, missing ones put in.
           {"000\\-00\\-0000", "123-45-6789", "123-45-6789"},
           {"000\\-00\\-0000;1;_", "123456789", "123-45-6789"},
           // Double-byte characters take one place and are never split.
           {"CC\\-C;0; ", "\xA5\x5C\xA6\x72" "x", "\xA5\x5C\xA6\x72-x"},
       }) {
    EXPECT_EQ(FormatMaskText(c.Mask, c.Value), c.Expected) << c.Mask << " / " << c.Value;
  }
  // The third argument replaces "/".
  EXPECT_EQ(FormatMaskText("!99/99/00;0; ", "010295", '-', '.'), "01-02-95");
}
