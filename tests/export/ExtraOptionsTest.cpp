/*
 * Checks that settings kept in a TExtraOptions component reach the device registry and the writer
 * of an export job. They enter either through the component's groups or by reading a form from
 * text, and a one-page graphic job then shows what the writer received. The registry and the
 * settings behind ZiderIvavozaOptions() are shared and outlive a test's component, so the tests
 * that hide a device register it again before they end. The last test settles which component a
 * job follows when several have lived.
 */
#include <gtest/gtest.h>

#include <memory>

#include "export/ExtraDevice.h"
#include "export/GraphicFormat.h"
#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "platform/core/StringList.h"
#include "tests/export/ExportFixtures.h"
#include "tests/report/devices/FileDeviceFixture.h"

namespace {

bool Registered(const std::string& aName) { return ppDeviceClassForName(aName) != nullptr; }

// A form holding an options component, as the application's main form does.
std::unique_ptr<TComponent> ReadForm(const std::string& aText) {
  // The reader creates the component from the class name in the text, so the class has to be known
  // before reading starts.
  RegisterClass(TExtraOptions::ClassInfo());
  TStringStream input(aText);
  TStringStream binary;
  ObjectTextToBinary(input, binary);
  // ReadComponents reads a list of components up to a zero byte. The conversion writes just the
  // one object, so the end of the list is added by hand.
  binary.WriteString(std::string(1, '\0'));
  binary.SetPosition(0);
  auto form = std::make_unique<TComponent>(nullptr);
  TReader reader(binary);
  // The form is passed as owner, so the component is reachable as Components(0) and is destroyed
  // together with the form.
  reader.ReadComponents(form.get(), nullptr, nullptr);
  return form;
}

std::string WriteText(TComponent& aComponent) {
  TMemoryStream binary;
  {
    TWriter writer(binary);
    writer.SetRoot(aComponent.Owner());
    writer.WriteSignature();
    writer.WriteComponent(&aComponent);
    // The writer buffers its output; without the flush the stream could still lack the tail when
    // it is rewound and converted to text below.
    writer.FlushBuffer();
  }
  binary.SetPosition(0);
  TStringStream text;
  ObjectBinaryToText(binary, text);
  return text.DataString();
}

// The sections as the application's main form stores them, with a few changes.
const char* const kForm =
    "object ExtraOptions1: TExtraOptions\r\n"
    "  About = 'TZiderIvavoza 2.92'\r\n"
    "  Excel.ColSpacing = 16934\r\n"
    "  Excel.RowSizing = True\r\n"
    "  Excel.AutoConvertToNumber = True\r\n"
    "  Excel.ItemsToExport = [reText, reImage, reLine, reShape, reRTF, reBarCode, reCheckBox]\r\n"
    "  Excel.Visible = True\r\n"
    "  Graphic.PixelFormat = pf24bit\r\n"
    "  Graphic.UseTextFileName = True\r\n"
    "  Graphic.PixelsPerInch = 150\r\n"
    "  Graphic.GrayScale = False\r\n"
    "  Graphic.ItemsToExport = [reText, reLine]\r\n"
    "  Graphic.Visible = True\r\n"
    "  PDF.Title = 'Bill'\r\n"
    "  PDF.Permissions = [ppPrint, ppCopy]\r\n"
    "  PDF.FontsToEmbed.Strings = (\r\n"
    "    'Arial')\r\n"
    "  PDF.ImageFormat = riJPEG\r\n"
    "  PDF.Visible = False\r\n"
    "  DotMatrix.CharsPerInch = cs12CPI\r\n"
    "  DotMatrix.ContinousPaper = True\r\n"
    "  DotMatrix.Visible = True\r\n"
    "end\r\n";

class ExtraOptions : public TExportDevicesTest {
protected:
  // Runs a one-page graphic job and gives the writer's snapshot.
  const TExtraGlobalOptions& RunJob() {
    // The text gives the page something to draw, as an empty page produces no file. Each call adds
    // one more page, so a second job in the same test prints two.
    AddText(feeder.AddPage(), "x", 0, 0, 5000);
    device.SetFileName(PathOf("page.bmp"));
    device.SetPublisher(&publisher);
    device.RequestPages();
    return device.GetWriter()->GlobalOptions;
  }

  // The feeder is built on the publisher and the device points to it, so the publisher is declared
  // first and destroyed last.
  TppPublisher publisher;
  TPageFeeder feeder{publisher};
  TGraphicDevice device;
};

}  // namespace

TEST_F(ExtraOptions, AboutAndVersionNameTheComponent) {
  TExtraOptions options;
  EXPECT_EQ(GetStrProp(&options, "About"), "TZiderIvavoza 2.92");
  EXPECT_EQ(GetStrProp(&options, "Version"), "TZiderIvavoza 2.92");
  // Writing About is accepted but has no effect: the getter still gives the fixed name afterwards.
  SetStrProp(&options, "About", "other");
  EXPECT_EQ(options.GetAbout(), "TZiderIvavoza 2.92");
  // A new component's defaults differ from the writers' construction values here.
  EXPECT_FALSE(options.GetRTF()->RichTextAsImage);
  EXPECT_EQ(options.GetPDF()->Creator, "");
  EXPECT_EQ(TPDFFormatOptions().Creator, "TVivarErozuva");
}

TEST_F(ExtraOptions, TheNineDevicesRegisterInOrder) {
  TStringList names;
  ppGetDeviceNames(names);
  std::vector<std::string> exportNames;
  // Keeps the names that end in "File", less three devices that do not belong to the nine. The
  // length test comes first because size() - 4 would wrap around for a shorter name.
  for (int i = 0; i < names.Count(); ++i)
    if (names.Get(i).size() > 4 && names.Get(i).substr(names.Get(i).size() - 4) == "File" &&
        names.Get(i) != "ReportTextFile" && names.Get(i) != "TextFile" && names.Get(i) != "ArchiveFile")
      exportNames.push_back(names.Get(i));
  EXPECT_EQ(exportNames, (std::vector<std::string>{"LotusFile", "QuattroFile", "ExcelFile", "GraphicFile", "HTMLFile",
                                                   "XHTMLFile", "RTFFile", "PDFFile", "PrinterFile"}));
  // Compares addresses: the registry has to hand out the very class object, not an equal one.
  EXPECT_EQ(ppDeviceClassForName("GraphicFile"), &TGraphicDevice::ClassInfo());
  EXPECT_EQ(TXHTMLDevice::DefaultExt(), "HTM");
  EXPECT_EQ(TGraphicDevice::DeviceDescription(3), "Graphic File");
}

TEST_F(ExtraOptions, VisibleSettingsEnterAndRemoveDevices) {
  TExtraOptions options;
  options.GetExcel()->SetVisible(false);
  EXPECT_FALSE(Registered("ExcelFile"));
  // Hiding a device that is already hidden must neither fail nor upset the registry; showing it
  // afterwards still registers it.
  options.GetExcel()->SetVisible(false);
  EXPECT_FALSE(Registered("ExcelFile"));
  options.GetExcel()->SetVisible(true);
  EXPECT_TRUE(Registered("ExcelFile"));
  ZiderIvavozaOptions().PDF->SetVisible(false);
  EXPECT_FALSE(Registered("PDFFile"));
  ZiderIvavozaOptions().PDF->SetVisible(true);
  EXPECT_TRUE(Registered("PDFFile"));
  // Copying settings stores Visible without touching the registry.
  TPDFFormatOptions hidden;
  hidden.SetVisible(false);
  ZiderIvavozaOptions().PDF->AssignFrom(&hidden);
  EXPECT_FALSE(ZiderIvavozaOptions().PDF->GetVisible());
  EXPECT_TRUE(Registered("PDFFile"));
  // The shared PDF settings outlive this test, so the hidden state copied in above is replaced by
  // the component's own values.
  ZiderIvavozaOptions().PDF->AssignFrom(options.GetPDF());
}

TEST_F(ExtraOptions, AFormsSettingsReachEveryGroupOfTheWriter) {
  std::unique_ptr<TComponent> form = ReadForm(kForm);
  EXPECT_FALSE(Registered("PDFFile"));  // the form stores PDF hidden
  // The form stays alive during the job, so its component supplies the settings that the writer
  // copies.
  const TExtraGlobalOptions& snapshot = RunJob();
  EXPECT_TRUE(snapshot.Excel->RowSizing);
  EXPECT_TRUE(snapshot.DotMatrix->ContinousPaper);
  EXPECT_EQ(snapshot.DotMatrix->CharsPerInch, TPRNCharSpacing::cs12CPI);
  EXPECT_EQ(snapshot.PDF->Title, "Bill");
  // The form does not mention Creator, so the component's empty default arrives here and not the
  // name a bare TPDFFormatOptions starts with.
  EXPECT_EQ(snapshot.PDF->Creator, "");
  EXPECT_EQ(snapshot.PDF->Permissions, (TPDFPermissions{TPDFPermission::ppPrint, TPDFPermission::ppCopy}));
  EXPECT_EQ(snapshot.PDF->FontsToEmbed.Count(), 1);
  EXPECT_EQ(snapshot.PDF->ImageFormat, TReportImageFormat::riJPEG);
  EXPECT_FALSE(snapshot.PDF->GetVisible());
  EXPECT_EQ(snapshot.HTML->BackLink, "&lt&lt");
  EXPECT_EQ(snapshot.Graphic->PixelsPerInch, 150);
  // The graphic writer works with them: 150 dpi, 24 bits, only texts and lines.
  const auto& graphic = static_cast<const TGraphicFormat&>(*device.GetWriter());
  EXPECT_EQ(graphic.Options().PixelFormat, TPixelFormat::pf24bit);
  EXPECT_EQ(graphic.ItemsToExport, (TReportExportTypes{TReportExportType::reText, TReportExportType::reLine}));
  // The form sets UseTextFileName, so the page takes its name from page.bmp plus a four-digit
  // number.
  const std::string bmp = ReadFileBytes(PathOf("page0001.bmp"));
  ASSERT_GT(bmp.size(), 40u);
  EXPECT_EQ(bmp[28], 24);
  // Bytes 38 and 39 are the low half of the horizontal resolution: 150 / 0.0254 = 5905.5, rounded
  // to 5906. That is below 65536, so two bytes hold it.
  EXPECT_EQ(static_cast<uint8_t>(bmp[38]) | static_cast<uint8_t>(bmp[39]) << 8, 5906);  // 150 dpi in pixels per metre

  // Written back, the component keeps what it read.
  const std::string text = WriteText(*form->Components(0));
  // The HTML lines were not in the form that was read, so finding them shows that untouched groups
  // are written out with their defaults too.
  for (const char* line : {"  Graphic.PixelsPerInch = 150\r\n", "  Excel.RowSizing = True\r\n", "  PDF.Visible = False\r\n",
                           "  HTML.Visible = True\r\n", "  HTML.BackLink = '&lt&lt'\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
  // A form that stores the sections visible registers them again.
  const std::unique_ptr<TComponent> again = ReadForm("object Other: TExtraOptions\r\n  PDF.Visible = True\r\nend\r\n");
  // Reading Visible = True goes through the same registration as setting it in code, and it leaves
  // PDFFile registered for whatever runs next.
  EXPECT_TRUE(Registered("PDFFile"));
}

TEST_F(ExtraOptions, TheNewestLiveComponentWinsAndTheHolderKeepsTheLastSettings) {
  auto first = std::make_unique<TExtraOptions>();
  first->GetGraphic()->PixelsPerInch = 100;
  auto second = std::make_unique<TExtraOptions>();
  second->GetGraphic()->PixelsPerInch = 200;
  // Both components are alive and the later one decides, so the job sees 200 and not 100.
  EXPECT_EQ(RunJob().Graphic->PixelsPerInch, 200);
  second.reset();
  // With the second component gone the job falls back to the one still alive; its 100 was not
  // overwritten by the other's 200.
  EXPECT_EQ(RunJob().Graphic->PixelsPerInch, 100);
  first.reset();
  // No component is left now, so the value comes from the shared holder, which keeps the 100 of
  // the last job.
  EXPECT_EQ(RunJob().Graphic->PixelsPerInch, 100);
}
