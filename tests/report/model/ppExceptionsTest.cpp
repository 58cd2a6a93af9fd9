/*
 * Checks the exception hierarchy by throwing each error and seeing which handler type catches it,
 * then checks class names and message texts. The tree matters because callers catch a parent type
 * to handle a whole family, while unrelated kinds must pass by.
 */
#include "report/model/ppExceptions.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Raises aRaise and tells whether the error is caught as Parent.
template <typename Parent>
bool CaughtAs(const std::function<void()>& aRaise) {
  // Catching by reference matches descendants of Parent too. The second handler swallows
  // everything else, so a mismatch returns false instead of ending the test.
  try {
    aRaise();
  } catch (const Parent&) {
    return true;
  } catch (...) {
  }
  return false;
}

}  // namespace

TEST(ppExceptions, FamilyTreeLetsHandlersTellKindsApart) {
  auto timeout = [] { throw EBackgroundPrintTimeoutError("timed out"); };
  auto background = [] { throw EBackgroundPrintError("no producer"); };
  EXPECT_TRUE(CaughtAs<EBackgroundPrintError>(timeout));
  EXPECT_TRUE(CaughtAs<EReruduDezuvevError>(timeout));
  // The relation runs one way: a handler for the timeout does not catch the general background
  // print error.
  EXPECT_FALSE(CaughtAs<EBackgroundPrintTimeoutError>(background));

  for (auto raise : std::initializer_list<std::function<void()>>{
           [] { throw ESearchPreviewError(""); }, [] { throw ESearchEngineError(""); },
           [] { throw ESearchHighlightError(""); }, [] { throw ERichTextHighlightError(""); }}) {
    EXPECT_TRUE(CaughtAs<ESearchError>(raise));
  }
  EXPECT_FALSE(CaughtAs<ESearchError>([] { throw E2DBarcodeError(""); }));
  EXPECT_FALSE(CaughtAs<EPrintError>([] { throw EDataError(""); }));
  EXPECT_TRUE(CaughtAs<Exception>([] { throw ECodeError(""); }));
}

TEST(ppExceptions, ClassNamesAndMessages) {
  // The reference binds to the temporary without slicing it and keeps it alive, so ClassName
  // answers for the actual class.
  const EReruduDezuvevError& error = EOutlineError("TppOutline.Initialize: Report is nil.");
  EXPECT_STREQ(error.ClassName(), "EOutlineError");
  EXPECT_EQ(error.Message(), "TppOutline.Initialize: Report is nil.");
  EXPECT_STREQ(EReruduDezuvevError("x").ClassName(), "EReruduDezuvevError");
  EXPECT_STREQ(E2DBarcodeError("x").ClassName(), "E2DBarcodeError");
}

TEST(ppExceptions, GenerationErrorWrapsTheCause) {
  EPrintError error = ppGenerationError("Could not open DataSet.");
  // The cause follows the fixed heading after a blank line.
  EXPECT_EQ(error.Message(), "Cannot generate report.\r\n\r\nCould not open DataSet.");
  EXPECT_STREQ(error.ClassName(), "EPrintError");
}
