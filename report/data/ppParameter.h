#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/StringList.h"
#include "platform/core/Variant.h"
#include "report/data/ppDataType.h"
#include "report/model/ppRelative.h"

// A named report parameter holding one value of a supported data type; every
// assignment converts the value to that type.
class TppParameter : public TppRelative {
  DECLARE_CLASSINFO()
public:
  explicit TppParameter(TComponent* owner = nullptr);

  TppDataType DataType() const { return FDataType; }
  // Raises EParameterError for a type that is not supported; converts the value.
  void SetDataType(TppDataType value);
  const Variant& Value() const { return FValue; }
  // Null or unassigned keeps the value and sets ValueIsNull.
  virtual void SetValue(const Variant& value);
  bool ValueIsNull() const { return FValueIsNull; }
  // The values offered for choosing; created on first use.
  TStringList* PickList() const;
  void SetPickList(TStringList* values) { PickList()->Assign(values); }

  static bool IsSupportedDataType(TppDataType type);
  virtual TVarType DataTypeToVarType(TppDataType type) const;
  virtual TppDataType VarTypeToDataType(TVarType type) const;

  void Assign(const TPersistent* source) override;

  // Told when a non-null value was assigned (the list adopts its spare parameter so).
  std::function<void(TppParameter*)> OnChange;

protected:
  virtual void DoOnChange();

private:
  TppDataType FDataType = TppDataType::dtString;
  Variant FValue = Variant(std::string());
  bool FValueIsNull = false;
  mutable std::unique_ptr<TStringList> FPickList;
};

// The report's parameters by name. In insert mode an unknown name yields a
// spare parameter that joins the list when a value is assigned to it.
class TppParameterList : public TppRelative {
  DECLARE_CLASSINFO()
public:
  explicit TppParameterList(TComponent* owner = nullptr);
  ~TppParameterList() override;

  // Raise EParameterError when the name is in use.
  TppParameter* AddName(const std::string& name);
  TppParameter* Add(const std::string& name, TppDataType dataType, const Variant& value);
  void Clear() { FreeChildren(); }
  bool InList(const std::string& name) const { return Find(name) != nullptr; }
  void Remove(const std::string& name);
  int Count() const { return ChildCount(); }
  virtual TppParameter* GetItems(const std::string& name);
  virtual Variant GetValues(const std::string& name);
  TppParameter* ItemsByIndex(int index) const;
  bool InsertMode() const { return FInsertMode; }
  void SetInsertMode(bool value) { FInsertMode = value; }
  TppParameter* SpareParameter() const { return FSpare.get(); }

  void Assign(const TPersistent* source) override;

private:
  TppParameter* Find(const std::string& name) const;
  void NewSpare();
  void AdoptSpare(TppParameter* spare);

  bool FInsertMode = true;
  std::unique_ptr<TppParameter> FSpare;
};
