/*
 * Splits a full row once, at construction, into a dense list or a sparse one, and both reading by
 * field number and expanding back to a full row branch on that choice.
 */
#include "platform/db/RecordValues.h"

#include <algorithm>

#include "platform/db/DBUtils.h"

TRecordValues::TRecordValues(std::vector<Variant> values) : FSize(static_cast<uint32_t>(values.size())) {
  // Nulls are counted before anything is moved out: three of five make the record sparse (6 > 5),
  // two of four do not.
  size_t nulls = static_cast<size_t>(std::count_if(values.begin(), values.end(), [](const Variant& v) { return v.IsNull(); }));
  // Kept sparse only where that saves: a field number costs less than a value.
  FSparse = nulls * 2 > values.size();
  if (!FSparse) {
    FValues = std::move(values);
    return;
  }
  FValues.reserve(values.size() - nulls);
  FFields.reserve(values.size() - nulls);
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i].IsNull()) continue;
    FValues.push_back(std::move(values[i]));
    FFields.push_back(static_cast<uint32_t>(i));
  }
}

const Variant& TRecordValues::operator[](size_t field) const {
  if (!FSparse) return field < FValues.size() ? FValues[field] : NullVariant();
  // The constructor filled FFields in ascending order, which this search needs.
  auto it = std::lower_bound(FFields.begin(), FFields.end(), field);
  return it != FFields.end() && *it == field ? FValues[static_cast<size_t>(it - FFields.begin())] : NullVariant();
}

std::vector<Variant> TRecordValues::Expand() const {
  if (!FSparse) return FValues;
  std::vector<Variant> values(FSize, Variant::Null());
  for (size_t i = 0; i < FFields.size(); ++i) values[FFields[i]] = FValues[i];
  return values;
}
