/*
 * Keeps the printer, paper, margin and job choices of a report and matches them to what the
 * selected printer offers. Lengths are held in TppPageDef as whole microns, and the getters and
 * setters convert them to and from the current units. A new margin, paper or orientation is tried
 * on a scratch page, offered to OnPageDefChanging and carried out only if allowed. Paper names,
 * codes and sizes are translated through the parallel lists of the entry that GetPrinterInfo
 * finds. While the owner is loading or reading no change events are raised, and DefineProperties
 * streams the lengths and the paper code.
 */
#include "report/model/ppPrinterSetup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/print/PaperCodes.h"

#include "platform/core/Filer.h"
#include "platform/core/FormatSettings.h"
#include "report/model/ppPrinter.h"
#include "report/model/ppUtils.h"

IMPLEMENT_CLASSINFO(TppPageDef,
                    (TClassInfo::Define<TppPageDef, TPersistent>("TppPageDef")
                         .Property("mmHeight", &TppPageDef::mmHeight).NoDefault()
                         .Property("mmWidth", &TppPageDef::mmWidth).NoDefault()
                         .Property("mmMarginLeft", &TppPageDef::mmMarginLeft).NoDefault()
                         .Property("mmMarginRight", &TppPageDef::mmMarginRight).NoDefault()
                         .Property("mmMarginTop", &TppPageDef::mmMarginTop).NoDefault()
                         .Property("mmMarginBottom", &TppPageDef::mmMarginBottom).NoDefault()))

IMPLEMENT_CLASSINFO(TppPrinterSetup,
                    (TClassInfo::Define<TppPrinterSetup, TPersistent>("TppPrinterSetup")
                         .Property("BinName", &TppPrinterSetup::GetBinName, &TppPrinterSetup::SetBinName)
                         .Property("Collation", &TppPrinterSetup::GetCollation, &TppPrinterSetup::SetCollation).Default(true)
                         .Property("Copies", &TppPrinterSetup::GetCopies, &TppPrinterSetup::SetCopies).Default(1)
                         .Property("DocumentName", &TppPrinterSetup::GetDocumentName, &TppPrinterSetup::SetDocumentName)
                         .Property("Duplex", &TppPrinterSetup::GetDuplex, &TppPrinterSetup::SetDuplex).Default(TppDuplexType::dpNone)
                         .Property("MarginBottom", &TppPrinterSetup::GetMarginBottom, &TppPrinterSetup::SetMarginBottom).Stored(false)
                         .Property("MarginLeft", &TppPrinterSetup::GetMarginLeft, &TppPrinterSetup::SetMarginLeft).Stored(false)
                         .Property("MarginRight", &TppPrinterSetup::GetMarginRight, &TppPrinterSetup::SetMarginRight).Stored(false)
                         .Property("MarginTop", &TppPrinterSetup::GetMarginTop, &TppPrinterSetup::SetMarginTop).Stored(false)
                         .Property("Orientation", &TppPrinterSetup::GetOrientation, &TppPrinterSetup::SetOrientation).Default(TPrinterOrientation::poPortrait)
                         .Property("PaperHeight", &TppPrinterSetup::GetPaperHeight, &TppPrinterSetup::SetPaperHeight).Stored(false)
                         .Property("PaperName", &TppPrinterSetup::GetPaperName, &TppPrinterSetup::SetPaperName)
                         .Property("PaperWidth", &TppPrinterSetup::GetPaperWidth, &TppPrinterSetup::SetPaperWidth).Stored(false)
                         .Property("PrinterName", &TppPrinterSetup::GetPrinterName, &TppPrinterSetup::SetPrinterName)))

namespace {

// Stands for a page without a named paper. GetPaperName searches by size again whenever this name
// is stored, so it is a provisional answer rather than a fixed choice.
const char* kCustom = "Custom";
// As a printer name it follows the list's default printer; as a bin name it makes GetBin answer
// -1.
const char* kDefault = "Default";

// The capability lists hold numbers as text; text that does not start with a number gives 0.
int ToInt(const std::string& aText) { return std::atoi(aText.c_str()); }

}  // namespace

// TppPageDef

void TppPageDef::Assign(const TPersistent* aSource) {
  // The cast also yields null for a null source, so both that and a foreign type are left to the
  // base class.
  const auto* source = dynamic_cast<const TppPageDef*>(aSource);
  if (!source) return TPersistent::Assign(aSource);
  mmHeight = source->mmHeight;
  mmWidth = source->mmWidth;
  mmMarginLeft = source->mmMarginLeft;
  mmMarginRight = source->mmMarginRight;
  mmMarginTop = source->mmMarginTop;
  mmMarginBottom = source->mmMarginBottom;
}

bool TppPageDef::IsEqual(const TppPageDef& o) const {
  return mmHeight == o.mmHeight && mmWidth == o.mmWidth && mmMarginLeft == o.mmMarginLeft &&
         mmMarginRight == o.mmMarginRight && mmMarginTop == o.mmMarginTop && mmMarginBottom == o.mmMarginBottom;
}

// Right and Bottom are edge positions, not sizes: a 210000 by 297000 page with margins of 6350
// gives 6350, 6350, 203650, 290650.
TppPageDef::TRect TppPageDef::GetPrintableRect() const {
  return {mmMarginLeft, mmMarginTop, mmWidth - mmMarginRight, mmHeight - mmMarginBottom};
}

namespace {
// Passes no printer, as screen pixels depend on the screen alone. The cast drops the fraction:
// 12000 microns at 96 pixels per inch are 45.35, so 45.
int ScreenPixels(int32_t aValue, int aDirection) {
  return static_cast<int>(ppFromMMThousandths(aValue, TppUnitType::utScreenPixels, aDirection, nullptr));
}
}  // namespace

// Subtracts the margins in microns and truncates once, so the result can differ by a pixel or so
// from the screen width less the two truncated screen margins.
int TppPageDef::GetScreenPrintableWidth() const { return ScreenPixels(GetmmPrintableWidth(), ppHorizontal); }
int TppPageDef::GetScreenHeight() const { return ScreenPixels(mmHeight, ppVertical); }
int TppPageDef::GetScreenWidth() const { return ScreenPixels(mmWidth, ppHorizontal); }
int TppPageDef::GetScreenMarginLeft() const { return ScreenPixels(mmMarginLeft, ppHorizontal); }
int TppPageDef::GetScreenMarginRight() const { return ScreenPixels(mmMarginRight, ppHorizontal); }
int TppPageDef::GetScreenMarginTop() const { return ScreenPixels(mmMarginTop, ppVertical); }
int TppPageDef::GetScreenMarginBottom() const { return ScreenPixels(mmMarginBottom, ppVertical); }

// TppPrinterSetup

TppPrinterSetup::TppPrinterSetup(TppRelative* aOwner)
    : FScratchPageDef(std::make_unique<TppPageDef>()), FPageDef(std::make_unique<TppPageDef>()), FOwner(aOwner) {
  // 6350 microns are a quarter of an inch.
  FPageDef->mmMarginLeft = FPageDef->mmMarginRight = FPageDef->mmMarginTop = FPageDef->mmMarginBottom = 6350;
  if (FormatSettings().DecimalSeparator == '.') {  // Letter where "." is the separator
    FPageDef->mmWidth = 215900;
    FPageDef->mmHeight = 279401;
  } else {
    FPageDef->mmWidth = 210000;
    FPageDef->mmHeight = 297000;
  }
  // The printer is looked up when first asked for: enumerating the printers is slow.
}

TppPrinterSetup::~TppPrinterSetup() = default;

// A setup without an owner is in no component state, so this answers false for it.
bool TppPrinterSetup::OwnerInState(TComponentStateItem aState) const { return FOwner && FOwner->InState(aState); }

// Inactive while the owner loads or reads, whatever the flag says. Setters then raise no events,
// and those for the paper name and the printer name store the name without adjusting paper or
// size.
bool TppPrinterSetup::GetActive() const {
  if (OwnerInState(TComponentStateItem::csLoading) || OwnerInState(TComponentStateItem::csReading)) return false;
  return FActive;
}

// Caches the list's entry together with the generation it came from. After a Refresh the
// generations differ and the name is looked up again; until then the old pointer is still valid,
// because the list keeps retired entries alive.
TppPrinterInfo* TppPrinterSetup::GetPrinterInfo() const {
  std::lock_guard guard(FLock);
  TppPrinterList* list = ppGetPrinterList();
  if (FPrinterInfoGeneration != list->Generation()) {
    FPrinterInfo = list->FindPrinter(FPrinterName);
    FPrinterInfoGeneration = list->Generation();
  }
  return FPrinterInfo;
}

// Handlers see the proposed page in the scratch definition and may edit or refuse it. Each setter
// copies back only the fields it is about, so other edits are dropped. Without a handler, or while
// inactive, the change is allowed. Events run with FLock held; the lock is recursive, so a handler
// may call back into the setup on the same thread.
bool TppPrinterSetup::PageDefChanging() {
  bool allow = true;
  if (OnPageDefChanging && GetActive()) OnPageDefChanging(this, FScratchPageDef.get(), allow);
  return allow;
}

void TppPrinterSetup::PageDefChanged() {
  if (OnPageDefChange && GetActive()) OnPageDefChange(this);
}

// Raised for the printer, bin and job settings; changes of the page geometry go through
// PageDefChanged.
void TppPrinterSetup::PrinterChanged() {
  if (OnPrinterChange && GetActive()) OnPrinterChange(this);
}

float TppPrinterSetup::FromMM(int32_t aValue, int aDirection) const {
  return ppFromMMThousandths(aValue, FUnits, aDirection, GetPrinter());
}

int32_t TppPrinterSetup::ToMM(float aValue, int aDirection) const {
  return ppToMMThousandths(FUnits, aDirection, GetPrinter(), aValue);
}

// Only printer pixels depend on a device's resolution, so other units skip the event and get none.
// The owner may supply its own printer through OnGetPrinter; the shared printer serves when it
// does not.
TppPrinter* TppPrinterSetup::GetPrinter() const {
  if (FUnits != TppUnitType::utPrinterPixels) return nullptr;
  TppPrinter* printer = nullptr;
  if (OnGetPrinter) OnGetPrinter(const_cast<TppPrinterSetup*>(this), printer);
  return printer ? printer : ppGetSharedPrinter();
}

// Copies the settings without raising events. The owner, the event handlers, the active flag and
// the legacy paper lengths stay those of this setup.
void TppPrinterSetup::Assign(const TPersistent* aSource) {
  const auto* source = dynamic_cast<const TppPrinterSetup*>(aSource);
  if (!source) return TPersistent::Assign(aSource);
  std::lock_guard guard(FLock);
  FCollation = source->FCollation;
  FCopies = source->FCopies;
  FDelegateCopies = source->FDelegateCopies;
  FPrintInColor = source->FPrintInColor;
  FDocumentName = source->FDocumentName;
  FOutputFileName = source->FOutputFileName;
  FPrinterName = source->FPrinterName;
  FDuplex = source->FDuplex;
  FOrientation = source->FOrientation;
  FPageDef->Assign(source->FPageDef.get());
  FPaperName = source->FPaperName;
  FBinName = source->FBinName;
  FUnits = source->FUnits;
  // Looked up when first asked for: a template's load assigns before the
  // printers need be known.
  FPrinterInfo = nullptr;
  // The list counts its generations from 1, so 0 matches none and makes the next GetPrinterInfo
  // look up the name just copied.
  FPrinterInfoGeneration = 0;
  // A code still pending here belongs to the replaced paper and would override the copied name in
  // GetPaperName.
  FPendingPaperSize = 0;
}

// The pending code must be copied after Assign, which clears it. The source's paper code can then
// still be turned into a name later, when the printer is first needed.
void TppPrinterSetup::AssignWithPaperSize(const TppPrinterSetup& aSource) {
  std::lock_guard guard(FLock);
  Assign(&aSource);
  FPendingPaperSize = aSource.FPendingPaperSize;
}

// Compares printers by resolved name, so "Default" equals a setup naming the default printer
// outright. Paper counts by its lengths here, not by its name.
bool TppPrinterSetup::IsEqual(const TppPrinterSetup& o) const {
  std::lock_guard guard(FLock);
  return GetPrinterDescription() == o.GetPrinterDescription() &&
         FBinName == o.FBinName && FCollation == o.FCollation && FCopies == o.FCopies &&
         FDelegateCopies == o.FDelegateCopies && FDocumentName == o.FDocumentName &&
         FOutputFileName == o.FOutputFileName && FDuplex == o.FDuplex && FOrientation == o.FOrientation &&
         FPrintInColor == o.FPrintInColor && FPageDef->IsEqual(*o.FPageDef);
}

// Goes by the stored paper name and the orientation; the lengths are not compared.
bool TppPrinterSetup::HasSamePaper(const TppPrinterSetup& o) const {
  std::lock_guard guard(FLock);
  return GetPrinterDescription() == o.GetPrinterDescription() &&
         FOrientation == o.FOrientation && FPaperName == o.FPaperName;
}

// Converts the paper lengths that SetPaperLength put aside while the owner was reading, using the
// units in force at the time of this call. Both lengths are overwritten, so both must have been
// read: one that was not is still 0.
void TppPrinterSetup::ApplyLegacyPaperSize() {
  std::lock_guard guard(FLock);
  FPageDef->mmHeight = ppToMMThousandths(FUnits, ppVertical, nullptr, FLegacyPaperHeight);
  FPageDef->mmWidth = ppToMMThousandths(FUnits, ppHorizontal, nullptr, FLegacyPaperWidth);
}

// Plain fields and job settings.

std::string TppPrinterSetup::GetBinName() const {
  std::lock_guard guard(FLock);
  return FBinName;
}

void TppPrinterSetup::SetBinName(const std::string& aValue) {
  std::lock_guard guard(FLock);
  // "Current" is accepted as another word for the default bin and is stored as "Default".
  std::string name = aValue == "Current" ? kDefault : aValue;
  if (name == FBinName) return;
  FBinName = name;
  PrinterChanged();
}

void TppPrinterSetup::SetCollation(bool aValue) {
  std::lock_guard guard(FLock);
  if (aValue == FCollation) return;
  FCollation = aValue;
  PrinterChanged();
}

void TppPrinterSetup::SetCopies(int32_t aValue) {
  std::lock_guard guard(FLock);
  // Zero and negative counts are ignored, so FCopies keeps its last positive value.
  if (aValue <= 0 || aValue == FCopies) return;
  FCopies = aValue;
  PrinterChanged();
}

std::string TppPrinterSetup::GetDocumentName() const {
  std::lock_guard guard(FLock);
  return FDocumentName;
}

void TppPrinterSetup::SetDocumentName(const std::string& aValue) {
  std::lock_guard guard(FLock);
  if (aValue == FDocumentName) return;
  FDocumentName = aValue;
  PrinterChanged();
}

void TppPrinterSetup::SetDuplex(TppDuplexType aValue) {
  std::lock_guard guard(FLock);
  if (aValue == FDuplex) return;
  FDuplex = aValue;
  PrinterChanged();
}

std::string TppPrinterSetup::GetOutputFileName() const {
  std::lock_guard guard(FLock);
  return FOutputFileName;
}

// Unlike the other job settings, a new file name raises no event.
void TppPrinterSetup::SetOutputFileName(const std::string& aValue) {
  std::lock_guard guard(FLock);
  FOutputFileName = aValue;
}

std::string TppPrinterSetup::GetPrinterName() const {
  std::lock_guard guard(FLock);
  return FPrinterName;
}

// Geometry.

float TppPrinterSetup::GetMarginBottom() const {
  std::lock_guard guard(FLock);
  return FromMM(FPageDef->mmMarginBottom, ppVertical);
}
float TppPrinterSetup::GetMarginLeft() const {
  std::lock_guard guard(FLock);
  return FromMM(FPageDef->mmMarginLeft, ppHorizontal);
}
float TppPrinterSetup::GetMarginRight() const {
  std::lock_guard guard(FLock);
  return FromMM(FPageDef->mmMarginRight, ppHorizontal);
}
float TppPrinterSetup::GetMarginTop() const {
  std::lock_guard guard(FLock);
  return FromMM(FPageDef->mmMarginTop, ppVertical);
}
float TppPrinterSetup::GetPaperHeight() const {
  std::lock_guard guard(FLock);
  return FromMM(FPageDef->mmHeight, ppVertical);
}
float TppPrinterSetup::GetPaperWidth() const {
  std::lock_guard guard(FLock);
  return FromMM(FPageDef->mmWidth, ppHorizontal);
}
float TppPrinterSetup::GetPrintableHeight() const {
  std::lock_guard guard(FLock);
  return FromMM(FPageDef->GetmmPrintableHeight(), ppVertical);
}
float TppPrinterSetup::GetPrintableWidth() const {
  std::lock_guard guard(FLock);
  return FromMM(FPageDef->GetmmPrintableWidth(), ppHorizontal);
}

// Shared by the four margin setters; the member pointer picks the field. Negative values are
// ignored. Half an inch, for example, goes into the scratch page as about 12700 microns, and only
// this one field is copied back once the handler allows it.
void TppPrinterSetup::SetMargin(int32_t TppPageDef::*aField, float aValue, int aDirection) {
  std::lock_guard guard(FLock);
  if (aValue < 0) return;
  FScratchPageDef->Assign(FPageDef.get());
  (*FScratchPageDef).*aField = ToMM(aValue, aDirection);
  if (!PageDefChanging()) return;
  (*FPageDef).*aField = (*FScratchPageDef).*aField;
  PageDefChanged();
}

void TppPrinterSetup::SetMarginBottom(float aValue) { SetMargin(&TppPageDef::mmMarginBottom, aValue, ppVertical); }
void TppPrinterSetup::SetMarginLeft(float aValue) { SetMargin(&TppPageDef::mmMarginLeft, aValue, ppHorizontal); }
void TppPrinterSetup::SetMarginRight(float aValue) { SetMargin(&TppPageDef::mmMarginRight, aValue, ppHorizontal); }
void TppPrinterSetup::SetMarginTop(float aValue) { SetMargin(&TppPageDef::mmMarginTop, aValue, ppVertical); }

void TppPrinterSetup::SetPaperLength(float aValue, bool aWidth) {
  std::lock_guard guard(FLock);
  // Lengths read from a template are kept as they come, without conversion or events, until
  // ApplyLegacyPaperSize turns them into microns.
  if (OwnerInState(TComponentStateItem::csReading)) {
    (aWidth ? FLegacyPaperWidth : FLegacyPaperHeight) = aValue;
    return;
  }
  if (aValue < 0) return;
  FScratchPageDef->Assign(FPageDef.get());
  if (aWidth)
    FScratchPageDef->mmWidth = ToMM(aValue, ppHorizontal);
  else
    FScratchPageDef->mmHeight = ToMM(aValue, ppVertical);
  if (!PageDefChanging()) return;
  FPageDef->mmWidth = FScratchPageDef->mmWidth;
  FPageDef->mmHeight = FScratchPageDef->mmHeight;
  // Must follow the copying, since the getters read the real page. A size that fits a listed paper
  // takes that paper's name; any other becomes "Custom".
  FPaperName = FindPaperNameBySize(GetPaperWidth(), GetPaperHeight());
  PageDefChanged();
}

void TppPrinterSetup::SetPaperWidth(float aValue) { SetPaperLength(aValue, true); }
void TppPrinterSetup::SetPaperHeight(float aValue) { SetPaperLength(aValue, false); }

// Turning the page swaps width and height while each margin stays at its side: 210000 by 297000
// becomes 297000 by 210000. The paper name needs no change, as the lookups by size undo the turn.
// Edits a handler makes to the scratch page are not taken over, because the real page is swapped
// by itself.
void TppPrinterSetup::SetOrientation(TPrinterOrientation aValue) {
  std::lock_guard guard(FLock);
  if (aValue == FOrientation) return;
  FScratchPageDef->Assign(FPageDef.get());
  std::swap(FScratchPageDef->mmWidth, FScratchPageDef->mmHeight);
  if (!PageDefChanging()) return;
  FOrientation = aValue;
  std::swap(FPageDef->mmWidth, FPageDef->mmHeight);
  PageDefChanged();
}

// The stored microns do not depend on the units. An active setup still derives its size again, for
// a named paper from the printer's lists, and then raises only OnPageDefChange, with no chance to
// refuse.
void TppPrinterSetup::SetUnits(TppUnitType aValue) {
  std::lock_guard guard(FLock);
  if (aValue == FUnits) return;
  FUnits = aValue;
  if (!GetActive()) return;
  float width = GetPaperWidth();
  float height = GetPaperHeight();
  // Width and height already hold the current size in the new units, which remains if the printer
  // does not list the paper.
  if (FPaperName != kCustom) GetPaperDimensions(FPaperName, width, height);
  FPageDef->mmWidth = ToMM(width, ppHorizontal);
  FPageDef->mmHeight = ToMM(height, ppVertical);
  PageDefChanged();
}

// Papers.

std::string TppPrinterSetup::GetPaperName() const {
  // A paper code read from a template is resolved here, at the first request for the name, and is
  // tried only once. If the printer does not list the code, the stored name stands.
  if (FPendingPaperSize != 0) {
    std::string name = GetPaperNameForCode(FPendingPaperSize);
    if (!name.empty()) FPaperName = name;
    FPendingPaperSize = 0;
  }
  if (FPaperName == kCustom) FPaperName = FindPaperNameBySize(GetPaperWidth(), GetPaperHeight());
  return FPaperName;
}

void TppPrinterSetup::SetPaperName(const std::string& aValue) {
  std::lock_guard guard(FLock);
  // The name alone is stored here; the size is left as it is.
  if (!GetActive() || aValue == kCustom) {
    FPaperName = aValue;
    return;
  }
  // Called for its side effect: it uses up a pending paper code, which would otherwise replace the
  // new name at the next GetPaperName.
  GetPaperName();
  // The orientation must be set before GetPaperDimensions, which swaps the listed portrait size
  // for landscape: an envelope listed as 1050 by 2410 tenths of a millimetre comes out 2410 wide
  // and 1050 high.
  if (aValue.find("Envelope") != std::string::npos) FOrientation = TPrinterOrientation::poLandscape;
  float width = GetPaperWidth();
  float height = GetPaperHeight();
  GetPaperDimensions(aValue, width, height);
  FScratchPageDef->Assign(FPageDef.get());
  FScratchPageDef->mmWidth = ToMM(width, ppHorizontal);
  FScratchPageDef->mmHeight = ToMM(height, ppVertical);
  if (!PageDefChanging()) return;
  FPaperName = aValue;
  FPageDef->mmWidth = FScratchPageDef->mmWidth;
  FPageDef->mmHeight = FScratchPageDef->mmHeight;
  PageDefChanged();
}

// Answers 0 without a printer entry and DMPAPER_USER (256) when no listed code belongs to the
// paper; SetPrinterName treats both as no code to carry over.
int TppPrinterSetup::GetPaperSize() const {
  std::lock_guard guard(FLock);
  TppPrinterInfo* info = GetPrinterInfo();
  if (!info) return 0;
  TppPrinterCapabilities* caps = info->GetCapabilities();
  int index = ppIndexOfName(caps->PaperNames, FPaperName);
  if (index <= 0) index = ppIndexOfName(caps->PaperNames, FindPaperNameBySize(GetPaperWidth(), GetPaperHeight()));
  if (index < 0 || index >= static_cast<int>(caps->PaperCodes.size())) return DMPAPER_USER;
  return ToInt(caps->PaperCodes[index]);
}

// Codes are listed as decimal text, so 9 is searched as "9", and the name at the same position is
// the answer. An unlisted code gives an empty text.
std::string TppPrinterSetup::GetPaperNameForCode(int aCode) const {
  std::lock_guard guard(FLock);
  TppPrinterInfo* info = GetPrinterInfo();
  if (!info) return "";
  TppPrinterCapabilities* caps = info->GetCapabilities();
  auto it = std::find(caps->PaperCodes.begin(), caps->PaperCodes.end(), std::to_string(aCode));
  size_t index = it - caps->PaperCodes.begin();
  return it != caps->PaperCodes.end() && index < caps->PaperNames.size() ? caps->PaperNames[index] : "";
}

// Leaves both arguments untouched when the printer or the paper is not found, so callers fill them
// with the current size first. The lists are portrait: in landscape 2100 by 2970 is answered as
// 2970 wide and 2100 high, in the current units.
void TppPrinterSetup::GetPaperDimensions(const std::string& aName, float& aWidth, float& aHeight) const {
  std::lock_guard guard(FLock);
  TppPrinterInfo* info = GetPrinterInfo();
  if (!info) return;
  TppPrinterCapabilities* caps = info->GetCapabilities();
  int index = ppIndexOfName(caps->PaperNames, aName);
  if (index < 0 || index >= static_cast<int>(caps->PaperWidths.size())) return;
  int w = ToInt(caps->PaperWidths[index]);
  int h = index < static_cast<int>(caps->PaperHeights.size()) ? ToInt(caps->PaperHeights[index]) : 0;
  if (FOrientation == TPrinterOrientation::poLandscape) std::swap(w, h);
  TppPrinter* printer = GetPrinter();
  aWidth = ppTenthMMToUnits(w, FUnits, ppHorizontal, printer);
  aHeight = ppTenthMMToUnits(h, FUnits, ppVertical, printer);
}

// Turns a landscape size back to portrait before comparing, as the lists are portrait.
std::string TppPrinterSetup::FindPaperNameBySize(float aWidth, float aHeight) const {
  std::lock_guard guard(FLock);
  TppPrinterInfo* info = GetPrinterInfo();
  if (!info) return FPaperName;
  TppPrinter* printer = GetPrinter();
  bool landscape = FOrientation == TPrinterOrientation::poLandscape;
  int sw = ppUnitsToTenthMM(FUnits, ppHorizontal, printer, landscape ? aHeight : aWidth);
  int sh = ppUnitsToTenthMM(FUnits, ppVertical, printer, landscape ? aWidth : aHeight);
  TppPrinterCapabilities* caps = info->GetCapabilities();
  size_t count = std::min(caps->PaperWidths.size(), caps->PaperHeights.size());
  for (size_t i = 0; i < count; ++i) {
    // Both lengths may be off by up to 10 tenths, one millimetre, and the first match wins. A page
    // of 2160 by 2790 thus matches a paper listed as 2159 by 2794.
    if (std::abs(ToInt(caps->PaperHeights[i]) - sh) <= 10 && std::abs(ToInt(caps->PaperWidths[i]) - sw) <= 10)
      return i < caps->PaperNames.size() ? caps->PaperNames[i] : kCustom;
  }
  return kCustom;
}

// Printer and bins.

void TppPrinterSetup::SetPrinterName(const std::string& aValue) {
  std::lock_guard guard(FLock);
  std::string name = aValue == "Current" ? kDefault : aValue;
  // Must be read before the printer changes, as the code comes from the old printer's lists.
  int oldCode = GetActive() ? GetPaperSize() : 0;
  TppPrinterList* list = ppGetPrinterList();
  TppPrinterInfo* info = list->FindPrinter(name);
  if (!info) return;
  // "Default" is kept as such, so the setup goes on following the default printer. Any other name
  // is replaced by the list's own; since FindPrinter answers an unknown name with the default
  // printer, that printer's name is then stored.
  FPrinterName = ppEqualText(name, kDefault) ? name : info->ListName();
  FPrinterInfo = info;
  FPrinterInfoGeneration = list->Generation();
  if (!GetActive()) return;
  // Carries the paper over by code, because printers may name the same paper differently. Without
  // a usable code, or if the new printer lacks it, the name is found by size; the page's lengths
  // do not change either way.
  std::string paper = oldCode == 0 || oldCode == DMPAPER_USER ? "" : GetPaperNameForCode(oldCode);
  FPaperName = paper.empty() ? FindPaperNameBySize(GetPaperWidth(), GetPaperHeight()) : paper;
  PrinterChanged();
}

// Resolves "Default" to the default printer the list already knows, without asking the system
// again. The comparisons of two setups rely on this.
std::string TppPrinterSetup::GetPrinterDescription() const {
  std::lock_guard guard(FLock);
  return FPrinterName == kDefault ? ppGetPrinterList()->DefaultPrinterName() : FPrinterName;
}

TppStringList TppPrinterSetup::GetPrinterNames() const { return ppGetPrinterList()->PrinterNames(); }

TppStringList TppPrinterSetup::GetPaperNames() const {
  std::lock_guard guard(FLock);
  TppPrinterInfo* info = GetPrinterInfo();
  // With no printer entry the names come from the shared "No Printer Installed" information, so
  // callers need not handle a missing printer.
  return (info ? info : ppGetNoPrinterInfo())->GetCapabilities()->PaperNames;
}

TppStringList TppPrinterSetup::GetBinNames() const {
  std::lock_guard guard(FLock);
  TppPrinterInfo* info = GetPrinterInfo();
  return (info ? info : ppGetNoPrinterInfo())->GetCapabilities()->BinNames;
}

// Answers the driver's bin number at the position of the bin name, or -1 for the default bin, an
// unlisted name or no printer.
int TppPrinterSetup::GetBin() const {
  std::lock_guard guard(FLock);
  TppPrinterInfo* info = GetPrinterInfo();
  if (!info || FBinName == kDefault) return -1;
  TppPrinterCapabilities* caps = info->GetCapabilities();
  int index = ppIndexOfName(caps->BinNames, FBinName);
  if (index < 0 || index >= static_cast<int>(caps->BinNumbers.size())) return -1;
  return ToInt(caps->BinNumbers[index]);
}

// Streaming

namespace {

// Paper lengths in microns beyond 100 m are no paper; that limit keeps every
// sum of a page's lengths far inside the range of the engine's integers.
constexpr long double kMaxLength = 100'000'000;

int32_t ReadLength(TReader& aReader) {
  const long double value = std::trunc(aReader.ReadFloat());
  // Written as a negated range test so that a NaN, which fails every comparison, is refused too.
  // Truncation comes first: 6350.7 is read as 6350.
  if (!(value >= 0 && value <= kMaxLength)) throw EReadError(SInvalidPropertyValue);
  return static_cast<int32_t>(value);
}

}  // namespace

// Streams the lengths as exact microns, independent of the units, in place of the floating-point
// properties, which are marked as not stored.
void TppPrinterSetup::DefineProperties(TFiler& aFiler) {
  TPersistent::DefineProperties(aFiler);
  auto length = [&](const char* aName, int32_t TppPageDef::*aField) {
    aFiler.DefineProperty(
        aName,
        // Old templates stored floating-point lengths; they are cut to whole microns.
        [this, aField](TReader& aReader) { (*FPageDef).*aField = ReadLength(aReader); },
        [this, aField](TWriter& aWriter) { aWriter.WriteInteger((*FPageDef).*aField); }, true);
  };
  length("mmMarginBottom", &TppPageDef::mmMarginBottom);
  length("mmMarginLeft", &TppPageDef::mmMarginLeft);
  length("mmMarginRight", &TppPageDef::mmMarginRight);
  length("mmMarginTop", &TppPageDef::mmMarginTop);
  length("mmPaperHeight", &TppPageDef::mmHeight);
  length("mmPaperWidth", &TppPageDef::mmWidth);
  // Reading only notes the code, so loading needs no printer; GetPaperName resolves it later, and
  // 0 means that none is pending. Writing takes the code from GetPaperSize, which may have to read
  // the printer's capabilities.
  aFiler.DefineProperty(
      "PaperSize", [this](TReader& aReader) { FPendingPaperSize = static_cast<uint16_t>(aReader.ReadInteger()); },
      [this](TWriter& aWriter) { aWriter.WriteInteger(static_cast<uint16_t>(GetPaperSize())); }, true);
}
