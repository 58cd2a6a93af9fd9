/*
 * Holds the bounds, appearance and data binding of a component that prints in a band, and turns it
 * into a draw command on a page. Most design setters follow one order: BeforePropertyChange while
 * the old value still stands, then the store, then NotifyChange, PropertyChanged and often
 * ResetReport. Bounds setters, whatever their unit, end in StoreBounds. During generation the
 * flags reset by BeforeBandPrint and ResetDrawComponent decide whether DrawToPage calls
 * AddDrawCommand. A loaded template first leaves a pipeline name and perhaps old pixel lengths,
 * which ResolveDataPipeline and ConvertFromVersion later turn into a bound pipeline and microns.
 */
#include "report/model/ppPrintable.h"

#include <cmath>

#include "platform/core/Filer.h"
#include "report/data/ppCustomDataPipeline.h"
#include "report/data/ppDataPipeline.h"
#include "report/model/ppHReaderUtils.h"
#include "report/model/ppPrinterSetup.h"
#include "report/model/ppResourceManager.h"
#include "report/model/ppUtils.h"

IMPLEMENT_CLASSINFO(TppPrintable,
                    (TClassInfo::Define<TppPrintable, TppCacheable>("TppPrintable").Event("OnPrint", &TppPrintable::OnPrint)))

namespace {

constexpr int kDesignEventGroup = 5050;
constexpr int kDesignEventNameChanged = 1124;
constexpr int kDesignEventDataPipelineChanged = 1132;

bool SameText(const std::string& a, const std::string& b) { return ppEqualText(a, b); }

}  // namespace

// Goes through inches, because pixels at a fixed 96 per inch do not depend on the present screen.
// For example, 96 pixels are 1.0 inch, which is 25400 thousandths of a millimetre, and 48 pixels
// are half of that. No printer is needed for inches, hence the null.
int32_t ppLegacyScreenPixelsToMM(int32_t aPixels) {
  return ppToMMThousandths(TppUnitType::utInches, ppHorizontal, nullptr, static_cast<float>(aPixels / 96.0));
}

TppPrintable::TppPrintable(TComponent* aOwner)
    : TppCacheable(aOwner),
      FmmWidth(ppLegacyScreenPixelsToMM(65)),
      FmmHeight(ppLegacyScreenPixelsToMM(17)),
      FBorder(std::make_unique<TppBorder>(this)),
      FFont(std::make_unique<TppFont>()) {
  // A change made directly on the border object reaches the component only through this callback,
  // so it runs the resize, the notice and the design report here. SetBorder relies on it and does
  // nothing more than Assign.
  FBorder->OnChange = [this](TppBorder*) {
    AdjustSize();
    NotifyChange();
    PropertyChanged();
  };
  FFont->OnChange = [this](TGraphicsObject*) { FontChanged(); };
}

TppPrintable::~TppPrintable() {
  // The pipeline is not owned, only referenced, so the destructor gives up the reference and
  // leaves the object alive.
  if (FDataPipeline) RemoveReference(FDataPipeline);
  // Both callbacks capture this. They are cleared before the members are destroyed, so that a late
  // change in the border or font cannot call into a component that is being torn down.
  FBorder->OnChange = nullptr;
  FFont->OnChange = nullptr;
}

// --- change protocol --------------------------------------------------------

void TppPrintable::BoundsChanged() {
  // Nothing is announced without design control, and loading is silent too unless the component is
  // being restored, when the designer has to follow the new bounds.
  if (!HasDesignControl() || NotificationsSuppressed()) return;
  if (IsReadingOrLoading() && !HasState(ppstRestoring)) return;
  NotifyBoundsChange();
  PropertyChanged();
  // A pure move sends only the bounds event; the component event follows when the size differs
  // from the one last announced. Going from left 0 to 1000 at the same size skips this block,
  // while a width going from 5000 to 6000 enters it. The remembered size is stored before the
  // event, so a handler that triggers BoundsChanged again does not announce the same size twice.
  if (FmmHeight != FNotifiedHeight || FmmWidth != FNotifiedWidth) {
    FNotifiedWidth = FmmWidth;
    FNotifiedHeight = FmmHeight;
    NotifyChange();
  }
}

void TppPrintable::NotifyBoundsChange() { SendEventNotify(this, TppEventID::evBoundsChanged, nullptr); }

void TppPrintable::NotifyChange() {
  if (HasDesignControl() && !NotificationsSuppressed()) SendEventNotify(this, TppEventID::evComponentChanged, nullptr);
}

void TppPrintable::PropertyChanged() {
  if (NotificationsSuppressed() || HasState(64) || HasState(ppstTemplateLoading)) return;
  DesignChanged();
}

// Runs for font changes made through SetFont or on the font object itself. It does not call
// PropertyChanged; SetFont and SetLineColor do that themselves.
void TppPrintable::FontChanged() {
  AdjustSize();
  NotifyChange();
}

// --- setters ----------------------------------------------------------------

void TppPrintable::SetAlignment(TAlignment aValue) {
  // FAlignment is also left while the text is fully justified, so asking for left alignment then
  // returns here and the full justification stays. The switch below keeps the text alignment in
  // step with the plain one.
  if (aValue == FAlignment) return;
  BeforePropertyChange("Alignment");
  FAlignment = aValue;
  switch (aValue) {
    case TAlignment::taLeftJustify: FTextAlignment = TppTextAlignment::taLeftJustified; break;
    case TAlignment::taRightJustify: FTextAlignment = TppTextAlignment::taRightJustified; break;
    case TAlignment::taCenter: FTextAlignment = TppTextAlignment::taCentered; break;
  }
  NotifyChange();
  PropertyChanged();
}

void TppPrintable::SetTextAlignment(TppTextAlignment aValue) {
  if (aValue == FTextAlignment) return;
  // A component that cannot justify fully drops the request silently and keeps its former
  // alignment. The test comes before BeforePropertyChange, so no change is recorded for it.
  if (aValue == TppTextAlignment::taFullJustified && !SupportsFullJustify()) return;
  BeforePropertyChange("TextAlignment");
  FTextAlignment = aValue;
  // The plain alignment has no value for full justification, so both taFullJustified and
  // taLeftJustified are stored as left.
  if (aValue == TppTextAlignment::taRightJustified)
    FAlignment = TAlignment::taRightJustify;
  else if (aValue == TppTextAlignment::taCentered)
    FAlignment = TAlignment::taCenter;
  else
    FAlignment = TAlignment::taLeftJustify;
  NotifyChange();
  AdjustSize();
  PropertyChanged();
}

void TppPrintable::SetAutoSize(bool aValue) {
  // While a template loads, the flag is only stored: AdjustSize could otherwise alter the size
  // before the rest of the properties have arrived.
  if (IsReadingOrLoading()) {
    FAutoSize = aValue;
    return;
  }
  if (aValue == FAutoSize) return;
  BeforePropertyChange("AutoSize");
  FAutoSize = aValue;
  AdjustSize();
  PropertyChanged();
}

void TppPrintable::SetBorder(const TppBorder* aValue) { FBorder->Assign(aValue); }

void TppPrintable::SetColor(TColor aValue) {
  // A component without a colour ignores the call, which is also why GetFillColor answers white
  // for it.
  if (!HasColor() || aValue == FColor) return;
  BeforePropertyChange("Color");
  FColor = aValue;
  NotifyChange();
  PropertyChanged();
  ResetReport();
}

void TppPrintable::SetTransparent(bool aValue) {
  if (aValue == FTransparent) return;
  BeforePropertyChange("Transparent");
  FTransparent = aValue;
  NotifyChange();
  PropertyChanged();
  ResetReport();
}

void TppPrintable::SetWordWrap(bool aValue) {
  if (aValue == FWordWrap) return;
  BeforePropertyChange("WordWrap");
  FWordWrap = aValue;
  AdjustSize();
  PropertyChanged();
  ResetReport();
}

void TppPrintable::SetForceJustifyLastLine(bool aValue) {
  if (aValue == FForceJustifyLastLine) return;
  BeforePropertyChange("ForceJustifyLastLine");
  FForceJustifyLastLine = aValue;
  NotifyChange();
  PropertyChanged();
}

void TppPrintable::SetFont(const TFont* aValue) {
  BeforePropertyChange("Font");
  FFont->Assign(aValue);
  PropertyChanged();
}

void TppPrintable::SetCaption(const std::string& aValue) {
  // For a data-aware component the caption is derived from its field, so setting it is not
  // recorded as a design change, though the value is stored all the same.
  const bool changed = !IsDataAware() && aValue != FCaption;
  if (changed) BeforePropertyChange("Caption");
  // The old caption is copied before the store, because the size is adjusted only when the text
  // really differs. NotifyChange runs even for an equal caption.
  const std::string old = FCaption;
  FCaption = aValue;
  FText = aValue;
  if (FAutoSize && FCaption != old) AdjustSize();
  NotifyChange();
  if (changed) PropertyChanged();
}

// Leaves FCaption alone, unlike SetCaption, which stores its value in both. GetCaption falls back
// on this text when the caption is empty.
void TppPrintable::SetText(const std::string& aValue) {
  FText = aValue;
  if (!IsDataAware()) PropertyChanged();
}

void TppPrintable::SetDataPipeline(TppDataPipeline* aValue) {
  const bool differs = aValue != FDataPipeline;
  if (differs) BeforePropertyChange("DataPipeline");
  // The old reference is dropped before the new one is taken, and setting the same pipeline again
  // removes and adds it once, so references stay balanced. Null is allowed and simply unbinds.
  if (FDataPipeline) RemoveReference(FDataPipeline);
  FDataPipeline = aValue;
  if (FDataPipeline) AddReference(FDataPipeline);
  // The component notifies itself, so that overrides of Notify react to a new binding as they do
  // to changed data. This happens during loading as well, before the return below; the sender is
  // null when the pipeline was cleared.
  Notify(FDataPipeline, TppOperationType::opDataChanged);
  if (IsReadingOrLoading()) return;
  SendDesignEvent(kDesignEventDataPipelineChanged, kDesignEventGroup, this);
  ResetReport();
  if (differs) PropertyChanged();
}

void TppPrintable::SetDataField(const std::string& aValue) {
  if (!IsDataAware()) return;
  if (aValue != FDataField) BeforePropertyChange("DataField");
  FDataField = aValue;
  // Arming must come before the call to IsDataReady below, since an earlier failed lookup may have
  // disarmed the check for the old field name.
  FFieldCheckArmed = true;
  // The caption is what the designer shows in place of data: the component's name without a field,
  // the field's alias with a pipeline, or the bare field name without one. When data is ready the
  // caption is left alone.
  if (aValue.empty())
    FCaption = Name();
  else if (!IsDataReady())
    FCaption = FDataPipeline ? FDataPipeline->GetFieldAliasForName(aValue) : aValue;
  ResetReport();
}

void TppPrintable::SetVisible(bool aValue) {
  if (aValue == FVisible) return;
  FVisible = aValue;
  PropertyChanged();
  ResetReport();
}

void TppPrintable::SetReprintOnOverFlow(bool aValue) {
  if (aValue == FReprintOnOverFlow) return;
  FReprintOnOverFlow = aValue;
  PropertyChanged();
  ResetReport();
}

void TppPrintable::SetStretchWithParent(bool aValue) {
  if (aValue == FStretchWithParent) return;
  FStretchWithParent = aValue;
  PropertyChanged();
  ResetReport();
}

void TppPrintable::StoreBounds(int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight, const char* aChange) {
  // Called while the four fields still hold the old bounds, so that the state before the change
  // can be captured. There is no test for equality: storing the same bounds runs the whole
  // protocol again.
  BeforePropertyChange(aChange);
  FmmLeft = aLeft;
  FmmTop = aTop;
  FmmWidth = aWidth;
  FmmHeight = aHeight;
  BoundsChanged();
  ResetReport();
}

void TppPrintable::SetmmLeft(int32_t aValue) { StoreBounds(aValue, FmmTop, FmmWidth, FmmHeight, "MoveBounds"); }
void TppPrintable::SetmmTop(int32_t aValue) { StoreBounds(FmmLeft, aValue, FmmWidth, FmmHeight, "MoveBounds"); }
void TppPrintable::SetmmWidth(int32_t aValue) { StoreBounds(FmmLeft, FmmTop, aValue, FmmHeight, "ResizeBounds"); }
void TppPrintable::SetmmHeight(int32_t aValue) { StoreBounds(FmmLeft, FmmTop, FmmWidth, aValue, "ResizeBounds"); }

void TppPrintable::SetmmBounds(int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight) {
  // The change counts as a resize when the origin stays put, even if the size is the same too.
  // Moving from (0, 0) to (0, 500) with a new width is reported as a move.
  const bool resize = aLeft == FmmLeft && aTop == FmmTop;
  StoreBounds(aLeft, aTop, aWidth, aHeight, resize ? "ResizeBounds" : "MoveBounds");
}

// A transparent fill leaves the stored colour untouched, so it is still there when the fill
// becomes opaque again.
void TppPrintable::SetFillColor(TColor aColor, bool aTransparent) {
  SetTransparent(aTransparent);
  if (!aTransparent) SetColor(aColor);
}

void TppPrintable::SetLineColor(TColor aColor) {
  if (!HasFont()) return;
  BeforePropertyChange("Font.Color");
  FFont->SetColor(aColor);
  PropertyChanged();
}

void TppPrintable::SetName(const std::string& aName) {
  TppCacheable::SetName(aName);
  NotifyChange();
  SendDesignEvent(kDesignEventNameChanged, kDesignEventGroup, this);
}

void TppPrintable::SetUserName(const std::string& aValue) {
  TppCacheable::SetUserName(aValue);
  NotifyChange();
  SendDesignEvent(kDesignEventNameChanged, kDesignEventGroup, this);
}

// --- getters ----------------------------------------------------------------

void TppPrintable::GetFillColor(TColor& aColor, bool& aTransparent) const {
  aColor = HasColor() ? FColor : clWhite;
  aTransparent = FTransparent;
}

void TppPrintable::GetLineColor(TColor& aColor, bool& aTransparent) const {
  if (HasFont()) {
    aColor = FFont->GetColor();
    aTransparent = FTransparent;
  } else {
    // The colour argument is not written here, so a caller must look at the transparent flag
    // before using it.
    aTransparent = true;
  }
}

std::string TppPrintable::GetCaption() {
  // An empty caption is filled on demand and kept in FCaption, which is why this getter is not
  // const. It happens only under design control, so a running report gets the stored caption even
  // when it is empty.
  if (FCaption.empty() && HasDesignControl() && !NotificationsSuppressed()) {
    FCaption = FText;
    if (IsDataAware() && !IsDataReady())
      FCaption = FDataPipeline ? FDataPipeline->GetFieldAliasForName(FDataField) : FDataField;
  }
  return FCaption;
}

std::string TppPrintable::GetDefaultPropHint() const {
  if (IsDataAware()) return ppLoadStr(203);
  if (FDefaultPropName == "Caption") return ppLoadStr(154);
  return "";
}

void TppPrintable::GetDataPipelines(std::vector<TppDataPipeline*>& aList) const {
  if (!IsDataAware() || !FDataPipeline) return;
  // A pipeline shared by several components goes into the list once, which lets a caller pass the
  // same list through all of them.
  for (TppDataPipeline* p : aList)
    if (p == FDataPipeline) return;
  aList.push_back(FDataPipeline);
}

TRect TppPrintable::GetspClientRect() const { return GetspSizeRect(); }

// --- geometry views ---------------------------------------------------------

// Finding the printer may open one: only printer pixels need it.
const TObject* TppPrintable::PrinterFor(TppUnitType aUnits) const {
  return aUnits == TppUnitType::utPrinterPixels ? GetPrinter() : nullptr;
}

float TppPrintable::MMThousandthsToUnits(int32_t aValue, TppUnitType aUnits, int aDirection) const {
  return ppFromMMThousandths(aValue, aUnits, aDirection, PrinterFor(aUnits));
}

int32_t TppPrintable::UnitsToMMThousandths(float aValue, TppUnitType aUnits, int aDirection) const {
  return ppToMMThousandths(aUnits, aDirection, PrinterFor(aUnits), aValue);
}

float TppPrintable::GetLeft() const { return MMThousandthsToUnits(FmmLeft, FUnits, ppHorizontal); }
float TppPrintable::GetTop() const { return MMThousandthsToUnits(FmmTop, FUnits, ppVertical); }
float TppPrintable::GetWidth() const { return MMThousandthsToUnits(FmmWidth, FUnits, ppHorizontal); }
float TppPrintable::GetHeight() const { return MMThousandthsToUnits(FmmHeight, FUnits, ppVertical); }

// Shared by the four float setters. The field pointer stores directly while reading; the setter
// pointer names a virtual method, so a descendant's override is still the one called. While
// reading, 65.7 is stored as 65, with no notice and no conversion.
void TppPrintable::SetFloatBound(float aValue, int aDirection, int32_t TppPrintable::*aField,
                                 void (TppPrintable::*aSetter)(int32_t)) {
  // Templates of old versions stored these floats in their own units; they
  // are kept as they are until ConvertFromVersion.
  if (InState(TComponentStateItem::csReading)) {
    this->*aField = static_cast<int32_t>(std::trunc(aValue));
    return;
  }
  (this->*aSetter)(UnitsToMMThousandths(aValue, FUnits, aDirection));
}

void TppPrintable::SetLeft(float aValue) { SetFloatBound(aValue, ppHorizontal, &TppPrintable::FmmLeft, &TppPrintable::SetmmLeft); }
void TppPrintable::SetTop(float aValue) { SetFloatBound(aValue, ppVertical, &TppPrintable::FmmTop, &TppPrintable::SetmmTop); }
void TppPrintable::SetWidth(float aValue) {
  SetFloatBound(aValue, ppHorizontal, &TppPrintable::FmmWidth, &TppPrintable::SetmmWidth);
}
void TppPrintable::SetHeight(float aValue) {
  SetFloatBound(aValue, ppVertical, &TppPrintable::FmmHeight, &TppPrintable::SetmmHeight);
}

namespace {
// The cast drops a fraction towards zero, so 10.9 pixels become 10. Lengths sent to the screen and
// back through FromScreen therefore need not return unchanged.
int32_t ToScreen(int32_t aValue, int aDirection) {
  return static_cast<int32_t>(ppFromMMThousandths(aValue, TppUnitType::utScreenPixels, aDirection, nullptr));
}
int32_t FromScreen(int32_t aValue, int aDirection) {
  return ppToMMThousandths(TppUnitType::utScreenPixels, aDirection, nullptr, static_cast<float>(aValue));
}
}  // namespace

int32_t TppPrintable::GetspLeft() const { return ToScreen(FmmLeft, ppHorizontal); }
int32_t TppPrintable::GetspTop() const { return ToScreen(FmmTop, ppVertical); }
int32_t TppPrintable::GetspWidth() const { return ToScreen(FmmWidth, ppHorizontal); }
int32_t TppPrintable::GetspHeight() const { return ToScreen(FmmHeight, ppVertical); }
void TppPrintable::SetspLeft(int32_t aValue) { SetmmLeft(FromScreen(aValue, ppHorizontal)); }
void TppPrintable::SetspTop(int32_t aValue) { SetmmTop(FromScreen(aValue, ppVertical)); }
void TppPrintable::SetspWidth(int32_t aValue) { SetmmWidth(FromScreen(aValue, ppHorizontal)); }
void TppPrintable::SetspHeight(int32_t aValue) { SetmmHeight(FromScreen(aValue, ppVertical)); }

TRect TppPrintable::GetspBoundsRect() const {
  // The right and bottom edges are converted as sums in microns, not added up from rounded pixels.
  // Two components that touch in microns then share the same edge pixel, though the rectangle's
  // width can differ by one from GetspWidth.
  return TRect{ToScreen(FmmLeft, ppHorizontal), ToScreen(FmmTop, ppVertical), ToScreen(FmmLeft + FmmWidth, ppHorizontal),
               ToScreen(FmmTop + FmmHeight, ppVertical)};
}

TRect TppPrintable::GetspSizeRect() const {
  return TRect{0, 0, ToScreen(FmmWidth, ppHorizontal), ToScreen(FmmHeight, ppVertical)};
}

void TppPrintable::SetspBounds(int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight) {
  // One call to SetmmBounds makes a single change of it; four separate setters would each record
  // and announce one.
  SetmmBounds(FromScreen(aLeft, ppHorizontal), FromScreen(aTop, ppVertical), FromScreen(aWidth, ppHorizontal),
              FromScreen(aHeight, ppVertical));
}

// --- data -------------------------------------------------------------------

bool TppPrintable::IsDataReady() {
  try {
    // The order matters: the pipeline is asked for its state only after the null test, and a
    // disarmed check stops before any lookup.
    if (!IsDataAware() || FDataField.empty() || !FFieldCheckArmed || !FDataPipeline || !FDataPipeline->GetActive())
      return false;
    // A field that is missing while notifications are suppressed disarms the check, so later calls
    // fail at once and do not search again. SetDataField, StartOfReport and ResetData arm it
    // again.
    if (!FDataPipeline->GetFieldForName(FDataField) && NotificationsSuppressed()) {
      FFieldCheckArmed = false;
      return false;
    }
    // With the designer showing the component, data counts as ready only in the workspace state or
    // when notifications are suppressed; otherwise the design caption is wanted. Without design
    // control the answer is true.
    return !(HasDesignControl() && !HasState(ppstWorkspace) && !NotificationsSuppressed());
  } catch (const std::exception&) {
    return false;
  }
}

void TppPrintable::ResolveDataPipeline(const TppDataPipelineList& aList) {
  // A pipeline already bound wins over a stored name. If the list does not know the name, the
  // binding stays empty and a later call can try again.
  if (!IsDataAware() || FDataPipeline || FDataPipelineName.empty()) return;
  if (TppDataPipeline* p = aList.GetDataPipelineForName(FDataPipelineName)) SetDataPipeline(p);
}

void TppPrintable::RebindDataPipeline(TppDataPipeline* aPipeline, const std::string& aName) {
  // Matches on the user name of the current pipeline, so a replacement carrying the same name can
  // take its place. A null replacement unbinds.
  if (IsDataAware() && FDataPipeline && FDataPipeline->GetUserName() == aName) SetDataPipeline(aPipeline);
}

void TppPrintable::RenameDataField(TppDataPipeline* aPipeline, const std::string& aOldName, const std::string& aNewName) {
  // Writes the field directly: the rename came from the pipeline, so it is not recorded as a
  // design change, and the caption and the field check stay as they are.
  if (IsDataAware() && FDataPipeline == aPipeline && SameText(FDataField, aOldName)) FDataField = aNewName;
}

void TppPrintable::StateChange(TppStateBits aBits) {
  TppCacheable::StateChange(aBits);
  // The workspace bit changes what IsDataReady answers, so the component is told that its data
  // changed although the pipeline itself did not.
  if (IsDataAware() && (aBits & ppstWorkspace)) Notify(FDataPipeline, TppOperationType::opDataChanged);
}

void TppPrintable::Notify(TppCommunicator* aSender, TppOperationType aOperation) {
  TppCacheable::Notify(aSender, aOperation);
  // The dying pipeline is forgotten without RemoveReference, as it is already on its way out. The
  // null test keeps an unbound component from matching a null sender.
  if (aOperation == TppOperationType::opDestroyed && aSender && aSender == FDataPipeline) {
    FDataPipeline = nullptr;
    ResetReport();
  }
}

// --- engine hooks -----------------------------------------------------------

void TppPrintable::InitForReport() {
  OverFlow = false;
  if (IsResettable()) ResetValue();
}

void TppPrintable::BeforeBandPrint() {
  GenerationComplete = false;
  FSpaceUsed = 0;
  OutOfSpace = false;
}

void TppPrintable::AfterBandPrint() {
  // A component that finished in this band is not drawn again until ResetDrawComponent; one that
  // did not finish keeps its flag and can continue in the next band.
  if (GenerationComplete) DrawComponent = false;
}

void TppPrintable::ResetDrawComponent() {
  if (FVisible) DrawComponent = true;
}

void TppPrintable::DrawToPage(IppPage* aPage) {
  if (DrawComponent && FVisible) AddDrawCommand(aPage);
}

void TppPrintable::AddDrawCommand(IppPage* aPage) {
  if (!FDrawCommandClass) return;
  // The object belongs to this pointer until the page has it, so an early return or an exception
  // from a handler frees it.
  std::unique_ptr<TObject> object(FDrawCommandClass->Create(nullptr));
  TppCustomDrawCommand* command = AsDrawCommand(object.get());
  if (!command) return;
  PropertiesToDrawCommand(command);
  command->SetClickable(OnDrawCommandClick.Assigned() || HasEventNotify(TppEventID::evOnDrawCommandClick));
  command->SetOnDrawCommandClick(TppDrawCommandClickEvent(this, &TppPrintable::DrawCommandClick));
  const TppPageDef::TRect r = aPage->GetPageDef()->GetPrintableRect();
  command->SetPrintableRect(TRect{r.Left, r.Top, r.Right, r.Bottom});
  // The component's own handler runs before the page receives the command and can still alter it;
  // the event listeners are told after it was placed.
  if (OnDrawCommandCreate) OnDrawCommandCreate(this, object.get());
  aPage->AddDrawCommand(*command);
  // From here the page is responsible for the command. Releasing only after AddDrawCommand avoids
  // a leak if the steps before it fail.
  TObject* placed = object.release();
  SendEventNotifyWith(TppEventID::evOnDrawCommandCreate, placed);
}

TppCustomDrawCommand* TppPrintable::AsDrawCommand(TObject* aObject) {
  // A class makes objects of one type: the run-time type search answers once for it.
  if (aObject && FDrawCommandClassChecked == FDrawCommandClass) return static_cast<TppCustomDrawCommand*>(aObject);
  auto* command = dynamic_cast<TppCustomDrawCommand*>(aObject);
  // Only success is remembered. A new class set through SetDrawCommandClass no longer equals the
  // remembered one, so its first object is checked afresh.
  if (command) FDrawCommandClassChecked = FDrawCommandClass;
  return command;
}

void TppPrintable::PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) {
  aDrawCommand->SetTag(Tag());
  aDrawCommand->SetBorder(FBorder.get());
  // IsDataReady has already proved that the pipeline is not null, so it can be used here without
  // another test.
  if (IsDataReady()) aDrawCommand->SetDataType(FDataPipeline->GetFieldDataType(FDataField));
}

void TppPrintable::DrawCommandClick(TObject* aDrawCommand) {
  if (!aDrawCommand) return;
  if (OnDrawCommandClick) OnDrawCommandClick(this, aDrawCommand);
  SendEventNotifyWith(TppEventID::evOnDrawCommandClick, aDrawCommand);
}

void TppPrintable::DoOnPrint() {
  if (OnPrint) OnPrint(this);
  SendEventNotify(this, TppEventID::evOnPrint, nullptr);
}

// --- streaming --------------------------------------------------------------

void TppPrintable::DefineProperties(TFiler& aFiler) {
  TppCacheable::DefineProperties(aFiler);
  aFiler.DefineProperty(
      "DataPipelineName", [this](TReader& r) { FDataPipelineName = r.ReadString(); },
      [this](TWriter& w) { w.WriteString(FDataPipeline->Name()); }, FDataPipeline != nullptr);
  struct TMM {
    const char* Name;
    int32_t TppPrintable::*Field;
  };
  static constexpr TMM kBounds[] = {{"mmHeight", &TppPrintable::FmmHeight},
                                    {"mmLeft", &TppPrintable::FmmLeft},
                                    {"mmTop", &TppPrintable::FmmTop},
                                    {"mmWidth", &TppPrintable::FmmWidth}};
  for (const TMM& b : kBounds) {
    int32_t TppPrintable::*field = b.Field;
    aFiler.DefineProperty(
        b.Name, [this, field](TReader& r) { this->*field = ppReadIntegerOrFloat(r); },
        [this, field](TWriter& w) { w.WriteInteger(this->*field); }, true);
  }
  // Properties of old templates, read and never written again.
  aFiler.DefineProperty("DataSource", [this](TReader& r) { FLegacyDataSourceName = r.ReadIdent(); }, nullptr, false);
  // The value is thrown away, but it must still be read, or the reader would stand in the wrong
  // place for the next property.
  aFiler.DefineProperty("OnFormatText", [](TReader& r) { r.ReadIdent(); }, nullptr, false);
  aFiler.DefineProperty("Region", [](TReader& r) { r.ReadIdent(); }, nullptr, false);
  aFiler.DefineProperty("ReportField", [this](TReader& r) { FLegacyReportField = r.ReadString(); }, nullptr, false);
  aFiler.DefineProperty("ParentDataSource", [](TReader& r) { r.ReadBoolean(); }, nullptr, false);
  aFiler.DefineProperty(
      "Alignment",
      [this](TReader& r) {
        // Goes through SetAlignment so that the text alignment follows the old property. An
        // unknown word changes nothing.
        const std::string word = r.ReadIdent();
        if (word == "taLeftJustify") SetAlignment(TAlignment::taLeftJustify);
        else if (word == "taCenter") SetAlignment(TAlignment::taCenter);
        else if (word == "taRightJustify") SetAlignment(TAlignment::taRightJustify);
      },
      nullptr, false);
}

void TppPrintable::ReadState(TReader& aReader) {
  if (IsDataAware()) {
    std::string name = TppHReaderUtils::ReadIdentProperty(aReader, "DataPipeline");
    // An empty result does not wipe out a name stored earlier.
    if (!name.empty()) FDataPipelineName = name;
  }
  TppCacheable::ReadState(aReader);
}

void TppPrintable::Loaded() {
  // Restoring ends before the inherited step, so from then on BoundsChanged is silent again for as
  // long as the component is still loading.
  if (HasState(ppstRestoring)) RemoveState(ppstRestoring);
  TppCacheable::Loaded();
}

void TppPrintable::ConvertFromVersion(int aVersion) {
  if (aVersion < 1270) FDataField = FLegacyReportField;
  // Up to and including version 2096 the bounds fields hold 96-per-inch pixels, so a stored width
  // of 96 becomes 25400. This must run once only: a second pass would take 25400 for pixels and
  // scale it again. The fields are written directly, without notices.
  if (aVersion <= 2096) {
    FmmLeft = ppLegacyScreenPixelsToMM(FmmLeft);
    FmmWidth = ppLegacyScreenPixelsToMM(FmmWidth);
    FmmTop = ppLegacyScreenPixelsToMM(FmmTop);
    FmmHeight = ppLegacyScreenPixelsToMM(FmmHeight);
  }
  if (aVersion < 3530) SetUserName(Name());
}
