/*
 * Holds the settings of a 1-D barcode component, checks its data against the rules of the chosen
 * barcode type and sizes the component to the symbol. A change to the data or to a setting such as
 * the bar width leads to AdjustSize, which fills a draw command through PropertiesToDrawCommand,
 * measures it and takes over its size. PropertiesToDrawCommand validates the data too, so refusals
 * surface there as well as in the setters, through ShowError. FUpdateCount holds back measuring
 * while several settings change together, and AdjustSize does nothing while loading. The
 * data-bound variant feeds the same path with a field's value.
 */
#include "report/components/ppBarCode.h"

#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/graphics/Bitmap.h"
#include "report/data/ppDataPipeline.h"
#include "report/model/ppDeviceCanvas.h"
#include "report/model/ppDisplayFormat.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppResourceManager.h"
#include "report/model/ppUnits.h"

using C = TppCustomBarCode;
using T = TppBarCodeType;

// BarWidth and WideBarRatio are marked Stored(false) because DefineProperties writes them itself,
// under the names mmBarWidth and mmWideBarRatio.
IMPLEMENT_CLASSINFO(TppCustomBarCode,
                    (TClassInfo::Define<TppCustomBarCode, TppCustomComponent>("TppCustomBarCode")
                         .Property("AddOnCode", &C::GetAddOnCode, &C::SetAddOnCode)
                         .Property("Alignment", &TppPrintable::GetAlignment, &TppPrintable::SetAlignment)
                         .Default(TAlignment::taLeftJustify)
                         .Property("Anchors", &TppComponent::GetAnchors, &TppComponent::SetAnchors)
                         .Default(TppAnchors{TppAnchorType::atLeft, TppAnchorType::atTop})
                         .Property("AutoEncode", &C::GetAutoEncode, &C::SetAutoEncode).Default(false)
                         .Property("AutoSize", &TppPrintable::GetAutoSize, &TppPrintable::SetAutoSize).Default(true)
                         .Property("AutoSizeFont", &C::GetAutoSizeFont, &C::SetAutoSizeFont).Default(true)
                         .Property("BarCodeType", &C::GetBarCodeType, &C::SetBarCodeType)
                         .Property("BarColor", &C::GetBarColor, &C::SetBarColor)
                         .Idents(&ColorToIdent, &IdentToColor)
                         .Property("BarWidth", &C::GetBarWidth, &C::SetBarWidth).Stored(false)
                         .Property("BearerBars", &C::GetBearerBars, &C::SetBearerBars).Default(false)
                         .Property("Border", &TppPrintable::GetBorder, &TppPrintable::SetBorder)
                         .Property("CalcCheckDigit", &C::GetCalcCheckDigit, &C::SetCalcCheckDigit).Default(true)
                         .Property("Color", &TppPrintable::GetColor, &TppPrintable::SetColor)
                         .Idents(&ColorToIdent, &IdentToColor)
                         .Default(clWhite)
                         .Property("Font", &TppPrintable::GetFont, &TppPrintable::SetFont)
                         .Event("OnDrawCommandClick", &TppPrintable::OnDrawCommandClick)
                         .Event("OnDrawCommandCreate", &TppPrintable::OnDrawCommandCreate)
                         .Property("Orientation", &C::GetOrientation, &C::SetOrientation)
                         .Default(TppBarCodeOrientation::orLeftToRight)
                         .Property("PrintHumanReadable", &C::GetPrintHumanReadable, &C::SetPrintHumanReadable)
                         .Default(true)
                         .Property("ReprintOnOverFlow", &TppPrintable::GetReprintOnOverFlow,
                                   &TppPrintable::SetReprintOnOverFlow)
                         .Default(false)
                         .Property("Transparent", &TppPrintable::GetTransparent, &TppPrintable::SetTransparent)
                         .Default(false)
                         .Property("Visible", &TppPrintable::GetVisible, &TppPrintable::SetVisible).Default(true)
                         .Property("WideBarRatio", &C::GetWideBarRatio, &C::SetWideBarRatio).Stored(false)
                         .Property("Height", &TppPrintable::GetHeight, &TppPrintable::SetHeight).Stored(false)
                         .Property("Left", &TppPrintable::GetLeft, &TppPrintable::SetLeft).Stored(false)
                         .Property("Top", &TppPrintable::GetTop, &TppPrintable::SetTop).Stored(false)
                         .Property("Width", &TppPrintable::GetWidth, &TppPrintable::SetWidth).Stored(false)))

IMPLEMENT_CLASSINFO(TppBarCode, (TClassInfo::Define<TppBarCode, TppCustomBarCode>("TppBarCode")
                                     .Property("Data", &C::GetDataText, &C::SetData)))

IMPLEMENT_CLASSINFO(TppDBBarCode,
                    (TClassInfo::Define<TppDBBarCode, TppCustomBarCode>("TppDBBarCode")
                         .Property("DataField", &TppPrintable::GetDataField, &TppPrintable::SetDataField)
                         .Property("DataPipeline", &TppPrintable::DataPipeline, &TppPrintable::SetDataPipeline)))

namespace {

// An empty string counts as digits; ValidateData turns empty text away before CheckData gets here.
bool IsDigits(const std::string& aText) {
  for (char c : aText)
    if (c < '0' || c > '9') return false;
  return true;
}

// Lower-case letters pass as well. '*' does not, since CheckData accepts it by position.
bool IsCode39(char c) {
  return c == ' ' || c == '$' || c == '%' || c == '+' || c == '-' || c == '.' || c == '/' || (c >= '0' && c <= '9') ||
         (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsCodabarStartStop(char c) { return (c >= 'A' && c <= 'D') || (c >= 'a' && c <= 'd'); }

// Accepts the start and stop letters at any position; CheckData tests separately where they stand.
bool IsCodabar(char c) {
  return c == '$' || c == '+' || c == '-' || c == '.' || c == '/' || c == ':' || (c >= '0' && c <= '9') ||
         IsCodabarStartStop(c);
}

// The language text, or the built-in one where the language has none.
std::string Message(int aString, const char* aBuiltIn) {
  const std::string text = ppLoadStr(aString);
  return text.empty() ? std::string(aBuiltIn) : text;
}

// One inch is 25400 thousandths of a millimeter, so 0.01 inch gives 254, the initial FBarWidth.
int32_t InchesToMicrons(float aInches) { return ppToMMThousandths(TppUnitType::utInches, ppHorizontal, nullptr, aInches); }

// The message of the first check the data fails for its type; empty when it passes.
std::string CheckData(T aType, const std::string& aText, bool aCalcCheckDigit) {
  // The text must not be empty, because the Codabar case reads its first and last characters.
  // ValidateData makes sure of that.
  const std::size_t n = aText.size();
  // Fixed-length types take either the bare digits or the digits with their check digit. UPC-A
  // passes 11 here: 12 characters fit in either case, 11 only while the check digit is calculated,
  // and 10 or 13 return the length message. Length is tested before content, so "12A" is reported
  // for its length and not for its letter.
  auto fixed = [&](std::size_t aDigits, int aLength, int aWithoutCheck, int aNumeric) -> std::string {
    if (n != aDigits && n != aDigits + 1) return ppLoadStr(aLength);
    if (n == aDigits && !aCalcCheckDigit) return ppLoadStr(aWithoutCheck);
    if (!IsDigits(aText)) return ppLoadStr(aNumeric);
    return {};
  };
  switch (aType) {
    case T::bcUPC_A: return fixed(11, 438, 439, 440);
    case T::bcUPC_E: return fixed(6, 648, 649, 650);
    case T::bcEAN_13: return fixed(12, 431, 432, 433);
    case T::bcEAN_8: return fixed(7, 645, 646, 647);
    case T::bcInt2of5:
      if (!IsDigits(aText)) return ppLoadStr(434);
      // Digits are encoded in pairs, so an odd count is accepted only when a calculated check
      // digit can make it even: "123" passes with the option on and fails with it off.
      if (n % 2 == 1 && !aCalcCheckDigit) return Message(435, "Interleaved 2 of 5 must have an even number of digits");
      return {};
    // Nothing is refused at this point; a failure to encode Code 128 data is picked up later by
    // NoteEncoding.
    case T::bcCode128: return {};
    case T::bcCode39:
      for (std::size_t i = 0; i < n; ++i) {
        // A '*' is accepted only as the first or last character: "*AB*" passes, while "A*B" fails
        // at index 1.
        const bool end = i == 0 || i + 1 == n;
        if (!IsCode39(aText[i]) && !(end && aText[i] == '*'))
          return Message(430, "Code 39 barcodes can only contain \"A\"-\"Z\", \"0\"-\"9\", \"$\", \"%\", \"+\", \"-\", "
                              "\".\", \"/\" or \" \"");
      }
      return {};
    case T::bcPostnet:
      for (char c : aText)
        if ((c < '0' || c > '9') && c != '-') return ppLoadStr(436);
      return {};
    case T::bcFIM:
      // The length test comes first, so aText[0] is read only when there is exactly one character.
      if (n != 1 || std::string("ABCabc").find(aText[0]) == std::string::npos) return ppLoadStr(651);
      return {};
    case T::bcCodabar:
      for (char c : aText)
        if (!IsCodabar(c)) return ppLoadStr(652);
      if (!IsCodabarStartStop(aText.front()) || !IsCodabarStartStop(aText.back()))
        return Message(653, "A Codabar symbol must start and end with A, B, C, or D");
      // Both ends are known to be start or stop letters by now, so the search covers what lies
      // between them: "A1B2C" fails at index 2.
      for (std::size_t i = 1; i + 1 < n; ++i)
        if (IsCodabarStartStop(aText[i])) return ppLoadStr(654) + " " + ppLoadStr(655);
      return {};
    case T::bcMSI:
      if (!IsDigits(aText)) return "MSI Barcodes must be numeric";
      return {};
  }
  return {};
}

}  // namespace

// TppCustomBarCode

TppCustomBarCode::TppCustomBarCode(TComponent* aOwner) : TppCustomComponent(aOwner) {
  // The raised count makes AdjustSize return at once, so the initial width, height and auto-size
  // are set without measuring a symbol.
  BeginUpdate();
  SetDrawCommandClass(&TppDrawBarCode::ClassInfo());
  TppPrintable::SetColor(clWhite);
  GetFont()->SetName("Courier New");
  SetmmWidth(InchesToMicrons(1.53f));
  SetmmHeight(InchesToMicrons(0.5083f));
  InitAutoSize(true);
  // Cleared directly and not through EndUpdate, which would measure the symbol or send a change
  // notice from inside the constructor.
  FUpdateCount = 0;
}

TppCustomBarCode::~TppCustomBarCode() = default;

// Shared path of setters whose value can alter the symbol's frame. An unchanged value returns
// before any notice. Otherwise the change is announced under aName while the field still holds the
// old value, and PropertyChanged comes last, after AdjustSize has had its chance to resize the
// component.
template <class V>
void TppCustomBarCode::SetInFrame(V& aField, const V& aValue, const char* aName) {
  if (aField == aValue) return;
  BeforePropertyChange(aName);
  aField = aValue;
  AdjustSize();
  PropertyChanged();
}

void TppCustomBarCode::ShowError(const std::string& aMessage) {
  FErrorMessage = aMessage;
  if (IsReadingOrLoading() || NotificationsSuppressed() || Printing()) return;
  Application::MessageBox(aMessage, Application::Title(), MB_OK | MB_ICONINFORMATION);
}

std::string TppCustomBarCode::GetData() { return FData; }

// Each sample has to pass CheckData under the current check-digit setting, since ApplyBarCodeType
// marks it valid without testing it. UPC-A therefore gets 11 digits when the check digit is
// calculated and 12 when it is not, while the EAN samples already include theirs and pass both
// ways.
std::string TppCustomBarCode::GetDefaultData() const {
  switch (FBarCodeType) {
    case T::bcUPC_A: return FCalcCheckDigit ? "01234567890" : "012345678905";
    case T::bcUPC_E: return FCalcCheckDigit ? "012345" : "0123456";
    case T::bcEAN_13: return "0012345678905";
    case T::bcEAN_8: return "20123451";
    case T::bcInt2of5: return FCalcCheckDigit ? "0123456789" : "01234567";
    // Starts in code set C for the digits and switches to set B for the letters.
    case T::bcCode128: return std::string{ppCode128::StartC} + "1234" + ppCode128::CodeB + " abcd";
    case T::bcCode39: return IsDataAware() ? "DBBarCode" : "BarCode";
    case T::bcPostnet: return "012345678";
    case T::bcFIM: return "A";
    case T::bcCodabar: return "A01234B";
    case T::bcMSI: return "0139725";
  }
  return {};
}

// Empty text is refused without a message and leaves ErrorMessage as it was. A pass clears the
// message, a failure stores a new one through ShowError. FDataValid is not touched here; callers
// that need it assign the result.
bool TppCustomBarCode::ValidateData(const std::string& aText) {
  if (aText.empty()) return false;
  const std::string message = CheckData(FBarCodeType, aText, FCalcCheckDigit);
  if (message.empty()) {
    FErrorMessage.clear();
    return true;
  }
  ShowError(message);
  return false;
}

// The raised update count covers ApplyBarCodeType, whose setters would otherwise measure the
// symbol while the type is half applied. EndUpdate then measures it once.
void TppCustomBarCode::SetBarCodeType(TppBarCodeType aValue) {
  if (aValue == FBarCodeType) return;
  BeforePropertyChange("BarCodeType");
  BeginUpdate();
  try {
    ApplyBarCodeType(aValue);
  } catch (...) {
    // The count has to come down on failure too, or AdjustSize would stay blocked from then on.
    EndUpdate();
    PropertyChanged();
    throw;
  }
  EndUpdate();
  PropertyChanged();
}

// The type's sample data, bar width and the settings it needs.
void TppCustomBarCode::ApplyBarCodeType(TppBarCodeType aValue) {
  // Stored first, because GetDefaultData and SetAutoEncode below look at the new type;
  // SetAutoEncode(true) does nothing for a type other than Code 128.
  FBarCodeType = aValue;
  // While loading, the data and options come from the stream, and the presets of the type must not
  // overwrite them.
  if (IsReadingOrLoading()) return;
  FData = GetDefaultData();
  FDataValid = true;
  FErrorMessage.clear();
  if (aValue == T::bcPostnet || aValue == T::bcFIM) {
    SetAutoSize(true);
    SetPrintHumanReadable(false);
  }
  if (ppIsUPCEAN(aValue)) FAutoSizeFont = true;
  if (aValue == T::bcCode128) SetAutoEncode(true);
  float inches = 0.01f;
  switch (aValue) {
    case T::bcInt2of5: inches = 0.015f; break;
    case T::bcPostnet: inches = 0.02f; break;
    case T::bcFIM: inches = 0.031f; break;
    default: inches = ppIsUPCEAN(aValue) ? 0.013f : 0.01f; break;
  }
  // The presets are in inches: 0.015 for Interleaved 2 of 5 becomes 381 thousandths of a
  // millimeter.
  FBarWidth = InchesToMicrons(inches);
  AdjustSize();
}

// Calls nest: only the one that brings the count to zero acts, and a surplus call cannot push it
// below zero. AdjustSize ends with the change notice itself, so NotifyChange is called here only
// when auto-size is off.
void TppCustomBarCode::EndUpdate() {
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount > 0) return;
  if (GetAutoSize())
    AdjustSize();
  else
    NotifyChange();
}

void TppCustomBarCode::SetAddOnCode(const std::string& aValue) {
  if (aValue == FAddOnCode) return;
  if (IsReadingOrLoading()) {
    FAddOnCode = aValue;
    return;
  }
  // Clearing is allowed for every type, so a supplement left over from a UPC or EAN code can still
  // be removed after the type has changed.
  if (!aValue.empty() && !ppIsUPCEAN(FBarCodeType)) return ShowError(ppLoadStr(423));
  // Only the length is tested, 2 or 5 characters. A supplement that is not digits is noticed when
  // the symbol is encoded and reported through NoteEncoding.
  if (aValue.size() != 0 && aValue.size() != 2 && aValue.size() != 5) return ShowError(ppLoadStr(424));
  SetInFrame(FAddOnCode, aValue, "AddOnCode");
}

void TppCustomBarCode::SetAutoEncode(bool aValue) {
  if (IsReadingOrLoading()) {
    FAutoEncode = aValue;
    return;
  }
  // Turning this on for another type is ignored without a message; turning it off works for every
  // type.
  if (aValue && FBarCodeType != T::bcCode128) return;
  SetInFrame(FAutoEncode, aValue, "AutoEncode");
}

void TppCustomBarCode::SetAutoSize(bool aValue) {
  if (!aValue && (FBarCodeType == T::bcPostnet || FBarCodeType == T::bcFIM) && !IsReadingOrLoading())
    return ShowError(ppLoadStr(425));
  TppCustomComponent::SetAutoSize(aValue);
}

void TppCustomBarCode::SetAutoSizeFont(bool aValue) {
  if (!aValue && ppIsUPCEAN(FBarCodeType) && !IsReadingOrLoading()) return ShowError(ppLoadStr(426));
  SetInFrame(FAutoSizeFont, aValue, "AutoSizeFont");
}

void TppCustomBarCode::SetBarColor(TColor aValue) {
  if (aValue == FBarColor) return;
  BeforePropertyChange("BarColor");
  // Bars and text share one color. The field is stored before the font is touched, so a
  // FontChanged that follows finds the two equal and does not call back here.
  FBarColor = aValue;
  if (GetFont()->GetColor() != aValue) GetFont()->SetColor(aValue);
  NotifyChange();
  PropertyChanged();
}

float TppCustomBarCode::GetBarWidth() const { return MMThousandthsToUnits(FBarWidth, Units(), ppHorizontal); }

void TppCustomBarCode::SetBarWidth(float aValue) {
  // The limits are compared in thousandths of a millimeter, so they hold alike in every report
  // unit: 0.01 inch becomes 254, between the bounds of about 102 and 2540.
  const int32_t microns = UnitsToMMThousandths(aValue, Units(), ppHorizontal);
  if (!IsReadingOrLoading()) {
    // The limits as the view shows them, to four decimals.
    auto limit = [this](float aInches) {
      return std::round(MMThousandthsToUnits(InchesToMicrons(aInches), Units(), ppHorizontal) * 1e4) / 1e4;
    };
    if (microns < InchesToMicrons(0.004f)) return ShowError(ppLoadStrFormat(427, {limit(0.004f)}));
    if (microns > InchesToMicrons(0.1f)) return ShowError(ppLoadStrFormat(428, {limit(0.1f)}));
  }
  SetInFrame(FBarWidth, microns, "BarWidth");
}

void TppCustomBarCode::SetBearerBars(bool aValue) {
  if (aValue && FBarCodeType != T::bcInt2of5 && !IsReadingOrLoading()) return ShowError(ppLoadStr(429));
  SetInFrame(FBearerBars, aValue, "BearerBars");
}

void TppCustomBarCode::SetCalcCheckDigit(bool aValue) {
  if (aValue == FCalcCheckDigit) return;
  BeforePropertyChange("CalcCheckDigit");
  FCalcCheckDigit = aValue;
  if (IsReadingOrLoading()) return;
  // The setting decides which lengths are allowed, so unchanged data can become invalid: 11 UPC-A
  // digits pass with the option on and fail with it off.
  FDataValid = ValidateData(FData);
  AdjustSize();
  PropertyChanged();
}

void TppCustomBarCode::SetOrientation(TppBarCodeOrientation aValue) { SetInFrame(FOrientation, aValue, "Orientation"); }

void TppCustomBarCode::SetPrintHumanReadable(bool aValue) {
  SetInFrame(FPrintHumanReadable, aValue, "PrintHumanReadable");
}

// The ratio is kept as though it were a length in inches, so 3.0 is stored as 76200. Rounding to
// four decimals removes the noise of the conversion.
float TppCustomBarCode::GetWideBarRatio() const {
  return std::round(ppFromMMThousandths(FWideBarRatio, TppUnitType::utInches, ppHorizontal, nullptr) * 1e4f) / 1e4f;
}

void TppCustomBarCode::SetWideBarRatio(float aValue) {
  if (aValue == GetWideBarRatio() || aValue <= 0) return;
  FWideBarRatio = InchesToMicrons(aValue);
}

// The text is kept even when it is refused; FDataValid tells the two cases apart.
void TppCustomBarCode::SetData(const std::string& aValue) {
  if (aValue == FData) return;
  BeforePropertyChange("Data");
  FData = aValue;
  if (IsReadingOrLoading()) return;
  // Has to precede AdjustSize, whose measuring can set FDataValid back to false through
  // NoteEncoding.
  FDataValid = ValidateData(aValue);
  AdjustSize();
  // A data-aware component takes its text from a field, so a new value is not announced as a
  // changed property.
  if (!IsDataAware()) PropertyChanged();
}

void TppCustomBarCode::SetFont(const TFont* aValue) {
  // In this state the incoming font is dropped, and the component keeps the one it has.
  if (HasState(ppstDesignerCreating)) return;
  TppCustomComponent::SetFont(aValue);
}

void TppCustomBarCode::FontChanged() {
  // Counterpart of the font update in SetBarColor: a color set on the font moves to the bars, and
  // the inequality test ends the exchange.
  if (GetFont()->GetColor() != FBarColor) SetBarColor(GetFont()->GetColor());
  TppCustomComponent::FontChanged();
}

std::string TppCustomBarCode::GetDefaultPropHint() const { return ppLoadStr(694); }

void TppCustomBarCode::DefineProperties(TFiler& aFiler) {
  TppCustomComponent::DefineProperties(aFiler);
  // Both values are written as whole thousandths of a millimeter, independent of the report's
  // units; the reader accepts a float as well.
  aFiler.DefineProperty(
      "mmBarWidth", [this](TReader& r) { FBarWidth = ppReadIntegerOrFloat(r); },
      [this](TWriter& w) { w.WriteInteger(FBarWidth); }, true);
  aFiler.DefineProperty(
      "mmWideBarRatio", [this](TReader& r) { FWideBarRatio = ppReadIntegerOrFloat(r); },
      [this](TWriter& w) { w.WriteInteger(FWideBarRatio); }, true);
}

void TppCustomBarCode::AdjustSize() {
  if (IsReadingOrLoading() || FUpdateCount > 0) return;
  if (GetAutoSize()) {
    if (!FMeasuringCommand) FMeasuringCommand = std::make_unique<TppDrawBarCode>();
    PrepareDrawCommand(false, *FMeasuringCommand);
    // When the data cannot be encoded, the component keeps its previous size.
    if (FMeasuringCommand->GetCodeOK()) {
      // The command's size is the symbol's, turned, on the printer that measured it.
      FMeasuredWidth = FMeasuringCommand->GetWidth();
      FMeasuredHeight = FMeasuringCommand->GetHeight();
      SetmmBounds(mmLeft(), mmTop(), FMeasuredWidth, FMeasuredHeight);
    }
  }
  NotifyChange();
}

void TppCustomBarCode::PrepareDrawCommand(bool aScreen, TppDrawBarCode& aCommand) {
  // PropertiesToDrawCommand takes the command's position and size from PrintRect, so it must be
  // set first.
  PrintRect = TRect{0, 0, mmWidth(), mmHeight()};
  PropertiesToDrawCommand(&aCommand);
  aCommand.SetDeviceRect(TRect{0, 0, ppToScreenPixels(TppUnitType::utMMThousandths, ppHorizontal, nullptr, mmWidth()),
                               ppToScreenPixels(TppUnitType::utMMThousandths, ppVertical, nullptr, mmHeight())});
  // A screen request, or a printer that yields no canvas, falls back to a one-pixel bitmap whose
  // canvas serves only for measuring.
  TCanvas* canvas = aScreen ? nullptr : ppGetPrinterCanvas(GetPrinter());
  if (canvas) {
    aCommand.CalcSizeForCanvas(*canvas);
  } else {
    TBitmap bitmap(1, 1);
    aCommand.CalcSizeForCanvas(bitmap.Canvas());
  }
}

void TppCustomBarCode::PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) {
  TppCustomComponent::PropertiesToDrawCommand(aDrawCommand);
  auto* command = dynamic_cast<TppDrawBarCode*>(aDrawCommand);
  // Any other kind of draw command gets the base settings only.
  if (!command) return;
  command->SetAlignment(GetAlignment());
  command->SetAddOnCode(FAddOnCode);
  command->SetAutoEncode(FAutoEncode);
  command->SetAutoSize(GetAutoSize());
  command->SetAutoSizeFont(FAutoSizeFont);
  command->SetBarCodeType(FBarCodeType);
  command->SetBarColor(FBarColor);
  command->SetBarWidth(FBarWidth);
  command->SetBearerBars(FBearerBars);
  command->SetCalcCheckDigit(FCalcCheckDigit);
  command->SetColor(GetColor());
  // Read once, so that the text and its verdict belong together; in TppDBBarCode each call goes
  // back to the field.
  const std::string data = GetData();
  command->SetData(data);
  command->SetCodeOK(ValidateData(data));
  command->SetFont(GetFont());
  command->SetOrientation(FOrientation);
  command->SetPrintHumanReadable(FPrintHumanReadable);
  command->SetTransparent(GetTransparent());
  command->SetWideBarRatio(GetWideBarRatio());
  command->SetLeft(PrintRect.Left);
  command->SetTop(PrintRect.Top);
  command->SetWidth(PrintRect.Right - PrintRect.Left);
  command->SetHeight(PrintRect.Bottom - PrintRect.Top);
  // Measuring depends on the settings above, and NoteEncoding must follow it to see the message
  // the command holds afterwards.
  command->CalcSize(GetPrinter());
  NoteEncoding(*command);
}

// Data the encoders refuse (Code 128, a supplement that is not digits) is bad
// data too: the component says so, silently while the report generates.
void TppCustomBarCode::NoteEncoding(const TppDrawBarCode& aCommand) {
  if (aCommand.GetMessage().empty()) return;
  // Stays false until the data, the type or the check-digit setting changes and is judged anew.
  FDataValid = false;
  ShowError(aCommand.GetMessage());
}

// TppBarCode

TppBarCode::TppBarCode(TComponent* aOwner) : TppCustomBarCode(aOwner) { SetDefaultProp("Data", 1); }

// TppDBBarCode

std::string ppBarCodeFieldData(TppPrintable& aComponent, bool aPrinting, const std::string& aSample) {
  if (!aComponent.IsDataReady()) return aPrinting ? std::string() : aSample;
  TppDataPipeline* pipeline = aComponent.DataPipeline();
  // If the field's type cannot be looked up, the value is still read and is formatted as a string.
  TppDataType type = TppDataType::dtString;
  try {
    type = pipeline->GetFieldDataType(aComponent.GetDataField());
  } catch (const std::exception&) {
  }
  // Only these three kinds of error turn into empty text; other exceptions reach the caller.
  try {
    const Variant value = pipeline->GetFieldValue(aComponent.GetDataField());
    if (value.IsNull()) return {};
    return ppFormat("", type, value);
  } catch (const EDataError&) {
  } catch (const EConvertError&) {
  } catch (const EVariantError&) {
  }
  return {};
}

// While printing without data this gives empty text, which ValidateData refuses without a message.
std::string TppDBBarCode::GetData() { return ppBarCodeFieldData(*this, Printing(), GetDefaultData()); }

void TppDBBarCode::Notify(TppCommunicator* aSender, TppOperationType aOperation) {
  TppCustomBarCode::Notify(aSender, aOperation);
  if (aOperation != TppOperationType::opDestroyed && aOperation != TppOperationType::opDataChanged) return;
  // Copies the field's value into FData for the designer, and SetData validates and measures it.
  // Printing needs no copy, because PropertiesToDrawCommand calls GetData itself.
  if (HasState(ppstDesignShown) && !Printing()) SetData(GetData());
}

// The given text is ignored: the caption is the field's value, which is fetched again.
void TppDBBarCode::SetCaption(const std::string&) { SetData(GetData()); }

void TppDBBarCode::SetDataField(const std::string& aValue) {
  TppCustomBarCode::SetDataField(aValue);
  if (IsReadingOrLoading()) return;
  // Acts as though the pipeline had reported new data, so that the designer picks up the new
  // field's value at once.
  Notify(DataPipeline(), TppOperationType::opDataChanged);
  PropertyChanged();
}
