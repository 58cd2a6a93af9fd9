// Reading client-dataset files with many fields: the time should grow with the
// size of the packet (fields x rows), not with fields x attributes per row, and
// the memory with the size of the file.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>

#include "platform/db/DataPacket.h"

namespace {

// An XML packet of `fields` string fields and ten rows that give every field a value.
std::string WideXmlPacket(int64_t fields) {
  std::string xml = "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
  for (int64_t i = 0; i < fields; ++i) xml += "<FIELD attrname=\"F" + std::to_string(i) + "\" fieldtype=\"string\" WIDTH=\"8\"/>";
  xml += "</FIELDS></METADATA><ROWDATA>";
  for (int row = 0; row < 10; ++row) {
    xml += "<ROW";
    for (int64_t i = 0; i < fields; ++i) xml += " F" + std::to_string(i) + "=\"v" + std::to_string(row) + "\"";
    xml += "/>";
  }
  return xml + "</ROWDATA></DATAPACKET>";
}

void BM_ReadWideXmlPacket(benchmark::State& state) {
  const std::string xml = WideXmlPacket(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(datapacket::ReadXML(xml));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadWideXmlPacket)->RangeMultiplier(4)->Range(125, 8000)->Complexity()->Unit(benchmark::kMillisecond);

// Field names of at most four characters, so that 4,500 fields fit a binary header.
std::string ShortName(int i) {
  const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string name;
  do {
    name.insert(name.begin(), digits[i % 36]);
    i /= 36;
  } while (i > 0);
  return "F" + name;
}

// A binary packet of 4,500 integer fields whose rows are all null, `megabytes` long.
std::string NullRowsBinaryPacket(int64_t megabytes) {
  TDataPacket packet;
  const int fields = 4500;
  for (int i = 0; i < fields; ++i) packet.FieldDefs.Add(ShortName(i), TFieldType::ftInteger, 0, false);
  const size_t rowBytes = 1 + (fields + 3) / 4;
  packet.Rows.resize(static_cast<size_t>(megabytes) * 1000000 / rowBytes);
  return datapacket::WriteBinary(packet);
}

// Heap in use (MB) after the dataset is open, against the file's size.
void BM_OpenNullRowsBinaryPacket(benchmark::State& state) {
  const std::string bytes = NullRowsBinaryPacket(state.range(0));
  double heap = 0;
  for (auto _ : state) {
    const size_t before = mallinfo2().uordblks;
    TClientDataSet dataset(nullptr);
    dataset.LoadFromString(bytes);
    heap = static_cast<double>(mallinfo2().uordblks - before) / 1e6;
  }
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
  state.counters["heap_MB"] = heap;
}
BENCHMARK(BM_OpenNullRowsBinaryPacket)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
