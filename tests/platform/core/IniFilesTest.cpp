/*
 * Checks how INI files are read, edited and written back, through real files in a folder made for
 * the running test. Write puts raw bytes on disk, a TMemIniFile or TIniFile works on that path,
 * and ReadBack compares the result byte for byte. The two classes differ in timing: TMemIniFile
 * holds edits until UpdateFile, while TIniFile changes the file with the call itself.
 */
#include "platform/core/IniFiles.h"

#include "platform/core/Exceptions.h"
#include "platform/core/StringList.h"
#include "platform/core/Streams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <sstream>

namespace {

class IniFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Process id and test name together keep parallel runs out of each other's folder.
    FDir = std::filesystem::temp_directory_path() /
           ("ini_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(FDir);
  }
  void TearDown() override { std::filesystem::remove_all(FDir); }

  std::string Write(const std::string& text) {
    std::string path = (FDir / "settings.ini").string();
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // path is returned. Binary mode keeps the CRLF pairs as given.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static std::string ReadBack(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path FDir;
};

// Each line serves a check: blanks around "=", a value with colon and slashes, a hex number,
// quoted padding, and a two-byte character whose second byte 0x5C is also the backslash.
const char* const kConnections =
    "; connections\r\n"
    "[Orvane]\r\n"
    "DriverName = Interbase\r\n"
    "Database=localhost:/data/orvane.fdb\r\n"
    "SQLDialect=3\r\n"
    "Flag=0x1F\r\n"
    "Quoted=\"  padded  \"\r\n"
    "\r\n"
    "[Other]\r\n"
    "Path=\xA5\x5C\\x\r\n";

TEST_F(IniFilesTest, ReadsValuesNamesAndSections) {
  TMemIniFile ini(Write(kConnections));
  EXPECT_EQ(ini.ReadString("orvane", "drivername", "?"), "Interbase");
  EXPECT_EQ(ini.ReadString("Orvane", "Missing", "def"), "def");
  EXPECT_EQ(ini.ReadInteger("Orvane", "SQLDialect", 1), 3);
  // Hex is accepted: 0x1F is 1*16 + 15 = 31. The next check reads text that is no number and gets
  // the default, 7.
  EXPECT_EQ(ini.ReadInteger("Orvane", "Flag", 0), 31);
  EXPECT_EQ(ini.ReadInteger("Orvane", "Database", 7), 7);
  EXPECT_TRUE(ini.ReadBool("Orvane", "SQLDialect", false));
  EXPECT_EQ(ini.ReadString("Orvane", "Quoted", ""), "\"  padded  \"");
  EXPECT_EQ(ini.ReadString("Other", "Path", ""), "\xA5\x5C\\x");
  TStringList list;
  ini.ReadSections(list);
  EXPECT_EQ(list.CommaText(), "Orvane,Other");
  // The list still holds the section names here, so the result also shows that reading replaces
  // the old content.
  ini.ReadSection("Orvane", list);
  EXPECT_EQ(list.CommaText(), "DriverName,Database,SQLDialect,Flag,Quoted");
  ini.ReadSectionValues("Other", list);
  EXPECT_EQ(list.Values("Path"), "\xA5\x5C\\x");
  EXPECT_TRUE(ini.SectionExists("OTHER"));
  EXPECT_FALSE(ini.ValueExists("Other", "Nope"));

  TIniFile profile(Write(kConnections));
  EXPECT_EQ(profile.ReadString("Orvane", "Quoted", ""), "  padded  ");  // the profile functions drop the quotes
}

TEST_F(IniFilesTest, UpdateKeepsUntouchedLines) {
  std::string path = Write(kConnections);
  TMemIniFile ini(path);
  ini.WriteString("Orvane", "SQLDialect", "1");
  ini.WriteString("Orvane", "User_Name", "sysdba");
  ini.WriteFloat("New", "Rate", 1.5);
  ini.DeleteKey("Orvane", "Flag");
  EXPECT_EQ(ReadBack(path), kConnections);  // nothing written before UpdateFile
  ini.UpdateFile();
  // The new key lands after the last key of its section, before the blank line, and the new
  // section goes to the end. The blanks in "DriverName = Interbase" survive because that line was
  // not edited.
  EXPECT_EQ(ReadBack(path),
            "; connections\r\n"
            "[Orvane]\r\n"
            "DriverName = Interbase\r\n"
            "Database=localhost:/data/orvane.fdb\r\n"
            "SQLDialect=1\r\n"
            "Quoted=\"  padded  \"\r\n"
            "User_Name=sysdba\r\n"
            "\r\n"
            "[Other]\r\n"
            "Path=\xA5\x5C\\x\r\n"
            "[New]\r\n"
            "Rate=1.5\r\n");
  TMemIniFile back(path);
  EXPECT_DOUBLE_EQ(back.ReadFloat("New", "Rate", 0), 1.5);
}

TEST_F(IniFilesTest, IniFileWritesAtOnce) {
  std::string path = (FDir / "new.ini").string();
  {
    TIniFile ini(path);
    ini.WriteBool("Fax", "Enabled", true);
    ini.WriteDate("Fax", "Since", EncodeDate(2026, 3, 4));
  }
  EXPECT_EQ(ReadBack(path), "[Fax]\r\nEnabled=1\r\nSince=2026/03/04\r\n");
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadDate("Fax", "Since", 0), EncodeDate(2026, 3, 4));
  // This object is still alive when the file is read back, so the erasure cannot have waited for
  // the destructor. The section name matches whatever its case.
  ini.EraseSection("fax");
  EXPECT_EQ(ReadBack(path), "");
}

TEST_F(IniFilesTest, AFileThatIsThereButCannotBeReadIsAnErrorNotAnEmptyFile) {
  EXPECT_FALSE(TMemIniFile((FDir / "missing.ini").string()).SectionExists("Orvane"));  // missing: empty
  const std::string folder = (FDir / "folder.ini").string();
  std::filesystem::create_directory(folder);
  try {
    TMemIniFile ini(folder);
    FAIL() << "read";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file \"" + folder + "\". Is a directory");
  }
}

TEST_F(IniFilesTest, WriteFailureNamesTheFile) {
  std::string path = (FDir / "missing" / "x.ini").string();
  // Construction stands outside the try block: a path in a folder that does not exist raises
  // nothing until the first write.
  TIniFile ini(path);
  try {
    ini.WriteString("A", "B", "C");
    FAIL();
  } catch (const EIniFileException& e) {
    EXPECT_EQ(e.Message(), "Unable to write to " + path);
  }
}

}  // namespace
