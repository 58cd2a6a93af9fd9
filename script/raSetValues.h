#pragma once
#include <cstdint>
#include <string>

#include "script/raValues.h"

// Sets of a registered enumerated type, as the language writes them:
// [fsBold, fsItalic], `in`, `+` (union), `-` (difference), `*` (intersection),
// `=` and `<>`, `<=` and `>=` (subset and superset). Bit n stands for the
// element of ordinal n.

class TraSetValue : public TraValue {
  DECLARE_CLASSINFO()
public:
  TraSetValue() = default;
  TraSetValue(std::string typeName, uint64_t bits) : TypeName(std::move(typeName)), FBits(bits) {}
  // The element type; empty for [] until the set meets a typed one.
  std::string TypeName;
  uint64_t Bits() const { return FBits; }
  void SetBits(uint64_t bits);
  bool Contains(int64_t ordinal) const { return ordinal >= 0 && ordinal < 64 && (FBits >> ordinal & 1) != 0; }

  std::string GetAsText() const override;
  void CopyFrom(const TraValue& source) override;
  TraValue* Operate(TraValue* right, TraTokenType op) override;
  TraValue* Compare(TraValue* right, TraTokenType op) override;
  TraDataType GetDataType() const override { return TraDataType::daSet; }
  void* GetValuePtr() override { return &FBits; }
  // Takes a set of the same element type, or of none.
  bool AssignValue(TraValue* value) override;
  // Whether sets of these element types mix.
  static bool SameElements(const std::string& a, const std::string& b);

private:
  uint64_t FBits = 0;
};

// A set written in brackets: its elements are expressions (children), evaluated at each run
// into a new set of the statement's temporaries.
class TraSetConstructor : public TraValue {
  DECLARE_CLASSINFO()
public:
  void Compile(TraProgram& program, TraToken* first) override;
  TraDataType GetDataType() const override { return TraDataType::daSet; }
  TraValue* GetValue() override;
  bool IsPlainValue() const override { return false; }
};

// `element in set`: a new Boolean in the element's bin, or nullptr when the
// operands are no ordinal and set.
TraValue* raSetContains(TraValue* element, TraValue* set);
// "[a, b]" by the value names of the element type; ordinals where it has none.
std::string raSetText(const std::string& typeName, uint64_t bits);
