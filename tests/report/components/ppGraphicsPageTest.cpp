/*
 * Lays out shapes, lines and pictures on one detail band, prints a single record and renders the
 * recorded page to a 320 x 200 bitmap. A few exact pixel probes check where the pictures land, and
 * a tolerant comparison with a stored bitmap covers the rest. The graphic components are
 * registered for the lifetime of each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "report/components/ppGraphicsReg.h"
#include "report/components/ppImage.h"
#include "report/components/ppShape.h"
#include "tests/report/components/PageRenderer.h"
#include "tests/report/components/TextsFixture.h"
#include "tests/support/RecordingDevice.h"
#include "tests/support/TestData.h"

using namespace texts_test;

namespace {

// A 40 x 20 logo: blue left half, yellow right half, a red bar along the top.
TBitmap Logo() {
  // The bar is filled last because it overwrites the top four rows of both halves. Colour probes
  // for blue and yellow must stay below it.
  TBitmap logo(40, 20);
  TCanvas& c = logo.Canvas();
  c.Brush().SetColor(clBlue);
  c.FillRect(TRect{0, 0, 20, 20});
  c.Brush().SetColor(clYellow);
  c.FillRect(TRect{20, 0, 40, 20});
  c.Brush().SetColor(clRed);
  c.FillRect(TRect{0, 0, 40, 4});
  return logo;
}

// Pixels whose channels differ by more than a little (anti-aliased edges may move).
int DifferingPixels(TBitmap& a, TBitmap& b) {
  // The size of the first bitmap drives the loops, so the second must be at least as large. A
  // channel may differ by up to 48, and the break counts a pixel once even if several channels are
  // off.
  int count = 0;
  for (int32_t y = 0; y < a.GetHeight(); ++y)
    for (int32_t x = 0; x < a.GetWidth(); ++x) {
      const TColor p = a.Canvas().GetPixel(x, y), q = b.Canvas().GetPixel(x, y);
      for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) > 48) {
          ++count;
          break;
        }
    }
  return count;
}

class TppGraphicsPageTest : public TTextsFixture {
protected:
  TppGraphicsPageTest() { ppRegisterGraphicComponents(); }
  ~TppGraphicsPageTest() override { ppUnRegisterGraphicComponents(); }

  // Bounds use the same units as the page rendered at 96, so a component placed at 10, 10 is
  // probed at those pixel coordinates.
  template <class T>
  T* Place(int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight) {
    auto* c = Add<T>(Detail);
    c->SetspBounds(aLeft, aTop, aWidth, aHeight);
    return c;
  }
};

}  // namespace

TEST_F(TppGraphicsPageTest, FormPageMatchesTheReferenceImage) {
  // The ruled frame of a fax form, a stamp, a logo and the signature lines.
  auto* frame = Place<TppShape>(4, 4, 312, 192);
  frame->GetPen()->SetWidth(2);
  frame->GetBrush()->SetStyle(TBrushStyle::bsClear);
  auto* box = Place<TppShape>(200, 20, 100, 60);
  box->SetShape(TShapeType::stRoundRect);
  box->GetBrush()->SetColor(TColor(0xE0E0E0));
  auto* stamp = Place<TppShape>(200, 100, 100, 60);
  stamp->SetShape(TShapeType::stCircle);
  stamp->GetPen()->SetColor(clRed);
  stamp->GetPen()->SetWidth(3);
  stamp->GetBrush()->SetStyle(TBrushStyle::bsClear);
  auto* square = Place<TppShape>(150, 100, 40, 60);
  square->SetShape(TShapeType::stSquare);
  square->GetBrush()->SetColor(clLime);
  auto* rule = Place<TppLine>(10, 90, 180, 10);
  rule->SetPosition(TppLinePositionType::lpBottom);
  rule->SetStyle(TppLineStyleType::lsDouble);
  rule->SetWeight(1.5f);
  auto* side = Place<TppLine>(100, 110, 10, 80);
  side->SetPosition(TppLinePositionType::lpLeft);
  side->SetWeight(3.0f);
  TBitmap logo = Logo();
  auto* centred = Place<TppImage>(10, 10, 80, 60);
  centred->Picture()->Assign(&logo);
  auto* stretched = Place<TppImage>(10, 120, 80, 60);
  stretched->Picture()->Assign(&logo);
  stretched->SetStretch(true);
  stretched->SetMaintainAspectRatio(true);
  auto* filled = Place<TppImage>(110, 20, 80, 60);
  filled->Picture()->Assign(&logo);
  filled->SetStretch(true);

  StartRun();
  StartPage();
  PrintRecord();
  EndPage();
  EndRun();
  ASSERT_EQ(Device->PageCount(), 1);
  std::unique_ptr<TBitmap> page = graphics_test::RenderPage(Device->Page(0), 320, 200, 96);
  // Saved before the checks, so the rendered page is there to look at when one of them fails.
  page->SaveToPngFile(std::filesystem::path(::testing::TempDir()) / "graphics_page.png");

  // The centred logo keeps its size, the stretched one fills its box at 2:1.
  EXPECT_EQ(page->Canvas().GetPixel(50 - 15, 40), clBlue);
  // The box runs from 10 to 90 across and 10 to 70 down. A centred 40 x 20 logo covers 30 to 70
  // and 30 to 50, so 35 and 65 hit its halves and 25 lies outside.
  EXPECT_EQ(page->Canvas().GetPixel(50 + 15, 40), clYellow);
  EXPECT_EQ(page->Canvas().GetPixel(50 - 25, 40), clWhite);
  // Scaled to 80 x 40 and centred in a box from 120 to 180, the picture covers rows 130 to 170.
  EXPECT_EQ(page->Canvas().GetPixel(12, 150), clBlue);
  EXPECT_EQ(page->Canvas().GetPixel(88, 150), clYellow);
  EXPECT_EQ(page->Canvas().GetPixel(50, 125), clWhite);  // above the 80 x 40 picture

  const std::filesystem::path reference = TestDataPath("components/graphics_page.bmp");
  // With the variable set, the reference is written first and then read back, so that run compares
  // the page with itself.
  if (std::getenv("ORVANE_WRITE_REFERENCE")) page->SaveToFile(reference);
  ASSERT_TRUE(std::filesystem::exists(reference)) << reference;
  TBitmap expected;
  expected.LoadFromFile(reference);
  // Equal sizes are required before the pixel walk, which reads both bitmaps at the same
  // coordinates.
  ASSERT_EQ(expected.GetWidth(), page->GetWidth());
  ASSERT_EQ(expected.GetHeight(), page->GetHeight());
  EXPECT_LT(DifferingPixels(expected, *page), 64);
}
