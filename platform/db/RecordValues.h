#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Variant.h"

// One record's values in field order. A record mostly null keeps only its
// other values, with their field numbers, so that a wide dataset of empty rows
// costs memory in proportion to what it holds. A value read stays where it is
// until the record changes.
class TRecordValues {
public:
  TRecordValues() = default;
  TRecordValues(std::vector<Variant> values);  // NOLINT: a full row converts as it stands
  TRecordValues(std::initializer_list<Variant> values) : TRecordValues(std::vector<Variant>(values)) {}

  size_t size() const { return FSize; }
  bool empty() const { return FSize == 0; }
  // Null for a field beyond the record.
  const Variant& operator[](size_t field) const;
  std::vector<Variant> Expand() const;

private:
  std::vector<Variant> FValues;
  // Field numbers of FValues when only the values that are not null are kept.
  std::vector<uint32_t> FFields;
  uint32_t FSize = 0;
  bool FSparse = false;
};
