/*
 * Declares a barcode base that holds the symbol options and two components that differ in where
 * the text comes from. Nearly all setters go through SetOption, which announces the change, stores
 * the value and resizes. The virtual GetData and IsDataAware are the points where the data-aware
 * class departs from the fixed-text one. The base sets no text itself, so each concrete
 * constructor has to do so.
 */
#pragma once
#include <cstdint>
#include <string>

#include "report/components/ppCtrls.h"
#include "report/page/ppDraw2DBarCode.h"

// The base of 2-D barcode components: the symbol options, sized to the
// symbol whenever one changes, and copied into a 2-D barcode draw command.
class TppCustom2DBarCode : public TppCustomComponent {
  DECLARE_CLASSINFO()
public:
  explicit TppCustom2DBarCode(TComponent* aOwner = nullptr);

  // The text to encode now. Drawing code must use this and not GetDataText, which returns the
  // stored text and may lag behind the field in a data-aware barcode.
  virtual std::string GetData();
  std::string GetCaption() override;
  // Does nothing while reading or loading; Loaded makes up for it.
  void AdjustSize() override;
  void Loaded() override;
  void PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) override;

  // The last encoding failure; empty while the data encodes.
  const std::string& ErrorMessage() const { return FErrorMessage; }

  bool GetAutoScale() const { return FAutoScale; }
  void SetAutoScale(bool aValue) { SetOption(FAutoScale, aValue, "AutoScale"); }
  TColor GetBackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(TColor aValue) { SetOption(FBackgroundColor, aValue, "BackgroundColor"); }
  Tpp2DBarCodeType GetBarCodeType() const { return FBarCodeType; }
  void SetBarCodeType(Tpp2DBarCodeType aValue);
  int32_t GetBarHeight() const { return FBarHeight; }
  // Not inline like its neighbours because it also records that a template supplied the value.
  void SetBarHeight(int32_t aValue);
  int32_t GetBarWidth() const { return FBarWidth; }
  void SetBarWidth(int32_t aValue) { SetOption(FBarWidth, aValue, "BarWidth"); }
  TTextLayout GetCaptionLayout() const { return FCaptionLayout; }
  void SetCaptionLayout(TTextLayout aValue) { SetOption(FCaptionLayout, aValue, "CaptionLayout"); }
  int32_t GetCarrierCountryCode() const { return FCarrierCountryCode; }
  void SetCarrierCountryCode(int32_t aValue) { SetOption(FCarrierCountryCode, aValue, "CarrierCountryCode"); }
  const std::string& GetCarrierPostalCode() const { return FCarrierPostalCode; }
  void SetCarrierPostalCode(const std::string& aValue) { SetOption(FCarrierPostalCode, aValue, "CarrierPostalCode"); }
  int32_t GetCarrierServiceClass() const { return FCarrierServiceClass; }
  void SetCarrierServiceClass(int32_t aValue) { SetOption(FCarrierServiceClass, aValue, "CarrierServiceClass"); }
  void SetColor(TColor aValue) override;
  const std::string& GetDataText() const { return FData; }
  void SetData(const std::string& aValue);
  TStPDF417ECCLevels GetECCLevel() const { return FECCLevel; }
  void SetECCLevel(TStPDF417ECCLevels aValue) { SetOption(FECCLevel, aValue, "ECCLevel"); }
  bool GetExtendedSyntax() const { return FExtendedSyntax; }
  void SetExtendedSyntax(bool aValue) { SetOption(FExtendedSyntax, aValue, "ExtendedSyntax"); }
  long double GetHorPixelsPerMM() const { return FHorPixelsPerMM; }
  // Compared exactly, so even a tiny difference counts as a change and resizes the symbol.
  void SetHorPixelsPerMM(long double aValue) { SetOption(FHorPixelsPerMM, aValue, "HorPixelsPerMM"); }
  TStMaxiCodeMode GetMode() const { return FMode; }
  void SetMode(TStMaxiCodeMode aValue) { SetOption(FMode, aValue, "Mode"); }
  int32_t GetNumColumns() const { return FNumColumns; }
  void SetNumColumns(int32_t aValue) { SetOption(FNumColumns, aValue, "NumColumns"); }
  int32_t GetNumRows() const { return FNumRows; }
  void SetNumRows(int32_t aValue) { SetOption(FNumRows, aValue, "NumRows"); }
  bool GetPrintHumanReadable() const { return FPrintHumanReadable; }
  void SetPrintHumanReadable(bool aValue) { SetOption(FPrintHumanReadable, aValue, "PrintHumanReadable"); }
  int32_t GetQuietZone() const { return FQuietZone; }
  void SetQuietZone(int32_t aValue) { SetOption(FQuietZone, aValue, "QuietZone"); }
  bool GetRelativeBarHeight() const { return FRelativeBarHeight; }
  void SetRelativeBarHeight(bool aValue) { SetOption(FRelativeBarHeight, aValue, "RelativeBarHeight"); }
  bool GetTruncated() const { return FTruncated; }
  void SetTruncated(bool aValue) { SetOption(FTruncated, aValue, "Truncated"); }
  long double GetVerPixelsPerMM() const { return FVerPixelsPerMM; }
  void SetVerPixelsPerMM(long double aValue) { SetOption(FVerPixelsPerMM, aValue, "VerPixelsPerMM"); }

protected:
  // Depends on a virtual call: inside a constructor it answers for the class being constructed,
  // not for the final one.
  std::string DefaultData() const { return IsDataAware() ? "DB2DBarCode" : "2DBarCode"; }

private:
  // An equal value does nothing, which keeps repeated assignments from raising change notices or a
  // message box. BeforePropertyChange runs while the old value is still in place, and AdjustSize
  // runs before PropertyChanged so that listeners find the new size. Both arguments deduce V, so
  // the value must have exactly the field's type.
  template <class V>
  void SetOption(V& aField, const V& aValue, const char* aName) {
    if (aField == aValue) return;
    BeforePropertyChange(aName);
    aField = aValue;
    AdjustSize();
    PropertyChanged();
  }
  void NoteEncoding(const TppDraw2DBarCode& aCommand);

  // These initial values must match the published defaults: a property missing from a template
  // keeps what is set here. Bar height and colour are the exceptions, which Loaded handles.
  bool FAutoScale = true;
  TColor FBackgroundColor = 0xFFFFFF;
  Tpp2DBarCodeType FBarCodeType = Tpp2DBarCodeType::bcPDF417;
  // A new component starts at 8, but one loaded from a template without a bar height gets 2.
  int32_t FBarHeight = 8;
  int32_t FBarWidth = 2;
  TTextLayout FCaptionLayout = TTextLayout::tlBottom;
  int32_t FCarrierCountryCode = 0;
  std::string FCarrierPostalCode;
  int32_t FCarrierServiceClass = 0;
  // The fixed text, or in a data-aware barcode the last text taken from the field at design time.
  std::string FData;
  TStPDF417ECCLevels FECCLevel = TStPDF417ECCLevels::ecAuto;
  bool FExtendedSyntax = true;
  long double FHorPixelsPerMM = 0;
  TStMaxiCodeMode FMode = TStMaxiCodeMode::cmMode4;
  int32_t FNumColumns = 0;
  int32_t FNumRows = 0;
  bool FPrintHumanReadable = true;
  int32_t FQuietZone = 8;
  bool FRelativeBarHeight = false;
  bool FTruncated = false;
  long double FVerPixelsPerMM = 0;
  // Read from the template: where the original left a value out it held its streamed default.
  bool FBarHeightRead = false;
  // Like FBarHeightRead, only ever set and never cleared, so a value once read survives a later
  // Loaded.
  bool FColorRead = false;
  // Replaced whenever a 2-D barcode draw command is filled, for measuring as well as for output.
  std::string FErrorMessage;
};

// A 2-D barcode of a fixed text, its Data.
class Tpp2DBarCode : public TppCustom2DBarCode {
  DECLARE_CLASSINFO()
public:
  explicit Tpp2DBarCode(TComponent* aOwner = nullptr);
  // Derived from the component name, with its first three characters replaced by a word.
  std::string GetDefaultUserName() const override;
};

// A 2-D barcode of a data field's value.
class TppDB2DBarCode : public TppCustom2DBarCode {
  DECLARE_CLASSINFO()
public:
  explicit TppDB2DBarCode(TComponent* aOwner = nullptr);

  std::string GetData() override;
  void Notify(TppCommunicator* aSender, TppOperationType aOperation) override;
  // Selects the data-aware default text and keeps SetData from raising PropertyChanged.
  bool IsDataAware() const override { return true; }
  void SetCaption(const std::string& aValue) override;
  // Outside loading, also refreshes the text from the new field.
  void SetDataField(const std::string& aValue) override;
};
