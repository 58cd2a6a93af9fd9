/*
 * Exercises saving and loading of report templates through files, streams and database records,
 * including the errors and the state left after a failure. The fixture gives each test its own
 * folder and a writer template over an item with known values; Reader() builds a second template
 * on a separate form, so a value found there must have come through the stored bytes. The probe
 * template logs the success flags passed to its end-of-load and end-of-save hooks, and the tests
 * compare those logs with the outcome. The database tests swap the file for an in-memory table
 * reached through a data source and a pipeline. One test replaces the registered error dialog for
 * the whole process and has to put it back.
 */
#include "report/templates/ppTemplate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/core/Filer.h"
#include "platform/db/DBClient.h"
#include "report/data/ppDBPipe.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppForms.h"
#include "report/model/ppHeadlessForms.h"
#include "tests/report/templates/TemplateTestItems.h"
#include "tests/support/TestData.h"

namespace fs = std::filesystem;

IMPLEMENT_CLASSINFO(TTplItem, (TClassInfo::Define<TTplItem, TComponent>("TTplItem")
                                   .Property("Caption", &TTplItem::Caption)
                                   .Property("Width", &TTplItem::Width)
                                   .Default(0)
                                   .Property("Trap", &TTplItem::Trap, &TTplItem::SetTrap)))

namespace {

// The comma expression runs the registration during static initialization, before main starts a
// test, and leaves true as the value. SetUp asserts the flag.
const bool registered = (RegisterClass(TTplItem::ClassInfo()), true);

// Records what a load and a save went through, and keeps what was read.
class TProbeTemplate : public TppTemplate {
public:
  using TppTemplate::TppTemplate;
  // Pointers are not owned here: the components belong to the form they were read into, and live
  // as long as that form does.
  std::vector<TComponent*> Read;
  std::vector<bool> LoadResults, SaveResults;

protected:
  void ReadComponentsProc(TComponent* aComponent) override { Read.push_back(aComponent); }
  // The flag is logged first and then passed on, so the base class still does its own work at the
  // end of a load.
  void AfterLoad(bool aSuccess) override {
    LoadResults.push_back(aSuccess);
    TppTemplate::AfterLoad(aSuccess);
  }
  // Unlike AfterLoad this does not call the base class, so the base handling at the end of a save
  // does not run in these tests.
  void AfterSave(bool aSuccess) override { SaveResults.push_back(aSuccess); }
};

// Binary mode keeps zero bytes and line ends as they are on disk. A file that cannot be opened
// gives an empty string, the same as an empty file.
std::string FileBytes(const fs::path& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The temporary stream is destroyed at the end of the statement, so the bytes are flushed and the
// file is closed before a template opens it. An existing file is truncated.
void WriteBytes(const fs::path& aPath, const std::string& aBytes) {
  std::ofstream(aPath, std::ios::binary) << aBytes;
}

// Member order matters: members are destroyed in reverse, so tpl goes before the forms, and the
// form that owns the item it works on is still alive then.
class ppTemplateTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(registered);
    // The process id and the test name keep parallel runs apart. In a parameterised test the name
    // contains a slash, as in "Name/0", so the path has two levels and needs create_directories.
    folder = fs::temp_directory_path() / ("tpl_" + std::to_string(getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an aborted run with the same process id may have left; the test that counts
    // directory entries depends on an empty start.
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The form owns the item, so nothing here deletes it.
    item = new TTplItem(&form);
    item->SetName("Item1");
    item->Caption = "Fax layout";
    item->Width = 300;
    tpl = std::make_unique<TProbeTemplate>(item);
  }
  void TearDown() override { fs::remove_all(folder); }

  // A template over a fresh item that reads into its own form.
  std::unique_ptr<TProbeTemplate> Reader() {
    auto* owner = new TTplItem(&target);
    owner->SetName("Reader");
    auto tpl = std::make_unique<TProbeTemplate>(owner);
    return tpl;
  }
  // Expects exactly one component to have been read. The expectation does not stop the test, so an
  // empty list or a component of another class comes back as null, and callers assert on that
  // before using the pointer.
  TTplItem* ReadItem(TProbeTemplate& tpl) {
    EXPECT_EQ(tpl.Read.size(), 1u);
    return tpl.Read.empty() ? nullptr : dynamic_cast<TTplItem*>(tpl.Read.front());
  }

  fs::path folder;
  TComponent form{nullptr};
  TComponent target{nullptr};
  TTplItem* item = nullptr;
  std::unique_ptr<TProbeTemplate> tpl;
};

struct FormCase {
  TppFormatType Format;
  int32_t Offset;
  const char* Start;  // what the file holds at Offset
};

class ppTemplateFormTest : public ppTemplateTest, public ::testing::WithParamInterface<FormCase> {};

// Runs once for each FormCase: save in one form, look at the raw bytes, then load with a reader
// set to the other form.
TEST_P(ppTemplateFormTest, SavedFileLoadsBackAndLeavesSettingsAsTheyWere) {
  const FormCase c = GetParam();
  const std::string file = (folder / "Fax_0.rtm").string();
  tpl->SetFileName(file);
  tpl->SetFormat(c.Format);
  tpl->SetOffset(c.Offset);
  tpl->SaveToFile();
  EXPECT_EQ(tpl->SaveResults, std::vector<bool>{true});

  const std::string bytes = FileBytes(file);
  // The bytes in front of the template are filled with zeros: ten of them for offset 10, and an
  // empty string on both sides for offset 0.
  EXPECT_EQ(bytes.substr(0, c.Offset), std::string(c.Offset, '\0'));
  // Compares just strlen(Start) characters from Offset on, so this is a prefix check and the rest
  // of the template may vary.
  EXPECT_EQ(bytes.compare(c.Offset, strlen(c.Start), c.Start), 0) << bytes;
  if (c.Format == TppFormatType::ftBinary) {
    // The binary form closes with a zero byte that ends the last list; the text form has no such
    // byte, hence the condition.
    EXPECT_EQ(bytes.back(), '\0');
  }

  // The reader starts with the other form and no offset: both are found.
  auto reader = Reader();
  reader->SetFileName(file);
  reader->SetFormat(c.Format == TppFormatType::ftBinary ? TppFormatType::ftASCII : TppFormatType::ftBinary);
  // The reader gets the offset the file was saved with, so what the load has to recognise by
  // itself is the form.
  reader->SetOffset(c.Offset);
  reader->LoadFromFile();
  TTplItem* read = ReadItem(*reader);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Name(), "Item1");
  EXPECT_EQ(read->Caption, "Fax layout");
  EXPECT_EQ(read->Width, 300);
  // The component was created in the reader's form, not in the one it was saved from.
  EXPECT_EQ(read->Owner(), &target);
  // Recognising the form must not change the setting: the reader still holds the other form, which
  // a later save would use.
  EXPECT_NE(reader->Format(), c.Format);
  EXPECT_EQ(reader->Offset(), c.Offset);
  EXPECT_EQ(reader->LoadResults, std::vector<bool>{true});
}

// Both forms at offset 0 and at offset 10. The text case at 0 also pins the object name and class
// in the first line.
INSTANTIATE_TEST_SUITE_P(Forms, ppTemplateFormTest,
                         ::testing::Values(FormCase{TppFormatType::ftBinary, 0, "TPF0"},
                                           FormCase{TppFormatType::ftASCII, 0, "object Item1: TTplItem"},
                                           FormCase{TppFormatType::ftBinary, 10, "TPF0"},
                                           FormCase{TppFormatType::ftASCII, 10, "object"}));

TEST_F(ppTemplateTest, TemplateAtThePositionStoredInTheFirstFourBytesIsFound) {
  TMemoryStream binary;
  tpl->SaveToStream(binary);
  const std::string templ(reinterpret_cast<const char*>(binary.Memory()), binary.Size());
  const std::string file = (folder / "packed.bin").string();
  // The first four bytes are 16 as a little-endian number: 4 bytes for the number itself plus the
  // 12 of "header bytes" is where the template begins. The length 4 is given because the literal
  // contains zeros. The trailing text checks that reading stops at the template's own end.
  WriteBytes(file, std::string("\x10\0\0\0", 4) + "header bytes" + templ + "trailing");

  auto reader = Reader();
  reader->SetFileName(file);
  reader->LoadFromFile();
  ASSERT_NE(ReadItem(*reader), nullptr);
  EXPECT_EQ(ReadItem(*reader)->Caption, "Fax layout");
  EXPECT_EQ(reader->Offset(), 0);  // found on the way, not kept
}

TEST_F(ppTemplateTest, HandWrittenTextTemplateLoads) {
  auto reader = Reader();
  reader->SetFileName(TestDataPath("templates/item.dfm").string());
  reader->LoadFromFile();
  TTplItem* read = ReadItem(*reader);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Caption, "Written by hand");
  EXPECT_EQ(read->Width, 42);
  // The file is text, yet the reader keeps its initial binary setting, as in the round-trip test.
  EXPECT_EQ(reader->Format(), TppFormatType::ftBinary);
}

TEST_F(ppTemplateTest, MissingFileAndForeignBytesRaiseTheTemplateErrors) {
  auto reader = Reader();
  reader->SetFileName((folder / "none.rtm").string());
  try {
    reader->LoadFromFile();
    FAIL() << "no error";
  } catch (const ETemplateLoadError& e) {
    EXPECT_EQ(e.Message(), "File not found: " + (folder / "none.rtm").string());
  }
  // A missing file is reported before the load starts, so the end hook is not called, in contrast
  // to the unreadable files below.
  EXPECT_TRUE(reader->LoadResults.empty());  // nothing was begun

  struct TEnds : TObject {
    int Count = 0;
    void LoadEnd(TObject*) { ++Count; }
  } ends;
  reader->OnLoadEnd = TNotifyEvent(&ends, &TEnds::LoadEnd);
  // Three ways to hold no template: plain text, a signature cut off after three bytes, and a
  // leading position of 64 in a file of 9 bytes, which points past the end. The last string needs
  // its length because of the zeros.
  for (const std::string& bytes : {std::string("hello world, no template here"), std::string("TPF"),
                                  std::string("\x40\0\0\0objec", 9)}) {
    WriteBytes(folder / "bad.rtm", bytes);
    reader->SetFileName((folder / "bad.rtm").string());
    try {
      reader->LoadFromFile();
      FAIL() << "no error for " << bytes;
    } catch (const EInvalidTemplateError& e) {
      // The file name is put in front of the message while the exception type stays
      // EInvalidTemplateError; an unrelated type would pass this handler and fail the test.
      EXPECT_EQ(e.Message(), (folder / "bad.rtm").string() + ": Invalid Template Format");  // the class kept
    }
  }
  EXPECT_EQ(reader->LoadResults, (std::vector<bool>{false, false, false}));
  // The end event fires for failed loads too, once for each of the three files.
  EXPECT_EQ(ends.Count, 3);
}

TEST_F(ppTemplateTest, SaveThatFailsHalfWayLeavesTheOldFileAndReportsFailure) {
  const fs::path file = folder / "Fax_0.rtm";
  tpl->SetFileName(file.string());
  tpl->SaveToFile();
  const std::string before = FileBytes(file);

  item->Caption = "changed";
  // From here on the item throws while it is being written, after the save has begun.
  item->FailWriting = true;
  EXPECT_THROW(tpl->SaveToFile(), std::runtime_error);
  EXPECT_EQ(FileBytes(file), before);
  EXPECT_EQ(tpl->SaveResults, (std::vector<bool>{true, false}));
  // The folder still holds a single entry, so the failed save left no partial or temporary file
  // beside the old one.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

  // A folder that cannot take the file: nothing is created anywhere.
  item->FailWriting = false;
  tpl->SetFileName((folder / "missing" / "Fax_0.rtm").string());
  EXPECT_THROW(tpl->SaveToFile(), EFCreateError);
  EXPECT_EQ(tpl->SaveResults.back(), false);
  // A save does not create missing folders.
  EXPECT_FALSE(fs::exists(folder / "missing"));
}

TEST_F(ppTemplateTest, ReadOnlyFileIsNotReplaced) {
  const fs::path file = folder / "locked.rtm";
  WriteBytes(file, "old");
  // Removes the three write bits and leaves the read bits, so the content can still be compared
  // afterwards.
  fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  tpl->SetFileName(file.string());
  EXPECT_TRUE(tpl->ReadOnly());
  try {
    tpl->SaveToFile();
    FAIL() << "no error";
  } catch (const ETemplateSaveError& e) {
    EXPECT_EQ(e.Message(), "File is read-only.");
  }
  EXPECT_EQ(FileBytes(file), "old");
  // The refusal counts as a failed save and reaches the end hook with false.
  EXPECT_EQ(tpl->SaveResults, std::vector<bool>{false});
}

TEST_F(ppTemplateTest, ReplacingKeepsTheFilesPermissions) {
  const fs::path file = folder / "shared.rtm";
  WriteBytes(file, "old");
  // Mode 0640 is set explicitly, so the check does not lean on the default mode of a new file.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  tpl->SetFileName(file.string());
  tpl->SaveToFile();
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Proves that the content was replaced; without it a save that did nothing would also keep the
  // permissions.
  EXPECT_EQ(FileBytes(file).substr(0, 4), "TPF0");
}

// Answers every read error with "all" and counts how often it was asked.
class TAllErrorsDialog : public TppCustomTemplateErrorDialog {
  DECLARE_CLASSINFO()
public:
  using TppCustomTemplateErrorDialog::TppCustomTemplateErrorDialog;
  // Static because the template creates the dialog itself from the registered class and the test
  // never holds the instance. The count outlives a test, so the test resets it first.
  static inline int Shown = 0;
  static inline std::string LastMessage;

protected:
  TModalResult DefaultModalResult() const override {
    ++Shown;
    LastMessage = Message;
    return mrAll;
  }
};

}  // namespace

IMPLEMENT_CLASSINFO(TAllErrorsDialog,
                    (TClassInfo::Define<TAllErrorsDialog, TppCustomTemplateErrorDialog>("TAllErrorsDialog")))

namespace {

// A valid Caption sits between two unknown properties. Reading "kept" proves that loading went on
// after the first error, and Shade supplies a second error that must not ask again.
const char kTwoBadProperties[] =
    "object Item1: TTplItem\n  Colour = 5\n  Caption = 'kept'\n  Shade = 7\nend\n";

TEST_F(ppTemplateTest, HeadlessReadErrorPropagatesWithoutDialog) {
  TStringStream text(kTwoBadProperties);
  auto reader = Reader();
  try {
    reader->LoadFromStream(text);
    FAIL() << "no error";
  } catch (const EReadError& e) {
    // The message names Colour, the first unknown property, so reading stopped there.
    EXPECT_NE(e.Message().find("Colour"), std::string::npos) << e.Message();
  }
  EXPECT_EQ(reader->LoadResults, std::vector<bool>{false});
}

TEST_F(ppTemplateTest, ErrorDialogAnsweredAllSkipsEveryLaterError) {
  ppRegisterForm(TppCustomTemplateErrorDialog::ClassInfo(), TAllErrorsDialog::ClassInfo());
  TAllErrorsDialog::Shown = 0;
  TStringStream text(kTwoBadProperties);
  auto reader = Reader();
  reader->LoadFromStream(text);
  // The registration is shared with the other tests, so the headless dialog is put back before the
  // checks: ASSERT_NE can leave the test early.
  ppRegisterForm(TppCustomTemplateErrorDialog::ClassInfo(), TppHeadlessTemplateErrorDialog::ClassInfo());
  // Two bad properties but one question: the answer "all" also covers Shade.
  EXPECT_EQ(TAllErrorsDialog::Shown, 1);
  EXPECT_NE(TAllErrorsDialog::LastMessage.find("\r\nIgnore the error and continue?"), std::string::npos);
  ASSERT_NE(ReadItem(*reader), nullptr);
  EXPECT_EQ(ReadItem(*reader)->Caption, "kept");
}

// --- database storage

struct TTemplateTable {
  TClientDataSet* DataSet;
  TppDBPipeline* Pipe;
};

// Builds an in-memory table with a NAME and a TEMPLATE column and connects it as dataset, data
// source, pipeline. The fields have to be defined before CreateDataSet. The type of TEMPLATE is
// the caller's choice: a string column gets 200 characters, other types are given size 0.
TTemplateTable MakeTemplateTable(TComponent& aForm, TFieldType aTemplateType) {
  auto* ds = new TClientDataSet(&aForm);
  ds->SetName("Templates");
  ds->FieldDefs().Add("NAME", TFieldType::ftString, 40);
  ds->FieldDefs().Add("TEMPLATE", aTemplateType, aTemplateType == TFieldType::ftString ? 200 : 0);
  ds->CreateDataSet();
  auto* source = new TDataSource(&aForm);
  source->SetDataSet(ds);
  auto* pipe = new TppDBPipeline(&aForm);
  pipe->SetName("ppTemplates");
  pipe->SetDataSource(source);
  return {ds, pipe};
}

// Switches a template to database storage and names the record. It can be called again on the same
// template to aim at another record, as several tests do.
void PointAt(TppTemplate& aTemplate, TppDataPipeline* aPipe, const std::string& aName) {
  aTemplate.SetSaveTo(TppSaveToType::stDatabase);
  aTemplate.DatabaseSettings()->SetDataPipeline(aPipe);
  aTemplate.DatabaseSettings()->NameField = "NAME";
  aTemplate.DatabaseSettings()->TemplateField = "TEMPLATE";
  aTemplate.DatabaseSettings()->SetName(aName);
}

TEST_F(ppTemplateTest, DatabaseRecordSavedThenLoadedByName) {
  TTemplateTable table = MakeTemplateTable(form, TFieldType::ftBlob);
  PointAt(*tpl, table.Pipe, "Fax");
  tpl->Save();
  item->Caption = "second";
  tpl->Save();  // replaces the record of that name
  EXPECT_EQ(table.DataSet->RecordCount(), 1);

  auto reader = Reader();
  // Lower case on purpose: the record was saved as "Fax", and the lookup ignores case.
  PointAt(*reader, table.Pipe, "fax");
  reader->Load();
  ASSERT_NE(ReadItem(*reader), nullptr);
  EXPECT_EQ(ReadItem(*reader)->Caption, "second");

  PointAt(*reader, table.Pipe, "Invoice");
  try {
    reader->Load();
    FAIL() << "no error";
  } catch (const ETemplateLoadError& e) {
    EXPECT_EQ(e.Message(), "Record not found: Invoice");
  }
}

TEST_F(ppTemplateTest, TextFieldNamesAFileOnlyInsideTheTemplateFolder) {
  const fs::path templates = folder / "rtm";
  fs::create_directories(templates);
  ppSetTemplateFolder(templates);
  tpl->SetFileName((templates / "Fax_0.rtm").string());
  tpl->SaveToFile();
  // A valid template outside the folder: if it is refused, the reason is its location and not its
  // content.
  fs::copy_file(templates / "Fax_0.rtm", folder / "outside.rtm");

  TTemplateTable table = MakeTemplateTable(form, TFieldType::ftString);
  // One name relative to the template folder, one that climbs out of it with "..", and one
  // absolute path.
  table.DataSet->AppendRecord({Variant("inside"), Variant("Fax_0.rtm")});
  table.DataSet->AppendRecord({Variant("escape"), Variant("../outside.rtm")});
  table.DataSet->AppendRecord({Variant("absolute"), Variant((folder / "outside.rtm").string())});

  auto reader = Reader();
  PointAt(*reader, table.Pipe, "inside");
  reader->Load();
  EXPECT_EQ(reader->Read.size(), 1u);
  for (const char* name : {"escape", "absolute"}) {
    PointAt(*reader, table.Pipe, name);
    EXPECT_THROW(reader->Load(), EInvalidTemplateError) << name;  // the field's own text is no template
  }
  // Still the one component from "inside": neither refused record got as far as delivering a
  // component.
  EXPECT_EQ(reader->Read.size(), 1u);
}

TEST_F(ppTemplateTest, LocateRecordEventsDecideAndTheSecondaryAnswerCounts) {
  TTemplateTable table = MakeTemplateTable(form, TFieldType::ftBlob);
  PointAt(*tpl, table.Pipe, "Fax");
  struct TAnswers : TObject {
    bool First(TObject*, const std::string&) { return true; }
    bool Second(TObject*, const std::string&) { return false; }
  } answers;
  // Without events the table decides, and it is empty.
  EXPECT_FALSE(tpl->LocateRecord());
  tpl->OnLocateRecord = TppTemplate::TppLocateRecordEvent(&answers, &TAnswers::First);
  // The handler's true replaces the lookup: the table still has no such record.
  EXPECT_TRUE(tpl->LocateRecord());
  tpl->SecondaryOnLocateRecord = TppTemplate::TppLocateRecordEvent(&answers, &TAnswers::Second);
  // With both handlers set, the secondary one's false wins over the first one's true. Turning
  // secondary events off below brings the first answer back.
  EXPECT_FALSE(tpl->LocateRecord());
  tpl->SecondaryEventsEnabled = false;
  EXPECT_TRUE(tpl->LocateRecord());
}

TEST_F(ppTemplateTest, FreedPipelineLeavesNoDanglingSetting) {
  TTemplateTable table = MakeTemplateTable(form, TFieldType::ftBlob);
  PointAt(*tpl, table.Pipe, "Fax");
  // Deleting the pipeline must clear the reference in the settings, otherwise the Load below would
  // follow a freed pointer. It now fails with a load error instead.
  delete table.Pipe;
  EXPECT_EQ(tpl->DatabaseSettings()->DataPipeline(), nullptr);
  EXPECT_THROW(tpl->Load(), ETemplateLoadError);
}

TEST_F(ppTemplateTest, TemplateFieldOfAnotherTypeIsRefused) {
  TTemplateTable table = MakeTemplateTable(form, TFieldType::ftInteger);
  PointAt(*tpl, table.Pipe, "Fax");
  try {
    tpl->Save();
    FAIL() << "no error";
  } catch (const ETemplateSaveError& e) {
    EXPECT_EQ(e.Message(), "Cannot store a template to a field of this type.");
  }
  tpl->DatabaseSettings()->TemplateField.clear();
  tpl->Save();  // incomplete settings: nothing happens
  // Neither save reached the end hook: the wrong field type was refused before the save began, and
  // the one with an empty field name returned without an error.
  EXPECT_TRUE(tpl->SaveResults.empty());
}

}  // namespace
