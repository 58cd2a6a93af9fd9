#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Variant.h"

// Small helpers of the data-access layer.

// Null and unassigned both count as "no value" for fields and packets.
inline bool VarIsNullish(const Variant& v) { return v.IsNull() || v.IsEmpty(); }
inline bool VarIsText(const Variant& v) { return v.VarType() == varString || v.VarType() == varOleStr; }
// A shared Null to hand out by reference.
const Variant& NullVariant();

// Sixteen bytes in the standard memory layout (the first three groups are
// little-endian words).
struct TGUID {
  uint8_t Bytes[16] = {};
  bool operator==(const TGUID&) const = default;
};
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", braces optional when parsing.
bool TryStringToGUID(std::string_view text, TGUID& guid);
// Raises EConvertError "'x' is not a valid GUID value".
TGUID StringToGUID(std::string_view text);
std::string GUIDToString(const TGUID& guid);

// Whether `have` matches `want`: whole or, with `partial`, as a prefix; with
// `ignoreCase` ASCII letters of single-byte characters fold. Steps by
// characters, so a prefix never ends inside a double-byte character.
bool MatchKeyText(std::string_view have, std::string_view want, bool ignoreCase, bool partial);

std::string Base64Encode(std::string_view bytes);
// Raises EConvertError for text that is not Base64.
std::string Base64Decode(std::string_view text);
