#pragma once
#include "report/components/ppStrtch.h"

// Forces a new page at its place in the band: what lies above it prints on
// this page, what lies below continues at the top of the next. It draws
// nothing; OverFlow says the break has been taken.
class TppPageBreak : public TppStretchable {
  DECLARE_CLASSINFO()
public:
  explicit TppPageBreak(TComponent* aOwner = nullptr);

  void Generate() override;
  bool HasColor() const override { return false; }
  bool HasFont() const override { return false; }
  void SetRegion(TppComponent*) override {}
  void CalcContent() override;
  void SetShiftRelativeTo(TppStretchable* aTarget) override;
};
