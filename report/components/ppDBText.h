#pragma once
#include <cstdint>
#include <string>

#include "platform/core/Variant.h"
#include "report/components/ppCtrls.h"
#include "report/data/ppDataType.h"

using TppFormatEvent =
    TEvent<void(TObject* Sender, const std::string& DisplayFormat, TppDataType DataType, const Variant& Value,
                std::string& Text)>;

// The value of one pipeline field as text: formatted by the field's type and
// the display format (or an OnFormat handler), zeros optionally blank, and a
// value that repeats the previous record's optionally left out.
class TppDBText : public TppCustomText {
  DECLARE_CLASSINFO()
public:
  explicit TppDBText(TComponent* aOwner = nullptr);

  // Takes back the last computed value (the totals of the calculations).
  virtual void RollbackCalc() {}

  std::string GetDefaultText() const override;
  void SetDisplayFormat(const std::string& aValue) override;
  void SetDataField(const std::string& aValue) override;
  void SetUserName(const std::string& aValue) override;
  void Notify(TppCommunicator* aSender, TppOperationType aOperation) override;
  void EventNotify(TppCommunicator* aSender, TppEventID aEventID, TraParamList* aParams) override;
  void SaveToCache(int aPageNo) override;
  void RestoreFromCache(int aPageNo) override;
  std::string GetDescription() const override;
  void StartOfPage() override;
  void ResetValue() override;
  void Compute() override;
  void InitForReport() override;
  bool IsResettable() const override { return true; }
  bool IsDataAware() const override { return true; }
  void CalcSpaceUsed() override;

  // The field's current value: 0 without pipeline or field.
  Variant FieldValue();

  bool AlreadyPrinted = false;
  int32_t FirstPage = -1;
  bool PriorValueSame = false;
  const std::string& PriorValue() const { return FPriorValue; }
  // A regenerated page counts every value as repeated until the next reset.
  bool PriorValueIgnored() const { return FPriorValueIgnored; }

  bool GetBlankWhenZero() const { return FBlankWhenZero; }
  void SetBlankWhenZero(bool aValue);
  bool GetReprintOnSubsequent() const { return FReprintOnSubsequent; }
  void SetReprintOnSubsequent(bool aValue);
  bool GetSuppressRepeatedValues() const { return FSuppressRepeatedValues; }
  void SetSuppressRepeatedValues(bool aValue);

  TppFormatEvent OnFormat;

protected:
  // The cache record's first ten bytes, shared with the calculations.
  // Bytes 0-9 of the checkpoint; the DB calc goes on after them.
  void WriteTextRecord(TppCacheRecordWriter& aRecord) const;
  void ReadTextRecord(TppCacheRecordReader& aRecord);
  // The prior-value step of Compute.
  void UpdatePriorValue();
  bool GroupSuppression() const;
  // Whether anything reads the prior-value step or sees the text it makes:
  // suppression and reset groups, format and get-text handlers, listeners of
  // the get-text event, event code.
  bool PriorValueObserved() const;

private:
  void RefreshCaption();

  bool FBlankWhenZero = false;
  std::string FCurrentValue;
  std::string FPriorValue;
  bool FPriorValueIgnored = false;
  // The step was skipped, so the next value that is compared counts as new.
  bool FPriorValueUnknown = false;
  bool FReprintOnSubsequent = false;
  bool FSuppressRepeatedValues = false;
};

// Numeric variant types, dates included.
bool ppIsNumericVarType(TVarType aType);
