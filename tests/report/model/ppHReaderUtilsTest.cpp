#include "report/model/ppHReaderUtils.h"

#include "platform/core/Filer.h"

#include <gtest/gtest.h>

namespace {

// A component's property records: Left (integer), Caption (string),
// DataPipeline (identifier), Font.Name (string), Visible (False), end.
void WriteProperties(TStream& aStream, const std::string& aPipeline) {
  TWriter writer(aStream);
  writer.WriteStr("Left");
  writer.WriteInteger(1000);
  writer.WriteStr("Caption");
  writer.WriteString("DataPipeline");
  writer.WriteStr("DataPipeline");
  writer.WriteIdent(aPipeline);
  writer.WriteStr("Font.Name");
  writer.WriteString("Arial");
  writer.WriteStr("Visible");
  writer.WriteBoolean(false);
  writer.WriteListEnd();
  writer.WriteStr("Next");  // what follows the component's properties
}

}  // namespace

TEST(TppHReaderUtils, ReadIdentPropertyLooksAheadAndPutsTheReaderBack) {
  TMemoryStream stream;
  WriteProperties(stream, "Form1.ppDBPipeline1");
  stream.Seek(0, TSeekOrigin::soBeginning);
  TReader reader(stream);
  int64_t start = reader.Position();

  EXPECT_EQ(TppHReaderUtils::ReadIdentProperty(reader, "DataPipeline"), "ppDBPipeline1");
  EXPECT_EQ(reader.Position(), start);
  EXPECT_EQ(TppHReaderUtils::ReadIdentProperty(reader, "datapipeline"), "");  // names match exactly
  EXPECT_EQ(TppHReaderUtils::ReadIdentProperty(reader, "Caption"), "");       // not an identifier
  EXPECT_EQ(TppHReaderUtils::ReadIdentProperty(reader, "Next"), "");          // beyond the list
  EXPECT_EQ(reader.Position(), start);
  EXPECT_EQ(reader.ReadStr(), "Left");
}

TEST(TppHReaderUtils, BrokenStreamStillPutsTheReaderBack) {
  TMemoryStream stream;
  TWriter(stream).WriteStr("Left");  // a name without value, then the end of the stream
  stream.Seek(0, TSeekOrigin::soBeginning);
  TReader reader(stream);
  EXPECT_THROW(TppHReaderUtils::ReadIdentProperty(reader, "DataPipeline"), Exception);
  EXPECT_EQ(reader.Position(), 0);
  EXPECT_EQ(reader.ReadStr(), "Left");
}

TEST(TppHReaderUtils, IdentifierWithoutDot) {
  TMemoryStream stream;
  WriteProperties(stream, "ppDBPipeline2");
  stream.Seek(0, TSeekOrigin::soBeginning);
  TReader reader(stream);
  EXPECT_EQ(TppHReaderUtils::ReadIdentProperty(reader, "DataPipeline"), "ppDBPipeline2");
}
