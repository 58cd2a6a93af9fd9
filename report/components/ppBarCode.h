#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "report/components/ppCtrls.h"
#include "report/page/ppDrawBarCode.h"

// The base of 1-D barcode components: the barcode's settings in report
// units, the data's validation with its messages, and sizing to the symbol.
class TppCustomBarCode : public TppCustomComponent {
  DECLARE_CLASSINFO()
public:
  explicit TppCustomBarCode(TComponent* aOwner = nullptr);
  ~TppCustomBarCode() override;

  // A message box while the component is edited; silent while loading or
  // generating. The message stays readable in ErrorMessage.
  virtual void ShowError(const std::string& aMessage);
  virtual std::string GetData();
  virtual void SetBarCodeType(TppBarCodeType aValue);

  void DefineProperties(TFiler& aFiler) override;
  void AdjustSize() override;
  void FontChanged() override;
  std::string GetCaption() override { return GetData(); }
  std::string GetDefaultPropHint() const override;
  void PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) override;
  void SetAutoSize(bool aValue) override;
  void SetCaption(const std::string& aValue) override { SetData(aValue); }
  void SetFont(const TFont* aValue) override;

  // Fills the command as for printing, at (0, 0), and measures it on the
  // printer's canvas (the screen's for a screen device).
  void PrepareDrawCommand(bool aScreen, TppDrawBarCode& aCommand);
  // The data's check for the type: False, with a message through ShowError, when it cannot be encoded.
  bool ValidateData(const std::string& aText);
  // The sample data of the type.
  std::string GetDefaultData() const;
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();

  const std::string& GetAddOnCode() const { return FAddOnCode; }
  void SetAddOnCode(const std::string& aValue);
  bool GetAutoEncode() const { return FAutoEncode; }
  void SetAutoEncode(bool aValue);
  bool GetAutoSizeFont() const { return FAutoSizeFont; }
  void SetAutoSizeFont(bool aValue);
  TppBarCodeType GetBarCodeType() const { return FBarCodeType; }
  TColor GetBarColor() const { return FBarColor; }
  void SetBarColor(TColor aValue);
  // In the report's Units.
  float GetBarWidth() const;
  void SetBarWidth(float aValue);
  int32_t mmBarWidth() const { return FBarWidth; }
  bool GetBearerBars() const { return FBearerBars; }
  void SetBearerBars(bool aValue);
  bool GetCalcCheckDigit() const { return FCalcCheckDigit; }
  void SetCalcCheckDigit(bool aValue);
  TppBarCodeOrientation GetOrientation() const { return FOrientation; }
  void SetOrientation(TppBarCodeOrientation aValue);
  bool GetPrintHumanReadable() const { return FPrintHumanReadable; }
  void SetPrintHumanReadable(bool aValue);
  float GetWideBarRatio() const;
  void SetWideBarRatio(float aValue);
  const std::string& GetDataText() const { return FData; }
  void SetData(const std::string& aValue);

  bool DataValid() const { return FDataValid; }
  // The last refusal or encoding failure; empty while the data is good.
  const std::string& ErrorMessage() const { return FErrorMessage; }
  int32_t MeasuredWidth() const { return FMeasuredWidth; }
  int32_t MeasuredHeight() const { return FMeasuredHeight; }

private:
  template <class V>
  void SetInFrame(V& aField, const V& aValue, const char* aName);
  void ApplyBarCodeType(TppBarCodeType aValue);
  void NoteEncoding(const TppDrawBarCode& aCommand);

  std::string FAddOnCode;
  bool FAutoEncode = false;
  bool FAutoSizeFont = true;
  int32_t FMeasuredWidth = 0;
  int32_t FMeasuredHeight = 0;
  TppBarCodeType FBarCodeType = TppBarCodeType::bcCode39;
  TColor FBarColor = clBlack;
  int32_t FBarWidth = 254;
  bool FBearerBars = false;
  bool FCalcCheckDigit = true;
  std::string FData = "Barcode";
  std::unique_ptr<TppDrawBarCode> FMeasuringCommand;
  TppBarCodeOrientation FOrientation = TppBarCodeOrientation::orLeftToRight;
  bool FPrintHumanReadable = true;
  int32_t FWideBarRatio = 76200;
  int FUpdateCount = 0;
  bool FDataValid = true;
  std::string FErrorMessage;
};

// A barcode of a fixed text, its Data.
class TppBarCode : public TppCustomBarCode {
  DECLARE_CLASSINFO()
public:
  explicit TppBarCode(TComponent* aOwner = nullptr);
};

// The field's value as barcode data, formatted for its type; empty for Null
// and on data errors. Without data: empty while printing, else aSample.
std::string ppBarCodeFieldData(TppPrintable& aComponent, bool aPrinting, const std::string& aSample);

// A barcode of a data field's value.
class TppDBBarCode : public TppCustomBarCode {
  DECLARE_CLASSINFO()
public:
  using TppCustomBarCode::TppCustomBarCode;

  std::string GetData() override;
  void Notify(TppCommunicator* aSender, TppOperationType aOperation) override;
  bool IsDataAware() const override { return true; }
  void SetCaption(const std::string& aValue) override;
  void SetDataField(const std::string& aValue) override;
};
