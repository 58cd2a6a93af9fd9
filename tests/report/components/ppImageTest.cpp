/*
 * Checks how pictures travel from a component, a blob field or a file named by a field into the
 * draw commands of a page. Printing tests place image components on the detail band, run records
 * through the engine and then inspect the image commands on the recorded pages. Others work on
 * single components, the graphic type registry, report streaming and the placement arithmetic of
 * the test renderer. Registration of the graphic components is paired in the fixture's constructor
 * and destructor.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/db/DBClient.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Metafile.h"
#include "report/components/ppGraphicsReg.h"
#include "report/components/ppImage.h"
#include "report/page/ppDrawCommands.h"
#include "report/page/ppPage.h"
#include "report/model/ppExceptions.h"
#include "tests/report/components/PageRenderer.h"
#include "tests/report/components/TextsFixture.h"
#include "tests/report/model/LayoutFixture.h"
#include "tests/support/RecordingDevice.h"

using namespace texts_test;

namespace {

TBitmap Swatch(int32_t aWidth, int32_t aHeight, TColor aColor) {
  TBitmap bitmap(aWidth, aHeight);
  bitmap.Canvas().Brush().SetColor(aColor);
  bitmap.Canvas().FillRect(TRect{0, 0, aWidth, aHeight});
  return bitmap;
}

// The graphic's own stream form serves two purposes: it supplies the content of blob fields, and
// it lets two pictures be compared for equality.
std::string BytesOf(const TGraphic& aGraphic) {
  std::ostringstream out;
  aGraphic.SaveToStream(out);
  return out.str();
}

// Other kinds of commands are skipped and the page's command order is kept, so with two image
// components index 0 and 1 tell them apart. The result holds pointers to the page's own commands,
// not copies.
std::vector<TppDrawImage*> Images(const TppPage& aPage) {
  std::vector<TppDrawImage*> found;
  for (int i = 0; i < aPage.DrawCommandCount(); ++i)
    if (auto* c = dynamic_cast<TppDrawImage*>(aPage.DrawCommands(i))) found.push_back(c);
  return found;
}

class TppImageTest : public TTextsFixture {
protected:
  TppImageTest() { ppRegisterGraphicComponents(); }
  ~TppImageTest() override { ppUnRegisterGraphicComponents(); }
  // One record per page makes the page number equal to the record number, which the checks on
  // individual records rely on.
  void PrintRecords(int aCount) {
    StartRun();
    for (int i = 0; i < aCount; ++i) {
      StartPage();
      PrintRecord();
      EndPage();
    }
    EndRun();
  }
  layout_test::TRegisteredClasses Classes;
};

}  // namespace

// Lookup ignores case. The order of steps matters: JPEG must be unknown before it is registered,
// and the second registration under "jpeg" replaces that entry, so the total stays at 4 while the
// name now yields the bitmap class.
TEST(TppGraphicTypes, RegistryNamesTheLinkedFormats) {
  EXPECT_EQ(ppGetGraphicClass("Bitmap"), &TBitmap::ClassInfo());
  EXPECT_EQ(ppGetGraphicClass("metafile"), &TMetafile::ClassInfo());
  EXPECT_EQ(ppGetGraphicClass("ICON"), &TIcon::ClassInfo());
  EXPECT_EQ(ppGetGraphicClass("JPEG"), nullptr);  // the JPEG class is only a file format
  ppRegisterGraphicType("JPEG", TJPEGImage::ClassInfo());
  EXPECT_EQ(ppGetGraphicClass("jpeg"), &TJPEGImage::ClassInfo());
  ppRegisterGraphicType("jpeg", TBitmap::ClassInfo());  // replaces, does not add
  EXPECT_EQ(ppGetGraphicTypes().size(), 4u);
  EXPECT_EQ(ppGetGraphicClass("JPEG"), &TBitmap::ClassInfo());
}

// An unknown name is dropped and the previous type stays. An accepted name keeps the caller's
// spelling. Direct drawing goes on with "MetaFile" but not with "metafile", and choosing another
// type turns it off again.
TEST(TppDBImageGraphicType, AcceptsOnlyRegisteredNames) {
  TppDBImage image;
  image.SetGraphicType("PNG");
  EXPECT_EQ(image.GetGraphicType(), "Bitmap");
  image.SetGraphicType("metafile");
  EXPECT_EQ(image.GetGraphicType(), "metafile");
  EXPECT_FALSE(image.GetDirectDraw());
  image.SetGraphicType("MetaFile");
  EXPECT_TRUE(image.GetDirectDraw());
  image.SetGraphicType("Icon");
  EXPECT_FALSE(image.GetDirectDraw());
}

// Auto-size is on before the picture arrives, so the assignment itself must resize the component.
TEST(TppImageAutoSize, TakesThePictureSize) {
  TppImage image;
  image.SetAutoSize(true);
  TBitmap bitmap = Swatch(37, 21, clRed);
  image.Picture()->Assign(&bitmap);
  EXPECT_EQ(image.GetspWidth(), 37);
  EXPECT_EQ(image.GetspHeight(), 21);
}

TEST_F(TppImageTest, DrawCommandsCarryLayoutAndStablePictureNames) {
  auto* image = Add<TppImage>(Detail);
  image->SetName("ppImage1");
  TBitmap bitmap = Swatch(20, 10, clBlue);
  image->Picture()->Assign(&bitmap);
  image->SetStretch(true);
  image->SetMaintainAspectRatio(true);
  image->SetCenter(false);
  auto* unnamed = Add<TppImage>(Detail);
  MakeTable({{"No", TFieldType::ftInteger, 0}}, {{Variant(1)}, {Variant(2)}, {Variant(3)}});
  StartRun();
  for (int i = 0; i < 3; ++i) {
    // The picture is swapped before the third page only, so pages 0 and 1 share one picture and
    // page 2 shows whether new pixels reach the command.
    if (i == 2) {
      TBitmap changed = Swatch(20, 10, clRed);
      image->Picture()->Assign(&changed);
    }
    StartPage();
    PrintRecord();
    EndPage();
  }
  EndRun();
  ASSERT_EQ(Device->PageCount(), 3);
  auto first = Images(Device->Page(0)), second = Images(Device->Page(1));
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_TRUE(first[0]->GetStretch());
  EXPECT_TRUE(first[0]->GetMaintainAspectRatio());
  EXPECT_FALSE(first[0]->GetCenter());
  EXPECT_EQ(first[0]->GetPicture()->GetWidth(), 20);
  EXPECT_EQ(first[0]->GetWidth(), image->mmWidth());
  // Searching with rfind from position 0 tests for a prefix: the image name must start with the
  // component's name and may go on after it.
  EXPECT_EQ(first[0]->GetImageName().rfind("ppImage1", 0), 0u);
  EXPECT_EQ(second[0]->GetImageName(), first[0]->GetImageName());
  // The counter counts changes made while the engine produces a page; this
  // engine produces none, so the name stays and the new pixels go with it.
  EXPECT_EQ(Images(Device->Page(2))[0]->GetImageName(), first[0]->GetImageName());
  EXPECT_EQ(Images(Device->Page(2))[0]->GetBitmap()->Canvas().GetPixel(1, 1), clRed);
  // This component was never named by the test, yet it needs a name by now because its image name
  // is built from it.
  EXPECT_FALSE(unnamed->Name().empty());
  EXPECT_EQ(first[1]->GetImageName().rfind(unnamed->Name(), 0), 0u);
  EXPECT_EQ(Images(Device->Page(2))[1]->GetImageName(), first[1]->GetImageName());
}

TEST_F(TppImageTest, DataImagesLoadEachRecordsPicture) {
  TBitmap red = Swatch(8, 4, clRed), green = Swatch(6, 6, clLime);
  // Widths 8 and 6 tell the two pictures apart after printing. The third record is Null, and it
  // still produces an image command, only without a graphic.
  MakeTable({{"Logo", TFieldType::ftBlob, 0}}, {{Variant(BytesOf(red))}, {Variant(BytesOf(green))}, {Variant()}});
  auto* image = Add<TppDBImage>(Detail);
  image->SetDataField("Logo");
  PrintRecords(3);
  ASSERT_EQ(Device->PageCount(), 3);
  std::vector<std::string> names;
  for (int p = 0; p < 3; ++p) {
    auto images = Images(Device->Page(p));
    ASSERT_EQ(images.size(), 1u);
    names.push_back(images[0]->GetImageName());
    EXPECT_EQ(names.back().size(), 7u + 36u) << names.back();
  }
  EXPECT_EQ(Images(Device->Page(0))[0]->GetPicture()->GetWidth(), 8);
  EXPECT_EQ(Images(Device->Page(1))[0]->GetPicture()->GetWidth(), 6);
  EXPECT_EQ(Images(Device->Page(2))[0]->GetPicture()->GetGraphic(), nullptr);  // a Null field prints nothing
  // Different records need different image names, unlike the fixed picture of a plain image
  // component, whose name stays the same across pages.
  EXPECT_NE(names[0], names[1]);
}

TEST_F(TppImageTest, HandlerTakesPrecedenceAndAutoDisplayOffPrintsNothing) {
  TBitmap red = Swatch(8, 4, clRed);
  MakeTable({{"Logo", TFieldType::ftBlob, 0}}, {{Variant(BytesOf(red))}});
  auto* image = Add<TppDBImage>(Detail);
  image->SetDataField("Logo");
  image->SetAutoDisplay(false);
  // The field holds a valid picture here, so the empty result comes from the switched-off display
  // alone.
  EXPECT_EQ(image->GetPicture()->GetGraphic(), nullptr);
  struct THandler : TObject {
    TBitmap Blue = Swatch(3, 3, clBlue);
    void GetPicture(TObject*, TPicture* aPicture) { aPicture->Assign(&Blue); }
  } handler;
  image->OnGetPicture = TppPictureEvent(&handler, &THandler::GetPicture);
  image->SetAutoDisplay(true);
  // Width 3 is the handler's picture and 8 would be the field's, so the handler wins although a
  // data field is set.
  EXPECT_EQ(image->GetPicture()->GetWidth(), 3);
}

// The same bad blob is read twice. Outside a run it quietly gives an empty picture, while during a
// run PrintRecord raises a print error.
TEST_F(TppImageTest, BrokenBlobStopsGenerationButNotTheDesigner) {
  MakeTable({{"Logo", TFieldType::ftBlob, 0}}, {{Variant(std::string("BMnot a bitmap"))}});
  auto* image = Add<TppDBImage>(Detail);
  image->SetDataField("Logo");
  EXPECT_EQ(image->GetPicture()->GetGraphic(), nullptr);
  StartRun();
  StartPage();
  // A try block is used instead of a throw assertion because the message is checked too. Reaching
  // the line after PrintRecord counts as a failure.
  try {
    PrintRecord();
    ADD_FAILURE() << "no error";
  } catch (const EPrintError& e) {
    EXPECT_NE(e.Message().find("Invalid Image."), std::string::npos) << e.Message();
  }
  EndRun();
}

TEST_F(TppImageTest, StringFieldNamesAPictureFile) {
  // The process number in the directory name keeps test processes running at the same time from
  // sharing files.
  const auto dir = std::filesystem::temp_directory_path() / ("ppImageTest" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  TJPEGImage jpeg;
  TBitmap swatch = Swatch(12, 9, clRed);
  jpeg.Assign(&swatch);
  jpeg.SaveToFile(dir / "logo.jpg");
  {
    // The inner block closes the stream, so the bytes are on disk before the component opens the
    // file.
    std::ofstream broken(dir / "broken.jpg");
    broken << "not a picture";
  }
  MakeTable({{"Path", TFieldType::ftString, 200}},
            {{Variant((dir / "logo.jpg").string())},
             {Variant((dir / "missing.jpg").string())},
             {Variant((dir / "broken.jpg").string())},
             {Variant((dir / "logo.xyz").string())}});
  // The copy is a valid JPEG under an ending that is not known. It must exist before printing,
  // otherwise the fourth record would only repeat the missing-file case.
  std::filesystem::copy_file(dir / "logo.jpg", dir / "logo.xyz");
  auto* image = Add<TppDBImage>(Detail);
  image->SetDataField("Path");
  PrintRecords(4);
  // Removed before the first fatal assertion, which would leave the test early and the directory
  // behind. The pictures were loaded during the run, so the checks below no longer need the files.
  std::filesystem::remove_all(dir);
  ASSERT_EQ(Device->PageCount(), 4);
  // A missing, undecodable or unknown kind of file prints an empty picture.
  for (int p = 1; p < 4; ++p) EXPECT_EQ(Images(Device->Page(p))[0]->GetPicture()->GetGraphic(), nullptr) << p;
  const TGraphic* loaded = Images(Device->Page(0))[0]->GetPicture()->GetGraphic();
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->Is<TJPEGImage>());
  EXPECT_EQ(loaded->GetWidth(), 12);
}

TEST_F(TppImageTest, ImagesRoundTripInBothStreamForms) {
  Report->SetName("ppReport1");
  Detail->SetName("ppDetailBand1");
  auto* image = Add<TppImage>(Detail);
  image->SetName("ppImage1");
  TBitmap swatch = Swatch(5, 7, clFuchsia);
  image->Picture()->Assign(&swatch);
  image->SetStretch(true);
  auto* data = Add<TppDBImage>(Detail);
  data->SetName("ppDBImage1");
  data->SetGraphicType("Icon");
  data->SetAutoDisplay(false);
  const std::string binary = layout_test::WriteReport(*Form, *Report);
  // The second pass converts the binary stream to text and back before reading, so both forms must
  // restore the same properties.
  for (const std::string& stream : {binary, layout_test::TextToBinary(layout_test::BinaryToText(binary))}) {
    TComponent root(nullptr);
    TppCustomReport* copy = layout_test::ReadReport(root, stream);
    ASSERT_NE(copy, nullptr);
    TppImage* image2 = nullptr;
    TppDBImage* data2 = nullptr;
    // The copy is searched by type over all its bands, so the check does not depend on where the
    // reader puts the components.
    for (int b = 0; b < copy->BandCount(); ++b)
      for (int i = 0; i < copy->Bands(b)->ObjectCount(); ++i) {
        if (auto* x = dynamic_cast<TppImage*>(copy->Bands(b)->Objects(i))) image2 = x;
        if (auto* x = dynamic_cast<TppDBImage*>(copy->Bands(b)->Objects(i))) data2 = x;
      }
    ASSERT_TRUE(image2 && data2);
    EXPECT_TRUE(image2->GetStretch());
    // Keeping the aspect and centring were not set above, so these two lines check that the
    // defaults survive: off for the first, on for the second.
    EXPECT_FALSE(image2->GetMaintainAspectRatio());
    EXPECT_TRUE(image2->GetCenter());
    ASSERT_NE(image2->Picture()->GetGraphic(), nullptr);
    EXPECT_EQ(BytesOf(*image2->Picture()->GetGraphic()), BytesOf(swatch));
    EXPECT_EQ(data2->GetGraphicType(), "Icon");
    EXPECT_FALSE(data2->GetAutoDisplay());
  }
}

TEST(TppImagePlacement, CentresStretchesAndKeepsTheAspect) {
  // For the centred case the margins are (100 - 40) / 2 = 30 and (50 - 20) / 2 = 15, which added
  // to the corner at 10, 10 give 40, 25.
  const TRect box{10, 10, 110, 60};  // 100 x 50
  struct Case {
    bool Stretch, Center, Aspect;
    TRect Expected;
  } cases[] = {
      {false, false, false, {10, 10, 50, 30}},  // natural size, top left
      {false, true, false, {40, 25, 80, 45}},   // natural size, centred
      {true, false, false, {10, 10, 110, 60}},  // fills the box
      {true, true, true, {10, 10, 110, 60}},    // a 2:1 picture fills a 2:1 box
  };
  for (const Case& c : cases) {
    const TRect r = graphics_test::PlaceImage(box, 40, 20, c.Stretch, c.Center, c.Aspect);
    EXPECT_EQ((std::array{r.Left, r.Top, r.Right, r.Bottom}),
              (std::array{c.Expected.Left, c.Expected.Top, c.Expected.Right, c.Expected.Bottom}));
  }
  // A 20 x 40 picture is limited by the height: 50 / 40 = 1.25 makes it 25 x 50. Half of the
  // remaining 75 is 37.5, so the left edge falls at 47.5 and is expected as 47, with the right
  // edge at 72.
  const TRect tall = graphics_test::PlaceImage(box, 20, 40, true, true, true);
  EXPECT_EQ((std::array{tall.Left, tall.Top, tall.Right, tall.Bottom}), (std::array{47, 10, 72, 60}));
}
