/*
 * Turns lines, shapes, pictures and other draw commands into PDF content-stream operators, and
 * keeps the process-wide registry that leads from a draw-command class to its renderer class. The
 * lookup climbs from the command's class through its parents, so a class without a renderer of its
 * own ends at the one that paints it as a bitmap. A renderer needs its references and its command
 * before Render is called. Commands are measured in microns down from the page top, the operators
 * in points up from the page bottom. A manager makes each renderer once and reuses it.
 */
#include "report/devices/pdf/ppPDFRenderers.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

#include "report/devices/pdf/ppPDFImages.h"
#include "report/devices/pdf/ppPDFTextRenderers.h"
#include "report/model/ppUnits.h"
#include "report/page/ppDrawCommands.h"

using U = TppPDFUtils;

// TppPDFRenderer

void TppPDFRenderer::ShareSetup(TppPDFRenderer& aOther) const {
  aOther.SetStream(FStream);
  aOther.SetSettings(FSettings);
  aOther.SetXref(FXref);
  aOther.SetPageHeight(FPageHeight);
  aOther.SetPrinter(FPrinter);
}

// Sends the buffer to the page in one write, be it a single line or all the lines held. The buffer
// is not emptied here: the next NewLine does that, and only because FHolding is false again.
void TppPDFRenderer::Release() {
  FHolding = false;
  const std::string_view lines = FLine.Text();
  FStream->Write(lines.data(), static_cast<int64_t>(lines.size()));
}

// Flips the y axis: on a page 792 points high, a command 25400 microns from the top and 12700 high
// gives yB = 792 - 108 = 684 and yT = 720.
TppPDFRenderer::TBox TppPDFRenderer::BoxOf(const TppDrawCommand& aCommand) const {
  TBox box;
  box.xL = U::MicronsToPoints(aCommand.GetLeft());
  box.xR = box.xL + U::MicronsToPoints(aCommand.GetWidth());
  box.yB = FPageHeight - U::MicronsToPoints(aCommand.GetTop() + aCommand.GetHeight());
  box.yT = box.yB + U::MicronsToPoints(aCommand.GetHeight());
  return box;
}

// The registry

namespace {

// Holds pointers only, so a renderer class must outlive its entry, as the static ones behind
// Class() do.
struct TRegistry {
  std::recursive_mutex Lock;
  std::vector<const TppPDFRendererClass*> Classes;
};

TRegistry& Registry() {
  static TRegistry registry;
  return registry;
}

}  // namespace

void TppPDFRendererManager::RegisterRenderer(const TppPDFRendererClass& aClass) {
  TRegistry& registry = Registry();
  std::lock_guard guard(registry.Lock);
  // The older entry goes first: with at most one per draw-command class, the lookup needs no rule
  // of precedence.
  std::erase_if(registry.Classes, [&](const TppPDFRendererClass* c) {
    return &c->DrawCommandClass() == &aClass.DrawCommandClass();
  });
  registry.Classes.push_back(&aClass);
}

void TppPDFRendererManager::UnregisterRenderer(const TppPDFRendererClass& aClass) {
  TRegistry& registry = Registry();
  std::lock_guard guard(registry.Lock);
  // Removes by address, so a class that another has replaced is not found and its replacement
  // stays.
  std::erase(registry.Classes, &aClass);
}

// The nearest registered ancestor wins, whatever the order of registration. Null means that
// nothing up to TppDrawCommand was registered.
const TppPDFRendererClass* TppPDFRendererManager::FindRendererClass(const TClassInfo& aDrawClass) {
  // Read without the lock: the registry changes only while the program starts and ends.
  const auto& classes = Registry().Classes;
  for (const TClassInfo* drawClass = &aDrawClass; drawClass; drawClass = drawClass->Parent()) {
    for (const TppPDFRendererClass* c : classes)
      if (&c->DrawCommandClass() == drawClass) return c;
    if (drawClass == &TppDrawCommand::ClassInfo()) break;
  }
  return nullptr;
}

TppPDFRenderer* TppPDFRendererManager::GetRenderer(const TppDrawCommand& aCommand) {
  // A page is mostly texts: the class met last is asked for again and again.
  const TClassInfo* drawClass = &aCommand.ClassType();
  // A null answer is remembered too.
  if (drawClass == FLastDrawClass) return FLastRenderer;
  const TppPDFRendererClass* rendererClass = FindRendererClass(*drawClass);
  FLastDrawClass = drawClass;
  FLastRenderer = rendererClass ? GetRendererInstance(*rendererClass) : nullptr;
  return FLastRenderer;
}

// The instances sit behind unique_ptr, so pointers handed out earlier, FLastRenderer among them,
// stay good when FRenderers grows.
TppPDFRenderer* TppPDFRendererManager::GetRendererInstance(const TppPDFRendererClass& aClass) {
  for (auto& [rendererClass, renderer] : FRenderers)
    if (rendererClass == &aClass) return renderer.get();
  FRenderers.emplace_back(&aClass, aClass.Create());
  return FRenderers.back().second.get();
}

namespace {

template <class TRenderer, class TCommand>
const TppPDFRendererClass& ClassOf() {
  static const TppPDFRendererClass rendererClass{&TCommand::ClassInfo,
                                                 [] { return std::unique_ptr<TppPDFRenderer>(new TRenderer()); }};
  return rendererClass;
}

}  // namespace

// TppPDFRendererLine

const TppPDFRendererClass& TppPDFRendererLine::Class() { return ClassOf<TppPDFRendererLine, TppDrawLine>(); }

void TppPDFRendererLine::SetDrawCommand(const TppDrawCommand& aCommand) {
  // The cast is unchecked: the command must be of the class this renderer serves. This FLine hides
  // the base's private line buffer of the same name.
  FLine = static_cast<const TppDrawLine*>(&aCommand);
}

void TppPDFRendererLine::Render() {
  using enum TppLinePositionType;
  const TBox b = BoxOf(*FLine);
  // PDF centres a stroke on its path, so an inset of half the weight puts the outer edge flush
  // with the box.
  const double w = FLine->GetWeight(), c = w / 2;
  WriteLine(FormatNumber(w) + " w");
  WriteLine(U::PenStyleToDash(FLine->GetPen()->GetStyle()));
  WriteLine(U::ColorToPDF(FLine->GetPen()->GetColor()) + " RG");
  auto segment = [&](double inset) {
    switch (FLine->GetLinePosition()) {
      case lpTop: MoveTo(b.xL, b.yT - inset); LineTo(b.xR, b.yT - inset); break;
      case lpBottom: MoveTo(b.xL, b.yB + inset); LineTo(b.xR, b.yB + inset); break;
      case lpLeft: MoveTo(b.xL + inset, b.yB); LineTo(b.xL + inset, b.yT); break;
      case lpRight: MoveTo(b.xR - inset, b.yB); LineTo(b.xR - inset, b.yT); break;
    }
  };
  segment(c);
  // Leaves a gap as wide as the weight: at weight 1 the first stroke covers 0 to 1 from the edge,
  // the second, centred at 2.5, covers 2 to 3.
  if (FLine->GetLineStyle() == TppLineStyleType::lsDouble) segment(2 * w + c);
  WriteLine("S");
}

// TppPDFRendererShape

const TppPDFRendererClass& TppPDFRendererShape::Class() { return ClassOf<TppPDFRendererShape, TppDrawShape>(); }

void TppPDFRendererShape::SetDrawCommand(const TppDrawCommand& aCommand) {
  FShape = static_cast<const TppDrawShape*>(&aCommand);
}

void TppPDFRendererShape::Render() {
  using enum TShapeType;
  switch (FShape->GetShapeType()) {
    case stRectangle:
    case stSquare: RenderRectangle(); break;
    case stRoundRect:
    case stRoundSquare: RenderRoundRect(); break;
    case stEllipse:
    case stCircle: RenderEllipse(); break;
  }
}

double TppPDFRendererShape::PenWidth() const {
  return U::PixelsToPoints(FShape->GetPen()->GetWidth(), ppGetScreenPixelsPerInch());
}

// Must come before the path, since PDF allows no graphics-state operators between building a path
// and painting it. With a clear pen the outline takes the brush colour and so blends into the
// fill.
void TppPDFRendererShape::WriteStyle(double aLineWidth) {
  const TPen& pen = *FShape->GetPen();
  const TColor stroke = pen.GetStyle() == TPenStyle::psClear ? FShape->GetBrush()->GetColor() : pen.GetColor();
  WriteLine(FormatNumber(aLineWidth) + " w");
  WriteLine(U::PenStyleToDash(pen.GetStyle()));
  WriteLine(U::ColorToPDF(stroke) + " RG");
  WriteLine(U::ColorToPDF(FShape->GetBrush()->GetColor()) + " rg");
}

void TppPDFRendererShape::WritePaint() { WriteLine(FShape->GetBrush()->GetStyle() == TBrushStyle::bsClear ? "S" : "B"); }

void TppPDFRendererShape::RenderRectangle() {
  const TBox b = BoxOf(*FShape);
  WriteStyle(FShape->GetPen()->GetStyle() == TPenStyle::psClear ? 0 : PenWidth());
  WriteLine(FormatNumber(b.xL) + " " + FormatNumber(b.yB) + " " + FormatNumber(U::MicronsToPoints(FShape->GetWidth())) +
            " " + FormatNumber(U::MicronsToPoints(FShape->GetHeight())) + " re");
  WritePaint();
}

// Runs anticlockwise from the bottom left and ends where it began. In a v curve the current point
// is the first control point; the second here is the box corner itself. The corners take an eighth
// of the shorter side: 5 points in a box of 80 by 40.
void TppPDFRendererShape::RenderRoundRect() {
  const TBox b = BoxOf(*FShape);
  WriteStyle(PenWidth());
  const double k = std::min(U::MicronsToPoints(FShape->GetWidth()), U::MicronsToPoints(FShape->GetHeight())) / 8;
  auto curve = [&](double cx, double cy, double x, double y) {
    WriteLine(FormatNumber(cx) + " " + FormatNumber(cy) + " " + FormatNumber(x) + " " + FormatNumber(y) + " v");
  };
  MoveTo(b.xL + k, b.yB);
  LineTo(b.xR - k, b.yB);
  curve(b.xR, b.yB, b.xR, b.yB + k);
  LineTo(b.xR, b.yT - k);
  curve(b.xR, b.yT, b.xR - k, b.yT);
  LineTo(b.xL + k, b.yT);
  curve(b.xL, b.yT, b.xL, b.yT - k);
  LineTo(b.xL, b.yB + k);
  curve(b.xL, b.yB, b.xL + k, b.yB);
  WritePaint();
}

// Joins four Bezier quarters, anticlockwise from the bottom. Their control points lie 4/3 *
// tan(pi/8), about 0.5523, of the radius from each quarter's ends, which comes very close to a
// true arc: a radius of 50 gives 27.61.
void TppPDFRendererShape::RenderEllipse() {
  const double width = U::MicronsToPoints(FShape->GetWidth()), height = U::MicronsToPoints(FShape->GetHeight());
  double rx = width / 2, ry = height / 2;
  // A circle takes the shorter half and stays centred: a box of 100 by 60 gives a radius of 30.
  if (FShape->GetShapeType() == TShapeType::stCircle) rx = ry = std::min(rx, ry);
  const double cx = U::MicronsToPoints(FShape->GetLeft()) + width / 2;
  const double cy = FPageHeight - U::MicronsToPoints(FShape->GetTop()) - height / 2;
  const double bezier = std::tan(std::numbers::pi / 8) * 4 / 3;
  const double kx = U::RoundTo(bezier * rx, 2), ky = U::RoundTo(bezier * ry, 2);
  WriteStyle(PenWidth());
  auto curve = [&](double x1, double y1, double x2, double y2, double x3, double y3) {
    WriteLine(FormatNumber(x1) + " " + FormatNumber(y1) + " " + FormatNumber(x2) + " " + FormatNumber(y2) + " " +
              FormatNumber(x3) + " " + FormatNumber(y3) + " c");
  };
  MoveTo(cx, cy - ry);
  curve(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
  curve(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
  curve(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
  curve(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
  WritePaint();
}

// TppPDFRendererImage

const TppPDFRendererClass& TppPDFRendererImage::Class() { return ClassOf<TppPDFRendererImage, TppDrawImage>(); }

void TppPDFRendererImage::SetDrawCommand(const TppDrawCommand& aCommand) {
  FImage = static_cast<const TppDrawImage*>(&aCommand);
}

// The origin is the picture's bottom-left corner. The scale s is the largest at which the whole
// picture fits: 100 by 100 points in a box of 200 by 100 gives min(2, 1) = 1. A picture without
// width or height gets 0, which avoids the division.
TppPDFRendererImage::TPlacement TppPDFRendererImage::CalcPlacement() const {
  const TGraphic& graphic = *FImage->GetPicture()->GetGraphic();
  const int ppi = ppGetScreenPixelsPerInch();
  const double pw = U::PixelsToPoints(graphic.GetWidth(), ppi), ph = U::PixelsToPoints(graphic.GetHeight(), ppi);
  const TBox b = BoxOf(*FImage);
  const double W = U::MicronsToPoints(FImage->GetWidth()), H = U::MicronsToPoints(FImage->GetHeight());
  const double L = b.xL, B = U::RoundTo(b.yB, 2);
  const double s = pw > 0 && ph > 0 ? std::min(W / pw, H / ph) : 0;
  const bool center = FImage->GetCenter(), stretch = FImage->GetStretch();
  if (stretch && !FImage->GetMaintainAspectRatio()) return {L, B, W, H};
  if (stretch && center) return {W / 2 + L - pw * s / 2, H / 2 + B - ph * s / 2, pw * s, ph * s};
  // Scaled but not centred, the picture hangs from the box's top-left corner.
  if (stretch) return {L, B + H - ph * s, pw * s, ph * s};
  // An unscaled picture may start outside the box: 80 points wide in a box 50 wide at 100, it
  // starts at 25 + 100 - 40 = 85, and Render clips the overhang.
  if (center) return {W / 2 + L - pw / 2, H / 2 + B - ph / 2, pw, ph};
  return {L, U::RoundTo(FPageHeight - (U::MicronsToPoints(FImage->GetTop()) + ph), 2), pw, ph};
}

void TppPDFRendererImage::Render() {
  const TGraphic* graphic = FImage->GetPicture() ? FImage->GetPicture()->GetGraphic() : nullptr;
  if (!graphic || graphic->Empty()) return;
  TppPDFImageManager& images = FXref->GetImageManager();
  TppPDFImage record;
  record.PageNo = FXref->GetPageCounter();
  const std::string name = FImage->GetImageName();
  if (FSettings->ShareImagesByName && images.HasImage(name)) {
    record.Name = name;
    record.ObjectNumber = images.ObjectNumberOf(name);
  } else {
    record.IsNew = true;
    // The page's operators need the number before the object exists. This counts on AddObject at
    // the end taking the next number, so nothing in between may add an object to the xref.
    record.ObjectNumber = FXref->ObjectCount() + 1;
    // Without sharing, the number keeps equal names apart: logo as object 12 becomes logo12.
    record.Name = FSettings->ShareImagesByName ? name : name + std::to_string(record.ObjectNumber);
  }
  // The pair q and Q confines the clip and the matrix, so neither reaches the border drawn
  // afterwards.
  WriteLine("q");
  if (!FImage->GetStretch() && TppPDFXObject::LargerThanBox(*FImage, graphic->GetWidth(), graphic->GetHeight())) {
    const TBox b = BoxOf(*FImage);
    MoveTo(b.xL, b.yT);
    LineTo(b.xR, b.yT);
    LineTo(b.xR, b.yB);
    LineTo(b.xL, b.yB);
    LineTo(b.xL, b.yT);
    WriteLine("W");
    WriteLine("n");
  }
  const TPlacement p = CalcPlacement();
  // PDF paints an image into the unit square; this matrix stretches the square to the picture's
  // size and moves it to its origin.
  WriteLine(FormatNumber(p.Width) + " 0 0 " + FormatNumber(p.Height) + " " + FormatNumber(p.X) + " " +
            FormatNumber(p.Y) + " cm");
  WriteLine("/" + record.Name + " Do");
  WriteLine("Q");
  if (FImage->GetBorder()->GetVisible())
    U::DrawBorder(*FStream, *FImage->GetBorder(),
                  TppPDFBox{FImage->GetLeft(), FImage->GetHeight(), FImage->GetWidth(), FImage->GetTop() + FImage->GetHeight()},
                  FPageHeight);
  if (record.IsNew) {
    auto* image = new TppPDFXObject();
    image->SetDrawImage(FImage);
    image->SetCompressionLevel(FSettings->CompressionLevel);
    image->SetScaleImages(FSettings->ScaleImages);
    FXref->AddObject(image);
  }
  // Reached for a reused image as well, with the number of the page that now shows it.
  images.AddImage(record);
}

// TppPDFRendererGeneric

TppPDFRendererGeneric::TppPDFRendererGeneric() = default;
TppPDFRendererGeneric::~TppPDFRendererGeneric() = default;

const TppPDFRendererClass& TppPDFRendererGeneric::Class() {
  return ClassOf<TppPDFRendererGeneric, TppDrawCommand>();
}

void TppPDFRendererGeneric::SetDrawCommand(const TppDrawCommand& aCommand) { FCommand = &aCommand; }

void TppPDFRendererGeneric::Render() {
  std::unique_ptr<TBitmap> bitmap = U::RasterizeDrawCommand(*FCommand, clWhite);
  auto image = std::make_unique<TppDrawImage>();
  image->GetPicture()->SetGraphic(bitmap.get());
  // The running number keeps the names distinct; under ShareImagesByName a repeated name would
  // show the earlier picture again.
  image->SetImageName("ppGeneric" + std::to_string(FImages.size()));
  image->SetLeft(FCommand->GetLeft());
  image->SetTop(FCommand->GetTop());
  image->SetWidth(FCommand->GetWidth());
  image->SetHeight(FCommand->GetHeight());
  auto renderer = std::make_unique<TppPDFRendererImage>();
  ShareSetup(*renderer);
  renderer->SetDrawCommand(*image);
  renderer->Render();
  // Both live as long as this renderer: the inner renderer and the XObject it made were given
  // pointers to the image.
  FImages.push_back(std::move(image));
  FRenderers.push_back(std::move(renderer));
}

// Registration

namespace {

// The renderer classes entered at start-up; no two serve the same draw-command class.
std::vector<const TppPDFRendererClass*> StartupRenderers() {
  return {&TppPDFRendererLine::Class(), &TppPDFRendererShape::Class(), &TppPDFRendererImage::Class(),
          &TppPDFRendererText::Class(), &TppPDFRendererGeneric::Class()};
}

}  // namespace

void ppRegisterPDFRenderers() {
  for (const TppPDFRendererClass* c : StartupRenderers()) TppPDFRendererManager::RegisterRenderer(*c);
}

// Walks the same list as the registration, so a class added to StartupRenderers is entered and
// removed alike.
void ppUnregisterPDFRenderers() {
  for (const TppPDFRendererClass* c : StartupRenderers()) TppPDFRendererManager::UnregisterRenderer(*c);
}
