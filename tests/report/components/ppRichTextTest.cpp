#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/core/CodePage.h"
#include "platform/richedit/RichEdit.h"
#include "report/components/ppRichText.h"
#include "report/page/ppDrawRichText.h"
#include "report/page/ppRTFEngine.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"
#include "tests/report/engine/EngineFixture.h"
#include "tests/report/engine/StretchFixture.h"
#include "tests/support/RecordingDevice.h"
#include "tests/support/TestData.h"

using namespace engine_test;

namespace {

std::string ReadFixture(const std::string& aName) {
  std::ifstream in(TestDataPath(aName), std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

std::vector<const TppDrawRichText*> RichTexts(const TppPage& aPage) {
  std::vector<const TppDrawRichText*> found;
  for (int i = 0; i < aPage.DrawCommandCount(); ++i)
    if (auto* r = dynamic_cast<const TppDrawRichText*>(aPage.DrawCommands(i))) found.push_back(r);
  return found;
}

class ppRichTextTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetActiveCodePage(CP_BIG5);
    LoadProjectFontAliases();
  }
  // aRecords records; the detail band holds the rich text below a 5 mm data text.
  void Build(const std::string& aRTF, TppPrintHeightType aHeight = TppPrintHeightType::phDynamic, int aRecords = 1) {
    data = MakeData(owner, aRecords);
    report = new TEngineReport(&owner);
    layout = MakeLayout(*report, owner, data.Pipeline);
    layout.Detail->SetPrintHeight(aHeight);
    rich = new TppRichText(&owner);
    rich->SetBand(layout.Detail);
    rich->SetmmBounds(0, 5000, 150000, 10000);
    rich->SetRichText(aRTF);
    if (aHeight == TppPrintHeightType::phDynamic) rich->SetStretch(true);
    device = new TRecordingDevice(&owner);
    device->SetPublisher(report->Publisher());
  }
  void PrintAll() { stretch_test::Request(*device, TppPageSettingType::psAll); }
  // The line starts of the whole text laid out in the command's width.
  std::vector<int32_t> LineStarts(const TppDrawRichText& aCommand) {
    TRichEdit edit;
    edit.LoadFromString(aCommand.GetRichText());
    int32_t next = 0;
    std::vector<int32_t> starts;
    const int32_t width = static_cast<int32_t>(int64_t{aCommand.GetWidth()} * 1440 / 25400) - 45;
    for (const TRichLine& line : edit.Layout().Layout(0, edit.TextLength(), width, -1, next)) starts.push_back(line.Start);
    return starts;
  }

  TComponent owner{nullptr};
  TTestData data{};
  TEngineReport* report = nullptr;
  TTestLayout layout;
  TppRichText* rich = nullptr;
  TRecordingDevice* device = nullptr;
};

}  // namespace

TEST_F(ppRichTextTest, StretchingRichTextContinuesAcrossPagesAtWholeLines) {
  Build(ReadFixture("richtext/letter-lo.rtf"));
  PrintAll();
  ASSERT_GE(device->PageCount(), 3);
  int32_t expected = 0;
  for (int p = 0; p < device->PageCount(); ++p) {
    const auto commands = RichTexts(device->Page(p));
    ASSERT_EQ(commands.size(), 1u) << "page " << p + 1;
    const TppDrawRichText& c = *commands[0];
    EXPECT_EQ(c.GetStartCharPos(), expected) << "page " << p + 1;
    const auto starts = LineStarts(c);
    if (p + 1 < device->PageCount()) {
      EXPECT_NE(std::find(starts.begin(), starts.end(), c.GetEndCharPos() + 1), starts.end()) << "page " << p + 1;
      // The page's piece is as high as its lines, and fills the page down to the footer.
      EXPECT_GT(c.GetHeight(), 200000);
    }
    expected = c.GetEndCharPos() + 1;
  }
  TRichEdit whole;
  whole.LoadFromString(rich->GetRichText());
  EXPECT_EQ(expected, whole.TextLength());
}

TEST_F(ppRichTextTest, KeepTogetherMovesTheWholeTextToAFreshPage) {
  // 40 records fill most of page 1; the summary's rich text needs more than is left.
  Build("", TppPrintHeightType::phDynamic, 40);
  rich->SetVisible(false);
  std::string rtf = "{\\rtf1\\fs20 ";
  for (int i = 1; i <= 40; ++i) rtf += "Line " + std::to_string(i) + "\\par ";
  rtf += "}";
  auto* last = new TppRichText(&owner);
  last->SetBand(layout.Summary);
  layout.Summary->SetPrintHeight(TppPrintHeightType::phDynamic);
  last->SetmmBounds(0, 15000, 100000, 5000);
  last->SetRichText(rtf);
  last->SetStretch(true);
  for (bool keep : {false, true}) {
    device->Clear();
    last->SetKeepTogether(keep);
    PrintAll();
    ASSERT_EQ(device->PageCount(), 2) << keep;
    const auto first = RichTexts(device->Page(0));
    const auto second = RichTexts(device->Page(1));
    ASSERT_EQ(second.size(), 1u);
    if (keep) {
      EXPECT_TRUE(first.empty() || first[0]->GetStartCharPos() < 0);
      EXPECT_EQ(second[0]->GetStartCharPos(), 0);
    } else {
      ASSERT_EQ(first.size(), 1u);
      EXPECT_EQ(first[0]->GetStartCharPos(), 0);
      EXPECT_EQ(second[0]->GetStartCharPos(), first[0]->GetEndCharPos() + 1);
    }
  }
}

// Stretching would make the band dynamic: a static band has a rich text that does not stretch.
TEST_F(ppRichTextTest, StaticBandShowsWhatFitsAndNeverOverflows) {
  Build(ReadFixture("richtext/letter-lo.rtf"), TppPrintHeightType::phStatic);
  PrintAll();
  ASSERT_EQ(device->PageCount(), 1);
  const auto commands = RichTexts(device->Page(0));
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0]->GetStartCharPos(), 0);
  EXPECT_EQ(commands[0]->GetHeight(), 10000);
}
