#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Variant.h"
#include "platform/db/DB.h"
#include "platform/db/DBUtils.h"

// A bound value of a statement, as the SQL datasets and the provider pass them:
// a name (empty for a "?" placeholder) and a value that is never pasted into SQL.
class TParam {
public:
  explicit TParam(std::string name = "", TFieldType dataType = TFieldType::ftUnknown)
      : FName(std::move(name)), FDataType(dataType) {}

  const std::string& Name() const { return FName; }
  void SetName(const std::string& value) { FName = value; }
  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType value) { FDataType = value; }

  const Variant& Value() const { return FValue; }
  void SetValue(const Variant& value) { FValue = value; }
  bool IsNull() const { return VarIsNullish(FValue); }
  void Clear() { FValue = Variant::Null(); }

  std::string AsString() const { return IsNull() ? std::string() : FValue.AsString(); }
  void SetAsString(const std::string& value) { Set(TFieldType::ftString, Variant(value)); }
  void SetAsInteger(int32_t value) { Set(TFieldType::ftInteger, Variant(value)); }
  void SetAsLargeInt(int64_t value) { Set(TFieldType::ftLargeint, Variant(value)); }
  void SetAsFloat(double value) { Set(TFieldType::ftFloat, Variant(value)); }
  void SetAsDateTime(TDateTime value) { Set(TFieldType::ftDateTime, Variant::FromDateTime(value)); }

private:
  void Set(TFieldType type, Variant value) {
    FDataType = type;
    FValue = std::move(value);
  }

  std::string FName;
  TFieldType FDataType;
  Variant FValue = Variant::Null();
};

class TParams {
public:
  TParams() = default;
  TParams(const TParams& other) { Assign(other); }
  TParams& operator=(const TParams& other) {
    if (this != &other) Assign(other);
    return *this;
  }

  int Count() const { return static_cast<int>(FItems.size()); }
  TParam& Items(int index) const { return *FItems.at(index); }
  TParam& operator[](int index) const { return Items(index); }
  TParam& CreateParam(TFieldType dataType, const std::string& name);
  // The parameter of that name (case-insensitive), or nullptr.
  TParam* FindParam(const std::string& name) const;
  // Raises EDatabaseError "Parameter 'X' not found".
  TParam& ParamByName(const std::string& name) const;
  void Clear() { FItems.clear(); }
  void Assign(const TParams& other);
  // Keeps the values of parameters of the same name that `other` holds.
  void AssignValues(const TParams& other);

  // The statement with "?" for each parameter ":name" outside literals, quoted
  // names and comments ("::" stands for one colon; a "?" already there is a
  // parameter without name). With doCreate the list becomes those parameters in
  // order, one per name, keeping the values of the names it already had.
  // `placeholders` receives the name of each "?" of the result in order.
  std::string ParseSQL(const std::string& sql, bool doCreate, std::vector<std::string>* placeholders = nullptr);
  // The parameter for each placeholder: by name, and in order for those without;
  // raises EDatabaseError for a name or position that has none.
  std::vector<const TParam*> Placeholders(const std::vector<std::string>& names) const;

private:
  std::vector<std::unique_ptr<TParam>> FItems;
};
