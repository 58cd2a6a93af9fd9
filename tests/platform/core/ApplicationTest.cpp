/*
 * Checks the application-wide services: message boxes, the message pump hook, the title and the
 * default handling of exceptions. Hooks, handler and title are shared by the whole process, so
 * each test that sets one clears it again before it ends.
 */
#include "platform/core/Application.h"

#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Replaces real message boxes for its lifetime and records each as "caption|text". The hook
// captures this object, so the destructor has to remove it.
struct TBoxes {
  std::vector<std::string> Shown;
  TBoxes() {
    Application::SetMessageBoxHook([this](const std::string& text, const std::string& caption, int) {
      Shown.push_back(caption + "|" + text);
      return IDOK;
    });
  }
  ~TBoxes() { Application::SetMessageBoxHook(nullptr); }
};

TEST(Application, HeadlessBoxesGoToStderrWithTheDefaultAnswer) {
  testing::internal::CaptureStderr();
  // No hook is set, so the box answers with its default button, here the second one, No. The Big5
  // text reaches stderr as UTF-8.
  EXPECT_EQ(Application::MessageBox("\xA5\x5C", "Fax", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Fax: \xE5\x8A\x9F\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(Application::MessageBox("x", "", MB_OKCANCEL), IDOK);
  // Ends the capture; the text itself is not checked.
  testing::internal::GetCapturedStderr();
}

TEST(Application, ProcessMessagesCallsTheHook) {
  Application::ProcessMessages();  // no hook: nothing happens
  int calls = 0;
  Application::SetProcessMessagesHook([&] { ++calls; });
  Application::ProcessMessages();
  Application::SetProcessMessagesHook(nullptr);
  Application::ProcessMessages();
  EXPECT_EQ(calls, 1);
}

TEST(Application, DefaultExceptionHandler) {
  TBoxes boxes;
  Application::SetTitle("faxbill");
  Application::HandleException(EConvertError("Bad value"));
  Application::HandleException(EConvertError("Done."));
  Application::HandleException(EConvertError("\xA5\x5C"));  // ends in a double-byte character
  // An abort is silent: it adds no entry to the three boxes before it.
  Application::HandleException(EAbort(SOperationAborted));
  EXPECT_EQ(boxes.Shown, (std::vector<std::string>{"faxbill|Bad value.", "faxbill|Done.", "faxbill|\xA5\x5C."}));
  std::string seen;
  Application::SetOnException([&](const Exception& e) { seen = e.Message(); });
  Application::HandleException(EListError("x"));
  Application::SetOnException(nullptr);
  EXPECT_EQ(seen, "x");
  // The handler took the place of the box, so the count stays at three.
  EXPECT_EQ(boxes.Shown.size(), 3u);
  Application::SetTitle("");
  EXPECT_EQ(Application::Title(), "test_platform");
}

}  // namespace
