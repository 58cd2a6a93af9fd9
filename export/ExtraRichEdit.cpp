#include "export/ExtraRichEdit.h"

#include <mutex>

#include "platform/richedit/RTFWriter.h"
#include "report/page/ppRTFEngine.h"

namespace {

// Twips of a width in microns, less the 45 twips the engine keeps at the left.
int32_t LayoutTwips(int32_t aMicrons) { return static_cast<int32_t>(int64_t{aMicrons} * 1440 / 25400) - 45; }

}  // namespace

std::string TExtraDeviceRichEdit::StreamBytes() const {
  if (!Stream) return {};
  const auto* bytes = reinterpret_cast<const char*>(Stream->Memory());
  return std::string(bytes, bytes + Stream->Size());
}

void TExtraDeviceRichEdit::PlainText(std::string& S) {
  S.clear();
  if (StartCharPos < 0) return;
  std::lock_guard guard(TppRTFEngine::Lock());
  TRichEdit& control = TppRTFEngine::Loaded(StreamBytes());
  int32_t next = 0;
  for (const TRichLine& line : control.Layout().Layout(StartCharPos, EndCharPos + 1, LayoutTwips(Width), -1, next)) {
    std::string text = control.Document().GetText(line.Start, line.End - line.Start);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    S += text + "\r\n";
  }
}

void TExtraDeviceRichEdit::RTFText(std::string& S) {
  std::lock_guard guard(TppRTFEngine::Lock());
  const TRichDocument& doc = TppRTFEngine::Loaded(StreamBytes()).Document();
  S = StartCharPos < 0 ? TRTFWriter::Write(doc, 0, 0)
                       : TRTFWriter::Write(doc, StartCharPos, EndCharPos - StartCharPos + 1);
  if (S.size() >= 2 && S.compare(S.size() - 2, 2, "\r\n") == 0) S.resize(S.size() - 2);
}

void TExtraDeviceRichEdit::DrawTo(TBitmap* B, TCanvas& C, int32_t p, bool Resize, TRect& R) {
  int32_t ppi = p;
  if (Resize && B) {
    B->SetSize(B->GetWidth() * 300 / ScreenPixelsPerInch, B->GetHeight() * 300 / ScreenPixelsPerInch);
    R = TRect{0, 0, B->GetWidth(), B->GetHeight()};
    ppi = p * 300 / ScreenPixelsPerInch;
  }
  if (!Transparent && Color != clNone) {
    C.Brush().SetStyle(TBrushStyle::bsSolid);
    C.Brush().SetColor(Color);
    C.FillRect(R);
  }
  if (StartCharPos < 0 || !Stream || Stream->Size() == 0) return;
  std::lock_guard guard(TppRTFEngine::Lock());
  TppRTFEngine::DrawRichText(TppRTFEngine::Loaded(StreamBytes()), C, TPoint{ppi, ppi}, StartCharPos, EndCharPos, R);
}
