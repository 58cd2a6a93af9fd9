/*
 * Checks shapes and lines from their properties to the commands they draw and the templates they
 * are saved in. The first tests call geometry, colour and weight methods on single components
 * without a report. The fixture tests add components to a band, print one page to the device and
 * compare the draw commands with the same geometry, converted from pixels by Px. The last test
 * writes a report to a stream and reads it back.
 */
#include <gtest/gtest.h>

#include <array>

#include "report/components/ppGraphicsReg.h"
#include "report/components/ppShape.h"
#include "report/page/ppPage.h"
#include "report/model/ppUnits.h"
#include "tests/report/components/TextsFixture.h"
#include "tests/report/model/LayoutFixture.h"
#include "tests/support/RecordingDevice.h"

using namespace texts_test;

namespace {

int32_t Px(int32_t aPixels) { return ppToMMThousandths(TppUnitType::utScreenPixels, ppHorizontal, nullptr, aPixels); }

template <class T>
std::vector<T*> CommandsOf(const TppPage& aPage) {
  std::vector<T*> found;
  for (int i = 0; i < aPage.DrawCommandCount(); ++i)
    if (auto* c = dynamic_cast<T*>(aPage.DrawCommands(i))) found.push_back(c);
  return found;
}

}  // namespace

// With a 100 by 60 box and a pen of 4, the square kinds use a side of 60 centred in the width:
// (100 - 60) / 2 = 20, plus half the pen, gives a left edge of 22, and 80 - 2 gives a right edge
// of 78. The other kinds keep the full width, from 2 to 98. The corner value of 15, a quarter of
// the shorter side, is filled in even for kinds without corners.
TEST(TppShapeGeometry, NarrowsSquareKindsAndInsetsByHalfThePen) {
  struct Case {
    TShapeType Shape;
    TppShape::TGeometry Expected;
  } cases[] = {
      {TShapeType::stCircle, {22, 2, 78, 58, 15}},
      {TShapeType::stSquare, {22, 2, 78, 58, 15}},
      {TShapeType::stRoundSquare, {22, 2, 78, 58, 15}},
      {TShapeType::stRectangle, {2, 2, 98, 58, 15}},
      {TShapeType::stEllipse, {2, 2, 98, 58, 15}},
      {TShapeType::stRoundRect, {2, 2, 98, 58, 15}},
  };
  for (const Case& c : cases) {
    const TppShape::TGeometry g = TppShape::CalcGeometry(c.Shape, 100, 60, 4);
    EXPECT_EQ((std::array{g.Left, g.Top, g.Right, g.Bottom, g.CornerRound}),
              (std::array{c.Expected.Left, c.Expected.Top, c.Expected.Right, c.Expected.Bottom,
                          c.Expected.CornerRound}))
        << static_cast<int>(c.Shape);
  }
  const TppShape::TGeometry odd = TppShape::CalcGeometry(TShapeType::stRectangle, 10, 10, 3);
  EXPECT_EQ(odd.Left, 1);  // the pen inset truncates
}

TEST(TppShapeStyle, TransparencyFollowsTheBrush) {
  TppShape shape;
  EXPECT_FALSE(shape.GetTransparent());
  shape.GetBrush()->SetStyle(TBrushStyle::bsClear);
  EXPECT_TRUE(shape.GetTransparent());
  // Giving a fill colour with false also has to undo the clear brush style set just before, not
  // merely store the colour.
  shape.SetFillColor(clRed, false);
  EXPECT_FALSE(shape.GetTransparent());
  EXPECT_EQ(shape.GetBrush()->GetColor(), clRed);
  TColor color;
  bool transparent;
  shape.SetLineColor(clBlue, true);
  shape.GetLineColor(color, transparent);
  EXPECT_TRUE(transparent);
  EXPECT_EQ(shape.GetPen()->GetStyle(), TPenStyle::psClear);
}

// Weight is in points and the pen in pixels, at 0.75 point to a pixel: a pen of 2 reads as 1.5 and
// a pen of 3 as 2.25. Changing the pen directly changes the weight too, so the two cannot drift
// apart.
TEST(TppLineWeight, FollowsThePenAndSetsIt) {
  TppLine line;
  EXPECT_FLOAT_EQ(line.GetWeight(), 0.75f);
  EXPECT_TRUE(line.GetTransparent());
  EXPECT_EQ(line.GetBrush()->GetStyle(), TBrushStyle::bsClear);
  line.SetWeight(1.5f);
  EXPECT_EQ(line.GetPen()->GetWidth(), 2);
  EXPECT_FLOAT_EQ(line.GetWeight(), 1.5f);
  line.GetPen()->SetWidth(3);
  EXPECT_FLOAT_EQ(line.GetWeight(), 2.25f);
  line.SetWeight(1.875f);  // 2.5 pixels: halves go to even
  EXPECT_EQ(line.GetPen()->GetWidth(), 2);
}

class TppGraphicsTest : public TTextsFixture {
protected:
  TppGraphicsTest() { ppRegisterGraphicComponents(); }
  ~TppGraphicsTest() override { ppUnRegisterGraphicComponents(); }
  // The calls are nested as in a real run, with the record printed inside a page and the page
  // inside the run. Components have to be added beforehand.
  void PrintOnePage() {
    StartRun();
    StartPage();
    PrintRecord();
    EndPage();
    EndRun();
  }
  // As a member it is constructed before the constructor body registers the components and
  // destroyed after the destructor body has unregistered them.
  layout_test::TRegisteredClasses Classes;
};

TEST_F(TppGraphicsTest, ShapesSendTheDrawnFigure) {
  // Six kinds are drawn with three figures: a square goes out as a rectangle and a circle as an
  // ellipse, and it is the narrowed bounds that make them square or round.
  const std::pair<TShapeType, TShapeType> sent[] = {
      {TShapeType::stRectangle, TShapeType::stRectangle}, {TShapeType::stSquare, TShapeType::stRectangle},
      {TShapeType::stRoundRect, TShapeType::stRoundRect}, {TShapeType::stRoundSquare, TShapeType::stRoundRect},
      {TShapeType::stEllipse, TShapeType::stEllipse},     {TShapeType::stCircle, TShapeType::stEllipse}};
  for (auto [shapeType, expected] : sent) {
    auto* shape = Add<TppShape>(Detail);
    shape->SetShape(shapeType);
    shape->SetspBounds(10, 5, 100, 60);
    shape->GetPen()->SetWidth(4);
    shape->GetBrush()->SetColor(clYellow);
  }
  PrintOnePage();
  ASSERT_EQ(Device->PageCount(), 1);
  auto shapes = CommandsOf<TppDrawShape>(Device->Page(0));
  ASSERT_EQ(shapes.size(), std::size(sent));
  // One index serves the commands, the table and Components, which relies on commands coming out
  // in the order in which the shapes were added.
  for (size_t i = 0; i < shapes.size(); ++i) {
    const TppDrawShape& s = *shapes[i];
    EXPECT_EQ(s.GetShapeType(), sent[i].second);
    const bool square = sent[i].first == TShapeType::stSquare || sent[i].first == TShapeType::stRoundSquare ||
                        sent[i].first == TShapeType::stCircle;
    // Measured from the component's print rectangle, so the position of the band and the shape's
    // own offset drop out and the inset from the geometry test remains.
    EXPECT_EQ(s.GetLeft() - Components[i]->PrintRect.Left, Px(square ? 22 : 2));
    EXPECT_EQ(s.GetTop() - Components[i]->PrintRect.Top, Px(2));
    // Each edge is converted by itself and then subtracted. Because of rounding, this can differ
    // slightly from converting the 96 pixel width in one go.
    EXPECT_EQ(s.GetWidth(), Px(square ? 78 : 98) - Px(square ? 22 : 2));
    EXPECT_EQ(s.GetHeight(), Px(58) - Px(2));
    EXPECT_EQ(s.GetXCornerRound(), Px(15));
    EXPECT_EQ(s.GetBrush()->GetColor(), clYellow);
    EXPECT_EQ(s.GetPen()->GetWidth(), 4);
  }
}

TEST_F(TppGraphicsTest, LinesSendPositionStyleAndWeight) {
  auto* line = Add<TppLine>(Detail);
  line->SetspBounds(0, 0, 200, 10);
  line->SetPosition(TppLinePositionType::lpBottom);
  line->SetStyle(TppLineStyleType::lsDouble);
  // 2.25 points at 0.75 to a pixel make the pen width of 3 expected below.
  line->SetWeight(2.25f);
  PrintOnePage();
  auto lines = CommandsOf<TppDrawLine>(Device->Page(0));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->GetLinePosition(), TppLinePositionType::lpBottom);
  EXPECT_EQ(lines[0]->GetLineStyle(), TppLineStyleType::lsDouble);
  EXPECT_FLOAT_EQ(lines[0]->GetWeight(), 2.25f);
  EXPECT_EQ(lines[0]->GetPen()->GetWidth(), 3);
  // Unlike a shape, a line sends its full bounds without taking off the pen.
  EXPECT_EQ(lines[0]->GetWidth(), line->mmWidth());
  EXPECT_EQ(lines[0]->GetHeight(), line->mmHeight());
}

TEST_F(TppGraphicsTest, ShapesAndLinesRoundTripInBothStreamForms) {
  Report->SetName("ppReport1");
  Detail->SetName("ppDetailBand1");
  auto* shape = Add<TppShape>(Detail);
  shape->SetName("ppShape1");
  shape->SetShape(TShapeType::stRoundSquare);
  shape->GetBrush()->SetColor(clAqua);
  shape->GetPen()->SetWidth(3);
  auto* line = Add<TppLine>(Detail);
  line->SetName("ppLine1");
  line->SetPosition(TppLinePositionType::lpRight);
  line->SetStyle(TppLineStyleType::lsDouble);
  line->SetWeight(3.0f);
  const std::string binary = layout_test::WriteReport(*Form, *Report);
  // The second stream has passed through the text form and back, so a value lost in either
  // conversion fails here although the binary one passes.
  for (const std::string& stream : {binary, layout_test::TextToBinary(layout_test::BinaryToText(binary))}) {
    TComponent root(nullptr);
    TppCustomReport* copy = layout_test::ReadReport(root, stream);
    ASSERT_NE(copy, nullptr);
    TppShape* shape2 = nullptr;
    TppLine* line2 = nullptr;
    for (int b = 0; b < copy->BandCount(); ++b)
      for (int i = 0; i < copy->Bands(b)->ObjectCount(); ++i) {
        if (auto* s = dynamic_cast<TppShape*>(copy->Bands(b)->Objects(i))) shape2 = s;
        if (auto* l = dynamic_cast<TppLine*>(copy->Bands(b)->Objects(i))) line2 = l;
      }
    ASSERT_TRUE(shape2 && line2);
    EXPECT_EQ(shape2->GetShape(), TShapeType::stRoundSquare);
    EXPECT_EQ(shape2->GetBrush()->GetColor(), clAqua);
    EXPECT_EQ(shape2->GetPen()->GetWidth(), 3);
    EXPECT_EQ(shape2->mmWidth(), shape->mmWidth());
    EXPECT_EQ(line2->GetPosition(), TppLinePositionType::lpRight);
    EXPECT_EQ(line2->GetStyle(), TppLineStyleType::lsDouble);
    EXPECT_FLOAT_EQ(line2->GetWeight(), 3.0f);
    // The pen width follows from the weight: 3.0 / 0.75 = 4.
    EXPECT_EQ(line2->GetPen()->GetWidth(), 4);
    EXPECT_TRUE(line2->GetTransparent());
  }
}
