#pragma once
// What the tests of stretching components read off the pages: memo lines and
// shapes, numbered memo texts, and a whole run into the recording device.
#include <string>
#include <vector>

#include "report/page/ppDrawCommands.h"
#include "report/page/ppPage.h"
#include "tests/support/RecordingDevice.h"

namespace stretch_test {

inline std::vector<std::string> MemoLines(const TppPage& aPage) {
  std::vector<std::string> lines;
  for (int i = 0; i < aPage.DrawCommandCount(); ++i)
    if (auto* t = dynamic_cast<const TppDrawText*>(aPage.DrawCommands(i)); t && t->GetIsMemo())
      for (int l = 0; l < t->GetWrappedText()->Count(); ++l) lines.push_back((*t->GetWrappedText())[l]);
  return lines;
}

inline std::vector<std::string> AllMemoLines(const TRecordingDevice& aDevice) {
  std::vector<std::string> lines;
  for (int i = 0; i < aDevice.PageCount(); ++i)
    for (const std::string& l : MemoLines(aDevice.Page(i))) lines.push_back(l);
  return lines;
}

// "Line 1" to "Line n", as a list and as a memo's text.
inline std::vector<std::string> Numbered(int aCount) {
  std::vector<std::string> lines;
  for (int i = 1; i <= aCount; ++i) lines.push_back("Line " + std::to_string(i));
  return lines;
}

inline std::string NumberedLines(int aCount) {
  std::string text;
  for (const std::string& line : Numbered(aCount)) text += (text.empty() ? "" : "\r\n") + line;
  return text;
}

inline void Request(TRecordingDevice& aDevice, TppPageSettingType aSetting, int aPage = 1) {
  TppPageRequest request;
  request.SetPageSetting(aSetting);
  request.SetPageRequested(aPage);
  aDevice.SetPageRequest(&request);
  aDevice.RequestPages();
}

}  // namespace stretch_test
