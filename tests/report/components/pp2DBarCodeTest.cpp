/*
 * Checks the two barcode components from their defaults through printing to streaming. Printing
 * goes through the fixture's table and pages into the recording device, where the symbols' draw
 * commands are picked out; one of them is then painted to a bitmap and decoded by an external
 * reader. Streaming tests write a report, or start from template text, and inspect the components
 * that come back. Message boxes are intercepted for the lifetime of each test, so a box shows up
 * as a recorded text.
 */
#include "report/components/pp2DBarCode.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Application.h"
#include "platform/db/DBClient.h"
#include "platform/graphics/Bitmap.h"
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

namespace {

std::vector<TppDraw2DBarCode*> Symbols(const TppPage& aPage) {
  std::vector<TppDraw2DBarCode*> found;
  for (int i = 0; i < aPage.DrawCommandCount(); ++i)
    if (auto* c = dynamic_cast<TppDraw2DBarCode*>(aPage.DrawCommands(i))) found.push_back(c);
  return found;
}

// Goes band by band and in object order within a band, which lets the round trip test tell the
// components apart by index.
std::vector<TppCustom2DBarCode*> Read(TppCustomReport& aReport) {
  std::vector<TppCustom2DBarCode*> read;
  for (int b = 0; b < aReport.BandCount(); ++b)
    for (int i = 0; i < aReport.Bands(b)->ObjectCount(); ++i)
      if (auto* x = dynamic_cast<TppCustom2DBarCode*>(aReport.Bands(b)->Objects(i))) read.push_back(x);
  return read;
}

class Tpp2DBarCodeTest : public TTextsFixture {
protected:
  Tpp2DBarCodeTest() {
    ppRegisterGraphicComponents();
    // Answers OK at once, so no test waits for a user. The hook captures this fixture, which is
    // why the destructor must take it out.
    Application::SetMessageBoxHook([this](const std::string& aText, const std::string&, int) {
      Shown.push_back(aText);
      return IDOK;
    });
  }
  ~Tpp2DBarCodeTest() override {
    Application::SetMessageBoxHook(nullptr);
    ppUnRegisterGraphicComponents();
  }
  // One record per page, so the page index on the device equals the row index in the table.
  void PrintPages() {
    StartRun();
    PrintTable(1);
    EndRun();
  }
  layout_test::TRegisteredClasses Classes;
  std::vector<std::string> Shown;
};

}  // namespace

TEST_F(Tpp2DBarCodeTest, TakesTheSymbolsSizeWhateverAutoSize) {
  auto* bar = Add<Tpp2DBarCode>(Detail);
  EXPECT_EQ(bar->GetDataText(), "2DBarCode");
  EXPECT_EQ(bar->GetBarHeight(), 8);
  EXPECT_EQ(bar->GetColor(), clBlack);
  const int32_t height = bar->mmHeight();
  EXPECT_GT(height, 0);
  // Even with AutoSize off, doubling the bar height from 8 to 16 must make the component taller.
  bar->SetAutoSize(false);
  bar->SetBarHeight(16);
  EXPECT_GT(bar->mmHeight(), height);
  bar->SetPrintHumanReadable(false);
  EXPECT_EQ(bar->GetCaption(), "");
  bar->SetData("user data");
  // Changing the symbology replaces the user's data with the sample text.
  bar->SetBarCodeType(Tpp2DBarCodeType::bcMaxicode);
  EXPECT_EQ(bar->GetDataText(), "2DBarCode");
  auto* field = Add<TppDB2DBarCode>(Detail);
  EXPECT_EQ(field->GetDataText(), "DB2DBarCode");
}

TEST_F(Tpp2DBarCodeTest, PrintsFromAFieldAndBadDataLeavesTheSymbolOut) {
  // The field holds 2100 characters, so all 2000 reach the component and it is the symbol, not the
  // table, that runs out of room.
  const std::string tooLong(2000, 'x');
  // A good value, a null and an oversized value, printed on pages 0, 1 and 2.
  MakeTable({{"Code", TFieldType::ftString, 2100}}, {{Variant("Invoice 4711")}, {Variant()}, {Variant(tooLong)}});
  auto* field = Add<TppDB2DBarCode>(Detail);
  field->SetDataField("Code");
  // Drops anything recorded during setup, so the check after printing speaks for the run alone.
  Shown.clear();
  PrintPages();
  ASSERT_EQ(Device->PageCount(), 3);
  std::vector<std::string> data;
  for (int p = 0; p < 3; ++p) {
    const auto symbols = Symbols(Device->Page(p));
    ASSERT_EQ(symbols.size(), 1u);
    data.push_back(symbols[0]->GetData());
  }
  // Bad data still yields a draw command that carries its text; only its width of 0 shows that
  // there is no symbol. The null record arrives as an empty string.
  EXPECT_EQ(data, (std::vector<std::string>{"Invoice 4711", "", tooLong}));
  EXPECT_EQ(Symbols(Device->Page(2))[0]->GetWidth(), 0);
  // The oversized record is printed last, so its message is the one still standing after the run.
  EXPECT_EQ(field->ErrorMessage(), "Code too large for barcode");
  EXPECT_TRUE(Shown.empty());  // never a box while the report generates

  // Skipping leaves the test here, after the checks that need no external tool.
  if (!HaveTool("ZXingReader")) GTEST_SKIP() << "ZXingReader is not installed";
  barcode_test::TempFile file;
  TppDraw2DBarCode copy;
  copy.Assign(Symbols(Device->Page(0))[0]);
  TBitmap bitmap(800, 400);
  bitmap.SetPixelsPerInch(300, 300);
  bitmap.Canvas().Brush().SetColor(clWhite);
  bitmap.Canvas().FillRect(TRect{0, 0, 800, 400});
  // The resolution matches the 300 set on the bitmap, and starting at 20, 20 leaves white to the
  // left of and above the symbol.
  copy.PaintTo(bitmap.Canvas(), TPoint{20, 20}, TPoint{300, 300});
  bitmap.SaveToFile(file.Path());
  // The prefix names the symbology the reader recognised, so this checks the default barcode type
  // as well as the data.
  EXPECT_EQ(barcode_test::ZXingBytes(file.Path()), "PDF417:Invoice 4711");
}

TEST_F(Tpp2DBarCodeTest, EveryPropertyRoundTripsInBothStreamForms) {
  Report->SetName("ppReport1");
  Detail->SetName("ppDetailBand1");
  auto* bar = Add<Tpp2DBarCode>(Detail);
  bar->SetName("pp2DBarCode1");
  bar->SetData("round trip");
  bar->SetAutoScale(false);
  bar->SetBackgroundColor(clYellow);
  // Height 2, and white below, are also what the reader assumes for a property missing from the
  // stream, as the next test shows. The second component covers the opposite case by keeping 8 and
  // black.
  bar->SetBarHeight(2);
  bar->SetBarWidth(3);
  bar->SetCaptionLayout(TTextLayout::tlTop);
  bar->SetCarrierCountryCode(840);
  bar->SetCarrierPostalCode("12345");
  bar->SetCarrierServiceClass(1);
  bar->SetECCLevel(TStPDF417ECCLevels::ecLevel5);
  bar->SetExtendedSyntax(false);
  // 4.5 here and 3.25 below are exact in binary, so they can be compared for equality after the
  // round trip.
  bar->SetHorPixelsPerMM(4.5L);
  bar->SetMode(TStMaxiCodeMode::cmMode5);
  bar->SetNumColumns(6);
  bar->SetNumRows(20);
  bar->SetPrintHumanReadable(false);
  bar->SetQuietZone(4);
  bar->SetRelativeBarHeight(true);
  bar->SetTruncated(true);
  bar->SetVerPixelsPerMM(3.25L);
  bar->SetColor(clWhite);
  bar->SetAlignment(TAlignment::taCenter);
  auto* field = Add<TppDB2DBarCode>(Detail);
  field->SetName("ppDB2DBarCode1");
  field->SetDataField("Code");
  const std::string binary = layout_test::WriteReport(*Form, *Report);
  // The second stream has been turned into text and back, so one reader checks both forms and a
  // value lost in the text form shows up on the second turn.
  for (const std::string& stream : {binary, layout_test::TextToBinary(layout_test::BinaryToText(binary))}) {
    TComponent root(nullptr);
    TppCustomReport* copy = layout_test::ReadReport(root, stream);
    ASSERT_NE(copy, nullptr);
    const auto read = Read(*copy);
    ASSERT_EQ(read.size(), 2u);
    auto* b = dynamic_cast<Tpp2DBarCode*>(read[0]);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetDataText(), "round trip");
    EXPECT_FALSE(b->GetAutoScale());
    EXPECT_EQ(b->GetBackgroundColor(), clYellow);
    EXPECT_EQ(b->GetBarHeight(), 2);
    EXPECT_EQ(b->GetBarWidth(), 3);
    EXPECT_EQ(b->GetCaptionLayout(), TTextLayout::tlTop);
    EXPECT_EQ(b->GetCarrierCountryCode(), 840);
    EXPECT_EQ(b->GetCarrierPostalCode(), "12345");
    EXPECT_EQ(b->GetCarrierServiceClass(), 1);
    EXPECT_EQ(b->GetECCLevel(), TStPDF417ECCLevels::ecLevel5);
    EXPECT_FALSE(b->GetExtendedSyntax());
    EXPECT_EQ(b->GetHorPixelsPerMM(), 4.5L);
    EXPECT_EQ(b->GetMode(), TStMaxiCodeMode::cmMode5);
    EXPECT_EQ(b->GetNumColumns(), 6);
    EXPECT_EQ(b->GetNumRows(), 20);
    EXPECT_FALSE(b->GetPrintHumanReadable());
    EXPECT_EQ(b->GetQuietZone(), 4);
    EXPECT_TRUE(b->GetRelativeBarHeight());
    EXPECT_TRUE(b->GetTruncated());
    EXPECT_EQ(b->GetVerPixelsPerMM(), 3.25L);
    EXPECT_EQ(b->GetColor(), clWhite);
    EXPECT_EQ(b->GetAlignment(), TAlignment::taCenter);
    auto* f = dynamic_cast<TppDB2DBarCode*>(read[1]);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetDataField(), "Code");
    // Never set in this test, yet they must survive: if left out of the stream they could come
    // back as the reader's defaults instead of the constructor's.
    EXPECT_EQ(f->GetBarHeight(), 8);
    EXPECT_EQ(f->GetColor(), clBlack);
  }
}

// The original left out a bar height of 2 and a white colour.
TEST_F(Tpp2DBarCodeTest, WhatAnOriginalTemplateLeftOutIsItsStreamedDefault) {
  // Neither BarHeight nor Color is mentioned, which is the point of the template.
  const std::string text =
      "object ppReport1: TppReport\n"
      "  object ppDetailBand1: TppDetailBand\n"
      "    mmHeight = 13229\n"
      "    object pp2DBarCode1: Tpp2DBarCode\n"
      "      BarCodeType = bcPDF417\n"
      "      Data = 'OLD'\n"
      "      HorPixelsPerMM = 0\n"
      "      VerPixelsPerMM = 0\n"
      "    end\n"
      "  end\n"
      "end\n";
  TComponent root(nullptr);
  // ReadReport is fed the binary form, so the text is converted first.
  TppCustomReport* copy = layout_test::ReadReport(root, layout_test::TextToBinary(text));
  ASSERT_NE(copy, nullptr);
  const auto read = Read(*copy);
  ASSERT_EQ(read.size(), 1u);
  // A newly created component has height 8 and black, so these values prove that reading applies
  // separate defaults to missing properties.
  EXPECT_EQ(read[0]->GetBarHeight(), 2);
  EXPECT_EQ(read[0]->GetColor(), clWhite);
  EXPECT_EQ(read[0]->GetDataText(), "OLD");
}
