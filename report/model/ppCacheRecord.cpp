/*
 * Packs and unpacks fixed-size records through a cursor: each field passes through Take, which
 * checks the room left, hands out the bytes at the position and moves past them. A reader gets the
 * fields back by making the calls the writer made, in the same order and with the same sizes.
 * Integers are built by shifts, whatever the host's byte order, while floating-point values are
 * copied as they lie in memory.
 */
#include "report/model/ppCacheRecord.h"

#include <cstring>
#include <stdexcept>

namespace {

// The x87 extended format: the record keeps its 10 significant bytes.
constexpr size_t kExtendedBytes = 10;

void CheckRoom(size_t aPosition, size_t aBytes, size_t aSize) {
  // A layout longer than its record is a fault of the layout, not of the data.
  if (aPosition + aBytes > aSize) throw std::logic_error("page-cache record layout overruns its record");
}

}  // namespace

// The check runs before the position moves, so a throw leaves the cursor where it was.
uint8_t* TppCacheRecordWriter::Take(size_t aBytes) {
  CheckRoom(FPosition, aBytes, FRecord.size());
  uint8_t* at = FRecord.data() + FPosition;
  FPosition += aBytes;
  return at;
}

TppCacheRecordWriter& TppCacheRecordWriter::Byte(uint8_t aValue) {
  *Take(1) = aValue;
  return *this;
}

TppCacheRecordWriter& TppCacheRecordWriter::Unsigned(uint64_t aValue, size_t aBytes) {
  uint8_t* at = Take(aBytes);
  // Lowest byte first: 258 in four bytes becomes 02 01 00 00.
  for (size_t i = 0; i < aBytes; ++i) at[i] = static_cast<uint8_t>(aValue >> (8 * i));
  return *this;
}

TppCacheRecordWriter& TppCacheRecordWriter::Raw(const void* aValue, size_t aBytes) {
  std::memcpy(Take(aBytes), aValue, aBytes);
  return *this;
}

TppCacheRecordWriter& TppCacheRecordWriter::Single(float aValue) { return Raw(&aValue, sizeof aValue); }
TppCacheRecordWriter& TppCacheRecordWriter::Double(double aValue) { return Raw(&aValue, sizeof aValue); }
TppCacheRecordWriter& TppCacheRecordWriter::Extended(long double aValue) { return Raw(&aValue, kExtendedBytes); }

TppCacheRecordWriter& TppCacheRecordWriter::Skip(size_t aBytes) {
  Take(aBytes);
  return *this;
}

const uint8_t* TppCacheRecordReader::Take(size_t aBytes) {
  CheckRoom(FPosition, aBytes, FRecord.size());
  const uint8_t* at = FRecord.data() + FPosition;
  FPosition += aBytes;
  return at;
}

uint8_t TppCacheRecordReader::Byte() { return *Take(1); }

uint64_t TppCacheRecordReader::Unsigned(size_t aBytes) {
  const uint8_t* at = Take(aBytes);
  uint64_t v = 0;
  // Without the cast the byte would be shifted as an int, which cannot hold the shifts of 32 and
  // more that Int64 needs.
  for (size_t i = 0; i < aBytes; ++i) v |= static_cast<uint64_t>(at[i]) << (8 * i);
  return v;
}

void TppCacheRecordReader::Raw(void* aValue, size_t aBytes) { std::memcpy(aValue, Take(aBytes), aBytes); }

float TppCacheRecordReader::Single() {
  float v = 0;
  Raw(&v, sizeof v);
  return v;
}

double TppCacheRecordReader::Double() {
  double v = 0;
  Raw(&v, sizeof v);
  return v;
}

long double TppCacheRecordReader::Extended() {
  // Only ten bytes are read, so the zero start settles the padding behind them.
  long double v = 0;
  Raw(&v, kExtendedBytes);
  return v;
}

TppCacheRecordReader& TppCacheRecordReader::Skip(size_t aBytes) {
  Take(aBytes);
  return *this;
}
