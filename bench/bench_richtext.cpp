// Rich text of 100 pages: reading its RTF, paginating it by whole lines and drawing every page.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/CodePage.h"
#include "platform/graphics/Bitmap.h"
#include "platform/richedit/RTFWriter.h"
#include "platform/richedit/RichEdit.h"
#include "report/page/ppRTFEngine.h"

namespace {

// The office-written letter of the tests (about three A4 pages) 50 times over (100 pages of 190 x 250 mm), as RTF.
const std::string& HundredPagesRTF() {
  static const std::string rtf = [] {
    SetActiveCodePage(CP_BIG5);
    std::ifstream in(std::string(ORVANE_SOURCE_DIR) + "/tests/data/richtext/letter-lo.rtf", std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    TRichEdit letter;
    letter.LoadFromString(buffer.str());
    const TRichDocument& source = letter.Document();
    TRichEdit all;
    TRichDocument& doc = all.Document();
    for (int copy = 0; copy < 50; ++copy) {
      for (int32_t i = 0; i < source.Length(); ++i) {
        const char32_t c = source.Text()[i];
        doc.SetLastParaFormat(source.ParaFormatAt(i));
        doc.Append(std::u32string_view(&c, 1), source.CharFormatAt(i));
      }
      doc.Append(U"\r", source.CharFormatAt(source.Length() - 1));
    }
    return TRTFWriter::Write(doc);
  }();
  return rtf;
}

// An A4 page's text area (190 x 250 mm) in pixels at the resolution.
TRect PageRect(int32_t aPpi) { return TRect{0, 0, 190 * aPpi * 10 / 254, 250 * aPpi * 10 / 254}; }

void BM_ReadRTF100Pages(benchmark::State& state) {
  const std::string& rtf = HundredPagesRTF();
  for (auto _ : state) {
    TRichEdit edit;
    edit.LoadFromString(rtf);
    benchmark::DoNotOptimize(edit.TextLength());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * rtf.size()));
}
BENCHMARK(BM_ReadRTF100Pages)->Unit(benchmark::kMillisecond);

// Pagination as a stretching component does it on a 600 dpi printer, page after page.
void BM_Paginate100Pages(benchmark::State& state) {
  TRichEdit edit;
  edit.LoadFromString(HundredPagesRTF());
  const TRect page = PageRect(600);
  int pages = 0;
  for (auto _ : state) {
    pages = 0;
    for (int32_t start = 0; start < edit.TextLength(); ++pages) {
      const auto fit = TppRTFEngine::Paginate(edit, TPoint{600, 600}, page, start, edit.TextLength() - 1);
      start = fit.Complete ? edit.TextLength() : fit.LastChar + 1;
    }
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_Paginate100Pages)->Unit(benchmark::kMillisecond);

// Every page laid out and drawn into a fax bitmap at 200 dpi.
void BM_Draw100Pages(benchmark::State& state) {
  TRichEdit edit;
  edit.LoadFromString(HundredPagesRTF());
  const TRect page = PageRect(200);
  TBitmap bitmap(page.Right, page.Bottom);
  bitmap.SetPixelsPerInch(200, 200);
  int pages = 0;
  for (auto _ : state) {
    pages = 0;
    for (int32_t start = 0; start < edit.TextLength(); ++pages) {
      bitmap.Canvas().Brush().SetColor(clWhite);
      bitmap.Canvas().FillRect(page);
      const int32_t next =
          TppRTFEngine::DrawRichText(edit, bitmap.Canvas(), TPoint{200, 200}, start, edit.TextLength() - 1, page);
      if (next <= start) break;
      start = next;
    }
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_Draw100Pages)->Unit(benchmark::kMillisecond);

}  // namespace
