/*
 * Takes the four demo fax templates from text to binary and back, then looks in the resulting text
 * for the report object and for bands and settings the templates use. Comparing selected parts
 * leaves the converter free to lay out the rest differently.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/ObjectText.h"
#include "platform/core/Streams.h"
#include "tests/app/FaxBillProgram.h"

namespace {

// The fax templates are component streams in text form: each converts to the
// binary form and back.
TEST(DemoTemplates, AreComponentStreamsInTextForm) {
  for (int kind = 0; kind < 4; ++kind) {
    const std::string file = (SourceRoot() / "demo" / "rtm" / ("Fax_" + std::to_string(kind) + ".rtm")).string();
    SCOPED_TRACE(file);
    TFileStream text(file, fmOpenRead);
    TMemoryStream binary;
    ASSERT_NO_THROW(ObjectTextToBinary(text, binary));
    // Writing left the position at the end, and the way back reads from the start.
    binary.SetPosition(0);
    TStringStream back("");
    ObjectBinaryToText(binary, back);
    const std::string result = back.DataString();
    // With a start position of 0, rfind can match only at the very beginning.
    EXPECT_EQ(result.rfind("object ppReport1: TppReport", 0), 0u);
    for (const char* part : {"TppHeaderBand", "TppDetailBand", "TppFooterBand", "TppSummaryBand", "TppDBCalc",
                             "VarType = vtPageNo", "VarType = vtPageCount", "DataPipeline = ppDBPipeline2"})
      EXPECT_NE(result.find(part), std::string::npos) << part;
  }
}

}  // namespace
