#pragma once
#include <memory>
#include <string>

#include "platform/graphics/Graphics.h"
#include "report/components/ppCtrls.h"
#include "report/page/ppDrawCommands.h"

class TStrings;

// The base of drawn components: a pen and a brush whose every change reaches
// the designer and the report.
class TppCustomGraphic : public TppCustomComponent {
  DECLARE_CLASSINFO()
public:
  explicit TppCustomGraphic(TComponent* aOwner = nullptr);
  ~TppCustomGraphic() override;

  virtual void SetBrush(const TBrush* aValue);
  virtual void SetPen(const TPen* aValue);
  virtual void StyleChanged(TObject* aSender);

  TBrush* GetBrush() const { return FBrush.get(); }
  TPen* GetPen() const { return FPen.get(); }

  void GetFillColor(TColor& aColor, bool& aTransparent) const override;
  void GetLineColor(TColor& aColor, bool& aTransparent) const override;
  bool HasFont() const override { return false; }
  void SetFillColor(TColor aColor, bool aTransparent) override;
  void SetLineColor(TColor aColor) override { SetLineColor(aColor, false); }
  void SetLineColor(TColor aColor, bool aTransparent);
  void SetLineWidth(float aWidth) override;

private:
  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TPen> FPen;
};

// A rectangle, square, rounded rectangle or square, ellipse or circle.
class TppShape : public TppCustomGraphic {
  DECLARE_CLASSINFO()
public:
  // The drawn figure in screen pixels, relative to the component's box.
  struct TGeometry {
    int32_t Left, Top, Right, Bottom;
    int32_t CornerRound;
  };
  static TGeometry CalcGeometry(TShapeType aShape, int32_t aWidth, int32_t aHeight, int32_t aPenWidth);

  explicit TppShape(TComponent* aOwner = nullptr);

  std::string GetDefaultPropHint() const override;
  void PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) override;
  void GetTypeChoices(TStrings& aList) const;
  void StyleChanged(TObject* aSender) override;

  TShapeType GetShape() const { return FShape; }
  void SetShape(TShapeType aValue);

private:
  TShapeType FShape = TShapeType::stRectangle;
};

// A line along one edge of the component's box, single or double, with a
// weight in points that follows the pen width.
class TppLine : public TppCustomGraphic {
  DECLARE_CLASSINFO()
public:
  explicit TppLine(TComponent* aOwner = nullptr);

  std::string GetDefaultPropHint() const override;
  void PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) override;
  void GetTypeChoices(TStrings& aList) const;
  bool HasColor() const override { return false; }
  void ConvertFromVersion(int aVersion) override;
  void StyleChanged(TObject* aSender) override;

  TppLinePositionType GetPosition() const { return FPosition; }
  void SetPosition(TppLinePositionType aValue);
  TppLineStyleType GetStyle() const { return FStyle; }
  void SetStyle(TppLineStyleType aValue);
  float GetWeight() const { return FWeight; }
  void SetWeight(float aValue);

private:
  float WeightOfPen() const;

  TppLinePositionType FPosition = TppLinePositionType::lpTop;
  TppLineStyleType FStyle = TppLineStyleType::lsSingle;
  float FWeight = 0.75f;
  int32_t FPenWidthOfWeight = 0;
  bool FSettingWeight = false;
};
