/*
 * Checks how report messages are found by number, filled in and translated. The free functions
 * work on a built-in English table and on `<name>` placeholders. The manager lays language modules
 * over such texts: module names are registered, SetLanguage loads the matching files from a
 * folder, and GetString then answers from them or falls back to the built-in text. The fixture
 * supplies that folder, so a test must write its module files before it calls SetLanguage.
 */
#include "report/model/ppResourceManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace {

// A language module folder of its own per test.
class ppResourceManagerTest : public ::testing::Test {
protected:
  // The process id keeps test runs going on at the same time apart, and the test name keeps the
  // tests of one run apart.
  void SetUp() override {
    FFolder = std::filesystem::temp_directory_path() /
              ("langs-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(FFolder);
  }
  void TearDown() override { std::filesystem::remove_all(FFolder); }

  // Binary mode keeps CRLF and Big5 bytes exactly as given. The temporary stream closes at the end
  // of the statement, so the file is complete before a manager reads it.
  void WriteModule(const std::string& aFileName, const std::string& aContents) {
    std::ofstream(FFolder / aFileName, std::ios::binary) << aContents;
  }

  std::filesystem::path FFolder;
};

}  // namespace

TEST(ppLoadStr, ProgramTableAnswersWithoutModules) {
  EXPECT_EQ(ppLoadStr(45), "Record not found:");
  EXPECT_EQ(ppLoadStr(1), "100 %");
  EXPECT_EQ(ppLoadStr(1905), "Unexpected token: <identifier>");
  EXPECT_EQ(ppLoadStr(21), "");  // a gap in the numbering
  // An unknown number gives an empty string rather than an exception.
  EXPECT_EQ(ppLoadStr(5000), "");
}

TEST(ppLoadStrFormat, PlaceholdersTakeTheArgumentsInTextOrder) {
  EXPECT_EQ(ppLoadStrFormat(43, {3}), "Unable to find position for column 3.");
  // Numbers and strings can be mixed: 2 and 9 fill the first two placeholders, "Bill" and "Fax"
  // the next two.
  EXPECT_EQ(ppLoadStrFormat(28, {2, 9, "Bill", "Fax"}),
            "Printing page 2 of 9 for report Bill on the Fax");
  EXPECT_EQ(ppLoadStrFormat(274, {"Fax_0"}), "Save changes to Fax_0.");
  EXPECT_EQ(ppLoadStrFormat(427, {1.5}), "BarWidth must be at least 1.5");
  // A char argument appears as the character itself, not as its code.
  EXPECT_EQ(ppLoadStrFormat(453, {'~'}), "Only Code B can contain the character ~");
  EXPECT_EQ(ppLoadStrFormat(684, {"a", "b", "c"}), "a.b field: 'c' could not be found.");
}

TEST(ppLoadStrFormat, PercentAndFormatLookalikesStayText) {
  // A text without placeholders ignores the surplus argument.
  EXPECT_EQ(ppLoadStrFormat(1, {"x"}), "100 %");
  EXPECT_EQ(ppReplacePlaceholders("50 %s of <page> %d%n", {"%s"}), "50 %s of %s %d%n");
  // Arguments are never scanned for placeholders again.
  EXPECT_EQ(ppReplacePlaceholders("<name>, <name>", {"<name>", "b"}), "<name>, b");
  // Too few arguments leave the placeholder; unknown or differently cased ones are text.
  EXPECT_EQ(ppReplacePlaceholders("<page> of <pagecount> <Page> <pages", {7}), "7 of <pagecount> <Page> <pages");
}

TEST(ppPlaceholdersToFormat, GivesASafeFormat) {
  // Placeholders become %s even where they stand for numbers such as a page, so the arguments for
  // this format have to be strings.
  EXPECT_EQ(ppPlaceholdersToFormat(ppLoadStr(10)), "Drawing page %s of %s for report %s");
  // A literal percent sign is doubled, so that formatting turns it back into a single one.
  EXPECT_EQ(ppPlaceholdersToFormat("100 % of <filename>"), "100 %% of %s");
}

TEST_F(ppResourceManagerTest, ModuleOfTheLanguageOverridesByNumber) {
  // Big5 text whose trail bytes are "=" look-alikes and backslashes.
  const std::string big5 = "\xA5\x5C\xA6\x72";
  // The file mixes a comment line, CRLF endings, a value holding a second "=" and a line with no
  // "=" at all. Only the first "=" separates number from text, so 43046 yields the Big5 bytes plus
  // "=x", and the bad line does not make the load fail.
  WriteModule("rbPrint.deu", "; German\r\n43045=Datensatz nicht gefunden:\r\n43046=" + big5 + "=x\r\nbad line\n");
  TppResourceManager manager(FFolder);
  manager.RegisterModule("rbPrint");
  EXPECT_EQ(manager.LoadedCount(), 0);  // no default-language file
  ASSERT_TRUE(manager.SetLanguage(TppLanguageType::lgGerman));
  EXPECT_EQ(manager.LoadedCount(), 1);
  EXPECT_EQ(manager.GetString(43045), "Datensatz nicht gefunden:");
  EXPECT_EQ(manager.GetString(43046), big5 + "=x");
  // The module has no 43044, so the built-in text answers.
  EXPECT_EQ(manager.GetString(43044), "Band height cannot exceed page height.");
}

TEST_F(ppResourceManagerTest, ModulesAnswerInRegistrationOrder) {
  WriteModule("rbIDE.fra", "43017=D'accord\n43018=Page (IDE)\n");
  WriteModule("rbPrint.fra", "43018=Page\n");
  TppResourceManager manager(FFolder);
  manager.RegisterModule("rbPrint");
  manager.RegisterModule("rbIDE");
  // Registering a name again neither loads it twice nor moves it: the count stays 2 and rbPrint
  // still answers 43018 before rbIDE.
  manager.RegisterModule("rbPrint");
  ASSERT_TRUE(manager.SetLanguage(TppLanguageType::lgFrench));
  EXPECT_EQ(manager.LoadedCount(), 2);
  EXPECT_EQ(manager.GetString(43018), "Page");
  EXPECT_EQ(manager.GetString(43017), "D'accord");
  // One call removes the module although it was registered twice, and its texts go at once,
  // without another SetLanguage. The rbIDE text for 43018, hidden until now, shows through.
  manager.UnregisterModule("rbPrint");
  EXPECT_EQ(manager.LoadedCount(), 1);
  EXPECT_EQ(manager.GetString(43018), "Page (IDE)");
}

TEST_F(ppResourceManagerTest, RefusedSwitchKeepsThePreviousLanguage) {
  WriteModule("rbPrint.esp", "43005=Cancelar\n");
  TppResourceManager manager(FFolder);
  manager.RegisterModule("rbPrint");
  ASSERT_TRUE(manager.SetLanguage(TppLanguageType::lgSpanish));
  // No Danish module file exists, so the switch is refused and both the language and the loaded
  // Spanish texts stay.
  EXPECT_FALSE(manager.SetLanguage(TppLanguageType::lgDanish));
  EXPECT_EQ(manager.Language(), TppLanguageType::lgSpanish);
  EXPECT_EQ(manager.GetString(43005), "Cancelar");
  // The default language is accepted even without a module file, because the built-in table can
  // answer.
  EXPECT_TRUE(manager.SetLanguage(TppLanguageType::lgDefault));
  EXPECT_EQ(manager.GetString(43005), "Cancel");
}

TEST_F(ppResourceManagerTest, LongModuleTextsAreCut) {
  // Texts are limited to 1023 bytes. The first is cut from 2000 to 1023. The second has 1022 + 2 =
  // 1024 bytes, and a cut at 1023 would leave the lone lead byte 0xA5, so it ends at 1022.
  WriteModule("rbPrint.cst", "43001=" + std::string(2000, 'x') + "\n43002=" + std::string(1022, 'x') +
                                 "\xA5\x5C\n");
  TppResourceManager manager(FFolder);
  manager.RegisterModule("rbPrint");
  ASSERT_TRUE(manager.SetLanguage(TppLanguageType::lgCustom));
  EXPECT_EQ(manager.GetString(43001), std::string(1023, 'x'));
  // The cut never keeps half of a double-byte character.
  EXPECT_EQ(manager.GetString(43002), std::string(1022, 'x'));
}

TEST(ppLanguageExtension, NamesTheModuleFiles) {
  // The result is a C string, so STREQ is needed to compare the characters instead of the
  // pointers.
  EXPECT_STREQ(ppLanguageExtension(TppLanguageType::lgDefault), "dft");
  EXPECT_STREQ(ppLanguageExtension(TppLanguageType::lgGerman), "deu");
  EXPECT_STREQ(ppLanguageExtension(TppLanguageType::lgPortugueseBrazil), "ptb");
  EXPECT_STREQ(ppLanguageExtension(TppLanguageType::lgCustom), "cst");
  EXPECT_EQ(ppGetLanguageFolder().filename(), "languages");
}
