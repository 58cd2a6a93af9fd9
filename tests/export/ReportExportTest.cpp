// A grouped price list of several pages, with a picture, a frame and rules,
// printed through the HTML, XHTML and RTF devices and read back by real readers.
#include <gtest/gtest.h>

#include <filesystem>

#include "export/ExtraDevice.h"
#include "platform/db/DB.h"
#include "platform/db/DBClient.h"
#include "report/components/ppGraphicsReg.h"
#include "report/components/ppTextsReg.h"
#include "report/data/ppDBPipe.h"
#include "report/model/ppReport.h"
#include "report/templates/ppReportTemplate.h"
#include "report/templates/ppTemplate.h"
#include "tests/export/MarkupReaders.h"
#include "tests/support/TestData.h"

namespace fs = std::filesystem;

namespace {

// Three categories in Big5 (調味料, 飲料, 零食) of 20 products each.
const char* const kCategories[] = {"\xBD\xD5\xA8\xFD\xAE\xC6", "\xB6\xBC\xAE\xC6", "\xB9\x73\xAD\xB9"};
// The same names in the same order as kCategories, for comparing with what the outside readers
// return in UTF-8.
const char* const kCategoriesUTF8[] = {"\xE8\xAA\xBF\xE5\x91\xB3\xE6\x96\x99", "\xE9\xA3\xB2\xE6\x96\x99",
                                       "\xE9\x9B\xB6\xE9\xA3\x9F"};

// Builds the data, pipeline and report afresh for each test. A test sets options, calls Print with
// a device name, and reads the files back from Folder.
class GroupedReportExport : public TTempFolderTest {
protected:
  void SetUp() override {
    TTempFolderTest::SetUp();
    // The factory is set before the report exists, because the cast of GetTemplate() below relies
    // on the template being a TppTemplate.
    ppSetTemplateFactory(&ppCreateReportTemplate);
    ppRegisterTextComponents();
    ppRegisterGraphicComponents();
    ppRegisterExportDevices();
    auto* data = new TClientDataSet(&form);
    data->FieldDefs().Add("CATEGORY", TFieldType::ftString, 20);
    data->FieldDefs().Add("PRODUCT", TFieldType::ftString, 40);
    data->FieldDefs().Add("PRICE", TFieldType::ftFloat);
    data->CreateDataSet();
    // The records are appended category by category, 60 in all, so equal categories lie next to
    // each other for the grouping. Prices run from 10.5 to 210.
    for (const char* category : kCategories)
      for (int i = 1; i <= 20; ++i)
        data->AppendRecord({Variant(category), Variant("Product " + std::to_string(i)), Variant(i * 10.5)});
    auto* source = new TDataSource(&form);
    source->SetDataSet(data);
    auto* pipeline = new TppDBPipeline(&form);
    pipeline->SetName("plPrices");
    pipeline->SetDataSource(source);
    report = new TppReport(&form);
    report->SetName("Report");
    report->SetDataPipeline(pipeline);
    auto& reportTemplate = *static_cast<TppTemplate*>(report->GetTemplate());
    reportTemplate.SetFileName(TestDataPath("export/grouped-prices.rtm"));
    reportTemplate.LoadFromFile();
  }
  void TearDown() override {
    // The report is deleted while its component classes are still registered; the three
    // registrations are then undone in reverse order. The form is a member and is destroyed after
    // TearDown.
    delete report;
    ppUnregisterExportDevices();
    ppUnRegisterGraphicComponents();
    ppUnRegisterTextComponents();
    TTempFolderTest::TearDown();
  }

  // Prints to a file without a dialog, so the test runs unattended. The device is chosen by its
  // registered name.
  void Print(const std::string& aDevice, const std::string& aName) {
    report->SetAllowPrintToFile(true);
    report->SetShowPrintDialog(false);
    report->SetDeviceType(aDevice);
    report->SetTextFileName(PathOf(aName));
    report->Print();
  }
  std::vector<std::string> Pages() const {
    std::vector<std::string> names;
    // The comparison is case-sensitive and takes only upper-case .HTM. Directory order is
    // unspecified, so the names are sorted to make front() the first page.
    for (const auto& entry : fs::directory_iterator(Folder))
      if (entry.path().extension() == ".HTM") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TComponent form{nullptr};
  // Declared after form, so it is destroyed first, while its owner still exists.
  TExtraOptions options{&form};
  TppReport* report = nullptr;
};

}  // namespace

TEST_F(GroupedReportExport, HTMLPagesHoldEveryGroupAndOpenInChromium) {
  Print("HTMLFile", "prices.htm");
  const std::vector<std::string> pages = Pages();
  ASSERT_GE(pages.size(), 3u);
  // Without single-file output each page gets a file name of its own, and the name asked for is
  // not used as it stands.
  EXPECT_FALSE(fs::exists(Folder / "prices.htm"));
  std::string all;
  for (const std::string& page : pages) all += ReadFileBytes(Folder / page);
  for (const char* category : kCategories) EXPECT_NE(all.find(std::string(">") + category + "</div>"), std::string::npos);
  EXPECT_NE(all.find(">Price list &lt;&amp;&gt;</div>"), std::string::npos);
  EXPECT_TRUE(fs::exists(Folder / "IMG0000.JPG"));

  const std::string dom = ChromiumDom(PathOf(pages.front()));
  if (dom.empty()) GTEST_SKIP() << "chromium-headless-shell not found";
  // The DOM comes back as UTF-8, so this match shows that the browser decoded the page's Big5
  // bytes correctly.
  EXPECT_NE(dom.find(kCategoriesUTF8[0]), std::string::npos);
  // The closing "<" keeps Product 10 to Product 19 from matching.
  EXPECT_NE(dom.find("Product 1<"), std::string::npos);
  EXPECT_NE(dom.find("<img src=\"IMG0000.JPG\""), std::string::npos);
}

TEST_F(GroupedReportExport, XHTMLPagesAreWellFormed) {
  // Puts all pages into the one file named in Print, which is the file checked below.
  options.GetXHTML()->SingleFileOutput = true;
  Print("XHTMLFile", "prices.htm");
  const XmlCheck check = CheckXml(PathOf("prices.htm"));
  if (check.Skipped) GTEST_SKIP() << "xmllint (libxml2-utils) not found";
  EXPECT_TRUE(check.WellFormed) << check.Errors;
}

TEST_F(GroupedReportExport, LibreOfficeReadsTheRTFTextsAndPictures) {
  Print("RTFFile", "prices.rtf");
  const std::string text = SofficeConvert(Folder / "prices.rtf", "txt");
  if (text.empty()) GTEST_SKIP() << "soffice (libreoffice-writer-nogui) not found or failed";
  const std::string read = ReadFileBytes(text);
  for (const char* category : kCategoriesUTF8) EXPECT_NE(read.find(category), std::string::npos) << read;
  EXPECT_NE(read.find("Price list <&>"), std::string::npos);
  EXPECT_NE(read.find("Product 20"), std::string::npos);

  // A text conversion cannot show pictures, so the file is also converted to ODT, a zip archive
  // that keeps them under Pictures/.
  const std::string document = SofficeConvert(Folder / "prices.rtf", "odt");
  // The text conversion has already worked at this point, so an empty result is a failure and not
  // a reason to skip.
  ASSERT_FALSE(document.empty());
  EXPECT_NE(RunTool("python3 -c 'import sys, zipfile; print(*zipfile.ZipFile(sys.argv[1]).namelist())' " +
                    Quoted(document))
                .find("Pictures/"),
            std::string::npos);
}

TEST_F(GroupedReportExport, LibreOfficeLaysTheRTFOutPageForPage) {
  // The HTML device writes one file a page, which gives the page count that the RTF must reach in
  // both modes.
  Print("HTMLFile", "prices.htm");
  const size_t pages = Pages().size();
  for (bool textBoxes : {true, false}) {
    SCOPED_TRACE(textBoxes ? "text boxes" : "sections");
    options.GetRTF()->UseTextBox = textBoxes;
    Print("RTFFile", "prices.rtf");
    const std::string pdf = SofficeConvert(Folder / "prices.rtf", "pdf");
    if (pdf.empty() || !HaveTool("pdfinfo")) GTEST_SKIP() << "soffice or pdfinfo not found";
    // The blanks match the column layout of pdfinfo, and the line end keeps a count of 3 from
    // matching 30.
    EXPECT_NE(RunTool("pdfinfo " + Quoted(pdf)).find("Pages:           " + std::to_string(pages) + "\n"),
              std::string::npos);
    // Removed so that a failed conversion in the second pass cannot be judged by the first pass's
    // PDF.
    fs::remove(pdf);
  }
}
