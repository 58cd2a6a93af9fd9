/*
 * Manages a report band: its components, its size, its events and its streaming. FObjects owns the
 * components in z-order, back to front, while FSaves and FVariables list some of the same
 * components in their own order. Lengths are held in thousandths of a millimetre and converted in
 * the getters and setters. Edits to the band usually end in ResetReport, and most property setters
 * also call PropertyChanged. On loading, ReadState rebuilds the side lists and Convert adapts
 * values from older templates.
 */
#include "report/model/ppBand.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iostream>

#include "platform/core/Filer.h"
#include "report/model/ppComponent.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppPrinter.h"
#include "report/model/ppClasUt.h"
#include "report/model/ppGroup.h"

// Height is published but not stored, because the height is streamed as mmHeight by
// DefineProperties; reading it still works for old templates.
IMPLEMENT_CLASSINFO(TppBand, (TClassInfo::Define<TppBand, TppCacheable>("TppBand")
                                  .Event("AfterGenerate", &TppBand::AfterGenerate)
                                  .Event("AfterPrint", &TppBand::AfterPrint)
                                  .Event("BeforeGenerate", &TppBand::BeforeGenerate)
                                  .Event("BeforePrint", &TppBand::BeforePrint)
                                  .Property("Height", &TppBand::GetHeight, &TppBand::SetHeight)
                                  .Stored(false)
                                  .Property("Save", &TppBand::GetSave, &TppBand::SetSave)
                                  .Default(false)
                                  .Property("Visible", &TppBand::GetVisible, &TppBand::SetVisible)
                                  .Default(true)))

namespace {

constexpr int kDesignEventGroup = 5050;
constexpr int kDesignBandDestroyed = 1140;
constexpr int kDesignComponentAdded = 1151;
constexpr int kDesignComponentRemoved = 1152;
constexpr int kDesignZOrderChanged = 1153;

template <class T>
int IndexIn(const std::vector<T*>& aList, const T* aItem) {
  auto it = std::find(aList.begin(), aList.end(), aItem);
  return it == aList.end() ? -1 : static_cast<int>(it - aList.begin());
}

// Removes the first match only, and does nothing when the item is absent.
template <class T>
void EraseFrom(std::vector<T*>& aList, const T* aItem) {
  auto it = std::find(aList.begin(), aList.end(), aItem);
  if (it != aList.end()) aList.erase(it);
}

template <class T>
void InsertAt(std::vector<T*>& aList, int aIndex, T* aItem) {
  // An index outside the list is pulled to its nearest end: 9 in a list of 3 becomes 3 and
  // appends.
  aIndex = std::clamp(aIndex, 0, static_cast<int>(aList.size()));
  aList.insert(aList.begin() + aIndex, aItem);
}

void WarnToStdErr(const std::string& aMessage) { std::cerr << "Warning: " << aMessage << '\n'; }

// Atomic, so the handler can be replaced while another thread is issuing a warning.
std::atomic<TppLayoutWarningFunc> LayoutWarning{&WarnToStdErr};

}  // namespace

// Null brings back the standard-error handler, so ppLayoutWarning has a function to call at any
// time.
void ppSetLayoutWarningFunc(TppLayoutWarningFunc aFunc) { LayoutWarning = aFunc ? aFunc : &WarnToStdErr; }

void ppLayoutWarning(const std::string& aMessage) { LayoutWarning.load()(aMessage); }

bool ppBandRankLess(const TppBandRank& a, const TppBandRank& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

TppBand::TppBand(TComponent* aOwner) : TppCacheable(aOwner) {}

TppBand::~TppBand() {
  Destroying();
  // The design event goes out while the band still has its components and its report.
  SendDesignEvent(kDesignBandDestroyed, kDesignEventGroup, this);
  // Free the components last first; each is off the list before it goes.
  while (!FObjects.empty()) {
    TppComponent* component = FObjects.back();
    FObjects.pop_back();
    delete component;
  }
  if (FReport) {
    TppCustomReport* report = FReport;
    // The pointer is cleared before RemoveBand, so whatever the report calls back on this band
    // finds it already detached.
    FReport = nullptr;
    report->RemoveBand(this);
  }
}

std::string TppBand::GetSortKey() const {
  std::string key;
  char buffer[16];
  for (int32_t n : GetRank()) {
    // Padding to eight places makes text order agree with number order for non-negative ranks of
    // up to eight digits: 7 sorts before 12 because a space precedes the digit 1. The buffer also
    // holds the longest int32, 11 characters and the terminator.
    std::snprintf(buffer, sizeof buffer, "%8d", n);
    key += buffer;
  }
  return key;
}

// --- events -----------------------------------------------------------------

void TppBand::FireAfterGenerate() {
  // The band's own handler runs before the listeners are told, so they see whatever it changed;
  // the three methods below keep the same order.
  if (AfterGenerate) AfterGenerate(this);
  SendEventNotify(this, TppEventID::evAfterGenerate, nullptr);
}

void TppBand::FireAfterPrint() {
  if (AfterPrint) AfterPrint(this);
  SendEventNotify(this, TppEventID::evBandAfterPrint, nullptr);
}

void TppBand::FireBeforeGenerate() {
  if (BeforeGenerate) BeforeGenerate(this);
  SendEventNotify(this, TppEventID::evBeforeGenerate, nullptr);
}

void TppBand::FireBeforePrint() {
  if (BeforePrint) BeforePrint(this);
  SendEventNotify(this, TppEventID::evBandBeforePrint, nullptr);
}

// --- membership -------------------------------------------------------------

void TppBand::SetReport(TppCustomReport* aReport) {
  // There is no shortcut for an unchanged report: the band leaves it and joins again. Null only
  // detaches the band and leaves caption, units and state as they were.
  if (FReport) FReport->RemoveBand(this);
  FReport = aReport;
  if (!FReport) return;
  // Caption and units are set before AddBand, so the report receives a band that already measures
  // in its units.
  SetCaption(GetDefaultCaption());
  SetUnits(FReport->Units());
  FReport->AddBand(this);
  // The workspace state is copied from the new report, and AddState and RemoveState carry it on to
  // the components.
  if (FReport->HasState(ppstWorkspace))
    AddState(ppstWorkspace);
  else
    RemoveState(ppstWorkspace);
}

void TppBand::ResetReport() {
  if (FReport) FReport->Reset();
}

// A band without a report has index -1.
int TppBand::GetIndex() const { return FReport ? FReport->IndexOfBand(this) : -1; }

int TppBand::GetLanguageIndex() const { return FReport ? FReport->LanguageIndex() : 0; }

bool TppBand::GetMainReportPrinting() const {
  if (!FReport) return false;
  TppCustomReport* main = FReport->GetMainReport();
  return main && main->Printing();
}

const TObject* TppBand::GetPrinter() const {
  // A band outside a report measures against the shared printer.
  if (FReport) return FReport->GetPrinter();
  return ppGetSharedPrinter();
}

bool TppBand::IsPageOutputNeeded() const { return !FReport || FReport->IsPageOutputNeeded(); }

TppDataPipeline* TppBand::GetDataPipeline() const { return FReport ? FReport->DataPipeline() : nullptr; }

bool TppBand::IsReadingOrLoading() const {
  return InState(TComponentStateItem::csReading) || InState(TComponentStateItem::csLoading);
}

// --- components -------------------------------------------------------------

int TppBand::IndexOfObject(const TppComponent* aComponent) const { return IndexIn(FObjects, aComponent); }

void TppBand::AddObject(TObject* aObject) {
  auto* component = dynamic_cast<TppComponent*>(aObject);
  // Objects that are not components are ignored.
  if (!component) return;
  FObjects.push_back(component);
  // The report hears of the component once it is in FObjects, but before its owner is changed.
  if (FReport) FReport->ObjectJoined(component);
  if (component->Owner() != Owner()) component->ChangeOwner(Owner());
  if (component->IsSavedText()) AddSave(component);
  if (component->IsVariable()) AddVariable(component);
  // During loading the band only takes the component in and fills the side lists; height type,
  // user name, report reset and events are left untouched.
  if (IsReadingOrLoading()) return;
  // Only a static band is switched to dynamic by a stretching component; other height types stay.
  if (ppStretches(component) && FPrintHeight == TppPrintHeightType::phStatic)
    SetPrintHeight(TppPrintHeightType::phDynamic);
  if (component->GetUserName().empty()) {
    std::string name;
    GenerateUserName(component, name);
    component->SetUserName(name);
  }
  ResetReport();
  SendEventNotify(component, TppEventID::evComponentAdded, nullptr);
  SendDesignEvent(kDesignComponentAdded, kDesignEventGroup, component);
}

void TppBand::RemoveObject(TObject* aObject) {
  auto* component = dynamic_cast<TppComponent*>(aObject);
  if (!component) return;
  // The report is told while the component is still in the band's lists; the events below go out
  // after it has left all three.
  if (FReport) FReport->ObjectLeft(component);
  EraseFrom(FObjects, component);
  EraseFrom(FSaves, component);
  EraseFrom(FVariables, component);
  ResetReport();
  SendEventNotify(component, TppEventID::evComponentRemoved, nullptr);
  SendDesignEvent(kDesignComponentRemoved, kDesignEventGroup, component);
}

void TppBand::BringObjectToFront(TppComponent* aComponent) {
  if (IndexOfObject(aComponent) < 0) return;
  EraseFrom(FObjects, aComponent);
  // The end of the list is the front of the z-order, so the component is taken out and appended.
  FObjects.push_back(aComponent);
  aComponent->SendEventNotify(aComponent, TppEventID::evZOrderChanged, nullptr);
  SendDesignEvent(kDesignZOrderChanged, kDesignEventGroup, aComponent);
  ResetReport();
}

void TppBand::SendObjectToBack(TppComponent* aComponent) {
  if (IndexOfObject(aComponent) < 0) return;
  EraseFrom(FObjects, aComponent);
  // Index 0 is the back of the z-order.
  FObjects.insert(FObjects.begin(), aComponent);
  aComponent->SendEventNotify(aComponent, TppEventID::evSentToBack, nullptr);
  SendDesignEvent(kDesignZOrderChanged, kDesignEventGroup, aComponent);
  ResetReport();
}

void TppBand::MoveObject(int aFromIndex, int aToIndex) {
  if (aFromIndex < 0 || aFromIndex >= ObjectCount()) return;
  // The target is clamped, whereas a bad source index is refused above. It counts positions after
  // the removal: in A B C D, moving 0 to 2 gives B C A D.
  aToIndex = std::clamp(aToIndex, 0, ObjectCount() - 1);
  TppComponent* moved = FObjects[static_cast<size_t>(aFromIndex)];
  FObjects.erase(FObjects.begin() + aFromIndex);
  FObjects.insert(FObjects.begin() + aToIndex, moved);
  // Outside the designer, or while the main report prints, the move is silent.
  if (!IsDesigned() || GetMainReportPrinting()) return;
  // Notices start at the lower of the two positions, since nothing before it has shifted, and run
  // to the end of the list.
  for (int i = std::min(aFromIndex, aToIndex); i < ObjectCount(); ++i)
    Objects(i)->SendEventNotify(Objects(i), TppEventID::evZOrderChanged, nullptr);
  SendDesignEvent(kDesignZOrderChanged, kDesignEventGroup, Objects(aToIndex));
}

bool TppBand::FindObjectByName(const std::string& aName, int& aIndex) const {
  for (int i = 0; i < ObjectCount(); ++i) {
    // Names must match exactly, including case; a failed search sets aIndex to -1.
    if (Objects(i)->Name() == aName) {
      aIndex = i;
      return true;
    }
  }
  aIndex = -1;
  return false;
}

void TppBand::GetSubReports(std::vector<TppComponent*>& aList) const {
  // Matches are appended, so entries already in the caller's list stay.
  for (TppComponent* c : FObjects)
    if (c->IsSubReport()) aList.push_back(c);
}

void TppBand::RenameDataField(TppDataPipeline* aPipeline, const std::string& aOldName, const std::string& aNewName) {
  for (TppComponent* c : FObjects) c->RenameDataField(aPipeline, aOldName, aNewName);
}

void TppBand::SetUnits(TppUnitType aUnits) {
  // Changing units converts no stored length, because the band's lengths stay in thousandths of a
  // millimetre.
  FUnits = aUnits;
  for (TppComponent* c : FObjects) c->SetUnits(aUnits);
}

void TppBand::UpdateLookAhead() {
  for (TppComponent* c : FObjects) c->UpdateLookAhead();
}

void TppBand::RebindDataPipelines(TppDataPipeline* aPipeline, const std::string& aName) {
  for (TppComponent* c : FObjects) c->RebindDataPipeline(aPipeline, aName);
}

void TppBand::ResetObjects() {
  for (TppComponent* c : FObjects) c->InitForReport();
}

void TppBand::LanguageChanged() {
  // The default caption is rebuilt for the new language and replaces the present one.
  SetCaption(GetDefaultCaption());
  for (TppComponent* c : FObjects) c->LanguageChanged();
}

void TppBand::StartPage() {
  for (TppComponent* c : FObjects) c->StartOfPage();
}

void TppBand::ResolveDataPipelines(const TppDataPipelineList& aList) {
  for (TppComponent* c : FObjects) c->ResolveDataPipeline(aList);
}

void TppBand::StartOfReport() {
  for (TppComponent* c : FObjects) c->StartOfReport();
}

void TppBand::ResetData() {
  for (TppComponent* c : FObjects) c->ResetData();
}

// --- side lists -------------------------------------------------------------

void TppBand::MoveInList(std::vector<TppComponent*>& aList, TppComponent* aItem, int aIndex) {
  // An item that is not in the list is not added. The index counts positions after the item has
  // been taken out.
  if (IndexIn(aList, aItem) < 0) return;
  EraseFrom(aList, aItem);
  InsertAt(aList, aIndex, aItem);
}

int TppBand::IndexOfSave(const TppComponent* aText) const { return IndexIn(FSaves, aText); }
// No check for duplicates is made here; RebuildSideLists looks for the text first.
void TppBand::AddSave(TppComponent* aText) { FSaves.push_back(aText); }
void TppBand::InsertSave(int aIndex, TppComponent* aText) { InsertAt(FSaves, aIndex, aText); }
void TppBand::RemoveSave(TppComponent* aText) { EraseFrom(FSaves, aText); }
void TppBand::MoveSave(TppComponent* aText, int aIndex) { MoveInList(FSaves, aText, aIndex); }
int TppBand::IndexOfVariable(const TppComponent* aVariable) const { return IndexIn(FVariables, aVariable); }
void TppBand::AddVariable(TppComponent* aVariable) { FVariables.push_back(aVariable); }
void TppBand::InsertVariable(int aIndex, TppComponent* aVariable) { InsertAt(FVariables, aIndex, aVariable); }
void TppBand::RemoveVariable(TppComponent* aVariable) { EraseFrom(FVariables, aVariable); }
void TppBand::MoveVariable(TppComponent* aVariable, int aIndex) { MoveInList(FVariables, aVariable, aIndex); }

void TppBand::RebuildSideLists() {
  // Saved texts: each into the slot of the order the template gave it, then
  // moved there in ascending slot order.
  if (!FObjects.empty()) {
    std::vector<TppComponent*> slots(FObjects.size(), nullptr);
    for (TppComponent* c : FObjects) {
      int order = c->StoredSaveOrder();
      // A negative or too large order gets no slot, and of two components with the same order the
      // first in z-order keeps it.
      if (order < 0 || order >= ObjectCount() || slots[static_cast<size_t>(order)]) continue;
      slots[static_cast<size_t>(order)] = c;
      if (IndexOfSave(c) < 0) AddSave(c);
    }
    // Going upwards means each move leaves the places already filled alone. Texts X, Y, Z with
    // orders 2, 0, 1 become Y X Z, then Y Z X, and the last move keeps that.
    for (size_t i = 0; i < slots.size(); ++i) {
      TppComponent* text = slots[i];
      if (!text || !text->IsSavedText()) continue;
      // Slots are counted over all components, so an order can exceed the shorter save list; the
      // clamp then puts the text last.
      MoveSave(text, std::min(static_cast<int>(i), SaveCount() - 1));
    }
    // Texts whose Save is off were only there to take their slots.
    std::erase_if(FSaves, [](TppComponent* c) { return !c->IsSavedText(); });
  }
  if (!FVariables.empty()) {
    // Calculation orders are measured against the number of variables, not of components. A
    // variable with an unusable order is not moved itself, only shifted by the others.
    std::vector<TppComponent*> slots(FVariables.size(), nullptr);
    for (TppComponent* v : FVariables) {
      int order = v->StoredCalcOrder();
      if (order >= 0 && order < VariableCount() && !slots[static_cast<size_t>(order)]) slots[static_cast<size_t>(order)] = v;
    }
    for (size_t i = 0; i < slots.size(); ++i)
      if (slots[i]) MoveVariable(slots[i], std::min(static_cast<int>(i), VariableCount() - 1));
  }
}

// --- properties -------------------------------------------------------------

void TppBand::SetCaption(const std::string& aValue) {
  FCaption = aValue;
  if (IsDesigned()) SendEventNotify(this, TppEventID::evBandCaptionChanged, nullptr);
}

void TppBand::SetPrintHeight(TppPrintHeightType aValue) {
  // An unchanged value returns early here; the setters below report a change even for an equal
  // value.
  if (aValue == FPrintHeight) return;
  FPrintHeight = aValue;
  PropertyChanged();
  ResetReport();
}

void TppBand::SetVisible(bool aValue) {
  FVisible = aValue;
  // During reading the value is only stored, since streaming is not an edit; the two setters below
  // follow the same rule.
  if (InState(TComponentStateItem::csReading)) return;
  PropertyChanged();
  ResetReport();
}

void TppBand::SetSave(bool aValue) {
  FSave = aValue;
  if (InState(TComponentStateItem::csReading)) return;
  PropertyChanged();
  ResetReport();
}

void TppBand::SetPrintCount(int32_t aValue) {
  FPrintCount = aValue;
  if (InState(TComponentStateItem::csReading)) return;
  PropertyChanged();
  ResetReport();
}

float TppBand::ToUnits(int32_t aValue) const {
  // Only printer pixels depend on a device, so the printer is looked up for that unit alone.
  const TObject* printer = FUnits == TppUnitType::utPrinterPixels ? GetPrinter() : nullptr;
  return ppFromMMThousandths(aValue, FUnits, ppVertical, printer);
}

int32_t TppBand::FromUnits(float aValue) const {
  const TObject* printer = FUnits == TppUnitType::utPrinterPixels ? GetPrinter() : nullptr;
  return ppToMMThousandths(FUnits, ppVertical, printer, aValue);
}

float TppBand::GetHeight() const { return ToUnits(FmmHeight); }

void TppBand::SetHeight(float aValue) {
  // Old templates stored the height in their own units; Convert fixes it.
  if (InState(TComponentStateItem::csReading)) {
    // The number goes in raw, without events or conversion, and loses its fraction: 13.7 becomes
    // 13.
    FmmHeight = static_cast<int32_t>(aValue);
    return;
  }
  SetmmHeight(FromUnits(aValue));
}

float TppBand::GetBottomOffset() const { return ToUnits(FmmBottomOffset); }

void TppBand::SetBottomOffset(float aValue) {
  FmmBottomOffset = FromUnits(aValue);
  PropertyChanged();
  ResetReport();
}

float TppBand::GetPrintPosition() const { return ToUnits(FmmPrintPosition); }

void TppBand::SetPrintPosition(float aValue) {
  FmmPrintPosition = FromUnits(aValue);
  PropertyChanged();
  ResetReport();
}

int32_t TppBand::GetspHeight() const {
  // The cast cuts off the fraction, so a height in pixels is rounded down.
  return static_cast<int32_t>(ppFromMMThousandths(FmmHeight, TppUnitType::utScreenPixels, ppVertical, nullptr));
}

void TppBand::SetspHeight(int32_t aValue) {
  SetmmHeight(ppToMMThousandths(TppUnitType::utScreenPixels, ppVertical, nullptr, static_cast<float>(aValue)));
}

int32_t TppBand::GetspWidth() const {
  return static_cast<int32_t>(ppFromMMThousandths(GetPrintWidth(), TppUnitType::utScreenPixels, ppHorizontal, nullptr));
}

int32_t TppBand::GetspTop() {
  // The band does not store its top. In the designer a listener fills in the value through the
  // event; with no answer it stays 0.
  if (!IsDesigned()) return 0;
  int32_t value = 0;
  SendEventNotifyWith(TppEventID::evBandTopRequested, value);
  return value;
}

void TppBand::SetspTop(int32_t aValue) {
  if (!IsDesigned()) return;
  SendEventNotifyWith(TppEventID::evBandTopChanged, aValue);
}

int32_t TppBand::GetmmTop() {
  if (!IsDesigned()) return 0;
  return ppToMMThousandths(TppUnitType::utScreenPixels, ppVertical, nullptr, static_cast<float>(GetspTop()));
}

int32_t TppBand::GetPrintWidth() const {
  if (!FReport) return 0;
  // Column width applies only when the report has several columns and this band prints within
  // them; other bands span the printable width.
  if (FReport->Columns() > 1 && IsColumnBand()) return FReport->mmColumnWidth();
  return FReport->GetPrintableWidth();
}

void TppBand::SetmmHeight(int32_t aValue) {
  bool isValid = true;
  int32_t newHeight = aValue;
  // A listener can refuse the change through isValid. The height stored comes from aValue, not
  // from newHeight.
  SendEventNotifyWith(TppEventID::evBandHeightChanging, newHeight, isValid);
  if (isValid) {
    // This call comes while FmmHeight still holds the old height.
    BeforePropertyChange("Height");
    int32_t oldHeight = FmmHeight;
    // Negative heights become 0. The event that follows carries the old height, and the band
    // already has the new one.
    FmmHeight = std::max(aValue, 0);
    SendEventNotifyWith(TppEventID::evBandHeightChanged, oldHeight);
  }
  // These steps run after a refusal too, so anchors are applied and the report is reset even when
  // the height stayed.
  SizeChanged();
  ResetReport();
  PropertyChanged();
}

void TppBand::SizeChanged() {
  SendEventNotify(this, TppEventID::evBandSizeChanged, nullptr);
  // The loop runs over a copy, so a component that changes the list while applying its anchors
  // cannot break the iteration. FPrevRect is updated afterwards and still holds the old size
  // during the loop.
  for (TppComponent* c : std::vector<TppComponent*>(FObjects)) c->ApplyAnchors();
  UpdatePrevRect();
}

void TppBand::UpdatePrevRect() { FPrevRect = TRect{0, 0, GetPrintWidth(), FmmHeight}; }

void TppBand::PropertyChanged() {
  // Change notices pass only in the designer, with a report that is not printing.
  if (FReport && !FReport->Printing() && IsDesigned()) TppCacheable::PropertyChanged();
}

void TppBand::ChangeOwner(TComponent* aNewOwner) {
  if (aNewOwner == Owner()) return;
  TppCacheable::ChangeOwner(aNewOwner);
  // Components follow the band to its new owner, as AddObject does for those that join later.
  for (TppComponent* c : FObjects) c->ChangeOwner(aNewOwner);
}

void TppBand::AddState(TppStateBits aBits) {
  TppCacheable::AddState(aBits);
  for (TppComponent* c : FObjects) c->AddState(aBits);
}

void TppBand::RemoveState(TppStateBits aBits) {
  // The reverse of AddState: the components lose the bits before the band does.
  for (TppComponent* c : FObjects) c->RemoveState(aBits);
  TppCacheable::RemoveState(aBits);
}

// --- streaming --------------------------------------------------------------

void TppBand::GetChildren(const TGetChildProc& aProc, TComponent*) {
  for (TppComponent* c : FObjects)
    if (c->GetParent() == this) aProc(c);
}

TComponent* TppBand::GetParentComponent() const { return FReport; }

void TppBand::SetParentComponent(TComponent* aParent) {
  // A parent that is not a report is ignored and the band keeps its present report.
  if (auto* report = dynamic_cast<TppCustomReport*>(aParent)) SetReport(report);
}

void TppBand::DefineProperties(TFiler& aFiler) {
  TppCacheable::DefineProperties(aFiler);
  struct TMM {
    const char* Name;
    int32_t TppBand::*Field;
  };
  static constexpr TMM kLengths[] = {{"mmBottomOffset", &TppBand::FmmBottomOffset},
                                     {"mmHeight", &TppBand::FmmHeight},
                                     {"mmPrintPosition", &TppBand::FmmPrintPosition}};
  for (const TMM& m : kLengths) {
    // The member pointer is copied so that the lambdas hold it by value and need no reference to
    // the loop variable. Reading accepts integers and floats, while writing gives integers.
    int32_t TppBand::*field = m.Field;
    aFiler.DefineProperty(
        m.Name, [this, field](TReader& r) { this->*field = ppReadIntegerOrFloat(r); },
        [this, field](TWriter& w) { w.WriteInteger(this->*field); }, true);
  }
  // The old handler name is only remembered here; Convert later binds it to BeforePrint.
  aFiler.DefineProperty("OnPrint", [this](TReader& r) { FLegacyPrintHandlerName = r.ReadIdent(); }, nullptr, false);
  // This property and those below are consumed without effect, so templates that still contain
  // them can be read; they are not written.
  aFiler.DefineProperty("OnSaveLineEnd", [](TReader& r) { r.ReadIdent(); }, nullptr, false);
  aFiler.DefineProperty("OnSaveLineStart", [](TReader& r) { r.ReadIdent(); }, nullptr, false);
  aFiler.DefineProperty("Left", [](TReader& r) { r.SkipValue(); }, nullptr, false);
  aFiler.DefineProperty("Top", [](TReader& r) { r.SkipValue(); }, nullptr, false);
}

void TppBand::ReadState(TReader& aReader) {
  TppCacheable::ReadState(aReader);
  // The base call must come first, since the side lists are sorted by the orders that the
  // components have read.
  RebuildSideLists();
}

void TppBand::Loaded() {
  // The loaded size becomes the starting point for anchors before the inherited Loaded runs.
  UpdatePrevRect();
  TppCacheable::Loaded();
}

void TppBand::Convert(int aVersion) {
  // The steps build on one another and each has its own version limit: a template of version 1200
  // can pass through all three, one of 2500 only through the last.
  if (aVersion < 1270 && FReport && FReport->Owner() && !FLegacyPrintHandlerName.empty()) {
    // Only a handler of the event's own signature may be bound.
    TComponent* owner = FReport->Owner();
    if (const TMethodEntry* entry = owner->ClassType().FindMethod(FLegacyPrintHandlerName)) {
      TMethod method = entry->Method;
      // The method entry carries no instance, so the report's owner is set as the object the
      // handler runs on.
      method.Data = owner;
      TNotifyEvent handler = TNotifyEvent::FromMethod(method);
      if (handler)
        BeforePrint = handler;
      else
        ppLayoutWarning("Handler " + FLegacyPrintHandlerName + " of " + owner->ClassName() +
                        " does not fit event BeforePrint of " + Name() + "; ignored");
    }
  }
  // Older heights were screen pixels. They must be converted before the bottom offset below is
  // worked out from FmmHeight.
  if (aVersion < 2097 && FReport) FmmHeight = ppLegacyScreenPixelsToMM(FmmHeight);
  // Components are converted before their bottoms are measured, so that tops and heights are in
  // the same unit as the band's height.
  for (TppComponent* c : FObjects) c->ConvertFromVersion(aVersion);
  if (aVersion < 3000 && FReport && FPrintHeight == TppPrintHeightType::phDynamic) {
    int32_t bottom = 0;
    for (TppComponent* c : FObjects) bottom = std::max(bottom, c->mmTop() + c->mmHeight());
    // The space under the lowest component becomes the bottom offset: a height of 30000 with a
    // component at top 10000 and height 12000 leaves 8000. With no component reaching below 0 the
    // offset stays as it was.
    if (bottom != 0) FmmBottomOffset = FmmHeight - bottom;
  }
}
