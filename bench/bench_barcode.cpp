// 10,000 barcodes encoded for a 300 dpi printer, and encoded and drawn on a
// 203 dpi page bitmap, a fax printer's resolution.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/graphics/Bitmap.h"
#include "report/page/ppDrawBarCode.h"

namespace {

constexpr int kBarCodes = 10000;

struct TSample {
  TppBarCodeType Type;
  const char* Data;
};
constexpr TSample kSamples[] = {{TppBarCodeType::bcEAN_13, "471123456789"},
                                {TppBarCodeType::bcCode128, "PO-2026-0042"},
                                {TppBarCodeType::bcCode39, "BILL-0042"},
                                {TppBarCodeType::bcInt2of5, "0123456789"}};

// The parity of aIndex picks the orientation. Both callers also pick the sample by i % 4, so the
// two are tied: the EAN-13 and Code 39 samples are always top to bottom, the Code 128 and 2 of 5
// ones left to right.
std::unique_ptr<TppDrawBarCode> Command(const TSample& aSample, int aIndex) {
  auto command = std::make_unique<TppDrawBarCode>();
  TppDrawBarCode& c = *command;
  c.SetBarCodeType(aSample.Type);
  c.SetData(aSample.Data);
  c.SetBarWidth(330);
  c.SetWideBarRatio(3);
  c.SetColor(clWhite);
  c.SetAutoEncode(aSample.Type == TppBarCodeType::bcCode128);
  c.SetOrientation(aIndex % 2 ? TppBarCodeOrientation::orLeftToRight : TppBarCodeOrientation::orTopToBottom);
  return command;
}

void BM_EncodeBarCodes(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < kBarCodes; ++i) {
      auto c = Command(kSamples[i % 4], i);
      c->Encode(300);
      // Uses the encoded result, so that the optimizer cannot drop the work being timed.
      benchmark::DoNotOptimize(c->GetModules().size());
    }
  }
  state.SetItemsProcessed(state.iterations() * kBarCodes);
}
BENCHMARK(BM_EncodeBarCodes)->Unit(benchmark::kMillisecond);

void BM_DrawBarCodes(benchmark::State& state) {
  TBitmap page(1728, 2200);
  page.SetPixelsPerInch(203, 203);
  for (auto _ : state) {
    for (int i = 0; i < kBarCodes; ++i) {
      auto c = Command(kSamples[i % 4], i);
      // Spreads the codes over 3 columns and 4 rows: i = 7 lands at x = 500, y = 1000. The cells
      // repeat every 12 codes, a multiple of 4, so a cell gets the same sample and orientation
      // each time.
      c->DrawTo(page.Canvas(), (i % 3) * 500, (i / 3 % 4) * 500, TPoint{203, 203});
    }
  }
  state.SetItemsProcessed(state.iterations() * kBarCodes);
}
BENCHMARK(BM_DrawBarCodes)->Unit(benchmark::kMillisecond);

}  // namespace
