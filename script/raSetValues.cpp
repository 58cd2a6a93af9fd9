/*
 * Implements set values as a 64-bit mask plus the name of the element type. A bracketed
 * constructor compiles its elements as child expressions and, whenever its value is asked for,
 * runs them and builds a new mask. Operators and comparisons also yield new values handed to
 * Throwaway, so the operands stay unchanged. Assignment, operators and the membership test share
 * one rule for mixing sets: the type names match or one is still empty.
 */
#include "script/raSetValues.h"

#include "platform/core/SysUtils.h"
#include "report/model/ppUtils.h"
#include "script/raEnumTypes.h"
#include "script/raExpression.h"
#include "script/raObjectValues.h"
#include "script/raProgram.h"

IMPLEMENT_CLASSINFO(TraSetValue, (TClassInfo::Define<TraSetValue, TraValue>("TraSetValue")
                                      .Property("TypeName", &TraSetValue::TypeName)))
IMPLEMENT_CLASSINFO(TraSetConstructor, (TClassInfo::Define<TraSetConstructor, TraValue>("TraSetConstructor")))

namespace {

using T = TraTokenType;

// Goes through GetValue so that a value which only yields a set, such as a constructor, passes
// too; a null pointer or another kind of result gives nullptr.
TraSetValue* SetOf(TraValue* value) {
  return dynamic_cast<TraSetValue*>(value ? value->GetValue() : nullptr);
}

// The type name of an enumeration value, empty for other ordinals.
std::string ElementTypeOf(TraValue* value) {
  auto* e = dynamic_cast<TraEnumValue*>(value ? value->GetValue() : nullptr);
  return e ? e->TypeName : std::string();
}

}  // namespace

// An empty name fits every type, so [] mixes with any set. Two sets that both fit [] need not fit
// each other.
bool TraSetValue::SameElements(const std::string& a, const std::string& b) {
  return a.empty() || b.empty() || ppEqualText(a, b);
}

void TraSetValue::SetBits(uint64_t bits) {
  FBits = bits;
  Changed();
}

std::string TraSetValue::GetAsText() const { return raSetText(TypeName, FBits); }

void TraSetValue::CopyFrom(const TraValue& source) {
  TraValue::CopyFrom(source);
  if (auto* s = dynamic_cast<const TraSetValue*>(&source)) {
    FBits = s->FBits;
    TypeName = s->TypeName;
  }
}

bool TraSetValue::AssignValue(TraValue* value) {
  TraSetValue* source = SetOf(value);
  const bool ok = source && SameElements(TypeName, source->TypeName);
  if (ok) {
    FBits = source->FBits;
    // An untyped target takes the source's type; once named, the type stays through later
    // assignments.
    if (TypeName.empty()) TypeName = source->TypeName;
  }
  Changed();
  return ok;
}

// With masks 3 and 6 (elements 0, 1 and 1, 2), plus gives 7, minus 1 and star 2. Other operators
// and unfit operands give nullptr.
TraValue* TraSetValue::Operate(TraValue* right, TraTokenType op) {
  TraSetValue* other = SetOf(right);
  if (!other || !SameElements(TypeName, other->TypeName)) return nullptr;
  uint64_t bits;
  switch (op) {
    case T::ttPlus: bits = FBits | other->FBits; break;
    case T::ttMinus: bits = FBits & ~other->FBits; break;
    case T::ttStar: bits = FBits & other->FBits; break;
    default: return nullptr;
  }
  return Throwaway(new TraSetValue(TypeName.empty() ? other->TypeName : TypeName, bits));
}

TraValue* TraSetValue::Compare(TraValue* right, TraTokenType op) {
  TraSetValue* other = SetOf(right);
  if (!other || !SameElements(TypeName, other->TypeName)) return nullptr;
  bool result;
  switch (op) {
    case T::ttEqual: result = FBits == other->FBits; break;
    case T::ttNe: result = FBits != other->FBits; break;
    // Subset: no left bit may be missing on the right. 2 <= 6 holds, as 2 & ~6 is 0; 3 <= 6 fails,
    // as bit 0 remains.
    case T::ttLe: result = (FBits & ~other->FBits) == 0; break;
    case T::ttGe: result = (other->FBits & ~FBits) == 0; break;
    default: return nullptr;
  }
  return Throwaway(new TraBooleanValue(result));
}

// After the opening bracket: elements separated by commas, up to the closing one.
void TraSetConstructor::Compile(TraProgram& program, TraToken*) {
  TraToken* token = program.NextToken();
  if (!token) return program.AddError(program.LastToken(), {}, ceUnexpectedEnd);
  if (token->TokenType == T::ttRBracket) return;
  while (true) {
    auto* element = new TraExpression();
    element->AllowAssignment = false;
    element->EndTokens = {T::ttComma, T::ttRBracket};
    element->SetChildType(rack::Argument);
    element->SetParent(this);
    element->Compile(program, token);
    if (program.HasErrors()) return;
    TraToken* separator = program.ReadExpected({T::ttComma, T::ttRBracket});
    if (!separator || separator->TokenType == T::ttRBracket) return;
    token = program.NextToken();
    if (!token) return program.AddError(program.LastToken(), {}, ceUnexpectedEnd);
  }
}

// Elements outside the 64 a set holds are left out.
TraValue* TraSetConstructor::GetValue() {
  uint64_t bits = 0;
  std::string typeName;
  for (TraRelative* child : Children()) {
    if (child->GetChildType() != rack::Argument) continue;
    TraValue* value = static_cast<TraValue*>(child)->Execute();
    int64_t ordinal = 0;
    if (!raOrdinalOf(value, ordinal)) continue;
    // Plain numbers have no type name, so the search goes on until a typed element names the set.
    if (typeName.empty()) typeName = ElementTypeOf(value);
    // Ordinals 0 and 2 give 1 | 4 = 5. The range check also keeps the shift below 64, where it
    // would be undefined.
    if (ordinal >= 0 && ordinal < 64) bits |= uint64_t{1} << ordinal;
  }
  return Throwaway(new TraSetValue(typeName, bits));
}

// Operands of different element types give false; nullptr means that the operator does not apply
// at all.
TraValue* raSetContains(TraValue* element, TraValue* set) {
  TraSetValue* s = SetOf(set);
  int64_t ordinal = 0;
  if (!element || !s || !raOrdinalOf(element, ordinal)) return nullptr;
  const std::string elementType = ElementTypeOf(element);
  return element->Throwaway(new TraBooleanValue(TraSetValue::SameElements(elementType, s->TypeName) && s->Contains(ordinal)));
}

std::string raSetText(const std::string& typeName, uint64_t bits) {
  std::string text = "[";
  for (int ordinal = 0; ordinal < 64; ++ordinal) {
    if ((bits >> ordinal & 1) == 0) continue;
    // The digits are set first and remain the text for an ordinal without a value name.
    std::string name = IntToStr(ordinal);
    raGetEnumValueName(typeName, ordinal, name);
    if (text.size() > 1) text += ", ";
    text += name;
  }
  return text + "]";
}
