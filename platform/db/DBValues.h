#pragma once
// Short names for the conversions the field classes and the packet forms
// make between stored values and their typed readings.
#include <cmath>
#include <string>

#include "platform/core/CodePage.h"
#include "platform/core/DateFormat.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"
#include "platform/db/DBUtils.h"

namespace dbvalues {

inline bool IsNullish(const Variant& v) { return VarIsNullish(v); }
inline bool IsStringVariant(const Variant& v) { return VarIsText(v); }
inline Variant MakeNull() { return Variant::Null(); }
inline Variant MakeStr(std::string s) { return Variant(std::move(s)); }
inline Variant MakeInt(int32_t v) { return Variant(v); }
inline Variant MakeInt64(int64_t v) { return Variant(v); }
inline Variant MakeDouble(double v) { return Variant(v); }
inline Variant MakeBool(bool v) { return Variant(v); }
inline Variant MakeDate(double v) { return Variant::FromDateTime(v); }
inline Variant MakeCurrency(int64_t ticks) { return Variant(Currency::FromRaw(ticks)); }

inline std::string ToStr(const Variant& v) { return VarToStr(v); }
inline int32_t ToInt(const Variant& v) { return v.AsInteger(); }
inline int64_t ToInt64(const Variant& v) { return v.AsInt64(); }
// Text is parsed as a whole number; floats round half to even.
inline int64_t ToRoundedInt64(const Variant& v) { return v.AsInt64(); }
inline double ToDouble(const Variant& v) { return v.AsDouble(); }
inline bool ToBool(const Variant& v) { return v.AsBoolean(); }
inline double ToDate(const Variant& v) { return v.AsDateTime(); }
inline int64_t ToCurrency(const Variant& v) { return v.AsCurrency().Raw(); }
// Negative, 0 or positive; unordered pairs count as different.
inline int CompareValues(const Variant& a, const Variant& b) {
  switch (VarCompareValue(a, b)) {
    case TVariantRelationship::vrEqual: return 0;
    case TVariantRelationship::vrLessThan: return -1;
    default: return 1;
  }
}

inline std::string UpperAscii(const std::string& s) { return UpperCase(s); }
// At most n bytes, never ending inside a double-byte character.
inline std::string CutToBytes(const std::string& s, size_t n) { return std::string(TruncateChars(s, n)); }

}  // namespace dbvalues
