/*
 * Turns the character range of a rich-text item into plain text, RTF or a drawing, in two ways.
 * One loads the stream into a new hidden control for each call and, for the texts, cuts it to the
 * range. The other takes the loaded document from the shared RTF engine and holds the engine's
 * lock for as long as it uses the result. Both treat a negative StartCharPos as no text and break
 * lines through the same helper at different widths.
 */
#include "export/ExtraRichEdit.h"

#include <mutex>

#include "export/ExtraUtils.h"
#include "platform/graphics/Metafile.h"
#include "platform/richedit/RTFWriter.h"
#include "report/page/ppRTFEngine.h"

namespace {

// Twips of a width in microns, less the 45 twips the engine keeps at the left.
int32_t LayoutTwips(int32_t aMicrons) { return static_cast<int32_t>(int64_t{aMicrons} * 1440 / 25400) - 45; }

// The lines of [aStart, aEnd) as they break in aWidth twips, each followed by CR LF.
std::string LinesText(TRichEdit& aControl, int32_t aStart, int32_t aEnd, int32_t aWidth) {
  std::string S;
  int32_t next = 0;
  for (const TRichLine& line : aControl.Layout().Layout(aStart, aEnd, aWidth, -1, next)) {
    // A line's span can include its own line end, so that is stripped first; an empty line still
    // yields a bare CR LF.
    std::string text = aControl.Document().GetText(line.Start, line.End - line.Start);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    S += text + "\r\n";
  }
  return S;
}

void DropFinalLineEnd(std::string& S) {
  if (S.size() >= 2 && S.compare(S.size() - 2, 2, "\r\n") == 0) S.resize(S.size() - 2);
}

void FillBackground(TCanvas& aCanvas, const TRect& aRect, TColor aColor) {
  aCanvas.Brush().SetStyle(TBrushStyle::bsSolid);
  aCanvas.Brush().SetColor(aColor);
  aCanvas.FillRect(aRect);
}

}  // namespace

std::string TExtraRichEdit::StreamBytes() const {
  if (!Stream) return {};
  const auto* bytes = reinterpret_cast<const char*>(Stream->Memory());
  return std::string(bytes, bytes + Stream->Size());
}

int32_t TExtraRichEdit::ResizeTarget(TBitmap* B, int32_t p, bool Resize, TRect& R) {
  // Without Resize or a bitmap, R and p stay as they are.
  if (!Resize || !B) return p;
  // Multiplying first keeps the precision: at 96 per inch, a width of 100 becomes 312.
  B->SetSize(B->GetWidth() * 300 / ScreenPixelsPerInch, B->GetHeight() * 300 / ScreenPixelsPerInch);
  R = TRect{0, 0, B->GetWidth(), B->GetHeight()};
  return p * 300 / ScreenPixelsPerInch;
}

// The control holding the stream, cut to the range: what precedes StartCharPos and follows
// EndCharPos is deleted.
std::unique_ptr<TRichEdit> TExtraRichEdit::LoadedControl() const {
  auto control = CreateHiddenRichEdit();
  control->LoadFromString(StreamBytes());
  TRichDocument& doc = control->Document();
  doc.Replace(0, StartCharPos, U"");
  // The first deletion moved the range to the front, so the tail starts at the range's length: for
  // 10 to 14, characters 0 to 4 stay and 5 onwards go.
  doc.Replace(EndCharPos - StartCharPos + 1, doc.Length(), U"");
  return control;
}

void TExtraRichEdit::PlainText(std::string& S) {
  S.clear();
  if (StartCharPos < 0) return;
  auto control = LoadedControl();
  // The control is as wide as the item in screen pixels, so that lines break as on the page.
  const int32_t width = MicronsToPixels(Width, ScreenPixelsPerInch) * 1440 / ScreenPixelsPerInch;
  S = LinesText(*control, 0, control->TextLength(), width);
}

void TExtraRichEdit::RTFText(std::string& S) {
  if (StartCharPos < 0) {
    S = TRTFWriter::Write(TRichDocument{}, 0, 0);
  } else {
    S = LoadedControl()->SaveToString();
  }
  DropFinalLineEnd(S);
}

void TExtraRichEdit::DrawTo(TBitmap* B, TCanvas& C, int32_t p, bool Resize, TRect& R) {
  const int32_t screen = ScreenPixelsPerInch;
  // The item's size in screen pixels: 600 pixels at p = 300 are 192 on a 96 per inch screen. A p
  // of zero counts as 1.
  const int32_t w = static_cast<int32_t>(static_cast<int64_t>(R.Width()) * screen / std::max(p, 1));
  const int32_t h = static_cast<int32_t>(static_cast<int64_t>(R.Height()) * screen / std::max(p, 1));
  TMetafile metafile;
  metafile.SetWidth(w);
  metafile.SetHeight(h);
  {
    // The canvas must be gone before the metafile is played, since destroying it completes the
    // recording; hence the inner block.
    TMetafileCanvas canvas(metafile, screen, screen);
    if (!Transparent && Color != clNone) FillBackground(canvas, TRect{0, 0, w, h}, Color);
    if (StartCharPos >= 0 && Stream && Stream->Size() > 0) {
      auto control = CreateHiddenRichEdit();
      control->LoadFromString(StreamBytes());
      // The end is exclusive here, hence the + 1, and the rectangle is in twips.
      control->FormatRange(&canvas, {screen, screen}, true, StartCharPos, EndCharPos + 1,
                           TRect{0, 0, w * 1440 / screen, h * 1440 / screen});
    }
  }
  // Called only now because w and h come from R as passed in; the returned resolution isn't
  // needed, as StretchDraw scales to R.
  ResizeTarget(B, p, Resize, R);
  C.StretchDraw(R, metafile);
}

void TExtraDeviceRichEdit::PlainText(std::string& S) {
  S.clear();
  if (StartCharPos < 0) return;
  std::lock_guard guard(TppRTFEngine::Lock());
  S = LinesText(TppRTFEngine::Loaded(StreamBytes()), StartCharPos, EndCharPos + 1, LayoutTwips(Width));
}

void TExtraDeviceRichEdit::RTFText(std::string& S) {
  std::lock_guard guard(TppRTFEngine::Lock());
  const TRichDocument& doc = TppRTFEngine::Loaded(StreamBytes()).Document();
  S = StartCharPos < 0 ? TRTFWriter::Write(doc, 0, 0)
                       : TRTFWriter::Write(doc, StartCharPos, EndCharPos - StartCharPos + 1);
  DropFinalLineEnd(S);
}

void TExtraDeviceRichEdit::DrawTo(TBitmap* B, TCanvas& C, int32_t p, bool Resize, TRect& R) {
  const int32_t ppi = ResizeTarget(B, p, Resize, R);
  // Filled before the empty check, so an item without text still shows its colour.
  if (!Transparent && Color != clNone) FillBackground(C, R, Color);
  if (StartCharPos < 0 || !Stream || Stream->Size() == 0) return;
  std::lock_guard guard(TppRTFEngine::Lock());
  TppRTFEngine::DrawRichText(TppRTFEngine::Loaded(StreamBytes()), C, TPoint{ppi, ppi}, StartCharPos, EndCharPos, R);
}
