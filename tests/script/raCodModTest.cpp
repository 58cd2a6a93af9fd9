/*
 * Checks how a report's code module is written to a template, read back, tied to the report's
 * objects and run during printing. The fixtures build on one another: a base with a form, a report
 * and a scratch folder, then a two-row pipeline, then a loaded scripted template with captured
 * message boxes, and last a way to run single functions in its module. The printing tests let a
 * script change a caption or a band and search the printed bytes for the result. Order matters:
 * the pipeline exists before the template is loaded, and event handlers added later need
 * BindEventHandlers before they can fire.
 */
#include "script/raCodMod.h"

#include "script/raClassManager.h"
#include "script/raEventHandler.h"
#include "script/raRunContext.h"
#include "tests/script/raScriptFixture.h"
#include "tests/script/raScriptedLibraries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "platform/core/Streams.h"
#include "platform/db/DBClient.h"
#include "report/components/ppCtrls.h"
#include "report/components/ppMemo.h"
#include "report/components/ppRichText.h"
#include "report/data/ppDBPipe.h"
#include "report/components/ppTextsReg.h"
#include "report/devices/ppFileDevice.h"
#include "report/components/ppSubRpt.h"
#include "report/model/ppReport.h"
#include "report/templates/ppReportTemplate.h"
#include "tests/support/TestData.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps line ends, zero bytes and Big5 bytes as they are on disk, since callers
// compare the content byte by byte. A file that does not exist gives an empty string.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The ProgramStream bytes of a template in binary form.
std::string BinaryBlock(const std::string& aTemplate) {
  // 0x0D is the length of the name, 13 letters, and 0x0A is the byte between the name and the
  // four-byte size of the data. Searching for the framed name skips places where the word merely
  // occurs in other text.
  const std::string name = "\x0DProgramStream\x0A";
  const size_t at = aTemplate.find(name);
  if (at == std::string::npos) return {};
  uint32_t size = 0;
  // The size can start at an odd offset in the string, so it is copied out instead of being read
  // through a cast pointer. It is taken in the byte order of the machine.
  std::memcpy(&size, aTemplate.data() + at + name.size(), 4);
  return aTemplate.substr(at + name.size() + 4, size);
}

// The hex digits of ProgramStream in a template in text form.
std::string TextBlock(const std::string& aTemplate) {
  const size_t at = aTemplate.find("ProgramStream = {");
  if (at == std::string::npos) return {};
  // 17 is the length of "ProgramStream = {": 13 letters and the four characters after them. The
  // digits run from there to the next closing brace.
  std::string hex = aTemplate.substr(at + 17, aTemplate.find('}', at) - at - 17);
  // Line breaks and indentation between the digits are dropped, so two templates that wrap the
  // block differently still compare equal. The unsigned parameter matters because isspace is
  // undefined for negative values.
  hex.erase(std::remove_if(hex.begin(), hex.end(), [](unsigned char c) { return std::isspace(c); }), hex.end());
  return hex;
}

// Keeps the order of ModuleOrder, so a comparison with a list of names checks the sorting as well
// as the content.
std::vector<std::string> ProgramNames(const TraCodeModule& aModule) {
  std::vector<std::string> names;
  for (const TraProgram* program : aModule.ModuleOrder()) names.push_back(program->ProgramName);
  return names;
}

// A program of the class, filed by the ChildType, with a source of its own name.
TraProgram* Program(TraProgram* aProgram, int32_t aChildType, const char* aName) {
  // The same pointer is handed back, so a caller can create, fill and pass on a program in one
  // expression. Nothing is added to a module here.
  aProgram->SetChildType(aChildType);
  aProgram->ProgramName = aName;
  aProgram->SetProgramType(TraTokenType::ttProcedure);
  aProgram->SetSource(std::string("procedure ") + aName + ";\r\nbegin\r\nend;\r\n");
  return aProgram;
}

// A handler as a program stream holds it: names stored, nothing looked up yet.
TraEventHandler* Handler(const char* aComponent, const char* aEvent, const std::string& aSource) {
  auto* handler = new TraEventHandler();
  // Must be set before the two names and cleared before the handler leaves this function, so that
  // the setters between run in the loading state.
  handler->Loading = true;
  handler->SetComponentName(aComponent);
  handler->SetEventName(aEvent);
  // The program name joins both parts: "Label1" and "OnPrint" give "Label1OnPrint". It does not
  // depend on the procedure name inside aSource, which may differ.
  handler->ProgramName = std::string(aComponent) + aEvent;
  handler->SetSource(aSource);
  handler->Loading = false;
  return handler;
}

// Takes ownership: the program is freed once its bytes are written. The bytes carry no end mark,
// so a caller that builds a whole stream appends the zero byte itself.
std::string Item(TraProgram* aProgram) {
  std::unique_ptr<TraProgram> owned(aProgram);
  return raWriteProgramItem(*owned);
}

// The programs read belong to the caller, so each is deleted after its class name is noted. An
// exception from a bad stream passes through to the test.
std::vector<std::string> ReadClasses(const std::string& aBytes) {
  TStringStream stream(aBytes);
  std::vector<std::string> classes;
  for (TraProgram* program : raReadProgramStream(stream)) {
    classes.push_back(program->ClassName());
    delete program;
  }
  return classes;
}

// Base of the fixtures here. Components are created with Form as owner and are not deleted by the
// fixture, so their lifetime ends with the form's.
class raCodModTest : public ::testing::Test {
protected:
  raCodModTest() {
    Report = new TppReport(&Form);
    Report->SetName("ppReport1");
  }
  ~raCodModTest() override {
    // Removing a folder that was not created does nothing, so tests that write no file need no
    // special case.
    fs::remove_all(Folder);
  }
  TppTemplate& Template() const { return *static_cast<TppTemplate*>(Report->GetTemplate()); }
  // Prints the report as a report-emulation text file and gives its bytes.
  std::string PrintText() {
    // Creating an existing folder is no error, which lets a test print several times. The dialog
    // is switched off below so that printing does not wait for a user.
    fs::create_directories(Folder);
    Report->SetAllowPrintToFile(true);
    Report->SetShowPrintDialog(false);
    Report->SetDeviceType("ReportTextFile");
    Report->SetTextFileName((Folder / "out.txt").string());
    Report->Print();
    // A print that was cancelled may have made no file. The result is then an empty string instead
    // of an error, and the test has to check for the file itself.
    return ReadFile(Folder / "out.txt");
  }
  // Sets a file name but no format, unlike Save; the tests load text and binary templates alike
  // through this one path.
  void Load(const fs::path& aFile) {
    Template().SetFileName(aFile.string());
    Template().LoadFromFile();
  }
  // Leaves the template with the new file name and format, so a later save without this helper
  // would go to the same place. Folder must already exist.
  std::string Save(const std::string& aName, TppFormatType aFormat) {
    const fs::path file = Folder / aName;
    Template().SetFileName(file.string());
    Template().SetFormat(aFormat);
    Template().SaveToFile();
    return ReadFile(file);
  }

  // Declared before Form, so it is built first and destroyed last: the script libraries outlive
  // the report and the programs that use them.
  TScriptedReportLibraries Libraries;
  // The process id keeps test processes that run side by side apart. Tests within one process
  // share the path, which is why the destructor clears it.
  fs::path Folder = fs::temp_directory_path() / ("raCodMod." + std::to_string(::getpid()));
  TComponent Form{nullptr};
  TppReport* Report = nullptr;
};

class raCodModFormTest : public raCodModTest, public ::testing::WithParamInterface<const char*> {
protected:
  // Save writes into Folder without creating it, and the first save must not depend on an earlier
  // PrintText.
  void SetUp() override { fs::create_directories(Folder); }
};

// The fixtures hold one report in the two forms of a template; its code
// module was written value by value (codemodule.py), not by the runtime.
TEST_P(raCodModFormTest, TemplateWithCodeModuleLoadsPrintsAndSavesTheProgramsUnchanged) {
  Load(TestDataPath(std::string("templates/codemodule.") + GetParam()));

  const TraCodeModule* module = raGetCodeModule(Report);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->Report(), Report);
  EXPECT_FALSE(module->IsEmpty());
  EXPECT_EQ(ProgramNames(*module),
            (std::vector<std::string>{"GlobalConstants", "GlobalVariables", "Twice", "Label1OnGetText"}));
  auto* handler = dynamic_cast<TraEventHandler*>(module->ModuleOrder().back());
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->GetComponentName(), "Label1");
  EXPECT_EQ(handler->GetEventName(), "OnGetText");
  EXPECT_EQ(handler->EventID, 53);
  // Index 2 is "Twice" in the order checked above, the global function whose result the handler
  // uses.
  EXPECT_TRUE(module->ModuleOrder()[2]->IsFunctionType);
  // Checked before the first print, so the handler must have been compiled as part of loading.
  EXPECT_TRUE(handler->Compiled());

  // The handler replaces the label's text with the global constant and a global function's result.
  EXPECT_NE(PrintText().find("Fax42"), std::string::npos);

  // Both forms are saved whichever one was loaded, so this also covers conversion: a module read
  // from codemodule.txt must give the block of codemodule.rtm. Saving comes after printing, so
  // running the scripts must not alter the stored programs either.
  const std::string binary = Save("saved.rtm", TppFormatType::ftBinary);
  EXPECT_EQ(BinaryBlock(binary), BinaryBlock(ReadFile(TestDataPath("templates/codemodule.rtm"))));
  const std::string text = Save("saved.txt", TppFormatType::ftASCII);
  EXPECT_EQ(TextBlock(text), TextBlock(ReadFile(TestDataPath("templates/codemodule.txt"))));
  EXPECT_NE(text.find("object raCodeModule1: TraCodeModule"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Forms, raCodModFormTest, ::testing::Values("txt", "rtm"));

// The pipeline "plItems" that scripted.txt and scripted.rtm name, over two
// rows with Big5 names.
class raScriptedReportTest : public raCodModTest, public ::testing::WithParamInterface<const char*> {
protected:
  // Runs before a derived constructor or a test body loads a template, so that the name "plItems"
  // can be found while loading.
  raScriptedReportTest() {
    auto* items = new TClientDataSet(&Form);
    items->FieldDefs().Add("NAME", TFieldType::ftString, 20);
    items->CreateDataSet();
    // Big5 uses two bytes for each of these characters, so the names have three and two. The trail
    // bytes 0x6F and 0x40 are also ASCII codes, so text handling that goes byte by byte could
    // split a character.
    for (const char* name : {"\xC2\xE6\xAA\x6F\xA4\x40", "\xAF\xF9\xB8\xAD"}) items->AppendRecord({Variant(name)});
    auto* source = new TDataSource(&Form);
    source->SetDataSet(items);
    auto* pipeline = new TppDBPipeline(&Form);
    pipeline->SetName("plItems");
    pipeline->SetDataSource(source);
    Report->SetDataPipeline(pipeline);
  }
};

// Prints twice and expects equal bytes. If the record counter kept its value between prints, the
// second output would go on with 103 instead of starting at 101 again.
TEST_P(raScriptedReportTest, HandlersChangeTextsHideABandAndReadFieldsOncePerReport) {
  Load(TestDataPath(std::string("templates/scripted.") + GetParam()));
  const std::string first = PrintText();
  // OnGetText hands its var parameter back: the global constant before the caption.
  EXPECT_NE(first.find("\xB6\xC7\xAF\x75 Order"), std::string::npos) << first;
  // BeforePrint of the detail band reads the field (cut to two Big5
  // characters) and counts records from the start program's 100.
  EXPECT_NE(first.find("101:\xC2\xE6\xAA\x6F"), std::string::npos) << first;
  // The second name has just two characters, so the cut leaves it whole; the counter stands at 100
  // + 2.
  EXPECT_NE(first.find("102:\xAF\xF9\xB8\xAD"), std::string::npos) << first;
  // OnPrint of the title hid the footer band.
  EXPECT_EQ(first.find("FOOTER"), std::string::npos) << first;
  // The declarations and the start program run again at each report start.
  EXPECT_EQ(PrintText(), first);
}

INSTANTIATE_TEST_SUITE_P(Forms, raScriptedReportTest, ::testing::Values("txt", "rtm"));

TEST_F(raCodModTest, ProgramsAreSavedInModuleOrderWhateverTheOrderOfAdding) {
  TraCodeModule* module = TraCodeModule::CreateForReport(Report);
  // A module without programs still writes the zero byte that ends the list, so the stream is one
  // byte long, not empty.
  EXPECT_EQ(module->ProgramStream(), std::string(1, '\0'));
  EXPECT_TRUE(module->IsEmpty());
  EXPECT_TRUE(module->HasState(ppstModuleEmpty));

  TraProgram* handler = Program(new TraEventHandler(), 0, "OnPrintCode");
  TraProgram* global = Program(new TraProgram(), raGlobalProgramChildType, "Helper");
  TraProgram* constants = Program(new TraConstProgram(), raConstProgramChildType, "Constants");
  // Added in the reverse of the expected order, so the check below cannot pass by keeping the
  // order of adding.
  for (TraProgram* program : {handler, global, constants}) module->AddProgram(program);

  EXPECT_FALSE(module->HasState(ppstModuleEmpty));
  // The stream is the plain concatenation of the items followed by one zero byte, with constants
  // first, then globals, then event handlers.
  EXPECT_EQ(module->ProgramStream(), raWriteProgramItem(*constants) + raWriteProgramItem(*global) +
                                         raWriteProgramItem(*handler) + std::string(1, '\0'));
  EXPECT_EQ(ReadClasses(module->ProgramStream()),
            (std::vector<std::string>{"TraConstProgram", "TraProgram", "TraEventHandler"}));

  delete global;  // a freed program leaves its module
  EXPECT_EQ(ProgramNames(*module), (std::vector<std::string>{"Constants", "OnPrintCode"}));
  // Two programs are left at this point; freeing them must bring back the empty state that was
  // dropped when the first was added.
  module->FreePrograms();
  EXPECT_TRUE(module->HasState(ppstModuleEmpty));
}

TEST_F(raCodModTest, ACodeModuleTwoLevelsDownGivesEveryAncestorOneThatIsNotEmpty) {
  // Puts a subreport into the band, lets it create its report below aReport and returns that
  // report, so calls can be chained one level deeper.
  auto addSubReport = [this](TppCustomReport* aReport, TppBand* aBand, const std::string& aName) {
    auto* sub = new TppSubReport(&Form);
    sub->SetName(aName);
    sub->SetBand(aBand);
    sub->CreateReport(aReport);
    return sub->Report();
  };
  TppCustomReport* child = addSubReport(Report, Report->DetailBand(), "ppSubReport1");
  TppCustomReport* grandchild = addSubReport(child, child->GetBand(ppbtDetail), "ppSubReport2");

  // Asks for a module at the lowest level only; the two levels above must get theirs as a side
  // effect.
  TraCodeModule* module = TraCodeModule::CreateForReport(grandchild);
  ASSERT_NE(raGetCodeModule(child), nullptr);
  ASSERT_NE(raGetCodeModule(Report), nullptr);
  // With true the search goes through all levels and finds child and grandchild; with false it
  // stops at the direct child.
  EXPECT_EQ(raGetChildCodeModules(Report, true).size(), 2u);
  EXPECT_EQ(raGetChildCodeModules(Report, false), std::vector<TraCodeModule*>{raGetCodeModule(child)});
  EXPECT_TRUE(raGetCodeModule(Report)->IsEmpty());

  // The program goes into the grandchild's module. The main report's module counts as not empty
  // because of it, although its own program count stays 0.
  module->AddProgram(Program(new TraEventHandler(), 0, "OnPrintCode"));
  EXPECT_FALSE(raGetCodeModule(Report)->IsEmpty());
  EXPECT_EQ(raGetCodeModule(Report)->ProgramCount(), 0);
}

TEST_F(raCodModTest, ANewLayoutDropsTheCodeModule) {
  TraCodeModule::CreateForReport(Report)->AddProgram(Program(new TraEventHandler(), 0, "OnPrintCode"));
  // The module holds a program at this point, so starting a new layout must drop a filled module
  // too, not just an empty one.
  Template().New();
  EXPECT_EQ(raGetCodeModule(Report), nullptr);
  EXPECT_EQ(Report->ModuleCount(), 0);
}

TEST_F(raCodModTest, ACodeFileHoldsTheModuleAloneAndLoadsBackIntoIt) {
  fs::create_directories(Folder);
  // Gives the handler below an object to belong to. Binding removes a handler whose component name
  // is not found in the report.
  auto* label = new TppLabel(&Form);
  label->SetBand(Report->DetailBand());
  label->SetUserName("Label1");
  TraCodeModule* module = TraCodeModule::CreateForReport(Report);
  module->AddProgram(Handler("Label1", "OnPrint", "procedure Label1OnPrint;\r\nbegin\r\nend;\r\n"));
  module->AddProgram(Program(new TraProgram(), raGlobalProgramChildType, "Helper"));
  // This is the module's own template, separate from the one of the report, so saving through it
  // writes the code without the layout.
  TppTemplate& code = *dynamic_cast<TppTemplate*>(module->Template());
  EXPECT_EQ(code.FileExtension, "ctm");
  EXPECT_EQ(code.FileFilter, "Report Code file (*.ctm)|*.ctm");
  const std::string saved = module->ProgramStream();
  code.SetFileName((Folder / "code.ctm").string());
  code.SaveToFile();
  EXPECT_EQ(BinaryBlock(ReadFile(Folder / "code.ctm")), saved);

  // Emptied first, so the names found afterwards can come only from the file.
  module->FreePrograms();
  code.LoadFromFile();
  EXPECT_EQ(ProgramNames(*module), (std::vector<std::string>{"Helper", "Label1OnPrint"}));
  // Loading fills the existing module instead of putting a second one beside it, so pointers to
  // the module stay valid.
  EXPECT_EQ(raGetCodeModule(Report), module);
  EXPECT_EQ(Report->ModuleCount(), 1);
}

TEST(raProgramStream, ItemsAreReadByClassAndPropertyNames) {
  const std::string handler = Item(Program(new TraEventHandler(), 0, "OnPrintCode"));
  const std::string global = Item(Program(new TraProgram(), raGlobalProgramChildType, "Helper"));
  // Works on a copy and replaces the first match, so the base items can be used in several cases.
  // aFrom must occur in the item, as replace throws when the position is npos.
  auto renamed = [](std::string aItem, const std::string& aFrom, const std::string& aTo) {
    const size_t at = aItem.find(aFrom);
    return aItem.replace(at, aFrom.size(), aTo);
  };
  // A class name is stored as the byte 0x06, a length byte and the letters, so a renamed class
  // needs its new length: 0x0F for the 15 letters of TraEventHandler, 0x15 for the 21 of
  // TraOnCalcEventHandler. In the last case the class changes but the handler's properties stay in
  // the bytes, so reading fails at EventID.
  const struct {
    const char* Case;
    std::string Block;
    std::vector<std::string> Classes;
    // Null means the block must be read without an error; otherwise Classes is not compared.
    const char* Error;
  } cases[] = {
      {"an empty block", std::string(1, '\0'), {}, nullptr},
      {"the older handler name", renamed(handler, "\x06\x0FTraEventHandler", "\x06\x15TraOnCalcEventHandler") + '\0',
       {"TraEventHandler"}, nullptr},
      {"a number before each item", "\x02\x07" + global + "\x03\x10\x27" + handler + '\0',
       {"TraProgram", "TraEventHandler"}, nullptr},
      {"an unknown class", renamed(global, "\x06\x0ATraProgram", "\x06\x0ATraProgrum") + '\0', {},
       "Invalid stream format"},
      {"a handler's property on a plain program", renamed(handler, "\x06\x0FTraEventHandler", "\x06\x0ATraProgram") + '\0',
       {}, "Property EventID does not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    if (c.Error) {
      try {
        ReadClasses(c.Block);
        ADD_FAILURE() << "read";
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), c.Error);
      }
      continue;
    }
    EXPECT_EQ(ReadClasses(c.Block), c.Classes);
  }
}

}  // namespace

namespace {

// The scripted report, loaded from its text form.
class raScriptedRunTest : public raScriptedReportTest {
protected:
  // The tests on this fixture are plain TEST_F and have no parameter, so the template name is
  // fixed and GetParam must not be called.
  raScriptedRunTest() {
    // Installed before the load, so that messages shown while loading are collected too. Returning
    // IDOK lets the code go on without a window.
    Application::SetMessageBoxHook([this](const std::string& aText, const std::string&, int) {
      Boxes.push_back(aText);
      return IDOK;
    });
    Load(TestDataPath("templates/scripted.txt"));
  }
  // The hook holds a pointer to this fixture, so it has to be removed before Boxes is destroyed.
  ~raScriptedRunTest() override { Application::SetMessageBoxHook(nullptr); }
  TraCodeModule& Module() const { return *raGetCodeModule(Report); }
  // Gives null when there is no such program, which the tests use to show that a handler is gone.
  TraProgram* Find(const std::string& aName) const {
    for (TraProgram* program : Module().ModuleOrder())
      if (program->ProgramName == aName) return program;
    return nullptr;
  }
  // The message of the exception that printing raises, or "".
  std::string PrintError() {
    try {
      PrintText();
    } catch (const Exception& e) {
      return std::string(e.ClassName()) + ": " + e.Message();
    }
    return "";
  }
  std::vector<std::string> Boxes;
};

TEST_F(raScriptedRunTest, ARunTimeErrorInAHandlerStopsTheReportWithTheScriptsMessageAndLine) {
  Find("DetailBeforePrint")
      ->SetSource("procedure DetailBeforePrint;\r\nvar\r\n  n: Integer;\r\nbegin\r\n  n := 1 mod n;\r\nend;\r\n");
  EXPECT_EQ(PrintError(),
            "EPrintError: Cannot generate report.\r\n\r\nCould not run program: DetailBeforePrint\r\n"
            "Division by zero at line 5");
  // The next print starts over: declarations, start program and handlers run again.
  Find("DetailBeforePrint")->SetSource("procedure DetailBeforePrint;\r\nbegin\r\n  Note.Caption := 'again';\r\nend;\r\n");
  EXPECT_NE(PrintText().find("again"), std::string::npos);
}

TEST_F(raScriptedRunTest, TheEndProgramRunsOnceAfterEachPrint) {
  auto* end = new TraProgram();
  end->SetChildType(raEndProgramChildType);
  // The caption gains one plus sign per run, so two prints must give exactly two. It is read from
  // the label because the title's handler hides the footer band in the printed text.
  end->SetSource("procedure ReportEnd;\r\nbegin\r\n  FooterText.Caption := FooterText.Caption + '+';\r\nend;\r\n");
  Module().AddProgram(end);
  PrintText();
  PrintText();
  EXPECT_EQ(static_cast<TppLabel*>(Report->FindUserName("FooterText"))->GetCaption(), "FOOTER++");
}

TEST_F(raScriptedRunTest, AProgramThatDoesNotCompileStopsPrintingAtReportStart) {
  // The assignment has no value, which is a syntax error.
  Find("TitleOnPrint")->SetSource("procedure TitleOnPrint;\r\nbegin\r\n  Footer.Visible := ;\r\nend;\r\n");
  EXPECT_EQ(PrintError(), "ECodeError: Could not compile program: TitleOnPrint");
  // The failed compile must come before the output file is opened, so not even an empty file is
  // left.
  EXPECT_FALSE(fs::exists(Folder / "out.txt"));
}

TEST_F(raScriptedRunTest, AVarBooleanSetByAReportHandlerReachesTheSender) {
  // The component name "Report" stands for the report itself. The handler sets its var parameter
  // to True, and the sender must see that value and cancel.
  Module().AddProgram(Handler("Report", "OnInitializeParameters",
                              "procedure ReportOnInitializeParameters(var aCancel: Boolean);\r\nbegin\r\n"
                              "  aCancel := True;\r\nend;\r\n"));
  // The handler was added after the template was loaded, so its names have not been tied to an
  // object and an event yet.
  Module().BindEventHandlers();
  PrintText();
  EXPECT_FALSE(fs::exists(Folder / "out.txt"));
}

TEST_F(raScriptedRunTest, BindingDropsHandlersItCannotPlaceWithAWarning) {
  const struct {
    const char* Component;
    const char* Event;
    const char* Warning;
  } cases[] = {
      // A name is never shortened to find an object: "Title1" is not "Title".
      {"Title1", "OnPrint", "Unable to load OnPrint code for Title1, no object with this name found."},
      {"Title", "OnFormat",
       "The DUV OnFormat event is no longer supported.\r\nThe DUV code associated with this event will be deleted."},
      {"Report", "OnGetText", "Unable to load OnGetText code for Report, \r\nOnGetText is not a valid event for a Report."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Component);
    Boxes.clear();
    // The count is taken before adding, so an equal count after binding means the new handler was
    // removed and the existing ones were kept.
    const int before = Module().ProgramCount();
    Module().AddProgram(Handler(c.Component, c.Event, "procedure X;\r\nbegin\r\nend;\r\n"));
    Module().BindEventHandlers();
    // Compares the whole list: one message for the bad handler and none for the handlers that came
    // with the template.
    EXPECT_EQ(Boxes, std::vector<std::string>{c.Warning});
    EXPECT_EQ(Module().ProgramCount(), before);
  }
}

TEST_F(raScriptedRunTest, AHandlerFollowsItsComponentsNameAndGoesWithIt) {
  auto* title = dynamic_cast<TppCommunicator*>(Report->FindUserName("Title"));
  ASSERT_NE(title, nullptr);
  // Renaming the component must rename the handler's program and the heading in its source, while
  // the body of the source stays as it was.
  title->SetUserName("Heading");
  TraProgram* renamed = Find("HeadingOnGetText");
  ASSERT_NE(renamed, nullptr);
  EXPECT_EQ(renamed->GetSource(),
            "procedure HeadingOnGetText(var Text: String);\r\nbegin\r\n  Text := cTitle + ' ' + Text;\r\nend;\r\n");
  // Both handlers of the title go with it, and the print below shows that the detail band's
  // handler still works.
  delete title;
  EXPECT_EQ(Find("HeadingOnGetText"), nullptr);
  EXPECT_EQ(Find("HeadingOnPrint"), nullptr);
  EXPECT_NE(PrintText().find("101:"), std::string::npos);
}

// Handlers of the rich texts' events edit the merged text through the
// selection and hand the database rich text its text.
TEST_F(raScriptedRunTest, RichTextHandlersEditTheMergedTextAndSupplyTheDatabaseText) {
  TppBand* detail = static_cast<TppComponent*>(Report->FindUserName("Note"))->Band();
  // The positions leave a gap: Letter spans 62000 to 122000, and Remark starts at 124000.
  const auto place = [&](TppCustomRichText* aRichText, const char* aName, int32_t aLeft) {
    aRichText->SetUserName(aName);
    aRichText->SetBand(detail);
    aRichText->SetmmLeft(aLeft);
    aRichText->SetmmTop(0);
    aRichText->SetmmWidth(60000);
    aRichText->SetmmHeight(4500);
  };
  auto* letter = new TppRichText(&Form);
  place(letter, "Letter", 62000);
  letter->SetRichText("{\\rtf1\\ansi Dear <NAME>}");
  letter->SetMailMerge(true);
  auto* remark = new TppDBRichText(&Form);
  place(remark, "Remark", 124000);
  remark->SetDataPipeline(Report->DataPipeline());
  remark->SetDataField("NAME");
  // The handler runs on the merged text. FindText finds "Dear" from the lower-case 'dear', and the
  // four characters selected there become "To".
  Module().AddProgram(Handler("Letter", "OnMailMerge",
                              "procedure LetterOnMailMerge;\r\nbegin\r\n"
                              "  Letter.SelStart := Letter.FindText('dear', 0, -1, True, False);\r\n"
                              "  Letter.SelLength := 4;\r\n  Letter.SelText := 'To';\r\nend;\r\n"));
  Module().AddProgram(Handler("Remark", "OnGetRichText",
                              "procedure RemarkOnGetRichText(var Text: String);\r\nbegin\r\n"
                              "  Text := 'Remark ' + IntToStr(Remark.RichTextStrings.Count);\r\nend;\r\n"));
  Module().BindEventHandlers();
  // The streamed part is evaluated only when the check fails, so front is not called on an empty
  // list.
  EXPECT_TRUE(Boxes.empty()) << Boxes.front();
  const std::string text = PrintText();
  // The rich text receives the full three-character name from the field, not the two-character cut
  // that the detail handler prints.
  EXPECT_NE(text.find("To \xC2\xE6\xAA\x6F\xA4\x40"), std::string::npos) << text;
  EXPECT_NE(text.find("To \xAF\xF9\xB8\xAD"), std::string::npos) << text;
  EXPECT_NE(text.find("Remark"), std::string::npos) << text;
  // Merging works on a copy: the template's text keeps its tag.
  EXPECT_NE(letter->RichTextValue().find("Dear <NAME>"), std::string::npos);
}

// A handler of the template's code module moves text through streams (a memo's into one rich
// text, that one's RTF into another) and sets a selection's size, bullets and a tab stop.
TEST_F(raScriptedRunTest, AHandlerMovesRichTextThroughStreamsAndSetsSizesTabsAndBullets) {
  TppBand* detail = static_cast<TppComponent*>(Report->FindUserName("Note"))->Band();
  auto* memo = new TppMemo(&Form);
  memo->SetUserName("Memo");
  TStringList lines;
  lines.Add("Fax \xC2\xE6\xAA\x6F\xA4\x40");
  memo->SetLines(&lines);
  // The hidden memo does not print, so its text can reach the output only through the rich texts
  // that the handler fills.
  memo->SetVisible(false);
  TppRichText* second = nullptr;
  // After the loop the variable points to the last one made, "Second", whose RTF is checked at the
  // end.
  for (const char* name : {"Letter", "Second"}) {
    second = new TppRichText(&Form);
    second->SetUserName(name);
    second->SetBand(detail);
    second->SetmmLeft(name[0] == 'L' ? 62000 : 124000);
    second->SetmmWidth(60000);
    second->SetmmHeight(4500);
  }
  memo->SetBand(detail);
  // Leaves aCancel alone, so printing goes on. The stream is rewound before the second load
  // because writing leaves its position at the end. The title becomes 'styled' only if size, tab
  // stop and bullets all arrive in Second, read just after the three formatted letters of "Fax".
  Module().AddProgram(Handler("Report", "OnInitializeParameters",
                              "procedure ReportOnInitializeParameters(var aCancel: Boolean);\r\n"
                              "var\r\n  s: TMemoryStream;\r\nbegin\r\n"
                              "  Letter.LoadFromRTFStream(Memo.MemoStream);\r\n"
                              "  Letter.SelStart := 0;\r\n  Letter.SelLength := 3;\r\n"
                              "  Letter.SelAttributes.Size := 14;\r\n"
                              "  Letter.Paragraph.Numbering := nsBullet;\r\n  Letter.Paragraph.Tab[0] := 36;\r\n"
                              "  s := TMemoryStream.Create;\r\n  Letter.SaveToRTFStream(s);\r\n"
                              "  s.Position := 0;\r\n  Second.LoadFromRTFStream(s);\r\n  s.Free;\r\n"
                              "  Second.SelStart := 3;\r\n"
                              "  if (Second.SelAttributes.Size = 14) and (Second.Paragraph.Tab[0] = 36) and\r\n"
                              "     (Second.Paragraph.Numbering = nsBullet) then Title.Caption := 'styled';\r\n"
                              "end;\r\n"));
  Module().BindEventHandlers();
  EXPECT_TRUE(Boxes.empty()) << Boxes.front();
  const std::string text = PrintText();
  EXPECT_NE(text.find("styled"), std::string::npos) << text;
  EXPECT_NE(text.find("Fax \xC2\xE6\xAA\x6F\xA4\x40"), std::string::npos) << text;
  const std::string rtf = second->GetRichText();
  // RTF counts font sizes in half points and tab stops in twentieths of a point, so size 14
  // becomes 28 and the tab at 36 becomes 720.
  for (const char* word : {"\\fs28", "\\pnlvlblt", "\\tx720"}) EXPECT_NE(rtf.find(word), std::string::npos) << word;
}

}  // namespace

namespace {

// Scripts run as a function of the module, against the scripted report's objects.
class raObjectValuesTest : public raScriptedRunTest {
protected:
  // Adds a function to the module, compiles and runs it, and returns its result as text. A compile
  // error comes back as text too, so it shows up in the failed comparison, while a run-time error
  // is thrown to the test. aDeclarations must end with a line break, as "begin" follows it
  // directly.
  std::string Run(const std::string& aDeclarations, const std::string& aBody) {
    auto* probe = new TraProgram();
    probe->SetSource("function Probe: String;\r\n" + aDeclarations + "begin\r\n" + aBody + "\r\nend;\r\n");
    Module().AddProgram(probe);
    probe->CompileProgram();
    std::string result = probe->Compiled() ? probe->Execute()->GetAsText() : "compile error: " + FirstError(*probe);
    // Deleting the program also takes it out of the module, so the next call can use the name
    // Probe again.
    delete probe;
    return result;
  }
  TppLabel& Note() const { return *static_cast<TppLabel*>(Report->FindUserName("Note")); }
};

TEST_F(raObjectValuesTest, MembersReadAndWriteByTheirTypes) {
  // The template gives Note the caption "none". Changes stay on the report's objects, so a later
  // Run in the same test sees them.
  EXPECT_EQ(Run("", "Note.Caption := 'x' + Note.Caption;\r\nResult := Note.Caption;"), "xnone");
  EXPECT_EQ(Run("", "Note.Font.Size := 14;\r\nResult := IntToStr(Note.Font.Size);"), "14");
  EXPECT_EQ(Run("", "Footer.Visible := False;\r\nif not Footer.Visible then Result := 'hidden';"), "hidden");
  // The number in the Variant must turn into text when it is assigned to a string property.
  EXPECT_EQ(Run("var v: Variant;\r\n", "v := 12;\r\nNote.Caption := v;\r\nResult := Note.Caption;"), "12");
}

TEST_F(raObjectValuesTest, ObjectsComeOnlyFromNamesAndFitTheirMembers) {
  TFont* font = Note().GetFont();
  // An integer never becomes an object, nor does an object of another class go into a
  // member of a class type: the run stops with an error naming the class and member.
  for (const char* code : {"n := 123456;\r\nNote.Font := n;", "Note.Font := Footer;"}) {
    try {
      Run("var n: Integer;\r\n", code);
      ADD_FAILURE() << code;
    } catch (const ETraRunError& e) {
      EXPECT_NE(std::string(e.what()).find("TppLabel.Font"), std::string::npos) << e.what();
    }
    // The same font object must still be in place, so the failed assignment stopped before
    // changing the member.
    EXPECT_EQ(Note().GetFont(), font);
  }
  // The caption is written through a cast of a plain TObject variable. Result is set only when all
  // three conditions hold, so one wrong "is" or nil comparison makes the test fail.
  EXPECT_EQ(Run("var o: TObject;\r\n",
                "o := Note;\r\nTppLabel(o).Caption := 'cast';\r\nTppDBText(o).DataField := 'NAME';\r\n"
                "if (o is TppLabel) and not (Footer is TppLabel) and (o <> nil) then Result := Note.Caption;"),
            "cast");
}

TEST_F(raObjectValuesTest, ScriptsFreeOnlyWhatTheyCreatedAndReachNoFiles) {
  Run("", "Note.Free;\r\nFooter.Free;");
  ASSERT_EQ(Report->FindUserName("Note"), &Note());
  EXPECT_EQ(Run("var l: TppLabel;\r\n", "l := TppLabel.Create(nil);\r\nl.Caption := 'made';\r\nResult := l.Caption;\r\nl.Free;"),
            "made");
  const std::string device = Report->GetDeviceType();
  // Both assignments must be ignored without stopping the run, as the last statement still returns
  // the old device type.
  EXPECT_EQ(Run("", "Report.DeviceType := dtPrinter;\r\nReport.TextFileName := '/tmp/elsewhere.txt';\r\n"
                    "Result := Report.DeviceType;"),
            device);
  // With access granted, the same kind of assignment takes effect. The setting is not tied to this
  // report or fixture, so it is withdrawn right after the run; otherwise it would carry over to
  // later tests.
  raSetScriptAccess({true});
  Run("", "Report.DeviceType := dtFile;");
  raSetScriptAccess({false});
  EXPECT_EQ(Report->GetDeviceType(), "TextFile");
}

}  // namespace
