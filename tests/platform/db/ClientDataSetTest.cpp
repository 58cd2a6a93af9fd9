/*
 * Checks the client dataset from its stored forms up to its use with providers and masters. Most
 * tests build a dataset or packet in memory, write it as binary or XML, load it into a fresh
 * dataset and compare the two. Others feed it missing, cut and corrupted input, open it through a
 * file name or a provider, and let a master's current record choose the detail rows. The last one
 * measures heap growth for a very wide, nearly empty packet. Loading is never told the format, so
 * it has to be recognised from the bytes.
 */
#include <gtest/gtest.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/core/DateTime.h"
#include "platform/db/DBClient.h"
#include "platform/db/DataPacket.h"

namespace {

namespace fs = std::filesystem;

// 許功 with trail bytes 0x5C, and markup characters the XML form must escape.
const std::string kTricky = "\xB3\x5C\xA5\x5C <a href=\"x\">&'\r\n";

// The column order is shared with FullRow and with the row of nulls, which give their values by
// position; a new column needs a value in both.
void DefineAllTypes(TClientDataSet& ds) {
  auto& d = ds.FieldDefs();
  d.Add("S", TFieldType::ftString, 30);
  d.Add("W", TFieldType::ftWideString, 10);
  d.Add("I", TFieldType::ftInteger);
  d.Add("SI", TFieldType::ftSmallint);
  d.Add("WD", TFieldType::ftWord);
  d.Add("L", TFieldType::ftLargeint);
  d.Add("A", TFieldType::ftAutoInc);
  d.Add("F", TFieldType::ftFloat);
  d.Add("C", TFieldType::ftCurrency);
  // The size is the number of decimals, 2 here, and the precision is set on the definition that
  // Add returns.
  d.Add("B", TFieldType::ftBCD, 2).Precision = 12;
  d.Add("D", TFieldType::ftDate);
  d.Add("T", TFieldType::ftTime);
  d.Add("DT", TFieldType::ftDateTime);
  d.Add("BO", TFieldType::ftBoolean);
  d.Add("M", TFieldType::ftMemo);
  d.Add("BL", TFieldType::ftBlob);
  d.Add("G", TFieldType::ftGraphic);
  d.Add("GU", TFieldType::ftGuid, 38);
  // The only required column. It is why the row of nulls still ends with a value.
  d.Add("REQ", TFieldType::ftString, 4, true);
}

// One value for each column of DefineAllTypes, in the same order, many at the edge of their type.
// The lowest 32-bit integer is written as -2147483647 - 1 because 2147483648 does not fit an int,
// so its negation would have a wider type and make a different Variant.
std::vector<Variant> FullRow() {
  return {Variant(kTricky),
          Variant("wide"),
          Variant(-2147483647 - 1),
          Variant(-32768),
          Variant(65535),
          Variant(int64_t{-9000000000000000000}),
          Variant(7),
          Variant(-1.0 / 3.0),
          Variant(1234.5678),
          Variant("-98765.43"),
          Variant::FromDateTime(EncodeDate(1850, 6, 1)),
          Variant::FromDateTime(EncodeTime(23, 59, 58, 999)),
          Variant::FromDateTime(-1.25),  // 1899-12-29 06:00
          Variant(false),
          Variant("line 1\r\nline 2 " + kTricky),
          Variant(std::string("\0\xFF\x80", 3)),
          Variant(std::string("GIF89a\0", 7)),
          Variant("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"),
          Variant("key")};
}

struct FormatCase {
  TDataPacketFormat Format;
  // Becomes part of the test's name, so it may hold only letters, digits and underscores and must
  // differ for each form.
  const char* Name;
};

class PacketFormTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(PacketFormTest, WritesAndReadsBackEveryTypeAndNull) {
  TClientDataSet out(nullptr);
  DefineAllTypes(out);
  out.CreateDataSet();
  out.AppendRecord(FullRow());
  out.AppendRecord({Variant(), Variant(), Variant(), Variant(), Variant(), Variant(), Variant(), Variant(),
                    Variant(), Variant(), Variant(), Variant(), Variant(), Variant(), Variant(), Variant(),
                    Variant(), Variant(), Variant("k2")});
  std::string bytes = out.SaveToString(GetParam().Format);

  TClientDataSet in(nullptr);
  // The dataset has no field definitions of its own; loading takes them from the packet and leaves
  // the dataset open.
  in.LoadFromString(bytes);
  ASSERT_TRUE(in.Active());
  // This check and the next stop the test, since the loops below index both datasets by the same
  // field and record numbers.
  ASSERT_EQ(in.FieldCount(), out.FieldCount());
  ASSERT_EQ(in.RecordCount(), 2);
  for (int i = 0; i < out.FieldCount(); ++i) {
    SCOPED_TRACE(out.Fields(i)->FieldName());
    EXPECT_EQ(in.FieldDefs()[i].DataType, out.FieldDefs()[i].DataType);
    EXPECT_EQ(in.FieldDefs()[i].Size, out.FieldDefs()[i].Size);
    EXPECT_EQ(in.FieldDefs()[i].Required, out.FieldDefs()[i].Required);
  }
  {
    out.First();
    in.First();
    for (int r = 0; r < 2; ++r, out.Next(), in.Next())
      for (int i = 0; i < out.FieldCount(); ++i) {
        SCOPED_TRACE(std::to_string(r) + " " + out.Fields(i)->FieldName());
        // Compared apart from the text, so that a null that came back as an empty string is
        // noticed.
        EXPECT_EQ(in.Fields(i)->IsNull(), out.Fields(i)->IsNull());
        EXPECT_EQ(in.Fields(i)->AsString(), out.Fields(i)->AsString());
      }
  }
  in.First();
  EXPECT_DOUBLE_EQ(in.FieldByName("DT")->AsDateTime(), -1.25);
  // Currency is read in ten-thousandths: -98765.43 times 10,000 is -987654300.
  EXPECT_EQ(in.FieldByName("B")->AsCurrency(), -987654300);
}

INSTANTIATE_TEST_SUITE_P(Forms, PacketFormTest,
                         ::testing::Values(FormatCase{TDataPacketFormat::dfBinary, "Binary"},
                                           FormatCase{TDataPacketFormat::dfXML, "XML"},
                                           FormatCase{TDataPacketFormat::dfXMLUTF8, "XMLUTF8"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The dataset belongs to the owner passed in, so callers do not delete it. The name in the first
// row holds two characters with a backslash as trail byte, which every form has to carry unharmed.
TClientDataSet* CompanySettings(TComponent* owner) {
  auto* ds = new TClientDataSet(owner);
  ds->FieldDefs().Add("CODE", TFieldType::ftString, 10);
  ds->FieldDefs().Add("NAME", TFieldType::ftString, 60);
  ds->CreateDataSet();
  ds->AppendRecord({Variant("01"), Variant("\xB3\x5C\xA5\x5C company")});
  ds->AppendRecord({Variant("02"), Variant("second")});
  return ds;
}

TEST(ClientDataSetForms, LeadingBytesOfEachForm) {
  TComponent owner(nullptr);
  TClientDataSet* ds = CompanySettings(&owner);
  EXPECT_EQ(ds->SaveToString(TDataPacketFormat::dfBinary).substr(0, 4), "\x96\x19\xE0\xBD");
  std::string xml = ds->SaveToString(TDataPacketFormat::dfXML);
  // Searching backwards from position 0 can only match at the very start, so this is a test for a
  // prefix.
  EXPECT_EQ(xml.rfind("<?xml", 0), 0u);
  EXPECT_NE(xml.find("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"), std::string::npos);
  EXPECT_NE(xml.find("\xB3\x5C\xA5\x5C company"), std::string::npos);  // the code page's own bytes
  std::string utf8 = ds->SaveToString(TDataPacketFormat::dfXMLUTF8);
  EXPECT_NE(utf8.find("encoding=\"UTF-8\""), std::string::npos);
  EXPECT_NE(utf8.find("\xE8\xA8\xB1"), std::string::npos);  // 許 in UTF-8
}

class ClientDataSetFiles : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test runs that go on at the same time out of each other's directory.
    dir = fs::temp_directory_path() / ("cds_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Path(const char* name) { return (dir / name).string(); }
  // Binary mode writes the bytes as they are, and the temporary stream closes at the end of the
  // statement, so the file is complete before anything loads it.
  void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  fs::path dir;
};

TEST_F(ClientDataSetFiles, CompanySettingsFileReadsItsSecondColumn) {
  TComponent owner(nullptr);
  // Both forms go to the same path, so the second save has to replace the first file entirely, and
  // the extension says nothing about which form is inside.
  for (auto format : {TDataPacketFormat::dfBinary, TDataPacketFormat::dfXML}) {
    CompanySettings(&owner)->SaveToFile(Path("Tovarin.dat"), format);
    TClientDataSet settings(nullptr);
    settings.LoadFromFile(Path("Tovarin.dat"));
    settings.First();
    EXPECT_EQ(settings.Fields(1)->AsString(), "\xB3\x5C\xA5\x5C company");
    EXPECT_EQ(settings.RecordCount(), 2);
  }
}

TEST_F(ClientDataSetFiles, FileNameOpensAndChangesAreSavedOnClose) {
  TComponent owner(nullptr);
  CompanySettings(&owner)->SaveToFile(Path("s.cds"));
  TClientDataSet ds(nullptr);
  ds.SetFileName(Path("s.cds"));
  ds.Open();
  ds.Edit();
  ds.Fields(1)->SetAsString("renamed");
  ds.Post();
  // Closing writes the changed rows to the named file; the next Open reads them from there, so the
  // new name proves the round trip.
  ds.Close();
  ds.Open();
  EXPECT_EQ(ds.Fields(1)->AsString(), "renamed");
}

TEST_F(ClientDataSetFiles, MissingOrUnknownFilesGiveClearErrors) {
  TClientDataSet ds(nullptr);
  // Returns the error's text, or "no error" if the load succeeds, so a missing exception shows up
  // as a plain mismatch. An exception of another type escapes and fails the test.
  auto message = [&](const std::string& path) {
    try {
      ds.LoadFromFile(path);
    } catch (const EDBClient& e) {
      return e.Message();
    }
    return std::string("no error");
  };
  EXPECT_NE(message(Path("none.dat")).find("Cannot open file \"" + Path("none.dat") + "\""), std::string::npos);
  Write(Path("text.dat"), "just some text");
  EXPECT_EQ(message(Path("text.dat")), "Cannot read \"" + Path("text.dat") + "\": not a client dataset file");
  Write(Path("empty.dat"), "");
  EXPECT_EQ(message(Path("empty.dat")), "Cannot read \"" + Path("empty.dat") + "\": the file is empty");
  // The XML is well formed and its field list is valid. Only the value 1a does not fit the integer
  // field, so the error has to come from reading the row.
  Write(Path("bad.xml"), "<?xml version=\"1.0\"?><DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/>"
                         "</FIELDS></METADATA><ROWDATA><ROW A=\"1a\"/></ROWDATA></DATAPACKET>");
  EXPECT_NE(message(Path("bad.xml")).find("bad value '1a' of field 'A'"), std::string::npos);
  // After four failed loads the dataset must still be closed, not left half filled.
  EXPECT_FALSE(ds.Active());
}

// Every cut and many corruptions of a valid packet: a clear error or a
// packet, never a crash (the sanitizers watch the reads).
TEST(ClientDataSetDamage, DamagedPacketsFailCleanly) {
  TClientDataSet out(nullptr);
  DefineAllTypes(out);
  out.CreateDataSet();
  out.AppendRecord(FullRow());
  for (auto format : {TDataPacketFormat::dfBinary, TDataPacketFormat::dfXML}) {
    std::string good = out.SaveToString(format);
    // One dataset takes all the damaged input of a form, so each failed load must leave it fit for
    // the next.
    TClientDataSet in(nullptr);
    // Tries each length from 0 to one byte short of the whole. A cut binary packet must always be
    // refused, while a cut XML text may load or fail with EDBClient.
    for (size_t n = 0; n < good.size(); ++n) {
      try {
        in.LoadFromString(good.substr(0, n));
        if (format == TDataPacketFormat::dfBinary) ADD_FAILURE() << "a cut binary packet loaded at " << n;
      } catch (const EDBClient&) {
      }
    }
    // The fixed seed gives the same corruptions on each run, so a failure can be repeated.
    std::mt19937 random(42);
    for (int i = 0; i < 2000; ++i) {
      std::string bad = good;
      // Changes up to three bytes. Places may repeat and a byte may get its old value back, so a
      // successful load is allowed here as well.
      for (int k = 0; k < 3; ++k) bad[random() % bad.size()] = static_cast<char>(random());
      try {
        in.LoadFromString(bad);
      } catch (const EDBClient&) {
      } catch (const EDatabaseError&) {
        // A corrupted field list may describe a dataset that cannot be built.
      }
    }
  }
}

class TRowsProvider : public TCustomProvider {
public:
  using TCustomProvider::TCustomProvider;
  // Builds the packet anew for each call. Open takes both the field definitions and the rows from
  // it, so the dataset under test defines no fields itself.
  TDataPacket GetRecords(TClientDataSet&) override {
    TDataPacket packet;
    packet.FieldDefs.Add("MASTERBILLID", TFieldType::ftString, 20);
    packet.FieldDefs.Add("QTY", TFieldType::ftFloat);
    packet.AddRow({Variant("B001"), Variant(2.5)});
    packet.AddRow({Variant("B001")});  // a short row leaves the rest null
    return packet;
  }
};

TEST(ClientDataSetProvider, OpensWithTheRowsOfTheNamedProvider) {
  TComponent form(nullptr);
  auto* provider = new TRowsProvider(&form);
  // The dataset refers to its provider by this name alone; both components have the same owner. A
  // name that no component bears makes Open throw, as the end of the test shows.
  provider->SetName("DataSetProvider1");
  auto* ds = new TClientDataSet(&form);
  ds->SetProviderName("DataSetProvider1");
  ds->Open();
  EXPECT_EQ(ds->RecordCount(), 2);
  EXPECT_DOUBLE_EQ(ds->FieldByName("QTY")->AsFloat(), 2.5);
  ds->Next();
  EXPECT_TRUE(ds->FieldByName("QTY")->IsNull());
  ds->Close();
  ds->SetProviderName("Nobody");
  EXPECT_THROW(ds->Open(), EDatabaseError);
}

}  // namespace

namespace {

// A detail client dataset shows the records of its master's current record.
TEST(ClientDataSetMaster, DetailFollowsTheMastersRecord) {
  TComponent form(nullptr);
  auto* master = new TClientDataSet(&form);
  master->FieldDefs().Add("ID", TFieldType::ftInteger);
  master->CreateDataSet();
  for (int i : {1, 2, 3}) master->AppendRecord({Variant(i)});
  master->First();
  auto* source = new TDataSource(&form);
  source->SetDataSet(master);

  TDataPacket lines;
  lines.FieldDefs.Add("MID", TFieldType::ftInteger);
  lines.FieldDefs.Add("ITEM", TFieldType::ftString, 10);
  // The rows of master 1 are not next to each other, so the detail has to pick out the matching
  // rows and keep their order, which gives "ab".
  for (auto [m, item] : {std::pair{1, "a"}, {2, "c"}, {1, "b"}}) lines.AddRow({Variant(m), Variant(item)});
  auto* detail = new TClientDataSet(&form);
  detail->SetMasterSource(source);
  // ID is the master's field and MID the detail's. The two lists pair up by position, so a detail
  // row shows when its MID equals the master's current ID.
  detail->SetMasterFields("ID");
  detail->SetIndexFieldNames("MID");
  detail->SetData(lines);
  // Walks the detail from its first visible record to the end and joins the items. It moves the
  // detail's cursor, so each call starts with First.
  auto items = [&] {
    std::string out;
    for (detail->First(); !detail->Eof(); detail->Next()) out += detail->FieldByName("ITEM")->AsString();
    return out;
  };
  EXPECT_EQ(items(), "ab");
  master->Next();
  EXPECT_EQ(items(), "c");
  // Master 3 has no lines, so the detail is empty although its packet still holds three rows.
  master->Next();
  EXPECT_EQ(items(), "");
  EXPECT_TRUE(detail->IsEmpty());
  detail->AppendRecord({Variant(3), Variant("d")});  // a new record joins all records
  master->First();
  EXPECT_EQ(items(), "ab");
  // GetData returns every row, not just the two visible for master 1: three loaded and one
  // appended make 4.
  EXPECT_EQ(detail->GetData().Rows.size(), 4u);
}

}  // namespace

// A wide packet whose rows are nearly all null: the records keep what the file
// holds, not a value per field, and read and edit like any others.
TEST(ClientDataSetMemory, RowsOfNullsCostWhatTheFileHolds) {
  const int fields = 2000;
  TDataPacket packet;
  for (int i = 0; i < fields; ++i) packet.FieldDefs.Add("F" + std::to_string(i), TFieldType::ftString, 8);
  // These 600 rows hold no values at all, and a row shorter than the field list reads as null in
  // the remaining fields.
  packet.Rows.resize(600);
  std::vector<Variant> ends(fields, Variant::Null());
  ends.front() = Variant(std::string("a"));
  ends.back() = Variant(std::string("z"));
  packet.Rows.push_back(ends);
  packet.Rows.push_back(std::vector<Variant>(fields, Variant(std::string("v"))));
  const std::string bytes = datapacket::WriteBinary(packet);

  // Taken after the packet and its bytes exist, so the difference counts what loading adds. An
  // allocator that does not fill in these figures reports 0, and the limit is then not checked.
  const size_t before = mallinfo2().uordblks;
  TClientDataSet ds(nullptr);
  ds.LoadFromString(bytes);
  // The limit of 12,000,000 bytes spread over 600 x 2,000 null fields is 10 bytes a field, too
  // little to store a Variant for each.
  const size_t grown = mallinfo2().uordblks - before;
  // A value per field would be 600 x 2,000 x sizeof(Variant), past 50 MB.
  if (before != 0) EXPECT_LT(grown, 12u * 1000 * 1000);

  ASSERT_EQ(ds.RecordCount(), 602);
  EXPECT_TRUE(ds.FieldByName("F1999")->IsNull());
  // Record numbers start at 1, so 601 is the row after the 600 empty ones, with values only in its
  // first and last field.
  ds.SetRecNo(601);
  EXPECT_EQ(ds.FieldByName("F0")->AsString(), "a");
  EXPECT_TRUE(ds.FieldByName("F1")->IsNull());
  EXPECT_EQ(ds.FieldByName("F1999")->AsString(), "z");
  // Sets a field in the middle of a nearly empty record. The value must land in F5 alone: F6 stays
  // null and the last field keeps its z.
  ds.Edit();
  ds.FieldByName("F5")->SetAsString("x");
  ds.Post();
  EXPECT_EQ(ds.FieldByName("F5")->AsString(), "x");
  EXPECT_EQ(ds.FieldByName("F1999")->AsString(), "z");
  EXPECT_TRUE(ds.FieldByName("F6")->IsNull());
  // Goes on to record 602, where every field has a value, to show that full rows load beside the
  // sparse ones.
  ds.Next();
  EXPECT_EQ(ds.FieldByName("F1234")->AsString(), "v");
}
