/*
 * Implements the values a script computes with: how they are assigned, copied, combined and
 * compared. An operand is first reduced to a TSource, a data type and a pointer to storage, and
 * helpers turn that into a number, text, Boolean, ordinal or variant. Operate and Compare hand a
 * new value to Throwaway, and mostly return null for an operand they do not accept. AssignValue
 * returns false for a source it does not accept, keeps the old data and still calls Changed. What
 * a class accepts is decided by its branches or its list of data types.
 */
#include "script/raValues.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "platform/core/DateFormat.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/SysUtils.h"
#include "script/raEnumTypes.h"
#include "script/raLanguageLibrary.h"

// The second class named is the parent. CopyFrom methods that test InheritsFrom depend on this
// tree: a date or time value counts as a date-time value.
IMPLEMENT_CLASSINFO(TraStringValue, (TClassInfo::Define<TraStringValue, TraValue>("TraStringValue")))
IMPLEMENT_CLASSINFO(TraCharValue, (TClassInfo::Define<TraCharValue, TraValue>("TraCharValue")))
IMPLEMENT_CLASSINFO(TraNumericValue, (TClassInfo::Define<TraNumericValue, TraValue>("TraNumericValue")))
IMPLEMENT_CLASSINFO(TraIntegerValue, (TClassInfo::Define<TraIntegerValue, TraNumericValue>("TraIntegerValue")))
IMPLEMENT_CLASSINFO(TraFloatValue, (TClassInfo::Define<TraFloatValue, TraNumericValue>("TraFloatValue")))
IMPLEMENT_CLASSINFO(TraSingleValue, (TClassInfo::Define<TraSingleValue, TraFloatValue>("TraSingleValue")))
IMPLEMENT_CLASSINFO(TraDoubleValue, (TClassInfo::Define<TraDoubleValue, TraFloatValue>("TraDoubleValue")))
IMPLEMENT_CLASSINFO(TraExtendedValue, (TClassInfo::Define<TraExtendedValue, TraFloatValue>("TraExtendedValue")))
IMPLEMENT_CLASSINFO(TraCurrencyValue, (TClassInfo::Define<TraCurrencyValue, TraFloatValue>("TraCurrencyValue")))
IMPLEMENT_CLASSINFO(TraDateTimeValue, (TClassInfo::Define<TraDateTimeValue, TraNumericValue>("TraDateTimeValue")))
IMPLEMENT_CLASSINFO(TraDateValue, (TClassInfo::Define<TraDateValue, TraDateTimeValue>("TraDateValue")))
IMPLEMENT_CLASSINFO(TraTimeValue, (TClassInfo::Define<TraTimeValue, TraDateTimeValue>("TraTimeValue")))
IMPLEMENT_CLASSINFO(TraVariantValue, (TClassInfo::Define<TraVariantValue, TraValue>("TraVariantValue")))
IMPLEMENT_CLASSINFO(TraEnumValue, (TClassInfo::Define<TraEnumValue, TraValue>("TraEnumValue")
                                       .Property("TypeName", &TraEnumValue::TypeName)))
IMPLEMENT_CLASSINFO(TraBooleanValue, (TClassInfo::Define<TraBooleanValue, TraEnumValue>("TraBooleanValue")))
IMPLEMENT_CLASSINFO(TraSubrangeValue, (TClassInfo::Define<TraSubrangeValue, TraValue>("TraSubrangeValue")))

namespace {

using D = TraDataType;
using T = TraTokenType;

// The value an operand stands for, with its data type and storage.
struct TSource {
  // Decides what Ptr points at, for example int32_t for daInteger and daEnum, or double for the
  // three date types.
  D Type = D::daUnknown;
  const void* Ptr = nullptr;
  // An unchecked cast, so Type has to be tested before calling it.
  template <class X>
  const X& As() const { return *static_cast<const X*>(Ptr); }
  bool Is(std::initializer_list<D> types) const {
    for (D d : types)
      if (d == Type) return true;
    return false;
  }
};

bool ReadSource(TraValue* value, TSource& source) {
  // GetValue leads from an operand to the value it stands for and may give null. Ptr is borrowed
  // from that value, so it is to be read before the value changes or goes away.
  if (value) value = value->GetValue();
  if (!value) return false;
  source.Type = value->GetDataType();
  source.Ptr = value->GetValuePtr();
  return source.Ptr != nullptr;
}

// A variant that holds nothing counts as null for numeric and date targets.
Variant ForTarget(const Variant& v) { return v.IsEmpty() ? Variant::Null() : v; }

[[noreturn]] void IntOverflow() { throw EIntOverflow(SIntOverflow); }

int32_t TruncToInteger(long double x) {
  // The limits lie one outside the range because the cast cuts towards zero: 2147483647.9 still
  // gives 2147483647. The test is negated so that NaN, which fails both comparisons, raises as
  // well.
  if (!(x > -2147483649.0L && x < 2147483648.0L)) IntOverflow();
  return static_cast<int32_t>(x);
}

int64_t TruncToInt64(long double x) {
  if (!(x > -9223372036854775808.0L - 1 && x < 9223372036854775808.0L)) IntOverflow();
  return static_cast<int64_t>(x);
}

// Narrowing beyond the target's range gives infinity, never undefined behaviour.
template <class F>
F Narrow(long double x) {
  // NaN fails both tests below and is passed on by the cast. With long double as the target only
  // infinities are caught, and they come out unchanged.
  constexpr long double kMax = std::numeric_limits<F>::max();
  if (x > kMax) return std::numeric_limits<F>::infinity();
  if (x < -kMax) return -std::numeric_limits<F>::infinity();
  return static_cast<F>(x);
}

long double CurrencyAmount(Currency c) { return static_cast<long double>(c.Raw()) / Currency::Scale; }

// The 80-bit number of a source among `accepted` (variant through the
// platform's conversion); false for any other type.
bool NumberOf(const TSource& s, std::initializer_list<D> accepted, long double& out, bool variantAsTarget) {
  // accepted is the caller's list of allowed types, so one switch serves targets that differ in
  // what they take.
  if (!s.Is(accepted)) return false;
  switch (s.Type) {
    case D::daInteger: out = s.As<int32_t>(); return true;
    case D::daSingle: out = s.As<float>(); return true;
    case D::daDouble: case D::daDateTime: case D::daDate: case D::daTime: out = s.As<double>(); return true;
    case D::daExtended: out = s.As<long double>(); return true;
    case D::daCurrency: out = CurrencyAmount(s.As<Currency>()); return true;
    case D::daVariant: {
      const Variant& v = s.As<Variant>();
      // Assignments pass true, so an empty variant is converted as null; operators pass false and
      // convert it as it is.
      out = (variantAsTarget ? ForTarget(v) : v).AsDouble();
      return true;
    }
    default: return false;
  }
}

// An operator's right operand as a number: every number and date class and variants.
bool OperandNumber(TraValue* right, long double& out) {
  // Strings, characters, Booleans and enumerations are not in the list, so a number plus a string
  // makes the operator return null.
  TSource s;
  return ReadSource(right, s) &&
         NumberOf(s, {D::daInteger, D::daSingle, D::daDouble, D::daExtended, D::daCurrency, D::daDateTime, D::daDate,
                      D::daTime, D::daVariant},
                  out, false);
}

bool TextOf(TraValue* value, std::string& out) {
  TSource s;
  if (!ReadSource(value, s)) return false;
  // Numbers and dates are not turned into text here, so they cannot be assigned or joined to a
  // string unless a variant holds them.
  switch (s.Type) {
    case D::daString: out = s.As<std::string>(); return true;
    case D::daChar: out = std::string(1, s.As<char>()); return true;
    case D::daVariant: out = VarToStr(s.As<Variant>()); return true;
    default: return false;
  }
}

bool BooleanOf(TraValue* value, bool& out) {
  TSource s;
  if (!ReadSource(value, s)) return false;
  if (s.Type == D::daBoolean) {
    out = s.As<bool>();
    return true;
  }
  // A variant counts only while it holds a Boolean; the number 1 or the text True inside it is
  // refused.
  if (s.Type == D::daVariant && s.As<Variant>().VarType() == varBoolean) {
    out = s.As<Variant>().AsBoolean();
    return true;
  }
  return false;
}

bool EnumOrdinalOf(TraValue* value, int64_t& out) {
  TSource s;
  if (!ReadSource(value, s)) return false;
  // Booleans count as 0 and 1, which lets them be compared with enumerations.
  if (s.Type == D::daEnum) out = s.As<int32_t>();
  else if (s.Type == D::daBoolean) out = s.As<bool>() ? 1 : 0;
  else return false;
  return true;
}

// Any value as a variant, by the assignment table; an empty variant source
// is kept as it is for operators and becomes null for assignment.
bool VariantOf(TraValue* value, Variant& out, bool forAssignment) {
  TSource s;
  if (!ReadSource(value, s)) return false;
  switch (s.Type) {
    case D::daInteger: out = Variant(s.As<int32_t>()); return true;
    case D::daSingle: out = Variant(static_cast<double>(s.As<float>())); return true;
    case D::daDouble: out = Variant(s.As<double>()); return true;
    // An extended number beyond the range of double becomes infinity.
    case D::daExtended: out = Variant(Narrow<double>(s.As<long double>())); return true;
    case D::daCurrency: out = Variant(s.As<Currency>()); return true;
    case D::daChar: out = Variant(std::string(1, s.As<char>())); return true;
    case D::daString: out = Variant(s.As<std::string>()); return true;
    case D::daDateTime: case D::daDate: case D::daTime: out = Variant::FromDateTime(s.As<double>()); return true;
    case D::daBoolean: out = Variant(s.As<bool>()); return true;
    case D::daVariant: out = forAssignment ? ForTarget(s.As<Variant>()) : s.As<Variant>(); return true;
    // Ptr points at a TObject pointer here, hence the extra level.
    case D::daObject: case D::daClass: out = Variant(*static_cast<TObject* const*>(s.Ptr)); return true;
    // Only the ordinal goes into the variant; the type name does not.
    case D::daEnum: out = Variant(s.As<int32_t>()); return true;
    default: return false;
  }
}

// The outcome of a relational operator over a three-way comparison;
// false for `is` and every other operator.
bool Relation(int cmp, T op) {
  switch (op) {
    case T::ttEqual: return cmp == 0;
    case T::ttNe: return cmp != 0;
    case T::ttLt: return cmp < 0;
    case T::ttGt: return cmp > 0;
    case T::ttLe: return cmp <= 0;
    case T::ttGe: return cmp >= 0;
    default: return false;
  }
}

template <class X>
int ThreeWay(const X& a, const X& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

bool IsIntegerKind(TVarType t) {
  switch (t) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
    case varInt64: return true;
    default: return false;
  }
}

bool IsNumberKind(TVarType t) {
  // Dates count as numbers, Booleans and strings do not. VariantIsZero therefore tests only
  // variants that hold a number or a date.
  return IsIntegerKind(t) || t == varSingle || t == varDouble || t == varCurrency || t == varDate;
}

Variant IntegerVariant(int64_t v) {
  // Results stay in 32 bits while they fit: 2147483647 is stored as int32_t, 2147483648 as
  // int64_t.
  if (v >= INT32_MIN && v <= INT32_MAX) return Variant(static_cast<int32_t>(v));
  return Variant(v);
}

// The variant arithmetic of operators: texts join, integers stay exact
// (overflow raises), everything else is computed in double precision.
Variant VariantArithmetic(const Variant& a, const Variant& b, T op) {
  // The order of the tests matters: joining needs strings on both sides, then come or, div and
  // mod, and only what is left reaches the arithmetic below. A string plus a number is not joined
  // but computed as doubles.
  if (op == T::ttPlus && a.VarType() == varString && b.VarType() == varString)
    return Variant(a.AsString() + b.AsString());
  if (op == T::ttOr) {
    // Two Booleans give a logical result. Any other pair is combined bit by bit, so 5 or 2 gives
    // 7.
    if (a.VarType() == varBoolean && b.VarType() == varBoolean) return Variant(a.AsBoolean() || b.AsBoolean());
    return IntegerVariant(a.AsInt64() | b.AsInt64());
  }
  if (op == T::ttDiv || op == T::ttMod) {
    // Both sides are cut to whole numbers first: 7.9 div 2 becomes 7 div 2 and gives 3.
    int64_t x = TruncToInt64(a.AsDouble()), y = TruncToInt64(b.AsDouble());
    if (y == 0) throw EDivByZero(SDivByZero);
    // A divisor of -1 is handled apart, because INT64_MIN / -1 and INT64_MIN % -1 are undefined in
    // C++. The 0 in the comma expression only supplies a type: IntOverflow raises before it is
    // used.
    if (y == -1) return op == T::ttMod ? IntegerVariant(0) : IntegerVariant(x == INT64_MIN ? (IntOverflow(), 0) : -x);
    return IntegerVariant(op == T::ttDiv ? x / y : x % y);
  }
  // Slash is left out, so 7 / 2 goes on to the double branch and gives 3.5. The built-ins report
  // overflow instead of wrapping; multiplication is the case left over after plus and minus.
  if (IsIntegerKind(a.VarType()) && IsIntegerKind(b.VarType()) && op != T::ttSlash) {
    int64_t x = a.AsInt64(), y = b.AsInt64(), r = 0;
    bool overflow = op == T::ttPlus    ? __builtin_add_overflow(x, y, &r)
                    : op == T::ttMinus ? __builtin_sub_overflow(x, y, &r)
                                       : __builtin_mul_overflow(x, y, &r);
    if (overflow) IntOverflow();
    return IntegerVariant(r);
  }
  double x = a.AsDouble(), y = b.AsDouble();
  switch (op) {
    case T::ttPlus: return Variant(x + y);
    case T::ttMinus: return Variant(x - y);
    case T::ttStar: return Variant(x * y);
    default: return Variant(x / y);
  }
}

// The zero that stands for a right variant holding nothing.
Variant ZeroLike(const Variant& left) {
  // Follows the type of the left side, so adding an empty operand to a string joins an empty text
  // instead of turning the string into a number.
  if (left.VarType() == varString) return Variant(std::string());
  if (left.VarType() == varBoolean) return Variant(false);
  return Variant(int32_t{0});
}

bool VariantIsZero(const Variant& v) { return IsNumberKind(v.VarType()) && v.AsDouble() == 0; }

// Zero shows as empty text rather than as a formatted date.
std::string DateText(TDateTime v, std::string (*format)(TDateTime)) { return v == 0 ? std::string() : format(v); }

}  // namespace

// --- strings and characters

void TraStringValue::SetValue(std::string value) {
  FValue = std::move(value);
  Changed();
}

void TraStringValue::CopyFrom(const TraValue& source) {
  // Copies by the same rules as AssignValue, so a source of another type may be converted. The
  // const_cast is there because AssignValue takes a plain pointer.
  TraValue::CopyFrom(source);
  AssignValue(const_cast<TraValue*>(&source));
}

bool TraStringValue::AssignValue(TraValue* value) {
  std::string text;
  bool ok = TextOf(value, text);
  if (ok) FValue = std::move(text);
  Changed();
  return ok;
}

TraValue* TraStringValue::Operate(TraValue* right, TraTokenType op) {
  std::string text;
  if (!TextOf(right, text)) return nullptr;
  // Only plus joins. Another operator gives an empty string and not null, so null still means an
  // operand of the wrong type.
  return Throwaway(new TraStringValue(op == T::ttPlus ? FValue + text : std::string()));
}

TraValue* TraStringValue::Compare(TraValue* right, TraTokenType op) {
  std::string text;
  if (!TextOf(right, text)) return nullptr;
  // Compares byte by byte and case-sensitively: B (66) sorts before a (97).
  return Throwaway(new TraBooleanValue(Relation(FValue.compare(text), op)));
}

void TraCharValue::SetValue(char value) {
  FValue = value;
  Changed();
}

void TraCharValue::CopyFrom(const TraValue& source) {
  TraValue::CopyFrom(source);
  AssignValue(const_cast<TraValue*>(&source));
}

bool TraCharValue::AssignValue(TraValue* value) {
  TSource s;
  bool ok = ReadSource(value, s);
  if (ok && s.Type == D::daChar) {
    FValue = s.As<char>();
  } else if (ok && s.Type == D::daString) {
    const std::string& text = s.As<std::string>();
    FValue = text.empty() ? '\0' : text[0];
  } else if (ok && s.Type == D::daVariant) {
    // An empty or null variant becomes a blank, while an empty string becomes the zero character.
    // From a longer text only the first byte is taken.
    const Variant& v = s.As<Variant>();
    std::string text = VarToStr(v);
    FValue = v.IsEmpty() || v.IsNull() ? ' ' : (text.empty() ? '\0' : text[0]);
  } else {
    ok = false;
  }
  Changed();
  return ok;
}

TraValue* TraCharValue::Operate(TraValue* right, TraTokenType op) {
  TSource s;
  if (!ReadSource(right, s)) return nullptr;
  char c;
  // Only the first byte of a string operand is used, so the result of plus has two bytes: a plus
  // bcd gives ab.
  if (s.Type == D::daChar) c = s.As<char>();
  else if (s.Type == D::daString) c = s.As<std::string>().empty() ? '\0' : s.As<std::string>()[0];
  else return nullptr;
  return Throwaway(new TraStringValue(op == T::ttPlus ? std::string{FValue, c} : std::string()));
}

TraValue* TraCharValue::Compare(TraValue* right, TraTokenType op) {
  std::string text;
  TSource s;
  // Variants are turned away here, although TextOf would take them.
  if (!ReadSource(right, s) || !(s.Type == D::daChar || s.Type == D::daString) || !TextOf(right, text))
    return nullptr;
  // Bytes are compared unsigned, so that codes from 128 up sort after the ASCII letters.
  auto code = [](const std::string& t) { return t.empty() ? 0 : static_cast<unsigned char>(t[0]); };
  return Throwaway(new TraBooleanValue(Relation(ThreeWay<int>(static_cast<unsigned char>(FValue), code(text)), op)));
}

// --- numbers and dates

TraValue* TraNumericValue::Operate(TraValue* right, TraTokenType op) {
  // Computes in long double whatever the classes of the operands and decides on the class of the
  // result at the end. A unary operator does not touch right, which may then be null.
  long double a = AsExtended(), b = 0, r = 0;
  bool unary = op == T::ttUnaryPlus || op == T::ttUnaryMinus;
  if (unary) {
    r = op == T::ttUnaryMinus ? -a : a;
  } else {
    if (!OperandNumber(right, b)) return nullptr;
    switch (op) {
      case T::ttPlus: r = a + b; break;
      case T::ttMinus: r = a - b; break;
      case T::ttStar: r = a * b; break;
      // Dividing by zero with / gives 0, and so does div below, while mod raises EDivByZero.
      case T::ttSlash: r = b == 0 ? 0 : a / b; break;
      case T::ttDiv: {
        int64_t x = TruncToInt64(a), y = TruncToInt64(b);
        // INT64_MIN / -1 does not fit into int64_t, so it raises before the division. mod avoids
        // the same case by giving 0 for a divisor of -1.
        if (y == -1 && x == INT64_MIN) IntOverflow();
        r = static_cast<long double>(y == 0 ? 0 : x / y);
        break;
      }
      case T::ttMod: {
        int64_t x = TruncToInt64(a), y = TruncToInt64(b);
        if (y == 0) throw EDivByZero(SDivByZero);
        r = static_cast<long double>(y == -1 ? 0 : x % y);
        break;
      }
      default: r = 0; break;
    }
  }
  // Two integers give an integer: 7 div 2 is 3, and 2147483647 + 1 raises in TruncToInteger
  // instead of becoming a float. The order of the tests matters, as right is read only for binary
  // operators, after OperandNumber has shown that it has a value.
  bool integers = GetDataType() == D::daInteger && op != T::ttSlash &&
                  (unary || right->GetValue()->GetDataType() == D::daInteger);
  if (integers) return Throwaway(new TraIntegerValue(TruncToInteger(r)));
  // Whole results of / or of mixed operands become integers too: 6 / 2 gives the integer 3 and 2.5
  // * 2 gives 5, while 7 / 2 stays extended as 3.5.
  if (r == std::truncl(r) && r >= -2147483648.0L && r <= 2147483646.0L)
    return Throwaway(new TraIntegerValue(static_cast<int32_t>(r)));
  return Throwaway(new TraExtendedValue(r));
}

TraValue* TraNumericValue::Compare(TraValue* right, TraTokenType op) {
  long double b = 0;
  // Nothing is rounded before comparing, so a single holding 0.1 is not equal to a double holding
  // 0.1.
  if (!OperandNumber(right, b)) return nullptr;
  return Throwaway(new TraBooleanValue(Relation(ThreeWay(AsExtended(), b), op)));
}

void TraIntegerValue::SetValue(int32_t value) {
  FValue = value;
  Changed();
}

std::string TraIntegerValue::GetAsText() const { return IntToStr(FValue); }

void TraIntegerValue::CopyFrom(const TraValue& source) {
  TraValue::CopyFrom(source);
  AssignValue(const_cast<TraValue*>(&source));
}

bool TraIntegerValue::AssignValue(TraValue* value) {
  TSource s;
  bool ok = ReadSource(value, s);
  // A currency loses its fraction by integer division, before any floating-point step.
  // Floating-point sources are cut towards zero, so 2.9 gives 2, and raise outside the 32-bit
  // range. Dates are not accepted.
  if (ok && s.Type == D::daInteger) FValue = s.As<int32_t>();
  else if (ok && s.Type == D::daCurrency) FValue = TruncToInteger(static_cast<long double>(s.As<Currency>().Raw() / Currency::Scale));
  else if (ok && s.Type == D::daVariant) FValue = ForTarget(s.As<Variant>()).AsInteger();
  else if (long double x; ok && NumberOf(s, {D::daSingle, D::daDouble, D::daExtended}, x, true)) FValue = TruncToInteger(x);
  else ok = false;
  Changed();
  return ok;
}

// Defines AssignValue for a class whose FValue is an F; the list after F holds the data types it
// accepts. NumberOf fills x only on success, so x is read only when ok is true. A number too large
// for F becomes infinity instead of raising.
#define RA_FLOAT_ASSIGN(Class, F, ...)                                    \
  bool Class::AssignValue(TraValue* value) {                              \
    TSource s;                                                            \
    long double x;                                                        \
    bool ok = ReadSource(value, s) && NumberOf(s, {__VA_ARGS__}, x, true); \
    if (ok) FValue = Narrow<F>(x);                                        \
    Changed();                                                            \
    return ok;                                                            \
  }
// The lists set these classes apart: single takes no dates, double and extended take date-time but
// neither date nor time, the date classes take no single or currency, and date takes no time.
RA_FLOAT_ASSIGN(TraSingleValue, float, D::daSingle, D::daInteger, D::daDouble, D::daExtended, D::daCurrency, D::daVariant)
RA_FLOAT_ASSIGN(TraDoubleValue, double, D::daDouble, D::daDateTime, D::daSingle, D::daExtended, D::daInteger,
                D::daCurrency, D::daVariant)
RA_FLOAT_ASSIGN(TraExtendedValue, long double, D::daExtended, D::daDateTime, D::daDouble, D::daSingle, D::daInteger,
                D::daCurrency, D::daVariant)
RA_FLOAT_ASSIGN(TraDateTimeValue, double, D::daDateTime, D::daDate, D::daTime, D::daDouble, D::daExtended,
                D::daInteger, D::daVariant)
RA_FLOAT_ASSIGN(TraDateValue, double, D::daDate, D::daDateTime, D::daDouble, D::daExtended, D::daInteger, D::daVariant)
RA_FLOAT_ASSIGN(TraTimeValue, double, D::daTime, D::daDate, D::daDateTime, D::daDouble, D::daExtended, D::daInteger,
                D::daVariant)
#undef RA_FLOAT_ASSIGN

void TraSingleValue::SetValue(float value) {
  FValue = value;
  Changed();
}
// The same format and digits as in raValueToText, so both show a single alike; double and extended
// are matched in the same way.
std::string TraSingleValue::GetAsText() const { return FloatToStrF(FValue, TFloatFormat::ffGeneral, 8, 0); }

void TraDoubleValue::SetValue(double value) {
  FValue = value;
  Changed();
}
std::string TraDoubleValue::GetAsText() const { return FloatToStrF(FValue, TFloatFormat::ffGeneral, 15, 0); }

void TraExtendedValue::SetValue(long double value) {
  FValue = value;
  Changed();
}
std::string TraExtendedValue::GetAsText() const {
  return FloatToStrF(Narrow<double>(FValue), TFloatFormat::ffGeneral, 18, 0);
}

// Single, double, extended, currency, date-time and date copy only from their own class.
#define RA_SAME_CLASS_COPY(Class)                                  \
  void Class::CopyFrom(const TraValue& source) {                  \
    TraValue::CopyFrom(source);                                   \
    if (source.ClassType().InheritsFrom(Class::ClassInfo()))      \
      FValue = static_cast<const Class&>(source).FValue;          \
  }
// Nothing is converted: a source of another class leaves FValue as it is. Subclasses count, so a
// date-time value also copies from a date or time value.
RA_SAME_CLASS_COPY(TraSingleValue)
RA_SAME_CLASS_COPY(TraDoubleValue)
RA_SAME_CLASS_COPY(TraExtendedValue)
RA_SAME_CLASS_COPY(TraCurrencyValue)
RA_SAME_CLASS_COPY(TraDateTimeValue)
#undef RA_SAME_CLASS_COPY

void TraDateValue::CopyFrom(const TraValue& source) {
  // Stricter than AssignValue: a date-time source can be assigned to a date but is not copied into
  // one.
  TraValue::CopyFrom(source);
  if (source.ClassType().InheritsFrom(TraDateValue::ClassInfo())) FValue = static_cast<const TraDateValue&>(source).FValue;
}

void TraTimeValue::CopyFrom(const TraValue& source) {
  // Unlike the date class, copying goes through AssignValue and so takes dates, numbers and
  // variants too.
  TraValue::CopyFrom(source);
  AssignValue(const_cast<TraValue*>(&source));
}

void TraCurrencyValue::SetValue(Currency value) {
  FValue = value;
  Changed();
}
std::string TraCurrencyValue::GetAsText() const { return CurrToStr(FValue); }

bool TraCurrencyValue::AssignValue(TraValue* value) {
  TSource s;
  long double x;
  bool ok = ReadSource(value, s);
  // A currency is taken over directly and stays exact; the other types pass through double.
  if (ok && s.Type == D::daCurrency) FValue = s.As<Currency>();
  else if (ok && s.Type == D::daVariant) FValue = Currency::FromDouble(ForTarget(s.As<Variant>()).AsDouble());
  else if (ok && NumberOf(s, {D::daExtended, D::daDouble, D::daSingle, D::daInteger}, x, true))
    FValue = Currency::FromDouble(Narrow<double>(x));
  else ok = false;
  Changed();
  return ok;
}

// A new date-time starts at the current moment, and the two classes below at the current date and
// time of day, not at zero.
TraDateTimeValue::TraDateTimeValue() : FValue(Now()) {}
void TraDateTimeValue::SetValue(TDateTime value) {
  FValue = value;
  Changed();
}
std::string TraDateTimeValue::GetAsText() const { return DateText(FValue, DateTimeToStr); }

TraDateValue::TraDateValue() : TraDateTimeValue(Date()) {}
std::string TraDateValue::GetAsText() const { return DateText(FValue, DateToStr); }

TraTimeValue::TraTimeValue() : TraDateTimeValue(Time()) {}
std::string TraTimeValue::GetAsText() const { return DateText(FValue, TimeToStr); }

// --- variants

void TraVariantValue::SetValue(Variant value) {
  FValue = std::move(value);
  Changed();
}

void TraVariantValue::CopyFrom(const TraValue& source) {
  TraValue::CopyFrom(source);
  AssignValue(const_cast<TraValue*>(&source));
}

bool TraVariantValue::AssignValue(TraValue* value) {
  Variant v;
  // Passing true stores an empty variant as null.
  bool ok = VariantOf(value, v, true);
  if (ok) FValue = std::move(v);
  Changed();
  return ok;
}

TraValue* TraVariantValue::Operate(TraValue* right, TraTokenType op) {
  // 0 is the result when right is missing or cannot become a variant, or when op is not handled.
  // Unlike the other classes, this one does not answer a bad operand with null.
  Variant result(int32_t{0});
  Variant r;
  if (op == T::ttUnaryMinus) {
    // 0 - x keeps a whole number whole and has its overflow checked; anything else is negated as a
    // double.
    result = IsIntegerKind(FValue.VarType()) ? VariantArithmetic(Variant(int32_t{0}), FValue, T::ttMinus)
                                             : Variant(-FValue.AsDouble());
  } else if (op == T::ttUnaryPlus) {
    result = FValue;
  } else if (right && VariantOf(right, r, false)) {
    // Only the right side is replaced, so 5 + null gives 5.
    if (r.IsEmpty() || r.IsNull()) r = ZeroLike(FValue);
    switch (op) {
      case T::ttPlus: case T::ttMinus: case T::ttStar: case T::ttOr: case T::ttMod:
        result = VariantArithmetic(FValue, r, op);
        break;
      case T::ttSlash: case T::ttDiv:
        // A zero divisor leaves the result at 0. mod has no such test and raises EDivByZero in
        // VariantArithmetic.
        if (!VariantIsZero(r)) result = VariantArithmetic(FValue, r, op);
        break;
      default: break;
    }
  }
  return Throwaway(new TraVariantValue(std::move(result)));
}

TraValue* TraVariantValue::Compare(TraValue* right, TraTokenType op) {
  Variant r;
  if (!VariantOf(right, r, false)) return nullptr;
  int cmp = 0;
  // Maps the variant comparison to the -1, 0 and 1 that Relation expects.
  switch (VarCompareValue(FValue, r)) {
    case TVariantRelationship::vrEqual: cmp = 0; break;
    case TVariantRelationship::vrLessThan: cmp = -1; break;
    case TVariantRelationship::vrGreaterThan: cmp = 1; break;
    case TVariantRelationship::vrNotEqual:
      // Not ordered: only "<>" holds.
      return Throwaway(new TraBooleanValue(op == T::ttNe));
  }
  return Throwaway(new TraBooleanValue(Relation(cmp, op)));
}

// --- enumerations and Booleans

void TraEnumValue::SetOrd(int32_t value) {
  FOrd = value;
  Changed();
}

std::string TraEnumValue::GetAsText() const {
  std::string text;
  raGetEnumValueName(TypeName, FOrd, text);
  return text;
}

void TraEnumValue::CopyFrom(const TraValue& source) {
  TraValue::CopyFrom(source);
  // The type name comes along with the ordinal, since GetAsText needs both. A Boolean source
  // qualifies too, as its class derives from this one.
  if (auto* e = dynamic_cast<const TraEnumValue*>(&source)) {
    FOrd = e->FOrd;
    TypeName = e->TypeName;
  }
}

bool TraEnumValue::AssignValue(TraValue* value) {
  int64_t ord = 0;
  bool ok = EnumOrdinalOf(value, ord);
  // A type whose value names scripts cannot write (TppBandType) takes its ordinal as a number.
  if (!ok && raEnumTypeList().IndexOf(TypeName) < 0)
    if (auto* number = dynamic_cast<TraIntegerValue*>(value ? value->GetValue() : nullptr)) {
      // Only an integer value gets here; a float that holds 3 is not accepted.
      ord = number->Value();
      ok = true;
    }
  if (ok) FOrd = static_cast<int32_t>(ord);
  Changed();
  return ok;
}

TraValue* TraEnumValue::Compare(TraValue* right, TraTokenType op) {
  int64_t ord = 0;
  if (!EnumOrdinalOf(right, ord)) return nullptr;
  // Values are ordered by ordinal, and a Boolean operand takes part as 0 or 1.
  return Throwaway(new TraBooleanValue(Relation(ThreeWay<int64_t>(FOrd, ord), op)));
}

// FValue and FOrd hold the same truth, once as bool and once as the ordinal of the enumeration
// base. SetValue and AssignValue write both and must go on doing so.
TraBooleanValue::TraBooleanValue(bool value) : TraEnumValue("Boolean", value ? 1 : 0), FValue(value) {}

void TraBooleanValue::SetValue(bool value) {
  FValue = value;
  FOrd = value ? 1 : 0;
  Changed();
}

void TraBooleanValue::CopyFrom(const TraValue& source) {
  TraValue::CopyFrom(source);
  AssignValue(const_cast<TraValue*>(&source));
}

bool TraBooleanValue::AssignValue(TraValue* value) {
  bool b = false;
  bool ok = BooleanOf(value, b);
  if (ok) {
    FValue = b;
    FOrd = b ? 1 : 0;
  }
  Changed();
  return ok;
}

TraValue* TraBooleanValue::Operate(TraValue* right, TraTokenType op) {
  // not comes first because it has no right operand.
  if (op == T::ttNot) return Throwaway(new TraBooleanValue(!FValue));
  bool b = false;
  // right is read before FValue is looked at, so a right side of the wrong type gives null even
  // where the left side would decide the result.
  if (!right || !BooleanOf(right, b)) return nullptr;
  bool r = op == T::ttAnd ? (FValue && b) : op == T::ttOr ? (FValue || b) : false;
  return Throwaway(new TraBooleanValue(r));
}

TraValue* TraBooleanValue::Compare(TraValue* right, TraTokenType op) {
  bool b = false;
  if (!BooleanOf(right, b)) return nullptr;
  // As integers False is 0 and True is 1, so False < True holds.
  return Throwaway(new TraBooleanValue(Relation(ThreeWay<int>(FValue, b), op)));
}

// --- subranges

TraSubrangeValue::~TraSubrangeValue() {
  Release(FValue1);
  Release(FValue2);
}

void TraSubrangeValue::Release(TraValue*& bound) {
  // IsReference marks a bound that belongs to someone else and is only unsubscribed; another bound
  // is owned and deleted. The pointer comes in by reference so that it can be cleared, and a
  // second call does nothing.
  if (!bound) return;
  if (bound->IsReference) RemoveNotify(bound);
  else delete bound;
  bound = nullptr;
}

void TraSubrangeValue::SetBounds(TraValue* low, TraValue* high) {
  // The old bounds go first, so a caller must not pass in an owned bound that this range already
  // holds. The range then owns the new bounds that are not references; either may be null.
  Release(FValue1);
  Release(FValue2);
  FValue1 = low;
  FValue2 = high;
  for (TraValue* bound : {low, high}) {
    if (!bound) continue;
    // Asks to be told when a borrowed bound is destroyed; Notify then drops the pointer.
    if (bound->IsReference) AddNotify(bound);
    else bound->SetParent(nullptr);  // owned outside the tree
  }
}

void TraSubrangeValue::Notify(TraCommunicator* sender, int operation) {
  TraValue::Notify(sender, operation);
  // A destroyed bound has to be forgotten at once, or Release would later use a dead pointer. The
  // two tests are independent, as both bounds may be the same object.
  if (operation != raopDestroying) return;
  if (sender == FValue1) FValue1 = nullptr;
  if (sender == FValue2) FValue2 = nullptr;
}

void TraSubrangeValue::CopyFrom(const TraValue& source) {
  TraValue::CopyFrom(source);
  if (auto* s = dynamic_cast<const TraSubrangeValue*>(&source)) {
    auto copy = [](TraValue* bound) -> TraValue* {
      // Borrowed bounds are shared with the source. Owned ones are cloned, since two ranges would
      // otherwise delete the same object. The copies are finished before SetBounds releases the
      // old bounds.
      if (!bound || bound->IsReference) return bound;
      TraValue* c = raCreateValue(bound->GetDataType());
      if (c) c->CopyFrom(*bound);
      return c;
    };
    SetBounds(copy(s->FValue1), copy(s->FValue2));
  }
}

TraDataType TraSubrangeValue::GetDataType() const { return FValue1 ? FValue1->GetDataType() : D::daUnknown; }

TraValue* TraSubrangeValue::Compare(TraValue* right, TraTokenType) {
  // Tests membership whatever the operator, with both ends included: for 3..7, 3 and 7 are inside
  // and 8 is not. A missing bound, a value without an ordinal or a range such as 7..3 gives false,
  // not null.
  int64_t x = 0, low = 0, high = 0;
  bool inside = raOrdinalOf(right, x) && raOrdinalOf(FValue1, low) && raOrdinalOf(FValue2, high) && low <= x &&
                x <= high;
  return Throwaway(new TraBooleanValue(inside));
}

// --- creation and truth

TraValue* raCreateValue(TraDataType dataType) {
  // The caller owns the new object. Date types start at the current date or time. Types not listed
  // give null, which TraSubrangeValue::CopyFrom, for one, allows for.
  switch (dataType) {
    case D::daInteger: return new TraIntegerValue();
    case D::daSingle: return new TraSingleValue();
    case D::daDouble: return new TraDoubleValue();
    case D::daExtended: return new TraExtendedValue();
    case D::daCurrency: return new TraCurrencyValue();
    case D::daChar: return new TraCharValue();
    case D::daString: return new TraStringValue();
    case D::daDateTime: return new TraDateTimeValue();
    case D::daDate: return new TraDateValue();
    case D::daTime: return new TraTimeValue();
    case D::daBoolean: return new TraBooleanValue();
    case D::daVariant: return new TraVariantValue();
    case D::daEnum: return new TraEnumValue();
    case D::daObject: case D::daClass: return raLanguageLibrary().CreateClassValue(nullptr);
    default: return nullptr;
  }
}

TraValue* raCreateLiteral(const TraToken& token) {
  // The text is used as it is, so the quotes are gone only if the token was read with StripQuotes.
  // A malformed number carries ttError and gives null, like a token that is no literal. The new
  // value belongs to the caller.
  if (token.TokenType == T::ttString) return new TraStringValue(token.Text);
  if (token.TokenType != T::ttNumber) return nullptr;
  if (token.DataType == D::daInteger) return new TraIntegerValue(token.IntValue);
  return new TraExtendedValue(token.FloatValue);
}

bool raOrdinalOf(TraValue* value, int64_t& ordinal) {
  TSource s;
  if (!ReadSource(value, s)) return false;
  // Characters count by their unsigned code, 0 to 255, so a subrange of characters stays in order
  // above 127.
  if (s.Type == D::daInteger) ordinal = s.As<int32_t>();
  else if (s.Type == D::daChar) ordinal = static_cast<unsigned char>(s.As<char>());
  else return EnumOrdinalOf(value, ordinal);
  return true;
}

bool raIsTrue(TraValue* value) {
  // Null, a value that is not Boolean and an empty variant count as false, so a condition needs no
  // type check before this call.
  bool b = false;
  return value && BooleanOf(value, b) && b;
}
