#include <gtest/gtest.h>

#include "export/ExtraUtils.h"
#include "export/PDFFormat.h"
#include "platform/core/CodePage.h"
#include "tests/export/ExportFixtures.h"
#include "tests/export/PDFFiles.h"
#include "tests/support/ExternalTools.h"

namespace {

// The writer on a memory stream in the single-byte Western code page.
class PDFWriter : public TWriterTest<TPDFFormat> {
protected:
  void SetUp() override {
    LoadProjectFontAliases();
    SetActiveCodePage(CP_LATIN1);
  }
  void TearDown() override { SetActiveCodePage(CP_BIG5); }
  TPDFFormatOptions& Options() { return *writer.GlobalOptions.PDF; }
};

}  // namespace

TEST_F(PDFWriter, NumbersTheObjectsOfAOnePageDocumentInWritingOrder) {
  Start();
  Text("Bill 42", 10000, 10000);
  Page();
  const std::string pdf = Finish();
  ExpectSoundLayout(pdf);
  EXPECT_EQ(pdf.substr(0, 10), "%PDF-1.2\r\n");
  EXPECT_NE(ObjectText(pdf, 4).find("/Kids [ 5 0 R ] "), std::string::npos);
  EXPECT_NE(ObjectText(pdf, 5).find("/Contents 6 0 R >> "), std::string::npos);
  EXPECT_EQ(ObjectText(pdf, 8), "[ /PDF /Text ] ");
  EXPECT_EQ(ObjectText(pdf, 10), "[ \r\n] ");
  EXPECT_NE(ObjectText(pdf, 9).find("/F0 11 0 R"), std::string::npos);
  EXPECT_NE(ObjectText(pdf, 11).find("/Type /Font"), std::string::npos);
  EXPECT_NE(Content(pdf, 6).find("(Bill 42)"), std::string::npos);
  EXPECT_EQ(RunTool("qpdf --check - <<< '' >/dev/null; echo ok"), "ok\n");
}
