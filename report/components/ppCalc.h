#pragma once
#include <string>

#include "platform/core/Variant.h"
#include "report/components/ppCtrls.h"
#include "report/components/ppDBText.h"
#include "report/data/ppDataType.h"
#include "report/model/ppVarTypes.h"

class TppCustomVariable;

// The calculation component of old templates: a system value, or a custom
// value that a handler computes. Bands replace it by a system variable or a
// variable once the template is loaded (ppConvertCalc).
class TppCalc : public TppCustomText {
  DECLARE_CLASSINFO()
public:
  explicit TppCalc(TComponent* aOwner = nullptr);

  virtual void SetCalcType(TppCalcType aValue);

  void DefineProperties(TFiler& aFiler) override;
  void RestoreFromCache(int aPageNo) override;
  void SaveToCache(int aPageNo) override;
  std::string GetDefaultPropHint() const override { return "Calc Types"; }
  std::string GetDescription() const override;
  void PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) override;
  void ResetValue() override;
  void Compute() override;
  bool IsResettable() const override { return true; }
  void SetText(const std::string& aValue) override;
  void ConvertFromVersion(int aVersion) override;
  std::string GetDefaultText() const override;
  void SetDisplayFormat(const std::string& aValue) override;

  TppCalcType GetCalcType() const { return FCalcType; }
  TppDataType GetCustomType() const { return FCustomType; }
  void SetCustomType(TppDataType aValue);
  void SetAsString(const std::string& aValue);
  Variant GetSystemValue() const;
  Variant GetCustomValue() const;

  bool AsBoolean = false;
  TDateTime AsDateTime = 0;
  int32_t AsInteger = 0;
  double AsDouble = 0;
  const std::string& AsString() const { return FString; }

  TNotifyEvent OnCalc;
  TppFormatEvent OnFormat;

private:
  void UpdateCustomType();

  TppCalcType FCalcType = TppCalcType::ctDate;
  TppDataType FCustomType = TppDataType::dtDateTime;
  std::string FString;
};

// Replaces a loaded calc in its band by the system variable of its type, or
// for a custom calc by a variable, with the calc's layout, appearance,
// handlers and Name; the calc is freed. Nothing happens while its report
// prints: the replacement would change the band under the generation.
TppCustomVariable* ppConvertCalc(TppCalc* aCalc);
