/*
 * Checks rich text in printed reports: how it splits over pages, how field tags are merged record
 * by record, and how its properties survive a template. The paging tests build a report with
 * Build, print it to a recording device and compare the character ranges that the draw commands
 * carry. The merge tests work on a small customer data set, either by calling the merge directly
 * or through a full print. Both fixtures set the Big5 code page first, because the later text
 * conversions and RTF loading depend on it.
 */
#include <gtest/gtest.h>


#include "platform/core/CodePage.h"
#include "platform/richedit/RichEdit.h"
#include "report/components/ppRichText.h"
#include "report/components/ppTextsReg.h"
#include "report/page/ppDrawRichText.h"
#include "report/page/ppRTFEngine.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"
#include "tests/report/engine/EngineFixture.h"
#include "tests/report/engine/StretchFixture.h"
#include "tests/report/model/LayoutFixture.h"
#include "tests/support/RecordingDevice.h"
#include "tests/support/TestData.h"

using namespace engine_test;

namespace {

// The pointers are borrowed from the page, so callers gather them again after clearing the device
// and printing anew.
std::vector<const TppDrawRichText*> RichTexts(const TppPage& aPage) {
  std::vector<const TppDrawRichText*> found;
  for (int i = 0; i < aPage.DrawCommandCount(); ++i)
    if (auto* r = dynamic_cast<const TppDrawRichText*>(aPage.DrawCommands(i))) found.push_back(r);
  return found;
}

class ppRichTextTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Set before any text is loaded, since the bytes of the RTF are read in this code page.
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
    // Converts thousandths of a millimetre to twips, with 25400 of the former and 1440 of the
    // latter to an inch, then takes off 45. For the 150000 wide box that is 216000000 / 25400 =
    // 8503, less 45 = 8458. The result has to agree with the width the report itself lays out in,
    // or the line starts would differ. The 64-bit product keeps very wide boxes from overflowing.
    const int32_t width = static_cast<int32_t>(int64_t{aCommand.GetWidth()} * 1440 / 25400) - 45;
    // The call needs next as an argument, but its value is not read afterwards.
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

// The ranges must join without gap or overlap: the end position is inclusive, so a page ending at
// character 99 makes the next one start at 100. expected carries that start from page to page.
TEST_F(ppRichTextTest, StretchingRichTextContinuesAcrossPagesAtWholeLines) {
  Build(ReadFileBytes(TestDataPath("richtext/letter-lo.rtf")));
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
      // The character after this page's last one must begin a line, which proves that the split
      // fell between lines. The last page is left out because nothing follows it.
      EXPECT_NE(std::find(starts.begin(), starts.end(), c.GetEndCharPos() + 1), starts.end()) << "page " << p + 1;
      // The page's piece is as high as its lines, and fills the page down to the footer.
      EXPECT_GT(c.GetHeight(), 200000);
    }
    expected = c.GetEndCharPos() + 1;
  }
  TRichEdit whole;
  whole.LoadFromString(rich->GetRichText());
  // After the last page expected is one past the final character, so it equals the text length
  // when nothing was lost.
  EXPECT_EQ(expected, whole.TextLength());
}

TEST_F(ppRichTextTest, PagesRegenerateWithTheSameRangesInAnyOrder) {
  Build(ReadFileBytes(TestDataPath("richtext/letter-lo.rtf")));
  PrintAll();
  ASSERT_GE(device->PageCount(), 3);
  std::vector<std::pair<int32_t, int32_t>> straight;
  for (int p = 0; p < device->PageCount(); ++p) {
    // at throws if the page has no rich text, which fails the test instead of reading past the end
    // of an empty vector.
    const TppDrawRichText& c = *RichTexts(device->Page(p)).at(0);
    straight.emplace_back(c.GetStartCharPos(), c.GetEndCharPos());
  }
  // The order jumps to the last of these pages, back to the first, then forward again, so a page
  // cannot depend on the one printed just before it. Page numbers start at 1, while straight is
  // indexed from 0.
  for (int page : {3, 1, 2, 3}) {
    // Without this the pages would pile up in the device, and Page(0) would not be the page just
    // requested.
    device->Clear();
    stretch_test::Request(*device, TppPageSettingType::psSinglePage, page);
    ASSERT_EQ(device->PageCount(), 1);
    const TppDrawRichText& c = *RichTexts(device->Page(0)).at(0);
    EXPECT_EQ(std::make_pair(c.GetStartCharPos(), c.GetEndCharPos()), straight[page - 1]) << "page " << page;
  }
}

TEST_F(ppRichTextTest, KeepTogetherMovesTheWholeTextToAFreshPage) {
  // 40 records fill most of page 1; the summary's rich text needs more than is left.
  Build("", TppPrintHeightType::phDynamic, 40);
  // Hiding the detail band's rich text leaves the summary's as the one that RichTexts can find.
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
  // The same report is printed both ways. It takes two pages either way, so the page count cannot
  // tell them apart and the character ranges have to.
  for (bool keep : {false, true}) {
    device->Clear();
    last->SetKeepTogether(keep);
    PrintAll();
    ASSERT_EQ(device->PageCount(), 2) << keep;
    const auto first = RichTexts(device->Page(0));
    const auto second = RichTexts(device->Page(1));
    ASSERT_EQ(second.size(), 1u);
    if (keep) {
      // Page one may hold no command at all or one with a negative start; both count as no text
      // printed.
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
  Build(ReadFileBytes(TestDataPath("richtext/letter-lo.rtf")), TppPrintHeightType::phStatic);
  PrintAll();
  ASSERT_EQ(device->PageCount(), 1);
  const auto commands = RichTexts(device->Page(0));
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0]->GetStartCharPos(), 0);
  EXPECT_EQ(commands[0]->GetHeight(), 10000);
}

namespace {

// A report over three customers whose detail band holds a merging rich text.
class ppRichTextMergeTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetActiveCodePage(CP_BIG5);
    auto* ds = new TClientDataSet(&owner);
    ds->SetName("Customers");
    // Fields have to be defined before CreateDataSet, and records can be appended only after it.
    for (const char* name : {"Name", "City", "Note"}) ds->FieldDefs().Add(name, TFieldType::ftString, 40);
    ds->FieldDefs().Add("Amount", TFieldType::ftFloat, 0);
    ds->CreateDataSet();
    // In Big5 the second byte of each character in this name is 0x5C, the backslash that starts an
    // RTF control word, so a merge that inserted raw bytes would damage the text. The note looks
    // like a tag, to show that inserted values are not merged again.
    ds->AppendRecord({Variant(FromUTF8("許功蓋")), Variant(FromUTF8("台北")), Variant("<Name>"), Variant(1234.5)});
    // The note holds RTF syntax and the amount is null, for the test that inserts values as plain
    // text.
    ds->AppendRecord({Variant("Ann"), Variant("Oslo"), Variant("{\\b x}\\par"), Variant()});
    ds->AppendRecord({Variant("Bob"), Variant("Rome"), Variant(""), Variant(2.0)});
    auto* source = new TDataSource(&owner);
    source->SetDataSet(ds);
    pipeline = new TppDBPipeline(&owner);
    pipeline->SetName("plCustomers");
    pipeline->SetDataSource(source);
    report = new TEngineReport(&owner);
    layout = MakeLayout(*report, owner, pipeline);
    // The field can now be named by its alias as well as by City, and the tag cases use both.
    pipeline->GetFieldForName("City")->SetFieldAlias("Town");
    rich = new TppRichText(&owner);
    rich->SetBand(layout.Detail);
    rich->SetmmBounds(0, 5000, 150000, 10000);
    rich->SetMailMerge(true);
    rich->OnMailMerge = TNotifyEvent(&counter, &TCounter::Count);
  }
  // The plain text after merging the first record into the text.
  std::string Merged(const std::string& aRTF) {
    rich->SetRichText(aRTF);
    pipeline->Open();
    pipeline->First();
    rich->MergeFieldTags();
    // The text is copied before RestoreMergeSource, which puts the unmerged text back.
    const std::string text = rich->PlainText();
    rich->RestoreMergeSource();
    return text;
  }

  // Declared before owner and so destroyed after it: the rich text, whose event points here, is
  // gone by the time the counter goes.
  struct TCounter : TObject {
    void Count(TObject*) { ++Calls; }
    int Calls = 0;
  } counter;
  TComponent owner{nullptr};
  TppDBPipeline* pipeline = nullptr;
  TEngineReport* report = nullptr;
  TTestLayout layout;
  TppRichText* rich = nullptr;
};

}  // namespace

TEST_F(ppRichTextMergeTest, TagsNamingFieldsOrAliasesTakeTheirValues) {
  // The cases fix these rules: names match in any letter case, a lone "<" is ordinary text, and an
  // unknown plain tag stays as written while an unknown DBTEXT field becomes empty. A merged value
  // is not searched for tags, so <Note> gives "<Name>" and not the customer's name. DISPLAYFORMAT
  // '#,0.00' turns 1234.5 into 1,234.50.
  struct {
    const char* Text;
    const char* Expected;
  } cases[] = {
      {"Dear <Name> of <Town>.", "Dear 許功蓋 of 台北."},
      {"<name>/<CITY>", "許功蓋/台北"},
      {"a < b <City>", "a < b 台北"},
      {"<Nobody> stays", "<Nobody> stays"},
      {"<Note> once", "<Name> once"},
      {"<DBTEXT DATAPIPELINE='plCustomers' DISPLAYFORMAT='#,0.00'>Amount</DBTEXT>!", "1,234.50!"},
      {"[<dbtext>Town</dbtext>]", "[台北]"},
      {"[<DBTEXT>Missing</DBTEXT>]", "[]"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Merged("{\\rtf1 " + FromUTF8(c.Text) + "}"), FromUTF8(c.Expected)) << c.Text;
  // Eight cases with one merge each, so the event must have fired once per merge.
  EXPECT_EQ(counter.Calls, 8);
  // The unmerged text comes back.
  EXPECT_EQ(rich->PlainText(), "[<DBTEXT>Missing</DBTEXT>]");
}

TEST_F(ppRichTextMergeTest, ValuesAreInsertedAsTextInTheTagsFormat) {
  pipeline->Open();
  pipeline->First();
  // Moves on to Ann's record, whose note has braces and backslashes and whose amount is null.
  pipeline->Next();
  rich->SetRichText("{\\rtf1 Note: {\\b <Note>} <Amount>.}");
  rich->MergeFieldTags();
  // The note appears letter for letter, and the null amount leaves nothing between the space and
  // the full stop.
  EXPECT_EQ(rich->PlainText(), "Note: {\\b x}\\par .");
  const TRichDocument& doc = rich->Control().Document();
  // Finds where the inserted value begins. It must be bold like the tag it replaced, while the
  // text at position 0 stays plain.
  const int32_t value = doc.FindText("{\\b x}", 0, -1, false, true);
  EXPECT_TRUE(doc.CharFormatAt(value).Bold);
  EXPECT_FALSE(doc.CharFormatAt(0).Bold);
}

TEST_F(ppRichTextMergeTest, EachRecordPrintsItsOwnValues) {
  rich->SetRichText("{\\rtf1 Dear <Name>}");
  TRecordingDevice* device = new TRecordingDevice(&owner);
  device->SetPublisher(report->Publisher());
  stretch_test::Request(*device, TppPageSettingType::psAll);
  // The texts are read after the whole run, when the pipeline has passed every record, so each
  // command must have kept its own merged text.
  std::vector<std::string> texts;
  for (int p = 0; p < device->PageCount(); ++p)
    for (const TppDrawRichText* c : RichTexts(device->Page(p))) texts.push_back(c->PlainText());
  EXPECT_EQ(texts, (std::vector<std::string>{FromUTF8("Dear 許功蓋"), "Dear Ann", "Dear Bob"}));
  // The template keeps the unmerged text.
  EXPECT_NE(rich->RichTextValue().find("Dear <Name>"), std::string::npos);
}

TEST(ppRichTextStreamTest, PublishedPropertiesReadBackFromATemplate) {
  SetActiveCodePage(CP_BIG5);
  layout_test::TRegisteredClasses classes;
  // The classes have to be registered before the template is read, because the reader creates
  // components from the class names in the stream.
  ppRegisterTextComponents();
  TComponent root(nullptr);
  auto* report = new layout_test::TTestReport(&root);
  report->SetName("ppReport1");
  auto* detail = new layout_test::TDetailBand(&root);
  detail->SetName("ppDetailBand1");
  detail->SetReport(report);
  auto* rich = new TppRichText(&root);
  rich->SetName("ppRichText1");
  rich->SetBand(detail);
  // Charset 136 is RTF's number for Big5, matching the active code page, so the Chinese bytes are
  // decoded as characters and not as backslashes.
  rich->SetRichText("{\\rtf1{\\fonttbl{\\f0\\fcharset136 PMingLiU;}}\\f0\\b " + FromUTF8("許功 <Name>") + "}");
  rich->SetMailMerge(true);
  rich->SetStretch(true);
  rich->SetKeepTogether(true);
  rich->SetTransparent(true);
  auto* db = new TppDBRichText(&root);
  db->SetName("ppDBRichText1");
  db->SetBand(detail);
  db->SetDataField("Memo");
  db->SetAutoDisplay(false);
  const std::string text = layout_test::BinaryToText(layout_test::WriteReport(root, *report));
  EXPECT_NE(text.find("MailMerge = True"), std::string::npos);
  EXPECT_NE(text.find("RichText = "), std::string::npos);
  EXPECT_NE(text.find("AutoDisplay = False"), std::string::npos);
  // A root of its own keeps the copy's component names apart from those of the original.
  TComponent copyRoot(nullptr);
  // Reading from the text form tests both conversions, binary to text and back, along with the
  // properties.
  TppCustomReport* copy = layout_test::ReadReport(copyRoot, layout_test::TextToBinary(text));
  ASSERT_NE(copy, nullptr);
  TppRichText* readRich = nullptr;
  TppDBRichText* readDB = nullptr;
  for (int b = 0; b < copy->BandCount(); ++b)
    for (int i = 0; i < copy->Bands(b)->ObjectCount(); ++i) {
      if (auto* r = dynamic_cast<TppRichText*>(copy->Bands(b)->Objects(i))) readRich = r;
      if (auto* d = dynamic_cast<TppDBRichText*>(copy->Bands(b)->Objects(i))) readDB = d;
    }
  ASSERT_NE(readRich, nullptr);
  ASSERT_NE(readDB, nullptr);
  EXPECT_EQ(readRich->PlainText(), FromUTF8("許功 <Name>"));
  EXPECT_TRUE(readRich->Control().Document().CharFormatAt(0).Bold);
  EXPECT_EQ(readRich->Control().Document().CharFormatAt(0).FaceName, "PMingLiU");
  EXPECT_TRUE(readRich->GetMailMerge());
  EXPECT_TRUE(readRich->GetStretch());
  EXPECT_TRUE(readRich->GetKeepTogether());
  EXPECT_TRUE(readRich->GetTransparent());
  EXPECT_EQ(readDB->GetDataField(), "Memo");
  EXPECT_FALSE(readDB->GetAutoDisplay());
  ppUnRegisterTextComponents();
}
