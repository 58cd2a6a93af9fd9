// Word wrap and text measuring at the rates a large report needs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "report/text/ppPlainText.h"

namespace {

// Runs two hot text calls, wrapping and width measuring, over the same five strings, which mix
// plain ASCII, double-byte text and tabs. Both benchmarks use the font from BenchFont and prepare
// strings and font before the timed loop, so the loop holds little but the calls themselves.
std::vector<std::string> ShortTexts() {
  return {"Purchase order for the northern warehouse",
          "\xBC\x74\xC0\xB3\xB0\xD3\xA1\x47\xA5\x78\xA5\x5F\xA5\xAB\xA4\xA4\xA4\x73\xB8\xF4 100 \xB8\xB9",
          "Item 4711\tBox of 24\tNT$ 1,234",
          "\xB6\x4F\xA5\xCE\xA1\x42\xB6\xB5\xA5\xD8 and a longer remark that wraps onto a second line",
          "Delivery before the end of the month, please call first"};
}

TFont BenchFont() {
  TFont font;
  font.SetName("Arial");
  font.SetSize(10);
  return font;
}

// 100,000 short texts wrapped into a memo-sized box.
void BM_WordWrap100k(benchmark::State& state) {
  auto texts = ShortTexts();
  TFont font = BenchFont();
  TRect rect{0, 0, 50000, 30000};
  std::vector<std::string> lines;
  for (auto _ : state) {
    for (int i = 0; i < 100000; ++i) {
      // Set back for each text, so that each wrap begins at the first character whatever the one
      // before did.
      int32_t start = 0;
      // The index cycles through the strings: i = 7 takes index 2, and each of the five is wrapped
      // 20,000 times a round.
      TppPlainText::WordWrap(texts[i % texts.size()], rect, lines, start, nullptr, nullptr, 0, false, font, false,
                             TppTextAlignment::taLeftJustified);
      benchmark::DoNotOptimize(lines.data());
    }
  }
}
BENCHMARK(BM_WordWrap100k)->Unit(benchmark::kMillisecond);

// 1,000,000 strings measured on a canvas.
void BM_TextWidth1M(benchmark::State& state) {
  auto texts = ShortTexts();
  TCanvas canvas;
  // Assigned once, as the measured widths depend on the canvas font.
  canvas.Font().Assign(BenchFont());
  for (auto _ : state) {
    int64_t total = 0;
    for (int i = 0; i < 1000000; ++i) total += canvas.TextWidth(texts[i % texts.size()]);
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_TextWidth1M)->Unit(benchmark::kMillisecond);

}  // namespace
