// Reading client-dataset files with many fields: the time should grow with the
// size of the packet (fields x rows), not with fields x attributes per row.
#include <benchmark/benchmark.h>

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

}  // namespace
