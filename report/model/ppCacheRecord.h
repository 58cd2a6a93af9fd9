#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

// A page-cache record written field by field in its layout order. Flags are
// one byte (0 or 1), integers little-endian, floats IEEE in their own size
// (Extended in its 10 bytes); Skip passes bytes the layout leaves unused,
// which keep what the buffer held.
class TppCacheRecordWriter {
public:
  explicit TppCacheRecordWriter(std::span<uint8_t> aRecord) : FRecord(aRecord) {}

  TppCacheRecordWriter& Flag(bool aValue) { return Byte(aValue ? 1 : 0); }
  TppCacheRecordWriter& Byte(uint8_t aValue);
  TppCacheRecordWriter& Int32(int32_t aValue) { return Unsigned(static_cast<uint32_t>(aValue), 4); }
  TppCacheRecordWriter& Int64(int64_t aValue) { return Unsigned(static_cast<uint64_t>(aValue), 8); }
  TppCacheRecordWriter& Single(float aValue);
  TppCacheRecordWriter& Double(double aValue);
  TppCacheRecordWriter& Extended(long double aValue);
  TppCacheRecordWriter& Skip(size_t aBytes);
  size_t Position() const { return FPosition; }

private:
  TppCacheRecordWriter& Unsigned(uint64_t aValue, size_t aBytes);
  TppCacheRecordWriter& Raw(const void* aValue, size_t aBytes);
  uint8_t* Take(size_t aBytes);

  std::span<uint8_t> FRecord;
  size_t FPosition = 0;
};

// Reads a page-cache record in the layout TppCacheRecordWriter writes.
class TppCacheRecordReader {
public:
  explicit TppCacheRecordReader(std::span<const uint8_t> aRecord) : FRecord(aRecord) {}

  bool Flag() { return Byte() != 0; }
  uint8_t Byte();
  int32_t Int32() { return static_cast<int32_t>(Unsigned(4)); }
  int64_t Int64() { return static_cast<int64_t>(Unsigned(8)); }
  float Single();
  double Double();
  long double Extended();
  TppCacheRecordReader& Skip(size_t aBytes);
  size_t Position() const { return FPosition; }

private:
  uint64_t Unsigned(size_t aBytes);
  void Raw(void* aValue, size_t aBytes);
  const uint8_t* Take(size_t aBytes);

  std::span<const uint8_t> FRecord;
  size_t FPosition = 0;
};
