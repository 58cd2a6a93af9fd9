#pragma once
#include <cstdint>
#include <string>

#include "platform/core/Currency.h"
#include "platform/core/DateTime.h"
#include "platform/core/Variant.h"
#include "script/raCompilable.h"

// The typed values of the script language. Storage follows the reflection
// bridge's slot layout, so GetValuePtr serves parameter lists directly.
// Operations never raise for combinations they do not support (they give
// nullptr); arithmetic that would overflow, a mod by zero and conversions out
// of range raise the platform's errors instead of wrapping.

class TraStringValue : public TraValue {
  DECLARE_CLASSINFO()
public:
  explicit TraStringValue(std::string value = {}) : FValue(std::move(value)) {}
  const std::string& Value() const { return FValue; }
  void SetValue(std::string value);
  std::string GetAsText() const override { return FValue; }
  void CopyFrom(const TraValue& source) override;
  TraValue* Operate(TraValue* right, TraTokenType op) override;
  TraValue* Compare(TraValue* right, TraTokenType op) override;
  TraDataType GetDataType() const override { return TraDataType::daString; }
  void* GetValuePtr() override { return &FValue; }
  bool AssignValue(TraValue* value) override;

private:
  std::string FValue;
};

class TraCharValue : public TraValue {
  DECLARE_CLASSINFO()
public:
  explicit TraCharValue(char value = ' ') : FValue(value) {}
  char Value() const { return FValue; }
  void SetValue(char value);
  std::string GetAsText() const override { return std::string(1, FValue); }
  void CopyFrom(const TraValue& source) override;
  TraValue* Operate(TraValue* right, TraTokenType op) override;
  TraValue* Compare(TraValue* right, TraTokenType op) override;
  TraDataType GetDataType() const override { return TraDataType::daChar; }
  void* GetValuePtr() override { return &FValue; }
  bool AssignValue(TraValue* value) override;

private:
  char FValue;
};

// The arithmetic and comparisons of every number and date class, on the
// 80-bit value of both operands.
class TraNumericValue : public TraValue {
  DECLARE_CLASSINFO()
public:
  TraValue* Operate(TraValue* right, TraTokenType op) override;
  TraValue* Compare(TraValue* right, TraTokenType op) override;
  // The operand as a number: currency as its amount, dates as day numbers.
  virtual long double AsExtended() const = 0;
};

class TraIntegerValue : public TraNumericValue {
  DECLARE_CLASSINFO()
public:
  explicit TraIntegerValue(int32_t value = 0) : FValue(value) {}
  int32_t Value() const { return FValue; }
  void SetValue(int32_t value);
  long double AsExtended() const override { return FValue; }
  std::string GetAsText() const override;
  void CopyFrom(const TraValue& source) override;
  TraDataType GetDataType() const override { return TraDataType::daInteger; }
  void* GetValuePtr() override { return &FValue; }
  bool AssignValue(TraValue* value) override;

private:
  int32_t FValue;
};

class TraFloatValue : public TraNumericValue {
  DECLARE_CLASSINFO()
};

class TraSingleValue : public TraFloatValue {
  DECLARE_CLASSINFO()
public:
  explicit TraSingleValue(float value = 0) : FValue(value) {}
  float Value() const { return FValue; }
  void SetValue(float value);
  long double AsExtended() const override { return FValue; }
  std::string GetAsText() const override;
  void CopyFrom(const TraValue& source) override;
  TraDataType GetDataType() const override { return TraDataType::daSingle; }
  void* GetValuePtr() override { return &FValue; }
  bool AssignValue(TraValue* value) override;

private:
  float FValue;
};

class TraDoubleValue : public TraFloatValue {
  DECLARE_CLASSINFO()
public:
  explicit TraDoubleValue(double value = 0) : FValue(value) {}
  double Value() const { return FValue; }
  void SetValue(double value);
  long double AsExtended() const override { return FValue; }
  std::string GetAsText() const override;
  void CopyFrom(const TraValue& source) override;
  TraDataType GetDataType() const override { return TraDataType::daDouble; }
  void* GetValuePtr() override { return &FValue; }
  bool AssignValue(TraValue* value) override;

private:
  double FValue;
};

class TraExtendedValue : public TraFloatValue {
  DECLARE_CLASSINFO()
public:
  explicit TraExtendedValue(long double value = 0) : FValue(value) {}
  long double Value() const { return FValue; }
  void SetValue(long double value);
  long double AsExtended() const override { return FValue; }
  std::string GetAsText() const override;
  void CopyFrom(const TraValue& source) override;
  TraDataType GetDataType() const override { return TraDataType::daExtended; }
  void* GetValuePtr() override { return &FValue; }
  bool AssignValue(TraValue* value) override;

private:
  long double FValue;
};

class TraCurrencyValue : public TraFloatValue {
  DECLARE_CLASSINFO()
public:
  explicit TraCurrencyValue(Currency value = {}) : FValue(value) {}
  Currency Value() const { return FValue; }
  void SetValue(Currency value);
  long double AsExtended() const override { return static_cast<long double>(FValue.Raw()) / Currency::Scale; }
  std::string GetAsText() const override;
  void CopyFrom(const TraValue& source) override;
  TraDataType GetDataType() const override { return TraDataType::daCurrency; }
  void* GetValuePtr() override { return &FValue; }
  bool AssignValue(TraValue* value) override;

private:
  Currency FValue;
};

// Date-time, date and time: day numbers since 30 December 1899; 0 shows empty.
class TraDateTimeValue : public TraNumericValue {
  DECLARE_CLASSINFO()
public:
  explicit TraDateTimeValue(TDateTime value) : FValue(value) {}
  TraDateTimeValue();  // now
  TDateTime Value() const { return FValue; }
  void SetValue(TDateTime value);
  long double AsExtended() const override { return FValue; }
  std::string GetAsText() const override;
  void CopyFrom(const TraValue& source) override;
  TraDataType GetDataType() const override { return TraDataType::daDateTime; }
  void* GetValuePtr() override { return &FValue; }
  bool AssignValue(TraValue* value) override;

protected:
  TDateTime FValue;
};

class TraDateValue : public TraDateTimeValue {
  DECLARE_CLASSINFO()
public:
  explicit TraDateValue(TDateTime value) : TraDateTimeValue(value) {}
  TraDateValue();  // today
  std::string GetAsText() const override;
  void CopyFrom(const TraValue& source) override;
  TraDataType GetDataType() const override { return TraDataType::daDate; }
  bool AssignValue(TraValue* value) override;
};

class TraTimeValue : public TraDateTimeValue {
  DECLARE_CLASSINFO()
public:
  explicit TraTimeValue(TDateTime value) : TraDateTimeValue(value) {}
  TraTimeValue();  // the current time
  std::string GetAsText() const override;
  void CopyFrom(const TraValue& source) override;
  TraDataType GetDataType() const override { return TraDataType::daTime; }
  bool AssignValue(TraValue* value) override;
};

class TraVariantValue : public TraValue {
  DECLARE_CLASSINFO()
public:
  explicit TraVariantValue(Variant value = Variant(int32_t{0})) : FValue(std::move(value)) {}
  const Variant& Value() const { return FValue; }
  void SetValue(Variant value);
  std::string GetAsText() const override { return VarToStr(FValue); }
  void CopyFrom(const TraValue& source) override;
  TraValue* Operate(TraValue* right, TraTokenType op) override;
  TraValue* Compare(TraValue* right, TraTokenType op) override;
  TraDataType GetDataType() const override { return TraDataType::daVariant; }
  void* GetValuePtr() override { return &FValue; }
  bool AssignValue(TraValue* value) override;

private:
  Variant FValue;
};

// A value of a registered enumerated type: its ordinal and the type's name.
class TraEnumValue : public TraValue {
  DECLARE_CLASSINFO()
public:
  TraEnumValue() = default;
  TraEnumValue(std::string typeName, int32_t ord) : TypeName(std::move(typeName)), FOrd(ord) {}
  std::string TypeName;
  int32_t Ord() const { return FOrd; }
  void SetOrd(int32_t value);
  std::string GetAsText() const override;
  void CopyFrom(const TraValue& source) override;
  TraValue* Compare(TraValue* right, TraTokenType op) override;
  TraDataType GetDataType() const override { return TraDataType::daEnum; }
  void* GetValuePtr() override { return &FOrd; }
  bool AssignValue(TraValue* value) override;

protected:
  int32_t FOrd = 0;  // a TColor's 32 bits fit
};

class TraBooleanValue : public TraEnumValue {
  DECLARE_CLASSINFO()
public:
  explicit TraBooleanValue(bool value = false);
  bool Value() const { return FValue; }
  void SetValue(bool value);
  std::string GetAsText() const override { return FValue ? "True" : "False"; }
  void CopyFrom(const TraValue& source) override;
  TraValue* Operate(TraValue* right, TraTokenType op) override;
  TraValue* Compare(TraValue* right, TraTokenType op) override;
  TraDataType GetDataType() const override { return TraDataType::daBoolean; }
  void* GetValuePtr() override { return &FValue; }
  bool AssignValue(TraValue* value) override;

private:
  bool FValue;
};

// A case label range: owns both bounds; any comparison tests the range.
class TraSubrangeValue : public TraValue {
  DECLARE_CLASSINFO()
public:
  ~TraSubrangeValue() override;
  TraValue* Value1() const { return FValue1; }
  TraValue* Value2() const { return FValue2; }
  // Takes ownership of a bound that is not a reference; links a reference.
  void SetBounds(TraValue* low, TraValue* high);
  void CopyFrom(const TraValue& source) override;
  TraValue* Compare(TraValue* right, TraTokenType op) override;
  TraDataType GetDataType() const override;
  void Notify(TraCommunicator* sender, int operation) override;

private:
  void Release(TraValue*& bound);
  TraValue* FValue1 = nullptr;
  TraValue* FValue2 = nullptr;
};

// A new value of the data type with its default, or nullptr (daUnknown,
// daMethod; daObject and daClass come from the language library).
TraValue* raCreateValue(TraDataType dataType);
// The value of a number or string token, or nullptr.
TraValue* raCreateLiteral(const TraToken& token);
// An integer, character or enumeration as an ordinal.
bool raOrdinalOf(TraValue* value, int64_t& ordinal);
// A condition's truth: a Boolean, or a variant holding one; anything else is false.
bool raIsTrue(TraValue* value);
