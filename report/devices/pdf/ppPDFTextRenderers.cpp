/*
 * Writes text commands as PDF text objects, with one renderer for single-line texts and another
 * for wrapped ones over a common base. The base Render measures the font, chooses a single-byte or
 * CID font and opens the text object after any background, clip and matrix. The derived Render
 * then places and shows the lines and closes the text object, and EndText restores the graphics
 * state, releases the held lines and draws the border. The same two renderers serve one text after
 * another, so whatever belongs to the current text is set afresh, while font measures, clip paths
 * and moves are kept for reuse.
 */
#include "report/devices/pdf/ppPDFTextRenderers.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "platform/core/CodePage.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/FontEngine.h"
#include "report/devices/pdf/ppPDFFonts.h"
#include "report/model/ppPrinter.h"
#include "report/model/ppUnits.h"
#include "report/page/ppDrawCommands.h"
#include "report/text/ppPlainText.h"
#include "report/text/ppRotatedText.h"

using U = TppPDFUtils;
using enum TppBorderPositionType;

namespace {

std::vector<std::string> LinesOf(const TStrings* aLines) {
  std::vector<std::string> lines;
  if (aLines)
    for (int i = 0; i < aLines->Count(); ++i) lines.push_back(aLines->Get(i));
  return lines;
}

// The break markup must go before a justified line is measured, or its width would count as text.
std::string WithoutLineBreak(const std::string& aLine) {
  return TppPlainText::RemoveText(aLine, TppTextMarkups::ExplicitLineBreak());
}

std::string Pair(double x, double y) { return U::FormatNumber(x) + " " + U::FormatNumber(y); }

// Two measures in one word, for the hash of a kept text's key.
uint64_t Packed(int32_t a, int32_t b) {
  return static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32 | static_cast<uint32_t>(b);
}

}  // namespace

// TppPDFRendererText

TppPDFRendererText::TppPDFRendererText()
    : FStandard(std::make_unique<TppPDFRendererStandardText>()), FWrapped(std::make_unique<TppPDFRendererWrappedText>()) {}
TppPDFRendererText::~TppPDFRendererText() = default;

const TppPDFRendererClass& TppPDFRendererText::Class() {
  static const TppPDFRendererClass rendererClass{&TppDrawText::ClassInfo,
                                                 [] { return std::unique_ptr<TppPDFRenderer>(new TppPDFRendererText()); }};
  return rendererClass;
}

void TppPDFRendererText::SetDrawCommand(const TppDrawCommand& aCommand) {
  FText = static_cast<const TppDrawText*>(&aCommand);
}

void TppPDFRendererText::Render() {
  // One renderer of each kind serves every text in turn: a renderer per text, kept to the job's
  // end, would grow the job's memory with its page count.
  TppPDFRenderer& renderer = FText->GetWordWrap() || FText->GetIsMemo() ? *FWrapped : *FStandard;
  renderer.SetDrawCommand(*FText);
  // Given anew for each text, as the page buffer and page height can change between two of them.
  ShareSetup(renderer);
  renderer.Render();
}

// TppPDFRendererCustomText

void TppPDFRendererCustomText::SetDrawCommand(const TppDrawCommand& aCommand) {
  FText = static_cast<const TppDrawText*>(&aCommand);
}

std::vector<std::string> TppPDFRendererCustomText::DrawnTexts() const {
  // The wrapped lines are read only where there are some: the list is made on first reading.
  std::vector<std::string> texts = FText->GetLines().empty() ? std::vector<std::string>()
                                                              : LinesOf(FText->GetWrappedText());
  texts.push_back(FText->GetText());
  return texts;
}

bool TppPDFRendererCustomText::NeedsCIDFont() const {
  if (TppPDFCIDFont::NeedsCIDFont(FText->GetText())) return true;
  if (FText->GetLines().empty()) return false;
  const TStringList& lines = *FText->GetWrappedText();
  for (int i = 0; i < lines.Count(); ++i)
    if (TppPDFCIDFont::NeedsCIDFont(lines.Get(i))) return true;
  return false;
}

// Covers what the kept values of a font use depend on, the resolution included, since metrics and
// advances are in printer pixels. A new kept value that hangs on another font property needs that
// property here.
bool TppPDFRendererCustomText::TFontUse::Matches(const TFont& aFont, int32_t aPpiX, int32_t aPpiY) const {
  return Height == aFont.GetHeight() && PixelsPerInch == aFont.GetPixelsPerInch() && Style == aFont.GetStyle() &&
         Color == aFont.GetColor() && Charset == aFont.GetCharset() && Pitch == aFont.GetPitch() &&
         Orientation == aFont.GetOrientation() && PpiX == aPpiX && PpiY == aPpiY && FontName == aFont.GetName();
}

// Keeps the font uses in order of last use: a match moves to the front, and a new use pushes out
// the last one when 32 are held. With A, B and C kept, a text in C leaves C, A, B. Moving them
// does not disturb the uses themselves, which sit behind unique_ptr, but a reference lasts only
// until a later call drops its use.
TppPDFRendererCustomText::TFontUse& TppPDFRendererCustomText::UseOf(const TFont& aFont) {
  for (size_t i = 0; i < FFontUses.size(); ++i) {
    if (!FFontUses[i]->Matches(aFont, FPpiX, FPpiY)) continue;
    if (i > 0) std::rotate(FFontUses.begin(), FFontUses.begin() + static_cast<std::ptrdiff_t>(i),
                           FFontUses.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    return *FFontUses.front();
  }
  constexpr size_t kFontUses = 32;
  if (FFontUses.size() >= kFontUses) FFontUses.pop_back();
  auto use = std::make_unique<TFontUse>();
  // Kept moves are keyed by this number, so a new use does not pick up the moves of a dropped one.
  use->Serial = ++FFontUsesMade;
  use->Advances.fill(-1);
  use->FontName = aFont.GetName();
  use->Height = aFont.GetHeight();
  use->PixelsPerInch = aFont.GetPixelsPerInch();
  use->Orientation = aFont.GetOrientation();
  use->Style = aFont.GetStyle();
  use->Color = aFont.GetColor();
  use->Charset = aFont.GetCharset();
  use->Pitch = aFont.GetPitch();
  use->PpiX = FPpiX;
  use->PpiY = FPpiY;
  use->Metrics = U::GetTextMetrics(aFont, *FCanvas);
  // Counts on GetTextMetrics leaving the font on the canvas, so that Canvas() need not assign it
  // again.
  FCanvasInFont = true;
  use->TrueType = (use->Metrics.tmPitchAndFamily & TMPF_TRUETYPE) != 0;
  use->PDFName = U::GetPDFFontName(aFont, use->TrueType);
  use->FontColor = U::ColorToPDF(aFont.GetColor());
  FFontUses.insert(FFontUses.begin(), std::move(use));
  return *FFontUses.front();
}

// Uses that differ only in size or colour can share a font: the manager is asked by PDF name
// before anything is registered, and the answer stays with the use.
TppPDFFont& TppPDFRendererCustomText::SingleByteFont(TFontUse& aUse) {
  if (!aUse.Single) aUse.Single = FXref->GetFontManager().FindFont(aUse.PDFName);
  if (!aUse.Single)
    aUse.Single = TppPDFFontManager::RegisterFont(*FXref, *FText->GetFont(), aUse.PDFName, aUse.TrueType, FMetrics);
  return *aUse.Single;
}

// Adds up the advances of single characters in printer pixels, each measured once per font use. A
// byte from 0x80 up may be part of a longer character, so it abandons the sum and has the canvas
// measure the whole text. Advances of 7 and 8 for two letters give 15, without the canvas once
// both are known.
int32_t TppPDFRendererCustomText::PixelWidth(const std::string& aText) {
  int32_t width = 0;
  for (const char& c : aText) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) return Canvas().TextWidth(aText);
    int32_t& advance = FUse->Advances[b];
    if (advance < 0) advance = Canvas().TextWidth(std::string_view(&c, 1));
    width += advance;
  }
  return width;
}

TCanvas& TppPDFRendererCustomText::Canvas() {
  // Set only when something is measured: a text in a font met before needs no canvas.
  if (!FCanvasInFont) FCanvas->Font().Assign(FText->GetFont());
  FCanvasInFont = true;
  return *FCanvas;
}

// Prepares the current text for the derived renderers. It returns with the text object open and
// its lines held, so the caller must write ET and then call EndText.
void TppPDFRendererCustomText::Render() {
  if (FMeasuredPage != FXref->GetPageCounter() || FMeasuredPrinter != FPrinter) {
    FCanvas = FPrinter->GetCanvas();
    const TppCustomPrinter::TPoint ppi = FPrinter->GetPixelsPerInch();
    FPpiX = ppi.X;
    FPpiY = ppi.Y;
    // An allowance in pixels for the measured width of a single-line text: at 600 pixels per inch
    // Round(6) = 6, at 96 Round(6.72) = 7.
    FWidthAllowance = static_cast<double>(Round(FPpiX * (FPpiX > 100 ? 0.01 : 0.07)));
    FMeasuredPage = FXref->GetPageCounter();
    FMeasuredPrinter = FPrinter;
  }
  // The canvas may still carry an earlier text's font. The reset must come before UseOf, which
  // sets the flag again when it measures a new font.
  FCanvasInFont = false;
  const TFont& font = *FText->GetFont();
  TFontUse& use = UseOf(font);
  FUse = &use;
  FMetrics = use.Metrics;
  const bool doubleByte = NeedsCIDFont();
  FDoubleByte = doubleByte;
  if (doubleByte && use.CIDName.empty()) use.CIDName = TppPDFCIDFont::NameFor(use.PDFName);
  // Points into the font use, so it holds only until the next text calls UseOf.
  FPDFFontName = doubleByte ? &use.CIDName : &use.PDFName;
  FFontColor = &use.FontColor;
  BeginText();
  if (!doubleByte) return ChoosePlainFont(SingleByteFont(use), use.PDFName, use.TrueType);
  const std::vector<std::string> texts = DrawnTexts();
  TppPDFFont* pdfFont = FXref->GetFontManager().FindFont(*FPDFFontName);
  if (!pdfFont)
    pdfFont = TppPDFFontManager::RegisterCIDFont(*FXref, font, use.PDFName, FMetrics, texts, FSettings->CompressionLevel);
  // Runs for a font registered just above as well as for one found, so the font is told of each
  // text shown in it.
  for (const std::string& text : texts) pdfFont->AddText(text);
  ChoosePlainFont(*pdfFont, use.PDFName, use.TrueType);
}

// FPlainFontName stays empty when no file is embedded or the embedded one is the text font's own;
// ShowText then writes a single string. Where another file is embedded, ShowText draws the
// characters that the text's own font has from this plain font, registered here if its name is not
// known yet.
void TppPDFRendererCustomText::ChoosePlainFont(const TppPDFFont& aFont, const std::string& aName, bool aTrueType) {
  FPlainFontName.clear();
  const TFontFileRef* embedded = aFont.EmbeddedFile();
  if (!embedded) return;
  const TFont& font = *FText->GetFont();
  const TFontFileRef own = FontEngine::EmFace(font).File(0);
  if (embedded->Path == own.Path && embedded->Index == own.Index) return;
  FPlainFontName = aName;
  if (!FXref->GetFontManager().HasFont(aName)) TppPDFFontManager::RegisterFont(*FXref, font, aName, aTrueType, FMetrics);
}

std::string TppPDFRendererCustomText::FontLine(const std::string& aName) const {
  return "/" + aName + " " + std::to_string(std::abs(FText->GetFont()->GetSize())) + " Tf";
}

// With a plain font, the text is split into runs with a font switch before each change. Two
// letters that the font has, followed by a multi-byte character, give the plain Tf, the letters'
// Tj, the main Tf and the last character's Tj. The main font is in force on entry and is put back
// at the end, because the next call starts from it.
std::string TppPDFRendererCustomText::ShowText(const std::string& aText) const {
  if (FPlainFontName.empty()) return "(" + Escaped(aText) + ") Tj";
  TFontFace& face = FontEngine::EmFace(*FText->GetFont());
  std::string shown;
  bool plain = false;
  size_t start = 0;
  auto flush = [&](size_t aEnd) {
    if (aEnd == start) return;
    if (!shown.empty()) shown += "\r\n";
    shown += "(" + Escaped(aText.substr(start, aEnd - start)) + ") Tj";
    start = aEnd;
  };
  for (size_t i = 0; i < aText.size(); i = NextCharIndex(aText, i)) {
    const size_t n = CharLength(aText, i);
    const bool single = n == 1 && face.GlyphFor(aText, i, n).Face == 0;
    if (single == plain) continue;
    flush(i);
    shown += (shown.empty() ? "" : "\r\n") + FontLine(single ? FPlainFontName : *FPDFFontName);
    plain = single;
  }
  flush(aText.size());
  if (plain) shown += "\r\n" + FontLine(*FPDFFontName);
  return shown.empty() ? "() Tj" : shown;
}

TppPDFBox TppPDFRendererCustomText::Box() const {
  return TppPDFBox{FText->GetLeft(), FText->GetHeight(), FText->GetWidth(), FText->GetTop() + FText->GetHeight()};
}

double TppPDFRendererCustomText::TextWidth(const std::string& aText) { return PointsX(PixelWidth(aText)); }

double TppPDFRendererCustomText::BorderWeight() const { return FText->GetBorder()->GetWeight(); }

bool TppPDFRendererCustomText::BorderHas(int aSide) const {
  const TppBorder& border = *FText->GetBorder();
  return border.GetVisible() && border.GetBorderPositions().Contains(static_cast<TppBorderPositionType>(aSide));
}

// A memo brings its own leading, in microns; other texts take the font's external leading, in
// printer pixels.
double TppPDFRendererCustomText::GetLineHeight() const {
  const double leading = FText->GetIsMemo() ? Points(FText->GetLeading()) : PointsY(FMetrics.tmExternalLeading);
  return PointsY(FMetrics.tmHeight) + leading;
}

// From Hold on, the lines gather until EndText. The q comes first so that Q can undo clip, matrix
// and colour. The background precedes the clip and is not cut by it; the clip precedes the matrix,
// so its box stays upright. The matrix has to be written before BT, as PDF allows no cm inside a
// text object.
void TppPDFRendererCustomText::BeginText() {
  Hold();
  WriteLine("q");
  if (!FText->GetTransparent()) WriteBackground();
  if (!FText->GetAutoSize() && !FText->GetIsMemo()) WriteClip();
  WriteMatrix();
  // Colour, font name and size follow from the font use and the kind of font alone, so the opening
  // is built once for each kind and then repeated.
  std::string& opening = FUse->Openings[FDoubleByte];
  if (opening.empty()) opening = *FFontColor + " rg\r\nBT\r\n" + FontLine(*FPDFFontName);
  WriteLine(opening);
}

void TppPDFRendererCustomText::WriteBackground() {
  const TppPDFBox r = FText->GetAutoSize() ? CalcTextExtent() : Box();
  // Position and size are rounded separately to whole points: a height of 13.6 is filled as 14.
  auto whole = [](int32_t aMicrons) { return static_cast<double>(Round(Points(aMicrons))); };
  WriteLine("1 w");
  WriteLine(U::ColorToPDF(FText->GetColor()) + " rg");
  WriteLine(Pair(whole(r.Left), FPageHeight - whole(r.Bottom)) + " " + Pair(whole(r.Width), whole(r.Height)) + " re");
  WriteLine("f");
}

uint32_t TppPDFRendererCustomText::FontUseSerial() const { return FUse->Serial; }

bool TppPDFRendererCustomText::HasDecorations() const {
  const TFontStyles style = FText->GetFont()->GetStyle();
  return style.Contains(TFontStyle::fsUnderline) || style.Contains(TFontStyle::fsStrikeOut);
}

// The multiplier keeps a box whose width and height equal its left and top from hashing to zero.
// The page height is not hashed, so boxes that differ in it alone must be told apart by comparing
// the keys.
uint64_t TppPDFRendererCustomText::TBoxKey::Hash() const {
  return Packed(Left, Top) ^ (Packed(Width, Height) * 0xC2B2AE3D27D4EB4Fu);
}

// The path is worked out from the box and the page height, which form the key. Anything else that
// comes to shape it must join the key, or a path kept for another case would be written.
void TppPDFRendererCustomText::WriteClip() {
  const TppDrawText& t = *FText;
  WriteKept(FClipPaths, TBoxKey{t.GetLeft(), t.GetTop(), t.GetWidth(), t.GetHeight(), FPageHeight},
            [&](TppPDFLine& line) {
              const TBox b = BoxOf(t);
              const double xR = b.xR - 0.5;
              // The path around the box: the line keeps each edge's text after its first use.
              auto point = [&](double x, double y, std::string_view aOperator) {
                line.AddNumber(x);
                line.Add(' ');
                line.AddNumber(y);
                line.Add(aOperator);
              };
              point(b.xL, b.yT, " m\r\n");
              point(xR, b.yT, " l\r\n");
              point(xR, b.yB, " l\r\n");
              point(b.xL, b.yB, " l\r\n");
              point(b.xL, b.yT, " l\r\nW\r\nn");
            });
}

// Gives the area the text itself takes, in microns. Turned text whose bounds equal the box keeps
// the box. Upright text keeps the box's height and takes its measured width: with left 10000, box
// width 50000 and text width 20000, right alignment (1) puts the left edge at 40000 and centring
// (2) at 25000.
TppPDFBox TppPDFRendererCustomText::CalcTextExtent() {
  const TppDrawText& t = *FText;
  const int alignment = t.GetAlignment();
  if (t.GetAngle() != 0) {
    TRect bounds;
    TppRotatedText::CalcBounds(Canvas(), t.GetText(), *t.GetFont(), t.GetWidth(), t.GetHeight(), t.GetAngle(),
                               t.GetAutoSize(), alignment, nullptr, 0, 0, bounds);
    if (bounds.Right == t.GetWidth() && bounds.Bottom == t.GetHeight()) return Box();
    const TRect r = TppRotatedText::CalcAlignedRect(t.GetAngle(), alignment, t.GetLeft(), t.GetTop(), t.GetWidth(),
                                                    t.GetHeight(), bounds.Right, bounds.Bottom);
    return TppPDFBox{r.Left, r.Bottom - r.Top, r.Right - r.Left, r.Bottom};
  }
  const int32_t w = ppToMMThousandths(TppUnitType::utPrinterPixels, ppHorizontal, FPrinter,
                                      static_cast<float>(Canvas().TextWidth(t.GetText())));
  int32_t left = t.GetLeft();
  if (alignment == 1) left = t.GetLeft() + t.GetWidth() - w;
  if (alignment == 2)
    left = static_cast<int32_t>(Round(t.GetWidth() / 2.0) + t.GetLeft() - Round(w / 2.0));
  return TppPDFBox{left, t.GetHeight(), w, t.GetTop() + t.GetHeight()};
}

// Q ends the clip and the rotation, so the border escapes both. Release must come before
// DrawBorder, which writes straight to the stream: otherwise the border would land ahead of its
// text.
void TppPDFRendererCustomText::EndText() {
  WriteLine("Q");
  Release();
  if (FText->GetBorder()->GetVisible())
    U::DrawBorder(*FStream, *FText->GetBorder(), FText->GetAutoSize() ? CalcTextExtent() : Box(), FPageHeight);
}

// The point given is the start of the baseline: with y = 700 and a height of 12, the underline
// runs at 698 and the strike-out at 703. Call it after ET, since PDF allows no path operators
// inside a text object.
void TppPDFRendererCustomText::WriteDecorations(double x, double y, double aHeight, double aWidth) {
  const TFontStyles style = FText->GetFont()->GetStyle();
  auto stroke = [&](double at) {
    WriteLine("1 w");
    WriteLine(*FFontColor + " RG");
    MoveTo(x, at);
    LineTo(x + aWidth, at);
    WriteLine("S");
  };
  if (style.Contains(TFontStyle::fsUnderline)) stroke(y - 2);
  if (style.Contains(TFontStyle::fsStrikeOut)) stroke(y + aHeight / 4);
}

// TppPDFRendererStandardText

void TppPDFRendererStandardText::Render() {
  TppPDFRendererCustomText::Render();
  WriteText();
  // An upright text with decorations has gone through CalcPosition in WriteText, so these fields
  // are its own. Without decorations they may be left from an earlier text, but then nothing is
  // drawn from them.
  if (FText->GetAngle() == 0) WriteDecorations(FX, FY, FTextHeight, FTextWidth);
  EndText();
}

// Upright text gets its position later, in WriteText. Turned text gets its axes here, and FX and
// FY are left with the small move, zero or the border's, that WriteText then writes.
void TppPDFRendererStandardText::WriteMatrix() {
  const TppDrawText& t = *FText;
  if (t.GetAngle() == 0) return;
  const int alignment = t.GetAlignment();
  TPoint origin;
  TppRotatedText::CalcOrigin(Canvas(), t.GetText(), *t.GetFont(), t.GetWidth(), t.GetHeight(), t.GetAngle(),
                             t.GetAutoSize(), alignment, t.GetBorder(), origin);
  if (t.GetAutoSize() && alignment != 0) {
    TRect bounds;
    TppRotatedText::CalcBounds(Canvas(), t.GetText(), *t.GetFont(), t.GetWidth(), t.GetHeight(), t.GetAngle(),
                               t.GetAutoSize(), alignment, nullptr, 0, 0, bounds);
    origin = TppRotatedText::AlignOrigin(origin, t.GetAngle(), alignment, bounds.Bottom - t.GetHeight(),
                                         bounds.Right - t.GetWidth());
  }
  WriteRotation(t.GetLeft() + origin.X, t.GetTop() + origin.Y);
  if (t.GetBorder()->GetVisible()) AdjustRotatedForBorder();
}

void TppPDFRendererStandardText::WriteText() {
  const TppDrawText& t = *FText;
  if (t.GetAngle() == 0 && !t.GetBorder()->GetVisible() && !HasDecorations()) {
    WriteKnownMove();
  } else {
    // Turned text has FX and FY from WriteMatrix already; CalcPosition would overwrite them with
    // page coordinates.
    if (t.GetAngle() == 0) CalcPosition();
    WriteNumbers({FX, FY}, "Td");
  }
  WriteShown(t.GetText(), "Tj");
  WriteLine("ET");
}

// The serial of the font use stands for the ascent and resolution behind the position. The page
// height is again left to the comparison of keys.
uint64_t TppPDFRendererStandardText::TMoveKey::Hash() const {
  return Packed(Left, Top) ^ (Packed(Width, PixelWidth) * 0xC2B2AE3D27D4EB4Fu) ^
         (Packed(static_cast<int32_t>(FontUse), Alignment) * 0x165667B19E3779F9u);
}

// Serves only upright text without visible border or decorations, since the key holds neither. The
// width joins the key for right-aligned and centred text alone; left-aligned texts at one place in
// one font share a move whatever they say.
void TppPDFRendererStandardText::WriteKnownMove() {
  const TppDrawText& t = *FText;
  const int alignment = t.GetAlignment();
  const int32_t width = alignment != 0 ? PixelWidth(t.GetText()) : 0;
  WriteKept(FMoves, TMoveKey{t.GetLeft(), t.GetTop(), t.GetWidth(), alignment, width, FontUseSerial(), FPageHeight},
            [&](TppPDFLine& line) {
              CalcPosition();
              line.AddNumber(FX);
              line.Add(' ');
              line.AddNumber(FY);
              line.Add(" Td");
            });
}

// The baseline lies the font's ascent below the box top: with a page height of 792, top at 72 and
// ascent 11, FY is 709. The spare width comes last: 200 points of box and 60 of text shift
// right-aligned text by 140 and centred text by 70. Text wider than the box has a negative spare
// and starts further left.
void TppPDFRendererStandardText::CalcPosition() {
  const TppDrawText& t = *FText;
  FX = Points(t.GetLeft());
  FY = U::RoundTo(FPageHeight - Points(t.GetTop()) - PointsY(FMetrics.tmAscent), 2);
  // The width places right and centred text and spans the underline and strike-out: a plain
  // left-aligned text needs none.
  FTextWidth = t.GetAlignment() != 0 || HasDecorations() ? PointsX(PixelWidth(t.GetText()) + FWidthAllowance) : 0;
  FTextHeight = TextHeight();
  if (BorderHas(static_cast<int>(bpTop))) FY -= BorderWeight();
  if (BorderHas(static_cast<int>(bpLeft))) {
    if (t.GetAlignment() == 0) FX += BorderWeight();
    if (t.GetAlignment() == 1) FX -= BorderWeight();
  }
  const double spare = Points(t.GetWidth()) - FTextWidth;
  if (t.GetAlignment() == 1) FX += spare;
  if (t.GetAlignment() == 2) FX += spare / 2;
}

// The first matrix moves the origin to the text's anchor, the second turns the axes around it; the
// other way round, the move itself would be turned. The anchor lies one text height below the
// given corner as seen along the text: straight down at 0 degrees, to the right at 90. The text
// then begins at the new origin, hence FX = FY = 0.
void TppPDFRendererStandardText::WriteRotation(int32_t aLeft, int32_t aTop) {
  const double theta = FText->GetAngle() * std::numbers::pi / 180;
  const double X = U::RoundTo(Points(aLeft), 2), Y = U::RoundTo(FPageHeight - Points(aTop), 2);
  const double c = U::RoundTo(std::cos(theta), 2), s = U::RoundTo(std::sin(theta), 2);
  const double n = U::RoundTo(-std::sin(theta), 2);
  const double h = PointsY(FMetrics.tmHeight);
  const double dx = U::RoundTo(std::sin(theta) * h, 2), dy = U::RoundTo(std::cos(theta) * h, 2);
  WriteLine("1 0 0 1 " + Pair(X + dx, Y - dy) + " cm");
  WriteLine(Pair(c, s) + " " + Pair(n, c) + " 0 0 cm");
  FX = 0;
  FY = 0;
}

// Works along the turned axes and must follow WriteRotation, which zeroes FX and FY. At 45 degrees
// the sides are left and bottom: a left border alone gives FX + b and FY - b, a bottom one alone
// FX + b and FY + b, and with both the moves in y cancel.
void TppPDFRendererStandardText::AdjustRotatedForBorder() {
  const double b = BorderWeight();
  const int angle = FText->GetAngle();
  auto has = [&](TppBorderPositionType p) { return BorderHas(static_cast<int>(p)); };
  // The two sides that the turned text's start and baseline meet, by quadrant.
  TppBorderPositionType first = bpLeft, second = bpTop;
  if (angle >= 1 && angle <= 90) second = bpBottom;
  if (angle >= 91 && angle <= 180) first = bpRight, second = bpBottom;
  if (angle >= 181 && angle <= 270) first = bpRight, second = bpTop;
  // The first side alone moves the text up in the second quadrant and past the third, down otherwise;
  // the second side alone the other way.
  const double firstDy = (angle >= 91 && angle <= 180) || angle < 1 || angle > 270 ? b : -b;
  if (has(first) && has(second))
    FX += b;
  else if (has(first))
    FX += b, FY += firstDy;
  else if (has(second))
    FX += b, FY -= firstDy;
}

// TppPDFRendererWrappedText

void TppPDFRendererWrappedText::Render() {
  TppPDFRendererCustomText::Render();
  // The renderer is reused, so these still describe the previous text until they are reset, which
  // must happen before Layout writes a line.
  FFirstLine = true;
  FTabOffset = FLastElementWidth = 0;
  Layout();
  EndText();
}

void TppPDFRendererWrappedText::Layout() {
  FLines = LinesOf(FText->GetWrappedText());
  FDescent = PointsY(FMetrics.tmDescent);
  FLineHeight = GetLineHeight();
  FX = Points(FText->GetLeft());
  // The first baseline: with a page height of 792, top at 72, line height 14 and descent 3, FY is
  // 792 - 72 - 14 + 3 = 709.
  FY = U::RoundTo(FPageHeight - Points(FText->GetTop()) - FLineHeight + FDescent, 2);
  switch (FText->GetTextAlignment()) {
    case TppTextAlignment::taLeftJustified: WriteLeftLines(FLines, true); break;
    case TppTextAlignment::taRightJustified:
    case TppTextAlignment::taCentered: WriteAlignedLines(); break;
    case TppTextAlignment::taFullJustified: WriteJustifiedLines(); break;
  }
}

bool TppPDFRendererWrappedText::HasTabs(const std::vector<std::string>& aLines) const {
  return std::any_of(aLines.begin(), aLines.end(), [](const std::string& l) { return l.find('\t') != std::string::npos; });
}

void TppPDFRendererWrappedText::AdjustForBorder(bool aLeftAligned) {
  if (BorderHas(static_cast<int>(bpTop))) FY -= BorderWeight();
  if (aLeftAligned && BorderHas(static_cast<int>(bpLeft))) FX += BorderWeight();
}

// Works the baselines out again from FY, which must still be that of the first line.
void TppPDFRendererWrappedText::WriteLineDecorations(const std::vector<std::string>& aLines, bool aBoxWidth) {
  if (!HasDecorations()) return;
  for (size_t i = 0; i < aLines.size(); ++i)
    WriteDecorations(FX, FY - static_cast<double>(i) * FLineHeight, TextHeight(),
                     aBoxWidth ? Points(FText->GetWidth()) : TextWidth(aLines[i]));
}

// Lines without tabs advance by T*, which uses the leading set with TL. A tab in one line sends
// all of them through WriteTabbedLine, because its Td moves shift the line start that T* returns
// to.
void TppPDFRendererWrappedText::WriteLeftLines(const std::vector<std::string>& aLines, bool aLeftAligned) {
  if (FText->GetBorder()->GetVisible()) AdjustForBorder(aLeftAligned);
  WriteLine(FormatNumber(FLineHeight) + " TL");
  WriteNumbers({FX, FY}, "Td");
  const bool tabbed = HasTabs(aLines);
  for (const std::string& line : aLines) {
    if (tabbed)
      WriteTabbedLine(line);
    else
      WriteShown(line, "Tj T*");
  }
  WriteLine("ET");
  WriteLineDecorations(aLines, false);
}

// Gives one segment more than there are tabs: two tabs between a and b give a, an empty segment
// and b. Even an empty line therefore has the segments[0] that WriteTabbedLine reads.
void TppPDFRendererWrappedText::SplitAtTabs(const std::string& aLine, std::vector<std::string>& aSegments) {
  aSegments.clear();
  size_t start = 0;
  for (size_t i = 0; i < aLine.size(); i = NextCharIndex(aLine, i)) {
    if (aLine[i] != '\t') continue;
    aSegments.push_back(aLine.substr(start, i - start));
    start = i + 1;
  }
  aSegments.push_back(aLine.substr(start));
}

// Td counts from the start of the last move, not from the end of the shown text, so each step is
// the difference between two tab stops. With stops at 72 and 144 and short segments, the steps are
// 72 and 72. FTabOffset ends at 144, which the next line takes back as it moves down.
void TppPDFRendererWrappedText::WriteTabbedLine(const std::string& aLine) {
  std::vector<std::string> segments;
  SplitAtTabs(aLine, segments);
  if (FFirstLine)
    FFirstLine = false;
  else
    WriteLine(Pair(-FTabOffset, -FLineHeight) + " Td");
  FTabOffset = 0;
  double p = 0;
  std::string escaped = Escaped(segments[0]);
  double e = escaped.empty() ? 0 : TextWidth(escaped);
  WriteLine(ShowText(segments[0]));
  for (size_t i = 1; i < segments.size(); ++i) {
    const double t = NextTabStop(e);
    WriteLine(Pair(U::RoundTo(t - p, 5), 0) + " Td");
    p = t;
    FTabOffset = t;
    e = t + TextWidth(Escaped(segments[i]));
    WriteLine(ShowText(segments[i]));
  }
}

// Takes the nearest stop strictly beyond the position; the list need not be sorted. Past the last
// stop, tabs fall on multiples of the default width: at 36 points, position 40 gives (1 + 1) * 36
// = 72.
double TppPDFRendererWrappedText::NextTabStop(double aPosition) {
  std::optional<double> next;
  if (const TStringList* stops = FText->GetTabStopPositions())
    for (int i = 0; i < stops->Count(); ++i) {
      const double stop = Points(StrToInt(stops->Get(i)));
      if (stop > aPosition && (!next || stop < *next)) next = stop;
    }
  if (next) return *next;
  const double tab = PointsX(TppPlainText::GetTabbedTextWidth(Canvas(), "\t", 0, nullptr));
  // Without a usable tab width the text goes on where it is, and the division below is avoided.
  if (tab <= 0) return aPosition;
  return (std::floor(aPosition / tab) + 1) * tab;
}

double TppPDFRendererWrappedText::CalcLineOffset(double aWidth, double aPrevious) {
  const double spare = Points(FText->GetWidth()) - aWidth;
  FLineOffset += aPrevious;
  if (FText->GetTextAlignment() == TppTextAlignment::taRightJustified) return spare - FLineOffset;
  return spare / 2 - FLineOffset;
}

void TppPDFRendererWrappedText::WriteAlignedLines() {
  FLineOffset = 0;
  const std::string first = FLines.empty() ? std::string() : FLines[0];
  double offset = CalcLineOffset(FLines.empty() ? 0 : TextWidth(first), 0);
  // The first move starts at the text object's origin and so carries the page position; the later
  // ones are relative.
  FX += offset;
  WriteLine(Pair(FX, FY) + " Td");
  WriteLine(ShowText(first));
  for (size_t i = 1; i < FLines.size(); ++i) {
    offset = CalcLineOffset(TextWidth(FLines[i]), offset);
    WriteLine(Pair(offset, -FLineHeight) + " Td");
    WriteLine(ShowText(FLines[i]));
  }
  WriteLine("ET");
}

// A single line that is not forced goes to WriteLeftLines, which closes the text object itself.
// WriteLastLine is thus reached only after a justified line has made the first move and set
// FLastElementWidth.
void TppPDFRendererWrappedText::WriteJustifiedLines() {
  const size_t n = FLines.size();
  if (n == 1 && !FText->GetForceJustifyLastLine()) {
    WriteLeftLines({WithoutLineBreak(FLines[0])}, false);
    return;
  }
  // Written as i + 1 < n because n - 1 would wrap round for an empty list.
  for (size_t i = 0; i + 1 < n; ++i) WriteJustifiedLine(FLines[i]);
  if (n > 0) {
    if (FText->GetForceJustifyLastLine())
      WriteJustifiedLine(FLines[n - 1]);
    else
      WriteLastLine(FLines[n - 1]);
  }
  WriteLine("ET");
  WriteLineDecorations(FLines, true);
}

// Shows the words one by one, with equal gaps in place of the line's own spaces: four words 150
// points wide together in a box of 200 get gaps of 50 / 3 = 16.67. A line of one word is spread
// character by character.
void TppPDFRendererWrappedText::WriteJustifiedLine(const std::string& aLine) {
  const std::string clean = WithoutLineBreak(aLine);
  std::string bare;
  for (char c : clean)
    if (c != ' ') bare += c;
  const double W = Points(FText->GetWidth());
  const double wordsWidth = TextWidth(bare);
  std::vector<std::string> elements;
  const int32_t words = TppPlainText::WordCount(clean);
  if (words == 1) {
    for (size_t i = 0; i < clean.size(); i = NextCharIndex(clean, i)) elements.push_back(clean.substr(i, CharLength(clean, i)));
  } else {
    for (int32_t i = 1; i <= words; ++i) elements.push_back(TppPlainText::ExtractWord(i, clean));
  }
  const auto count = static_cast<int32_t>(elements.size());
  const double gap = count > 1 ? U::RoundTo((W - wordsWidth) / (count - 1), 2) : 0;
  const double rest = (W - wordsWidth) - (count - 1) * gap;
  if (FFirstLine) {
    FFirstLine = false;
    WriteLine(Pair(Points(FText->GetLeft()), U::RoundTo(FPageHeight - Points(FText->GetTop()) - FLineHeight + FDescent, 2)) +
              " Td");
  } else {
    // A spread line ends at the right edge, so its last element starts at W less its width: for
    // one 30 wide in a box of 200, the move back is -170.
    WriteLine(Pair(FLastElementWidth - W, -FLineHeight) + " Td");
  }
  if (elements.empty()) {
    FLastElementWidth = 0;
    return;
  }
  WriteLine(ShowText(elements[0]));
  for (int32_t i = 1; i < count; ++i) {
    // Td counts from the start of the previous element, so the move includes that element's width.
    double move = TextWidth(elements[i - 1]) + gap;
    if (i >= count - rest) move += 1;
    WriteLine(Pair(move, 0) + " Td");
    WriteLine(ShowText(elements[i]));
  }
  FLastElementWidth = TextWidth(elements.back());
}

// Makes the same move back as WriteJustifiedLine, from the FLastElementWidth that the line above
// left, then shows the text with its natural spacing.
void TppPDFRendererWrappedText::WriteLastLine(const std::string& aLine) {
  const std::string clean = WithoutLineBreak(aLine);
  WriteLine(Pair(FLastElementWidth - Points(FText->GetWidth()), -FLineHeight) + " Td");
  WriteLine(ShowText(clean));
}
