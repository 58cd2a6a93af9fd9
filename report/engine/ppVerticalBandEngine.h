#pragma once
#include "report/engine/ppDetailBandEngine.h"

// Top to bottom: one print below the other; the engine changes columns.
class TppVerticalBandEngine : public TppDetailBandEngine {
  DECLARE_CLASSINFO()
public:
  explicit TppVerticalBandEngine(TComponent* aOwner = nullptr) : TppDetailBandEngine(aOwner) {}
};
