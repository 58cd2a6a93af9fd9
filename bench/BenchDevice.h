#pragma once
// A device for the benchmarks: acts on every page it is sent like a real
// output (draws each command) but keeps nothing, so that only the report's
// own work is measured.
#include "report/page/ppDevice.h"
#include "tests/report/engine/EngineFixture.h"

namespace bench {

class TNullDevice : public TppDevice {
  DECLARE_CLASSINFO()
public:
  explicit TNullDevice(TComponent* aOwner = nullptr) : TppDevice(aOwner) {}
  void ReceivePage(TppPage* aPage) override {
    TppDevice::ReceivePage(aPage);
    if (!GetPageIsRequested() || GetPageIsSkipped()) return;
    ++Pages;
    DrawPage(aPage);
  }
  bool Draw(TppDrawCommand*) override {
    ++Commands;
    return true;
  }
  // Every page of the report, generated afresh.
  void PrintAll(TppCustomReport& aReport) {
    Pages = Commands = 0;
    aReport.Reset();
    TppPageRequest request;
    SetPageRequest(&request);
    RequestPages();
  }
  int Pages = 0;
  int Commands = 0;
};
ENGINE_TEST_CLASSINFO(TNullDevice, TppDevice, "TNullDevice")

}  // namespace bench
