/*
 * Declares the abstract base for components that print in a band, with the stored state and the
 * hooks that descendants override. Bounds are kept once, as integers in thousandths of a
 * millimetre, and the float and screen-pixel accessors convert from and to them. Capability hooks
 * such as IsDataAware, HasColor and SupportsFullJustify steer the shared setters, so a descendant
 * changes behaviour mostly by answering differently. The engine drives generation through the
 * Before and After hooks, Generate and the public flags. GetReportDesigner, GetLanguageIndex and
 * Generate have to be supplied by a descendant.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Method.h"
#include "platform/db/DB.h"
#include "platform/graphics/Graphics.h"
#include "report/model/ppBorder.h"
#include "report/model/ppCache.h"
#include "report/model/ppFonts.h"
#include "report/model/ppPageIntf.h"
#include "report/model/ppTypes.h"
#include "report/model/ppUnits.h"

class TppDataPipeline;
class TppDataPipelineList;
class TStrings;


using TppDrawCommandEvent = TEvent<void(TObject* Sender, TObject* aDrawCommand)>;

// The base of everything that prints inside a band: bounds in microns with
// their views in the report's units and in screen pixels, the shared
// appearance settings, the optional binding to a pipeline field, the flags
// the engine reads during generation, and the creation of the component's
// draw command on a page.
class TppPrintable : public TppCacheable {
  DECLARE_CLASSINFO()
public:
  explicit TppPrintable(TComponent* aOwner = nullptr);
  ~TppPrintable() override;

  // Hooks that descendants refine.
  virtual void AdjustSize() { NotifyChange(); }
  // StoreBounds calls this after all four fields hold their new values, so an override sees the
  // final bounds.
  virtual void BoundsChanged();
  // Not const, since a failed lookup can disarm the field check.
  virtual bool IsDataReady();
  virtual void AddDrawCommand(IppPage* aPage);
  virtual void DrawCommandClick(TObject* aDrawCommand);
  virtual void FontChanged();
  virtual std::string GetCaption();
  // An override does not redirect the binding logic of this class: IsDataReady, SetDataPipeline
  // and Notify use the stored pipeline directly.
  virtual TppDataPipeline* GetDataPipeline() const { return FDataPipeline; }
  virtual std::string GetDefaultPropHint() const;
  virtual std::string GetDescription() const { return GetUserName(); }
  virtual TppCommunicator* GetReportDesigner() const = 0;
  virtual int GetLanguageIndex() const = 0;
  // Conversions to and from printer pixels pass on what this returns, so they get no printer
  // unless a descendant supplies one. Other units do not ask for it.
  virtual const TObject* GetPrinter() const { return nullptr; }
  virtual bool GetShiftWithParent() const { return false; }
  virtual void NotifyChange();
  virtual void StartOfPage() {}
  virtual void PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand);
  virtual void ResetDrawComponent();

  virtual void SetAlignment(TAlignment aValue);
  virtual void SetAutoSize(bool aValue);
  virtual void SetBorder(const TppBorder* aValue);
  virtual void SetColor(TColor aValue);
  virtual void SetCaption(const std::string& aValue);
  virtual void SetDataField(const std::string& aValue);
  virtual void SetDataPipeline(TppDataPipeline* aValue);
  virtual void SetFont(const TFont* aValue);
  virtual void SetForceJustifyLastLine(bool aValue);
  virtual void SetmmHeight(int32_t aValue);
  virtual void SetmmLeft(int32_t aValue);
  virtual void SetmmTop(int32_t aValue);
  virtual void SetmmWidth(int32_t aValue);
  // Stores the flag only, with no change notice and no reset of the report, as do SetParentWidth
  // and SetResetOnCompute.
  virtual void SetParentHeight(bool aValue) { FParentHeight = aValue; }
  virtual void SetParentWidth(bool aValue) { FParentWidth = aValue; }
  virtual void SetReprintOnOverFlow(bool aValue);
  virtual void SetResetOnCompute(bool aValue) { FResetOnCompute = aValue; }
  // The base ignores the value and GetShiftWithParent answers false, so a descendant that supports
  // shifting overrides both.
  virtual void SetShiftWithParent(bool) {}
  virtual void SetSpaceUsed(int32_t aValue) { FSpaceUsed = aValue; }
  virtual void SetStretchWithParent(bool aValue);
  virtual void SetTextAlignment(TppTextAlignment aValue);
  virtual void SetTransparent(bool aValue);
  virtual void SetWordWrap(bool aValue);
  // Changes the view and not the bounds: a width of 25400 reads as 1.0 in inches and stays 25400
  // when the units change.
  virtual void SetUnits(TppUnitType aValue) { FUnits = aValue; }
  virtual TRect GetspClientRect() const;
  virtual void NotifyBoundsChange();
  virtual std::string GetClassDisplayName() const { return ClassName(); }
  virtual void EnsureOwnedObjects() {}
  virtual void AfterBandPrint();
  virtual bool SupportsFullJustify() const { return false; }
  virtual void BeforeBandPrint();
  // InitForReport calls this only for components whose IsResettable answers true.
  virtual void ResetValue() { FResetOnCompute = true; }
  virtual void Compute() {}
  virtual void RenameDataField(TppDataPipeline* aPipeline, const std::string& aOldName, const std::string& aNewName);
  virtual void UpdateLookAhead() {}
  virtual void RebindDataPipeline(TppDataPipeline* aPipeline, const std::string& aName);
  virtual void Generate() = 0;
  virtual void GetFillColor(TColor& aColor, bool& aTransparent) const;
  virtual void GetLineColor(TColor& aColor, bool& aTransparent) const;
  virtual std::string GetText() const { return FText; }
  virtual void GetDataPipelines(std::vector<TppDataPipeline*>& aList) const;
  // When false, SetColor does nothing, and SetFillColor can then change only the transparency.
  virtual bool HasColor() const { return true; }
  virtual bool HasFont() const { return true; }
  virtual void InitForReport();
  virtual bool IsResettable() const { return false; }
  virtual bool IsSelectable() const { return true; }
  // The gate to the whole data binding: when false, SetDataField is ignored, IsDataReady answers
  // false and saved pipeline names are not resolved. It also decides whether a caption counts as a
  // design change of its own.
  virtual bool IsDataAware() const { return false; }
  virtual void LanguageChanged() {}
  // When true, change events and design reports stop, and IsDataReady stops searching for a field
  // once it was not found.
  virtual bool NotificationsSuppressed() const { return false; }
  virtual void DrawToPage(IppPage* aPage);
  // Called by the setters whose value affects generated output; the base has nothing to reset.
  virtual void ResetReport() {}
  virtual void ResolveDataPipeline(const TppDataPipelineList& aList);
  virtual void SetmmBounds(int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight);
  virtual void SetText(const std::string& aValue);
  virtual void SetFillColor(TColor aColor, bool aTransparent);
  virtual void SetLineColor(TColor aColor);
  virtual void SetLineWidth(float) {}
  // Arms the field check again, so a field that was missing in an earlier run is looked up afresh.
  // An override that skips the base keeps the check disarmed.
  virtual void StartOfReport() { FFieldCheckArmed = true; }
  virtual void ResetData() { FFieldCheckArmed = true; }
  // Meant to run once after loading, with the version of the template; the changes depend on that
  // number and the legacy names must have been read by then.
  virtual void ConvertFromVersion(int aVersion);

  // Store only (constructors of text components).
  void InitAutoSize(bool aValue) { FAutoSize = aValue; }
  void DoOnPrint();

  // Geometry.
  int32_t mmLeft() const { return FmmLeft; }
  int32_t mmTop() const { return FmmTop; }
  int32_t mmWidth() const { return FmmWidth; }
  int32_t mmHeight() const { return FmmHeight; }
  float GetLeft() const;
  float GetTop() const;
  float GetWidth() const;
  float GetHeight() const;
  void SetLeft(float aValue);
  void SetTop(float aValue);
  void SetWidth(float aValue);
  void SetHeight(float aValue);
  int32_t GetspLeft() const;
  int32_t GetspTop() const;
  int32_t GetspWidth() const;
  int32_t GetspHeight() const;
  void SetspLeft(int32_t aValue);
  void SetspTop(int32_t aValue);
  void SetspWidth(int32_t aValue);
  void SetspHeight(int32_t aValue);
  TRect GetspBoundsRect() const;
  TRect GetspSizeRect() const;
  void SetspBounds(int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight);
  // The direction matters for units whose resolution can differ between the horizontal and the
  // vertical.
  float MMThousandthsToUnits(int32_t aValue, TppUnitType aUnits, int aDirection) const;
  int32_t UnitsToMMThousandths(float aValue, TppUnitType aUnits, int aDirection) const;

  // Appearance and data.
  TppUnitType Units() const { return FUnits; }
  TAlignment GetAlignment() const { return FAlignment; }
  TppTextAlignment GetTextAlignment() const { return FTextAlignment; }
  bool GetAutoSize() const { return FAutoSize; }
  TppBorder* GetBorder() const { return FBorder.get(); }
  TColor GetColor() const { return FColor; }
  bool GetTransparent() const { return FTransparent; }
  TppFont* GetFont() const { return FFont.get(); }
  bool GetWordWrap() const { return FWordWrap; }
  bool GetForceJustifyLastLine() const { return FForceJustifyLastLine; }
  // Returns the stored caption as it is, without the filling that GetCaption does under design
  // control.
  const std::string& CaptionValue() const { return FCaption; }
  TppDataPipeline* DataPipeline() const { return FDataPipeline; }
  const std::string& GetDataField() const { return FDataField; }
  const std::string& DataPipelineName() const { return FDataPipelineName; }
  bool GetVisible() const { return FVisible; }
  virtual void SetVisible(bool aValue);
  bool GetParentWidth() const { return FParentWidth; }
  bool GetParentHeight() const { return FParentHeight; }
  bool GetStretchWithParent() const { return FStretchWithParent; }
  bool GetReprintOnOverFlow() const { return FReprintOnOverFlow; }
  const std::string& DefaultPropName() const { return FDefaultPropName; }
  int DefaultPropEditType() const { return FDefaultPropEditType; }

  // Generation state the engine reads and writes.
  bool DrawComponent = false;
  // Cleared before each band. If it is set when the band ends, AfterBandPrint switches off
  // DrawComponent.
  bool GenerationComplete = false;
  bool OutOfSpace = false;
  // Cleared in InitForReport and not in BeforeBandPrint, so it survives from one band to the next
  // within a report.
  bool OverFlow = false;
  bool LookupPipeline = false;
  int32_t ZOrder = 0;
  TRect PrintRect;
  int32_t SpaceUsed() const { return FSpaceUsed; }
  bool ResetOnCompute() const { return FResetOnCompute; }
  bool FieldCheckArmed() const { return FFieldCheckArmed; }

  // The class of draw command the component makes; none makes none.
  const TClassInfo* DrawCommandClass() const { return FDrawCommandClass; }
  const std::string& LegacyReportField() const { return FLegacyReportField; }
  const std::string& LegacyDataSourceName() const { return FLegacyDataSourceName; }

  TNotifyEvent OnPrint;
  // Fired with the finished command before it goes to the page, so a handler can still change it.
  TppDrawCommandEvent OnDrawCommandCreate;
  TppDrawCommandEvent OnDrawCommandClick;

  void SetName(const std::string& aName) override;
  void SetUserName(const std::string& aValue) override;
  void PropertyChanged() override;
  void Notify(TppCommunicator* aSender, TppOperationType aOperation) override;
  void DefineProperties(TFiler& aFiler) override;
  void ReadState(TReader& aReader) override;
  void Loaded() override;

protected:
  void StateChange(TppStateBits aBits) override;
  // Usually set once by a descendant. Objects of this class must derive from TppCustomDrawCommand;
  // others are discarded and nothing is drawn.
  void SetDrawCommandClass(const TClassInfo* aClass) { FDrawCommandClass = aClass; }
  void SetDefaultProp(const std::string& aName, int aEditType) {
    FDefaultPropName = aName;
    FDefaultPropEditType = aEditType;
  }
  void SetDataPipelineName(const std::string& aName) { FDataPipelineName = aName; }
  void DisarmFieldCheck() { FFieldCheckArmed = false; }
  // Both states are tested because a component can still be loading after its own properties were
  // read.
  bool IsReadingOrLoading() const { return InState(TComponentStateItem::csReading) || InState(TComponentStateItem::csLoading); }
  bool HasDesignControl() const { return HasState(ppstDesignShown); }
  // Stores new bounds and runs the change protocol, without any clamping.
  void StoreBounds(int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight, const char* aChange);

private:
  const TObject* PrinterFor(TppUnitType aUnits) const;
  // The made object as a draw command, or none.
  TppCustomDrawCommand* AsDrawCommand(TObject* aObject);
  void SetFloatBound(float aValue, int aDirection, int32_t TppPrintable::*aField,
                     void (TppPrintable::*aSetter)(int32_t));

  // In thousandths of a millimetre, except between the reading of an old template and
  // ConvertFromVersion, when they can hold pixels.
  int32_t FmmLeft = 0;
  int32_t FmmTop = 0;
  // Width and height have no default here; the constructor sets them from a size in legacy pixels.
  int32_t FmmWidth;
  int32_t FmmHeight;
  TppUnitType FUnits = TppUnitType::utInches;
  TAlignment FAlignment = TAlignment::taLeftJustify;
  // Kept in step with FAlignment by both setters, so neither field should be written alone.
  TppTextAlignment FTextAlignment = TppTextAlignment::taLeftJustified;
  bool FAutoSize = false;
  std::unique_ptr<TppBorder> FBorder;
  std::string FCaption;
  std::string FText;
  TColor FColor = clWhite;
  bool FTransparent = false;
  std::unique_ptr<TppFont> FFont;
  bool FWordWrap = false;
  bool FForceJustifyLastLine = false;
  // Not owned. SetDataPipeline keeps the reference that makes the pipeline report its end, and
  // Notify then clears this pointer.
  TppDataPipeline* FDataPipeline = nullptr;
  std::string FDataField;
  // The name read from a template, kept until ResolveDataPipeline finds the pipeline;
  // SetDataPipeline does not update it.
  std::string FDataPipelineName;
  bool FVisible = true;
  bool FParentWidth = false;
  bool FParentHeight = false;
  bool FStretchWithParent = false;
  bool FReprintOnOverFlow = false;
  std::string FDefaultPropName;
  int FDefaultPropEditType = 1;
  int32_t FSpaceUsed = 0;
  bool FResetOnCompute = false;
  const TClassInfo* FDrawCommandClass = nullptr;
  const TClassInfo* FDrawCommandClassChecked = nullptr;  // known to make draw commands
  // False means that lookups are skipped. It starts false, so data is not ready until a field is
  // set or a report starts.
  bool FFieldCheckArmed = false;
  // The size last announced by BoundsChanged. Starting at zero makes the first call announce any
  // size other than 0 by 0.
  int32_t FNotifiedWidth = 0;
  int32_t FNotifiedHeight = 0;
  // Filled only from old templates; ConvertFromVersion copies it into the data field for versions
  // below 1270.
  std::string FLegacyReportField;
  std::string FLegacyDataSourceName;
};

// Screen pixels of templates made before lengths were stored in microns:
// those layouts were drawn at 96 pixels per inch whatever the screen now is.
int32_t ppLegacyScreenPixelsToMM(int32_t aPixels);
