#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/core/Method.h"
#include "report/model/ppComponent.h"

class TppCustomEngine;
class TppDrawText;
class TppGroup;

// Where the band pass stands in the container (the band, or a region of it)
// whose components it is placing.
struct TppContainerLayout {
  int32_t Left = 0;             // print rectangle left of the band
  int32_t Top = 0;              // where a component's mmTop counts from on the page
  int32_t CurrentPosition = 0;  // the container's print position so far
  int32_t PageBottom = 0;
  bool PartialGeneration = false;
  int32_t PartialAdjustment = 0;
  // The container's largest stretchable object, when the container used space.
  TppPrintable* MaxStretchable = nullptr;
  bool CanGrow = false;   // a dynamic band, or a stretching region in one
  bool OverFlow = false;  // the container continues an overflow from the last page
};

// By default the band generating a component (or its region) answers, and a
// component outside a band is placed from the top of an endless static
// container; a test installs its own answer here.
using TppContainerLayoutFunc = std::function<TppContainerLayout(const TppComponent& aComponent)>;
TppContainerLayoutFunc ppSetContainerLayoutFunc(TppContainerLayoutFunc aFunc);

// What the components read of a report's engine; all zero without one.
struct TppEngineInfo {
  int32_t AbsolutePageNo = 0;
  int32_t PageNo = 0;
  int32_t PageCount = 0;
  int32_t CurrentColumn = 0;
  int32_t ReportBandCount = 0;
  bool FirstPass = false;
  TDateTime PrintDateTime = 0;
};
TppEngineInfo ppGetEngineInfo(const TppCustomEngine* aEngine);

// The clock of the date and time texts; tests fix it. Without one, Now().
using TppClockFunc = TDateTime (*)();
TppClockFunc ppSetClock(TppClockFunc aClock);
TDateTime ppNow();

// The base of printable components that do not stretch: decides whether the
// component draws on the page being generated and places it in its container.
class TppCustomComponent : public TppComponent {
  DECLARE_CLASSINFO()
public:
  explicit TppCustomComponent(TComponent* aOwner = nullptr);

  virtual void PositionInBand();
  virtual void CalcSpaceUsed() {}

  void Generate() override;
  void SaveToCache(int aPageNo) override;
  void RestoreFromCache(int aPageNo) override;
  void DefineProperties(TFiler& aFiler) override;

protected:
  // The main report of the component's band is printing.
  bool Printing() const;
  // The component's report is shown in the designer.
  bool ReportDesigned() const;
  // The designer shows the component and the main report is not printing.
  bool InDesignView() const { return HasDesignControl() && !Printing(); }
  // The engine of the component's report.
  TppEngineInfo EngineInfo() const;
  int32_t AbsolutePageNo() const;
  // The main report's engine runs its first pass.
  bool FirstPass() const;
  bool IsLoading() const { return InState(TComponentStateItem::csLoading); }
  bool IsReading() const { return InState(TComponentStateItem::csReading); }
};

using TppGetTextEvent = TEvent<void(TObject* Sender, std::string& Text)>;

// A component that prints one text: the text chain with OnGetText, AutoSize
// and word wrap, rotation, the display format slot of the data classes, and
// the place of the text in a band's text-file record.
class TppCustomText : public TppCustomComponent {
  DECLARE_CLASSINFO()
public:
  explicit TppCustomText(TComponent* aOwner = nullptr);
  ~TppCustomText() override;

  virtual std::string GetDefaultText() const { return TppComponent::GetText(); }
  virtual void SetDisplayFormat(const std::string& aValue);

  std::string GetText() const override;
  void CalcSpaceUsed() override;
  void AdjustSize() override;
  void AdjustBounds();
  void AdjustRotatedBounds();
  void BoundsChanged() override;
  void PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) override;
  std::string GetDescription() const override { return GetUserName() + ": " + CaptionValue(); }
  void SetCaption(const std::string& aValue) override;
  void SetTextAlignment(TppTextAlignment aValue) override;
  void SetWordWrap(bool aValue) override;
  void ConvertFromVersion(int aVersion) override;
  void DefineProperties(TFiler& aFiler) override;
  bool IsSavedText() const override { return FSave; }
  int StoredSaveOrder() const override { return FLoadedSaveOrder; }

  int GetAngle() const { return FAngle; }
  void SetAngle(int aValue);
  bool GetCharWrap() const { return FCharWrap; }
  void SetCharWrap(bool aValue);
  const std::string& GetDisplayFormat() const { return FDisplayFormat; }
  int32_t RotatedOriginLeft() const { return FRotatedOriginLeft; }
  int32_t RotatedOriginTop() const { return FRotatedOriginTop; }
  bool GetSave() const { return FSave; }
  void SetSave(bool aValue);
  int32_t GetSaveLength() const { return FSaveLength; }
  void SetSaveLength(int32_t aValue);
  int GetSaveOrder() const;
  void SetSaveOrder(int aValue);
  void ChangeSaveOrder(int aValue);
  int16_t GetLoadedSaveOrder() const { return FLoadedSaveOrder; }
  const std::string& LegacySaveHandlerName() const { return FLegacySaveHandlerName; }
  const std::vector<std::string>& WrappedLines() const { return FWrappedLines; }

  // The groups whose break component this text is.
  bool AddBreakGroup(TppGroup* aGroup) override;
  void RemoveBreakGroup(TppGroup* aGroup) override;
  const std::vector<TppGroup*>& BreakGroups() const { return FBreakGroups; }
  // The groups that break on this text follow its new name.
  void SetName(const std::string& aName) override;

  TppGetTextEvent OnGetText;

protected:
  void StoreDisplayFormat(const std::string& aValue) { FDisplayFormat = aValue; }

private:
  TCanvas& MeasuringCanvas(const TObject* aPrinter) const;

  int FAngle = 0;
  std::vector<TppGroup*> FBreakGroups;
  bool FCharWrap = false;
  std::string FDisplayFormat;
  int32_t FRotatedOriginLeft = 0;
  int32_t FRotatedOriginTop = 0;
  int16_t FLoadedSaveOrder = -1;
  bool FSave = false;
  int32_t FSaveLength = 0;
  std::string FLegacySaveHandlerName;
  std::vector<std::string> FWrappedLines;
};

// The last published properties of every text class: visibility, word
// wrap, and the bounds in report units (streams keep the mm values instead).
#define PP_PUBLISH_TEXT_TAIL                                                                        \
  .Property("Visible", &TppPrintable::GetVisible, &TppPrintable::SetVisible)                        \
      .Default(true)                                                                                \
      .Property("WordWrap", &TppPrintable::GetWordWrap, &TppPrintable::SetWordWrap)                 \
      .Default(false)                                                                               \
      .Property("Height", &TppPrintable::GetHeight, &TppPrintable::SetHeight)                       \
      .Stored(false)                                                                                \
      .Property("Left", &TppPrintable::GetLeft, &TppPrintable::SetLeft)                             \
      .Stored(false)                                                                                \
      .Property("Top", &TppPrintable::GetTop, &TppPrintable::SetTop)                                \
      .Stored(false)                                                                                \
      .Property("Width", &TppPrintable::GetWidth, &TppPrintable::SetWidth)                          \
      .Stored(false)

// Static text.
class TppLabel : public TppCustomText {
  DECLARE_CLASSINFO()
public:
  explicit TppLabel(TComponent* aOwner = nullptr);

  std::string GetDefaultPropHint() const override;
  void SetUserName(const std::string& aValue) override;
};
