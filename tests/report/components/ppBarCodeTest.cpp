/*
 * Checks the bar code components in four ways: what their setters refuse, which data passes
 * validation, what a printed report records, and what survives a round trip through a report
 * stream. Setter and validation tests use a bare component and collect the message boxes it raises
 * through a hook. Tests on the fixture put components into the detail band, run the report and
 * read the draw commands back from the pages of Device. Messages pile up until they are taken, so
 * a test empties the list before the step it wants to judge.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/core/Application.h"
#include "platform/db/DBClient.h"
#include "platform/graphics/Bitmap.h"
#include "report/components/ppBarCode.h"
#include "report/components/ppGraphicsReg.h"
#include "report/model/ppBand.h"
#include "report/model/ppCustomReport.h"
#include "report/page/ppPage.h"
#include "tests/report/components/TextsFixture.h"
#include "tests/report/model/LayoutFixture.h"
#include "tests/support/BarCodeReaders.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/RecordingDevice.h"

using namespace texts_test;
using T = TppBarCodeType;

namespace {

// The message boxes shown while it lives.
class TMessages {
public:
  // The hook captures this object by pointer and answers IDOK at once, so code that would wait for
  // a user goes on and leaves only its text in Shown.
  TMessages() {
    Application::SetMessageBoxHook([this](const std::string& aText, const std::string&, int) {
      Shown.push_back(aText);
      return IDOK;
    });
  }
  // The hook is set to null and not to an earlier one, so two of these objects must not overlap:
  // the first to go would silence the other.
  ~TMessages() { Application::SetMessageBoxHook(nullptr); }
  // The messages since the last call.
  std::vector<std::string> Take() { return std::exchange(Shown, {}); }

  std::vector<std::string> Shown;
};

// The commands come back in page order, which the tests use to tell components apart by index. The
// pointers still belong to the page and are good only as long as it is.
std::vector<TppDrawBarCode*> BarCodes(const TppPage& aPage) {
  std::vector<TppDrawBarCode*> found;
  for (int i = 0; i < aPage.DrawCommandCount(); ++i)
    if (auto* c = dynamic_cast<TppDrawBarCode*>(aPage.DrawCommands(i))) found.push_back(c);
  return found;
}

class TppBarCodeTest : public TTextsFixture {
protected:
  // GoogleTest builds a new fixture for each test, so registration and its undoing in the
  // destructor bracket every test body.
  TppBarCodeTest() { ppRegisterGraphicComponents(); }
  ~TppBarCodeTest() override { ppUnRegisterGraphicComponents(); }
  // A page for each record of the table.
  void PrintPages() {
    StartRun();
    PrintTable(1);
    EndRun();
  }
  layout_test::TRegisteredClasses Classes;
  // As a member it catches boxes from the whole test body, including those raised while components
  // are being set up.
  TMessages Messages;
};

}  // namespace

// A refused value must leave the old one in place. Taking the messages after each group of calls
// proves both their order and that no other setter in the group raised one.
TEST(TppBarCodeSetters, RefuseWhatTheTypeCannotHave) {
  TMessages messages;
  TppBarCode bar;
  // The widths and the limits quoted in the messages below are in inches, so the units have to be
  // set before any of them is checked.
  bar.SetUnits(TppUnitType::utInches);
  EXPECT_EQ(bar.GetBarCodeType(), T::bcCode39);
  EXPECT_EQ(bar.GetDataText(), "Barcode");

  bar.SetAddOnCode("12");
  EXPECT_EQ(bar.GetAddOnCode(), "");
  bar.SetAutoEncode(true);  // ignored silently outside Code 128
  EXPECT_FALSE(bar.GetAutoEncode());
  bar.SetBearerBars(true);
  bar.SetAutoSizeFont(false);  // accepted outside UPC/EAN
  EXPECT_FALSE(bar.GetAutoSizeFont());
  EXPECT_EQ(messages.Take(), (std::vector<std::string>{"Only UPC and EAN barcodes can have add-on codes.",
                                                       "Only Interleaved 2 of 5 barcodes can have bearer bars"}));

  // Changing the type swaps the data for that type's own sample and turns AutoSizeFont back on,
  // although it was switched off just above.
  bar.SetBarCodeType(T::bcUPC_A);
  EXPECT_EQ(bar.GetDataText(), "01234567890");
  EXPECT_TRUE(bar.GetAutoSizeFont());
  EXPECT_NEAR(bar.GetBarWidth(), 0.013f, 1e-4);
  // Three digits are neither 2 nor 5, so the add-on code stays empty. The same setter that refused
  // "12" for Code 39 accepts it now.
  bar.SetAddOnCode("123");
  EXPECT_EQ(bar.GetAddOnCode(), "");
  bar.SetAddOnCode("12");
  EXPECT_EQ(bar.GetAddOnCode(), "12");
  bar.SetAutoSizeFont(false);
  EXPECT_TRUE(bar.GetAutoSizeFont());
  EXPECT_EQ(messages.Take(), (std::vector<std::string>{"Add-on codes must be either 2 or 5 digits",
                                                       "EAN-13 and UPC-A barcodes must have AutoSizeFont = True"}));

  // 0.003 and 0.11 lie just outside the range and leave 0.013 standing. The limits 0.1 and 0.004
  // themselves are accepted, so four calls give only two messages.
  bar.SetBarWidth(0.003f);
  bar.SetBarWidth(0.11f);
  EXPECT_NEAR(bar.GetBarWidth(), 0.013f, 1e-4);
  bar.SetBarWidth(0.1f);
  EXPECT_NEAR(bar.GetBarWidth(), 0.1f, 1e-4);
  bar.SetBarWidth(0.004f);
  EXPECT_NEAR(bar.GetBarWidth(), 0.004f, 1e-4);
  EXPECT_EQ(messages.Take(),
            (std::vector<std::string>{"BarWidth must be at least 0.004", "BarWidth can be no more than 0.1"}));

  // A ratio must be above zero; 0 and -1 are dropped and 2.5 stays.
  bar.SetWideBarRatio(2.5f);
  bar.SetWideBarRatio(0);
  bar.SetWideBarRatio(-1);
  EXPECT_EQ(bar.GetWideBarRatio(), 2.5f);
}

TEST(TppBarCodeSetters, PostnetTurnsAutoSizeOnAndTextOff) {
  TMessages messages;
  TppBarCode bar;
  bar.SetAutoSize(false);
  // The type change itself has to undo the AutoSize = false set before it. The one message taken
  // below covers the whole test so far, so the type change and the refused setter together raise a
  // single box.
  bar.SetBarCodeType(T::bcPostnet);
  EXPECT_TRUE(bar.GetAutoSize());
  EXPECT_FALSE(bar.GetPrintHumanReadable());
  EXPECT_EQ(bar.GetDataText(), "012345678");
  bar.SetAutoSize(false);
  EXPECT_TRUE(bar.GetAutoSize());
  EXPECT_EQ(messages.Take(), std::vector<std::string>{"PostNet barcodes must have AutoSize = True"});
  // Choosing Code 128 switches AutoEncode on without a call to its setter, which for Code 39
  // ignores the request.
  bar.SetBarCodeType(T::bcCode128);
  EXPECT_TRUE(bar.GetAutoEncode());
}

TEST(TppBarCodeValidation, MessagesByType) {
  struct Case {
    T Type;
    // Tells whether the check digit is computed or must be part of the data. The 11 digits
    // "01234567890" are a valid UPC-A with true, but fail with false, where 12 are needed.
    bool Calc;
    std::string Data, Message;  // empty: valid
  } cases[] = {
      {T::bcUPC_A, true, "01234567890", ""},
      {T::bcUPC_A, true, "0123456789", "UPC-A barcodes must be 11 digits (12 with check digit)"},
      {T::bcUPC_A, false, "01234567890", "UPC-A barcodes must be 12 digits including the check digit"},
      {T::bcUPC_A, true, "0123456789A", "UPC-A barcodes must be numeric"},
      {T::bcUPC_E, true, "01234", "UPC-E barcodes must be 6 digits (7 with check digit)"},
      {T::bcEAN_13, false, "001234567890", "EAN-13 barcodes must be 13 digits including the check digit"},
      {T::bcEAN_8, true, "2012345X", "EAN-8 barcodes must be numeric"},
      {T::bcInt2of5, true, "12a", "Interleaved 2 of 5 barcodes must be numeric"},
      {T::bcInt2of5, false, "123", "Interleaved 2 of 5 barcodes must have an even number of digits"},
      {T::bcCode39, true, "*AB-12*", ""},
      {T::bcCode39, true, "A*B", "Code 39 barcodes can only contain A-Z, 0-9, $, %, +, -, ., /, and spaces"},
      {T::bcPostnet, true, "12345-6789", ""},
      {T::bcPostnet, true, "1234X", "PostNet barcodes must be numeric"},
      {T::bcFIM, true, "c", ""},
      {T::bcFIM, true, "D", "The only valid choices for FIM codes are A, B, or C"},
      {T::bcCodabar, true, "A12#B", "Codabar can only encode 0-9, A, B, C, D, -, $, :, /, ., and +"},
      {T::bcCodabar, true, "12B", "A Codabar symbol must start and end with A, B, C, or D."},
      {T::bcCodabar, true, "A1C2B",
       "A, B, C, and D are used only for the start and stop codes for Codabar. They cannot appear anywhere in the "
       "middle of the data."},
      {T::bcMSI, true, "12.5", "MSI Barcodes must be numeric"},
      {T::bcCode128, true, "anything", ""},
  };
  TMessages messages;
  for (const Case& c : cases) {
    TppBarCode bar;
    bar.SetBarCodeType(c.Type);
    bar.SetCalcCheckDigit(c.Calc);
    // Drops whatever the two setters raised, so that the check below sees only the messages of
    // ValidateData.
    messages.Take();
    // The result and the message are checked as a pair: valid data gives true and no box, bad data
    // gives false and exactly one. Empty data breaks this pairing and is tested after the loop.
    EXPECT_EQ(bar.ValidateData(c.Data), c.Message.empty()) << c.Data;
    EXPECT_EQ(messages.Take(), c.Message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Message})
        << c.Data;
  }
  TppBarCode bar;
  EXPECT_FALSE(bar.ValidateData(""));  // invalid without a message
  EXPECT_TRUE(messages.Take().empty());
}

TEST(TppBarCodeAutoSize, TakesTheSymbolsSizeTurnedWithIt) {
  TppBarCode bar;
  bar.SetData("ABC");
  const int32_t width = bar.mmWidth(), height = bar.mmHeight();
  // With automatic sizing the component takes the width measured for its symbol, so no bounds are
  // set here.
  EXPECT_EQ(width, bar.MeasuredWidth());
  EXPECT_GT(width, height);
  bar.SetOrientation(TppBarCodeOrientation::orBottomToTop);
  // Turning the symbol by a quarter swaps the two sizes. Longer data then adds to the height,
  // because the bars now follow one another along it; width still holds the length of "ABC".
  EXPECT_EQ(bar.mmWidth(), height);
  EXPECT_EQ(bar.mmHeight(), width);
  bar.SetData("ABCDEF");
  EXPECT_GT(bar.mmHeight(), width);
}

TEST_F(TppBarCodeTest, PrintsFixedAndFieldDataWithCheckDigits) {
  // The three records cover a 12-digit code that lacks only its check digit, a null field and a
  // code that is too short.
  MakeTable({{"Code", TFieldType::ftString, 20}}, {{Variant("400638133393")}, {Variant()}, {Variant("12345")}});
  auto* fixed = Add<TppBarCode>(Detail);
  fixed->SetBarCodeType(T::bcUPC_A);
  auto* field = Add<TppDBBarCode>(Detail);
  field->SetBarCodeType(T::bcEAN_13);
  field->SetDataField("Code");
  // Setting the types may have left messages behind; without this the final check for an empty
  // list would not speak for the run alone.
  Messages.Take();
  PrintPages();
  ASSERT_EQ(Device->PageCount(), 3);
  std::vector<std::string> data;
  std::vector<bool> ok;
  for (int p = 0; p < 3; ++p) {
    const auto commands = BarCodes(Device->Page(p));
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0]->GetData(), "012345678905");
    EXPECT_GT(commands[0]->GetWidth(), 0);
    // The field's command is second because its component was added second.
    data.push_back(commands[1]->GetData());
    ok.push_back(commands[1]->GetCodeOK());
  }
  // The EAN-13 check digit comes from weights 1 and 3 in turn: the 12 digits sum to 89, and 1
  // brings that to 90. The short code is passed on unchanged, with no digit added.
  EXPECT_EQ(data, (std::vector<std::string>{"4006381333931", "", "12345"}));
  EXPECT_EQ(ok, (std::vector<bool>{true, false, false}));  // a null field and a short code are bad data
  EXPECT_TRUE(Messages.Take().empty());                      // never a box while the report generates

  // The page's commands, drawn at 300 dpi, read back as the data.
  if (!HaveTool("zbarimg")) GTEST_SKIP() << "zbarimg is not installed";
  // The process id in the name keeps test processes that run at the same time from overwriting
  // each other's picture.
  const auto file = std::filesystem::temp_directory_path() / ("bandbars" + std::to_string(getpid()) + ".bmp");
  for (auto [index, read] : {std::pair{0, "UPC-A:012345678905"}, std::pair{1, "EAN-13:4006381333931"}}) {
    TppDrawBarCode copy;
    // A copy is drawn, so the command recorded on the page stays as the run left it.
    copy.Assign(BarCodes(Device->Page(0))[static_cast<std::size_t>(index)]);
    TBitmap bitmap(1000, 400);
    // The bitmap's resolution and the one handed to DrawTo are the same 300 dpi, so the symbol is
    // drawn to the scale of its bitmap.
    bitmap.SetPixelsPerInch(300, 300);
    // A reader needs light space around the bars, so the whole bitmap is painted white and the
    // symbol starts 50 pixels in from the top left corner.
    bitmap.Canvas().Brush().SetColor(clWhite);
    bitmap.Canvas().FillRect(TRect{0, 0, 1000, 400});
    copy.DrawTo(bitmap.Canvas(), 50, 50, TPoint{300, 300});
    bitmap.SaveToFile(file);
    EXPECT_EQ(barcode_test::ZbarRead(file), std::string(read) + "\n");
  }
  std::filesystem::remove(file);
}

TEST_F(TppBarCodeTest, BadCode128DataGivesBadDataAndTheReportFinishes) {
  MakeTable({{"N", TFieldType::ftInteger, 0}}, {{Variant(1)}, {Variant(2)}});
  auto* bar = Add<TppBarCode>(Detail);
  bar->SetBarCodeType(T::bcCode128);
  // This has to follow the type, because choosing Code 128 turns AutoEncode on. With it off the
  // data must bring its own start code, and this text has none.
  bar->SetAutoEncode(false);
  bar->SetData("no start code");
  Messages.Take();
  PrintPages();
  ASSERT_EQ(Device->PageCount(), 2);
  // The second page is examined, which shows that the bad data on the first one did not stop the
  // report.
  const auto commands = BarCodes(Device->Page(1));
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_FALSE(commands[0]->GetCodeOK());
  EXPECT_EQ(commands[0]->GetModules(), "");
  EXPECT_FALSE(bar->DataValid());
  EXPECT_EQ(bar->ErrorMessage(), "Code 128 must begin with a start code (#208, #209 or #210)");
  EXPECT_TRUE(Messages.Take().empty());

  auto* addOn = Add<TppBarCode>(Detail);
  addOn->SetBarCodeType(T::bcEAN_8);
  addOn->SetAddOnCode("1X");  // the setter checks only the length
  TppDrawBarCode command;
  // The command is prepared directly, without a run. This is the step that finds the letter and
  // clears DataValid, since two characters were enough for the setter.
  addOn->PrepareDrawCommand(false, command);
  EXPECT_FALSE(command.GetCodeOK());
  EXPECT_FALSE(addOn->DataValid());
}

TEST_F(TppBarCodeTest, EveryPropertyRoundTripsInBothStreamForms) {
  Report->SetName("ppReport1");
  Detail->SetName("ppDetailBand1");
  auto* bar = Add<TppBarCode>(Detail);
  bar->SetName("ppBarCode1");
  // The type comes first because the default Code 39 refuses an add-on code.
  bar->SetBarCodeType(T::bcUPC_A);
  bar->SetAddOnCode("12345");
  bar->SetData("72527273070");
  bar->SetCalcCheckDigit(false);
  // Once the check digit is no longer computed, UPC-A wants 12 digits, so the data is set again
  // with its last digit included.
  bar->SetData("725272730706");
  bar->SetBarColor(clNavy);
  bar->SetUnits(TppUnitType::utInches);
  // 0.02 inch is 0.02 * 25400 = 508 thousandths of a millimetre, the number looked for in the
  // stream and in the copy. The units must already be inches here.
  bar->SetBarWidth(0.02f);
  bar->SetWideBarRatio(2.5f);
  bar->SetOrientation(TppBarCodeOrientation::orTopToBottom);
  bar->SetPrintHumanReadable(false);
  bar->SetAlignment(TAlignment::taCenter);
  bar->SetTransparent(true);
  bar->SetColor(clYellow);
  auto* field = Add<TppDBBarCode>(Detail);
  field->SetName("ppDBBarCode1");
  field->SetBarCodeType(T::bcInt2of5);
  // Bearer bars are accepted only for Interleaved 2 of 5, so this too depends on the type being
  // set before it.
  field->SetBearerBars(true);
  field->SetAutoSize(false);
  field->SetDataField("Code");
  auto* code128 = Add<TppBarCode>(Detail);
  code128->SetName("ppBarCode2");
  code128->SetBarCodeType(T::bcCode128);
  const std::string binary = layout_test::WriteReport(*Form, *Report);
  EXPECT_NE(layout_test::BinaryToText(binary).find("mmBarWidth = 508"), std::string::npos);
  // The first pass reads the binary stream as written, the second the same report after a trip
  // through text, so both forms must yield the same properties.
  for (const std::string& stream : {binary, layout_test::TextToBinary(layout_test::BinaryToText(binary))}) {
    TComponent root(nullptr);
    TppCustomReport* copy = layout_test::ReadReport(root, stream);
    ASSERT_NE(copy, nullptr);
    // Gathering through the common base class finds plain and field bar codes alike, in the order
    // they were added: UPC-A, the field, then Code 128.
    std::vector<TppCustomBarCode*> read;
    for (int b = 0; b < copy->BandCount(); ++b)
      for (int i = 0; i < copy->Bands(b)->ObjectCount(); ++i)
        if (auto* x = dynamic_cast<TppCustomBarCode*>(copy->Bands(b)->Objects(i))) read.push_back(x);
    ASSERT_EQ(read.size(), 3u);
    auto* bar2 = dynamic_cast<TppBarCode*>(read[0]);
    ASSERT_NE(bar2, nullptr);
    EXPECT_EQ(bar2->GetBarCodeType(), T::bcUPC_A);
    EXPECT_EQ(bar2->GetAddOnCode(), "12345");
    EXPECT_EQ(bar2->GetDataText(), "725272730706");
    EXPECT_FALSE(bar2->GetCalcCheckDigit());
    EXPECT_EQ(bar2->GetBarColor(), clNavy);
    EXPECT_EQ(bar2->mmBarWidth(), 508);
    EXPECT_EQ(bar2->GetWideBarRatio(), 2.5f);
    EXPECT_EQ(bar2->GetOrientation(), TppBarCodeOrientation::orTopToBottom);
    EXPECT_FALSE(bar2->GetPrintHumanReadable());
    EXPECT_EQ(bar2->GetAlignment(), TAlignment::taCenter);
    EXPECT_TRUE(bar2->GetTransparent());
    EXPECT_EQ(bar2->GetColor(), clYellow);
    // The width was never set by hand, so the copy must arrive at the same automatic size as the
    // source.
    EXPECT_EQ(bar2->mmWidth(), bar->mmWidth());
    auto* field2 = dynamic_cast<TppDBBarCode*>(read[1]);
    ASSERT_NE(field2, nullptr);
    EXPECT_EQ(field2->GetBarCodeType(), T::bcInt2of5);
    EXPECT_TRUE(field2->GetBearerBars());
    EXPECT_FALSE(field2->GetAutoSize());
    EXPECT_EQ(field2->GetDataField(), "Code");
    EXPECT_TRUE(read[2]->GetAutoEncode());
    EXPECT_EQ(read[2]->GetDataText(), code128->GetDataText());
  }
}

TEST_F(TppBarCodeTest, OldTemplatesStoreTheBarWidthAsAFloat) {
  const std::string text =
      "object ppReport1: TppReport\n"
      "  object ppDetailBand1: TppDetailBand\n"
      "    mmHeight = 13229\n"
      "    object ppBarCode1: TppBarCode\n"
      "      BarCodeType = bcCode39\n"
      "      BarColor = clBlack\n"
      "      Data = 'OLD'\n"
      "      mmBarWidth = 254.6\n"
      "      mmWideBarRatio = 76200\n"
      "    end\n"
      "  end\n"
      "end\n";
  TComponent root(nullptr);
  TppCustomReport* copy = layout_test::ReadReport(root, layout_test::TextToBinary(text));
  ASSERT_NE(copy, nullptr);
  TppCustomBarCode* read = nullptr;
  for (int b = 0; b < copy->BandCount(); ++b)
    for (int i = 0; i < copy->Bands(b)->ObjectCount(); ++i)
      if (auto* x = dynamic_cast<TppCustomBarCode*>(copy->Bands(b)->Objects(i))) read = x;
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->mmBarWidth(), 254);  // the old-template reader truncates, as for every "mm" length
  // 76200 / 25400 = 3.0, so the template stores the ratio on the same scale as a length in inches.
  EXPECT_EQ(read->GetWideBarRatio(), 3.0f);
  EXPECT_EQ(read->GetDataText(), "OLD");
}
