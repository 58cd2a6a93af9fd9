#pragma once
#include <cstdint>

#include "platform/core/Method.h"
#include "report/engine/ppCustomBand.h"
#include "report/model/ppCommunicator.h"

class TppCustomReport;

// The band pass for a bound band, on fields of its own: the detail band hands
// its pass to one of these, which adds what only the detail band needs.
class TppBandEngine : public TppCommunicator, public TppBandPass {
  DECLARE_CLASSINFO()
public:
  explicit TppBandEngine(TComponent* aOwner = nullptr);
  ~TppBandEngine() override;

  TppBand* Band() const { return FBand; }
  TppCustomReport* Report() const { return FReport; }
  virtual void SetBand(TppBand* aBand);
  // The band pass; a static band that never prints stops the report after
  // more than three pages without a print.
  virtual void Generate();
  // Report start: components reset, continuation state cleared, groups rebuilt.
  virtual void Initialize();
  virtual void EndOfPage() {}

  // Listeners roll back what they computed for a dynamic print that found no room.
  void DoAfterPrint() override;
  void Notify(TppCommunicator* aSender, TppOperationType aOperation) override;

  // The band's events, fired with the band engine as sender.
  TNotifyEvent AfterGenerate;
  TNotifyEvent AfterPrint;
  TNotifyEvent BeforeGenerate;
  TNotifyEvent BeforePrint;

protected:
  TppBand* PassBand() const override { return FBand; }
  void FirePassBeforePrint() override;
  void FirePassAfterPrint() override;
  void FirePassBeforeGenerate() override;
  void FirePassAfterGenerate() override;

private:
  TppBand* FBand = nullptr;
  TppCustomReport* FReport = nullptr;
  int32_t FPageOfLastPrint = 0;
};
