#pragma once
#include <functional>
#include <string>

#include "platform/core/Persistent.h"
#include "platform/core/Set.h"
#include "platform/graphics/Graphics.h"

class TCanvas;

PUBLISHED_ENUM(TppBorderPositionType, bpLeft, bpTop, bpRight, bpBottom);
using TppBorderPositions = TSet<TppBorderPositionType>;

// The border of a printable or a draw command: sides, pen colour and style, weight in points.
class TppBorder : public TPersistent {
  DECLARE_CLASSINFO()
public:
  explicit TppBorder(TObject* aOwner = nullptr);
  TppBorder(const TppBorder& aSource);
  TppBorder& operator=(const TppBorder&) = delete;

  using TPersistent::Assign;
  void Assign(const TPersistent* aSource) override;
  // Without the run-time type search: a report gives one to every command it makes.
  void Assign(const TppBorder& aSource);

  TppBorderPositions GetBorderPositions() const { return FBorderPositions; }
  void SetBorderPositions(TppBorderPositions aValue);
  TppBorderPositions GetPreviousPositions() const { return FPreviousPositions; }
  TColor GetColor() const { return FColor; }
  void SetColor(TColor aValue);
  TPenStyle GetStyle() const { return FStyle; }
  void SetStyle(TPenStyle aValue);
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool aValue);
  float GetWeight() const { return FWeight; }
  void SetWeight(float aValue);

  TObject* GetOwnerObject() const { return FOwner; }
  // Installed by the owner: adjusts its size and notifies its own change.
  std::function<void(TppBorder*)> OnChange;

private:
  TObject* FOwner;
  TppBorderPositions FBorderPositions;
  TppBorderPositions FPreviousPositions;
  TColor FColor = clBlack;
  TPenStyle FStyle = TPenStyle::psSolid;
  bool FVisible = false;
  float FWeight = 0;

  void Changed();
};

// Border weight in microns, and in screen pixels (truncated, at least 1).
int32_t ppGetBordermmWeight(const TppBorder& aBorder);
int32_t ppGetBorderScreenWeight(const TppBorder& aBorder);

// Draws the selected sides as one-pixel lines stacked inward, as many as the weight
// takes at the canvas's resolution (at least one).
void ppDrawBorder(TCanvas& aCanvas, const TRect& aRect, const TppBorder& aBorder);

// Moves the start of rotated text inside the border (printer pixels with a printer
// that has a canvas, else screen pixels).
TPoint ppOffsetForBorder(const TppBorder& aBorder, int aAngle, TPoint aStart, const TObject* aPrinter);
