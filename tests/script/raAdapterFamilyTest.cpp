/*
 * Walks the table of script adapters against live objects and then reaches the same members from
 * scripts. The fixture builds a report with its data, bands, components, pages and platform
 * objects, and collects them in Pool, from which the walk takes an object for each adapter.
 * Properties are read, written back and read again, and methods are called with made-up arguments.
 * Script tests compile a small function into the report's code module and compare its result as
 * text. The remaining tests pin down single rules by calling the adapters directly.
 */
#include "script/raAdapters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Forms.h"
#include "platform/core/List.h"
#include "platform/core/Streams.h"
#include "platform/db/DBClient.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "report/components/ppBarCode.h"
#include "report/components/ppCtrls.h"
#include "report/components/ppDBCalc.h"
#include "report/components/ppDBText.h"
#include "report/components/ppImage.h"
#include "report/components/ppMemo.h"
#include "report/components/ppRegion.h"
#include "report/components/ppRichText.h"
#include "report/components/ppShape.h"
#include "report/components/ppSubRpt.h"
#include "report/components/ppVar.h"
#include "report/data/ppDBPipe.h"
#include "report/data/ppField.h"
#include "report/data/ppParameter.h"
#include "report/engine/ppBands.h"
#include "report/model/ppGroup.h"
#include "report/model/ppReport.h"
#include "report/model/ppForms.h"
#include "report/page/ppDrawCommands.h"
#include "report/page/ppDrawRichText.h"
#include "report/page/ppPage.h"
#include "report/page/ppTreeNode.h"
#include "script/raAdapterTable.h"
#include "script/raPlatformRTTI.h"
#include "script/raRunContext.h"
#include "script/raValueText.h"
#include "tests/script/raScriptFixture.h"
#include "tests/script/raScriptedLibraries.h"

namespace {

using D = TraDataType;

// Whether two buffers hold the same value of type `d`.
bool SameValue(D d, const TraValueBuffer& a, const TraValueBuffer& b) {
  // Objects are compared by address and variants by their string form. The other types are
  // compared as text, so two values that print alike count as equal.
  switch (d) {
    case D::daClass:
    case D::daObject: return a.Object == b.Object;
    case D::daEnum: return a.Enum == b.Enum;
    case D::daVariant: return VarToStr(a.Var) == VarToStr(b.Var);
    default: return raValueToText(d, a) == raValueToText(d, b);
  }
}

// A report with one object of every scriptable class around it: bands of
// each kind, a group, the components, a pipeline over two rows, search
// fields and parameters, pages and draw commands, the platform objects.
class raAdapterFamilyTest : public ::testing::Test {
protected:
  // The report comes first because the data and layout steps attach their objects to it. Pool
  // order matters too, since ObjectFor takes the first match.
  raAdapterFamilyTest() {
    Report = new TppReport(&Form);
    Report->SetName("ppReport1");
    Report->SetDeviceType("ReportTextFile");
    BuildData();
    BuildLayout();
    BuildPages();
    // Templates are walked on a report of their own: New and the loads rebuild it.
    auto* spare = new TppReport(&Form);
    auto* templ = static_cast<TppReportTemplate*>(spare->GetTemplate());
    // The template and its settings come from the spare report, so calling New or a load on them
    // during the walk leaves Report as it was built.
    Pool.insert(Pool.end(), {static_cast<TObject*>(Report), templ, templ->DatabaseSettings(), Report->GetPrinterSetup()});
  }
  // Creates a component owned by Form, places it in the band and adds it to the pool. The user
  // name is what scripts call it by, such as Note or Counter; without one it still takes part in
  // the adapter walk.
  template <class T>
  T* Add(TppBand* band, const char* userName = nullptr) {
    auto* c = new T(&Form);
    c->SetBand(band);
    if (userName) c->SetUserName(userName);
    Pool.push_back(c);
    return c;
  }

  void BuildData() {
    // Fields have to be defined before CreateDataSet, and rows can be appended only after it.
    auto* items = new TClientDataSet(&Form);
    items->FieldDefs().Add("QTY", TFieldType::ftInteger, 0);
    items->FieldDefs().Add("NAME", TFieldType::ftString, 20);
    items->CreateDataSet();
    // The names are raw bytes outside ASCII. A script test reads the first one back and expects
    // the same bytes. QTY is 3 in both rows.
    for (const char* name : {"\xC2\xE6\xAA\x6F\xA4\x40", "\xAF\xF9\xB8\xAD"})
      items->AppendRecord({Variant(int32_t(3)), Variant(name)});
    auto* source = new TDataSource(&Form);
    source->SetDataSet(items);
    Pipeline = new TppDBPipeline(&Form);
    Pipeline->SetName("plItems");
    Pipeline->SetDataSource(source);
    // Opening and moving to the first row gives the later tests a current record, so QTY reads as
    // 3 and NAME as the first name.
    Pipeline->Open();
    Pipeline->First();
    Report->SetDataPipeline(Pipeline);
    Pool.insert(Pool.end(), {static_cast<TObject*>(Pipeline), Pipeline->GetFields(0), Report->GetParameters()});
    Report->GetParameters()->Add("Kind", TppDataType::dtInteger, Variant(int32_t(1)));
    Pool.push_back(Report->CreateAutoSearchCriteria("plItems", "NAME", TppSearchOperatorType::soInList, "a,b", false));
  }

  void BuildLayout() {
    Report->CreateDefaultBands();
    // Adds band kinds beyond the default set, so that their adapters find an object too.
    for (int kind : {ppbtTitle, ppbtSummary, ppbtColumnHeader, ppbtColumnFooter}) Report->CreateBand(kind);
    auto* group = new TppGroup(&Form);
    group->SetReport(Report);
    (new TppGroupHeaderBand(&Form))->SetGroup(group);
    (new TppGroupFooterBand(&Form))->SetGroup(group);
    Pool.push_back(group);
    // Runs after the bands have been made; a band created further down in this method would be
    // missing from the pool.
    for (int i = 0; i < Report->BandCount(); ++i) Pool.push_back(Report->Bands(i));
    TppBand* detail = Report->GetBand(ppbtDetail, 0);
    Add<TppLabel>(detail, "Note")->SetCaption("Note");
    Add<TppDBText>(detail)->SetDataField("NAME");
    Add<TppDBCalc>(detail, "Total")->SetDataField("QTY");
    TStringList lines;
    lines.Add("line");
    Add<TppMemo>(detail, "Memo")->SetLines(&lines);
    Add<TppDBMemo>(detail);
    Add<TppImage>(detail, "Img");
    Add<TppDBImage>(detail);
    Add<TppShape>(detail, "Box");
    Add<TppLine>(detail, "Rule");
    Add<TppVariable>(detail, "Counter");
    Add<TppSystemVariable>(detail, "PageVar");
    Add<TppBarCode>(detail, "Code")->SetData("123456");
    Add<TppRegion>(detail, "Area");
    Add<TppRichText>(detail, "Letter")->SetRichText("{\\rtf1\\ansi Dear {\\b customer}\\par}");
    Add<TppDBRichText>(detail, "Remark");
    // Goes into the summary band and gets a report of its own, which the script case for Sub
    // checks through Sub.Report.
    Add<TppSubReport>(Report->GetBand(ppbtSummary, 0), "Sub")->CreateReport(Report);
  }

  void BuildPages() {
    auto* page = new TppPage(&Form);
    auto* text = new TppDrawText(&Form);
    text->SetPage(page);
    auto* rich = new TppDrawRichText(&Form);
    rich->SetPage(page);
    auto* root = new TppTreeNode(&Form);
    // The root needs this one child: a later test reads ChildNodes with index 0 and compares it
    // with the child itself.
    root->Add();
    auto* dialog = new TppCustomNoDataDialog(&Form);
    // The name lets a later test find the dialog through Form. Starting from mrCancel makes the
    // later write of mrOk visible.
    dialog->SetName("dlgNoData");
    dialog->SetModalResult(mrCancel);
    Pool.insert(Pool.end(), {static_cast<TObject*>(page), text, rich, root, dialog});
    // Order counts here: later tests take the string list as Platform[0] and the TList as
    // Platform[1].
    auto strings = std::make_unique<TStringList>();
    strings->Add("a=1");
    Platform.push_back(std::move(strings));
    Platform.push_back(std::make_unique<TList>());
    Platform.push_back(std::make_unique<TFont>());
    Platform.push_back(std::make_unique<TPicture>());
    Platform.push_back(std::make_unique<TBitmap>());
    Platform.push_back(std::make_unique<TParaAttributes>());
    // Platform keeps ownership of these objects and Pool merely borrows them.
    for (const auto& o : Platform) Pool.push_back(o.get());
  }

  // Runs the body as a function of the report's code module and gives its result.
  std::string Run(const std::string& declarations, const std::string& body) {
    // Made on the first run and reused by later ones in the same test. The scripts therefore work
    // on one report and see the changes earlier scripts made.
    if (!Module) Module = TraCodeModule::CreateForReport(Report);
    auto probe = std::make_unique<TraProgram>();
    probe->SetSource("function Probe: String;\r\n" + declarations + "begin\r\n" + body + "\r\nend;\r\n");
    // The program joins the module before it is compiled, so that names such as Report and Note
    // can be resolved.
    Module->AddProgram(probe.get());
    probe->CompileProgram();
    // A compile error comes back as text, while an error during execution leaves this method as an
    // exception.
    return probe->Compiled() ? probe->Execute()->GetAsText() : "compile error: " + FirstError(*probe);
  }

  // The first object of the pool that the adapter answers for.
  TObject* ObjectFor(const TraRTTI& adapter) const {
    // InheritsFrom accepts descendants, so the adapter of a base class is tried on the earliest
    // descendant in the pool. The null test covers accessors that gave no object when the pool was
    // filled.
    for (TObject* o : Pool)
      if (o && o->InheritsFrom(adapter.ReferencedClass())) return o;
    return nullptr;
  }

  // Members are destroyed in reverse order, so the libraries declared first outlast the form and
  // the report it owns.
  TScriptedReportLibraries Libraries;
  std::vector<std::unique_ptr<TObject>> Platform;
  // Owns the report, the pipeline and the components; the raw pointers that follow are not deleted
  // by the fixture.
  TComponent Form{nullptr};
  TppReport* Report = nullptr;
  TppDBPipeline* Pipeline = nullptr;
  TraCodeModule* Module = nullptr;
  std::vector<TObject*> Pool;
};

// Writes back the value just read, so the object should look the same afterwards. A failed ASSERT
// leaves this function alone, and the walk goes on to the next member.
void CheckProperty(const TraRTTI& adapter, TObject* object, const TraAdapterMember& m, const TraMemberInfo& info) {
  if (!m.Read) return;
  TraValueBuffer value;
  ASSERT_TRUE(adapter.ReadMember(object, m.Name, value));
  // Both conditions are needed, because a member may be described as writable and still have no
  // writer in the table.
  if (info.ReadOnly || !m.Write) return;
  ASSERT_TRUE(adapter.WriteMember(object, m.Name, value));
  // Object members copy what they are given; anchor flags set their own value;
  // a selection's text replaces the selection, which then is empty.
  if (info.DataType == D::daClass || info.DataType == D::daObject || m.Name.starts_with("Anchor") ||
      m.Name == "SelText")
    return;
  TraValueBuffer again;
  ASSERT_TRUE(adapter.ReadMember(object, m.Name, again));
  EXPECT_TRUE(SameValue(info.DataType, value, again));
}

// Calls with a value of each parameter's type; what the adapted class raises
// for a bad argument is its answer, as long as it is raised and not a crash.
// Texts name a file in the temporary folder, for the methods that save; streams
// are live ones.
const std::filesystem::path& ScratchFile() {
  // Worked out once, so that the calls which save and the clean-up at the end of the walk name the
  // same file.
  static const auto path = std::filesystem::temp_directory_path() / "raAdapterFamilyTest.out";
  return path;
}

void CheckCall(const TraRTTI& adapter, TObject* object, const TraAdapterMember& m) {
  // Null for a member without parameters; the empty list then stands in, since InvokeMethod takes
  // a reference.
  std::unique_ptr<TraParamList> params = adapter.CreateParamList(m.Name);
  TraParamList none;
  TraParamList& list = params ? *params : none;
  // Sized in full before the loop, because the list keeps pointers into these buffers and a vector
  // that grew would move them.
  std::vector<TraValueBuffer> values(static_cast<size_t>(list.Count()));
  TStringStream stream("{\\rtf1\\ansi streamed}");
  for (int i = 0; i < list.Count(); ++i) {
    TraValueBuffer& v = values[static_cast<size_t>(i)];
    if (list.Params(i).DataType == D::daString) v.String = ScratchFile().string();
    if (list.Params(i).ClassType == &TStream::ClassInfo()) v.Object = &stream;
    // Parameters of type daObject are bound to null; the rest get the slot of their own buffer
    // that fits their type. Results arrive in the same buffers.
    if (list.Params(i).DataType == D::daObject) list.SetValuePointer(i, nullptr);
    else list.SetValuePointer(i, v.Slot(list.Params(i).DataType));
  }
  try {
    // The call has to report success exactly when the table holds a function for the member. A
    // member that is described but has no function must return false.
    EXPECT_EQ(adapter.InvokeMethod(object, m.Name, true, list), m.Invoke != nullptr);
  } catch (const std::exception&) {
  }
  // A node cloned under no parent is the caller's.
  if (m.Name == "CloneNode") delete values.back().Object;
}

TEST_F(raAdapterFamilyTest, EveryAdapterAnswersForItsMembersOnALiveObject) {
  // Adding an adapter means raising this count and giving the pool an object of its class;
  // otherwise the null check below ends the test.
  ASSERT_EQ(raAdapterFamily().size(), 61u);
  for (const TraRTTI* adapter : raAdapterFamily()) {
    const std::string adapterName = adapter->ClassName();
    SCOPED_TRACE(adapterName);
    // The naming rule in numbers of parts: prefix, class name and suffix, so TppLabel is served by
    // TraTppLabelRTTI.
    EXPECT_EQ(adapterName, "Tra" + adapter->ReferencedClass().ClassName() + "RTTI");
    EXPECT_EQ(TraRTTIClassRegistry::FindAdapter(adapter->ReferencedClass()), adapter) << "registered";
    TObject* object = ObjectFor(*adapter);
    ASSERT_NE(object, nullptr);
    TraPropList listed;
    adapter->ListMembers(object->ClassType(), listed);
    // Whatever an adapter lists it must also recognise when asked by name on the same object.
    for (int i = 0; i < listed.Count(); ++i) EXPECT_TRUE(TraRTTI::HasMember(*adapter, object, listed.Names(i)));
    for (const TraAdapterMember& m : adapter->OwnMembers()->Members()) {
      SCOPED_TRACE(m.Name);
      TraMemberInfo info;
      ASSERT_TRUE(adapter->DescribeMember(object->ClassType(), m.Name, info));
      // Members that come from an adapter's table are marked as not published, unlike those
      // declared in class info.
      EXPECT_FALSE(info.IsPublished);
      // An exception from a property becomes a failure with the adapter and member in its trace,
      // and the walk continues. CheckCall has already swallowed those that methods raise.
      try {
        switch (m.Kind) {
          case TraMemberKind::mkProperty: CheckProperty(*adapter, object, m, info); break;
          case TraMemberKind::mkMethod:
          case TraMemberKind::mkIndexed: CheckCall(*adapter, object, m); break;
          case TraMemberKind::mkEvent:
            // The description carries the converted event number, not the raw identifier from the
            // table. An event has parameters in its description exactly when the event list has
            // them.
            EXPECT_EQ(info.EventID, ppEventNo(m.EventID));
            EXPECT_EQ(info.Params != nullptr, ppCreateEventParamList(m.EventID) != nullptr);
            break;
        }
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
    }
  }
  // Clears away what the saving methods may have written. If there is no such file, remove just
  // returns false.
  std::filesystem::remove(ScratchFile());
}

// Declarations are placed before begin and may be empty. Result is the text the function should
// return, or the error text if it does not compile.
struct TScriptCase {
  const char* Declarations;
  const char* Body;
  const char* Result;
};

// Each class's members reached by a script of the report, read and written.
TEST_F(raAdapterFamilyTest, ScriptsReadAndWriteTheMembersOfEveryScriptableClass) {
  // The cases run in order on one report, so a new case must not rely on start values that an
  // earlier one changes. Several set Letter.RichText first for this reason, and the first Letter
  // case needs the text from BuildLayout.
  const TScriptCase cases[] = {
      {"", "Report.PageLimit := 3;\r\nResult := IntToStr(Report.PageLimit) + IntToStr(Report.GroupCount);", "31"},
      {"", "if (Report.Title = Report.TitleBand) and (Report.GetBand(3, 1) = nil) and (Report.GroupHeader[0] <> nil) "
           "then Result := Report.Detail.Objects[0].Caption;",
       "Note"},
      {"", "Report.Detail.Visible := False;\r\nif not Report.Bands[Report.Detail.Index].Visible then Result := 'hidden';",
       "hidden"},
      {"", "Report.Groups[0].NewPage := True;\r\n"
           "if Report.Groups[0].NewPage and (TppGroupBand(Report.Groups[0].HeaderBand).Group = Report.Groups[0]) then "
           "Result := 'group';",
       "group"},
      {"", "Note.Color := clRed;\r\nif Note.Color = clRed then Result := IntToStr(Note.Color);", "255"},
      {"", "Note.AnchorLeftTop := False;\r\nif Note.AnchorLeftTop and not Note.AnchorLeft then Result := 'anchored';",
       "anchored"},
      {"", "Note.Font.Italic := True;\r\nNote.Font.Bold := True;\r\n"
           "if Note.Font.Bold and Note.Font.Italic then Note.Font.Normal := True;\r\n"
           "if not Note.Font.Bold then Result := 'plain';",
       "plain"},
      {"", "Counter.DataType := dtInteger;\r\nCounter.AsInteger := 41;\r\nCounter.Value := Counter.AsInteger + 1;\r\n"
           "Result := IntToStr(Counter.AsInteger);",
       "42"},
      {"", "Total.Divisor := 2.5;\r\nif (Total.Divisor = 2.5) and (Total.Value = 0) then Result := 'calc';", "calc"},
      {"", "Code.BarColor := clBlue;\r\nCode.Data := '987';\r\nif Code.BarColor = clBlue then Result := Code.Data;", "987"},
      {"", "Box.Shape := stCircle;\r\nRule.Style := lsDouble;\r\nImg.Stretch := True;\r\n"
           "if (Box.Shape = stCircle) and (Rule.Style = lsDouble) and Img.Stretch then Result := 'drawn';",
       "drawn"},
      {"", "Result := plItems.FieldObjects['QTY'].AsString + plItems['NAME'] + plItems.GetFieldValue('NAME');",
       "3\xC2\xE6\xAA\x6F\xA4\x40\xC2\xE6\xAA\x6F\xA4\x40"},
      {"", "plItems.RangeEnd := reCount;\r\nplItems.RangeEndCount := 1;\r\nResult := IntToStr(plItems.RangeEndCount);", "1"},
      {"", "Memo.Lines.Add('two');\r\nMemo.Lines[0] := 'one';\r\nResult := Memo.Lines.CommaText;", "one,two"},
      {"", "Report.PrinterSetup.Copies := 2;\r\nResult := IntToStr(Report.PrinterSetup.Copies);", "2"},
      {"", "Report.Parameters.Add('Zone', dtString, 'north');\r\nResult := Report.Parameters['Zone'];", "north"},
      {"", "if Sub.Report <> nil then Result := Sub.CurrentReportKey + 'sub';", "sub"},
      {"", "TppReportTemplate(Report.Template).Offset := 5;\r\nResult := IntToStr(TppReportTemplate(Report.Template).Offset);",
       "5"},
      {"var l: TStringList;\r\n",
       "l := TStringList.Create;\r\nl.Sorted := True;\r\nl.Add('b');\r\nl.Add('a');\r\n"
       "if l.Find('b', 0) then Result := l[0] + l.CommaText;\r\nl.Free;",
       "aa,b"},
      {"var l: TList;\r\n",
       "l := TList.Create;\r\nl.Add(Note);\r\nResult := TppLabel(l[0]).Caption + IntToStr(l.Count);\r\nl.Free;", "Note1"},
      {"var p: TppPage;\r\n  d: TppDrawText;\r\n",
       "p := TppPage.Create(nil);\r\nd := TppDrawText.Create(nil);\r\nd.Page := p;\r\n"
       "Result := IntToStr(p.DrawCommandCount);\r\np.RemoveDrawCommand(d);\r\n"
       "Result := Result + IntToStr(p.DrawCommandCount);\r\nd.Free;\r\np.Free;",
       "10"},
      {"var n: TppTreeNode;\r\n",
       "n := TppTreeNode.Create(nil);\r\nn.Add;\r\nn.Add;\r\nn.ChildNodes[1].Add;\r\n"
       "Result := IntToStr(n.AbsoluteChildNodeCount) + IntToStr(n.ChildNodes[1].GetFirstChild.Level);\r\nn.Free;",
       "32"},
      {"var s: String;\r\n",
       "Letter.SelStart := 5;\r\nLetter.SelLength := 8;\r\nLetter.SelText := 'buyer';\r\ns := Letter.PlainText;\r\n"
       "Result := s + IntToStr(Letter.FindText('BUYER', 0, -1, False, False)) + IntToStr(Letter.SelLength);",
       "Dear buyer510"},
      {"", "Letter.RichText := 'one';\r\nLetter.RichTextStrings.Add('two');\r\nLetter.RichTextStrings[0] := 'first';\r\n"
           "Result := Letter.RichTextStrings.CommaText + IntToStr(Letter.RichTextStrings.Count) + Letter.PlainText;",
       "first,two2first\r\ntwo"},
      {"", "Letter.RichText := 'Dear customer';\r\nLetter.SelStart := 5;\r\nLetter.SelLength := 8;\r\n"
           "Letter.SelAttributes.Color := clRed;\r\nLetter.SelAttributes.Size := 14;\r\n"
           "Letter.Paragraph.Alignment := taCenter;\r\nLetter.Paragraph.FirstIndent := 12;\r\nLetter.SelStart := 6;\r\n"
           "Result := IntToStr(Letter.SelAttributes.Color) + IntToStr(Letter.SelAttributes.Size) + "
           "IntToStr(Letter.Paragraph.FirstIndent);\r\n"
           "if Letter.Paragraph.Alignment = taCenter then Result := Result + 'c';\r\n"
           "Letter.SelStart := 0;\r\nResult := Result + IntToStr(Letter.SelAttributes.Size);",
       "2551412c10"},
      {"var d: TppDrawRichText;\r\n",
       "d := TppDrawRichText.Create(nil);\r\nd.Color := clBlue;\r\nd.RedrawPage := True;\r\n"
       "Letter.MailMerge := True;\r\nRemark.AutoDisplay := False;\r\n"
       "if (d.Color = clBlue) and d.RedrawPage and Letter.MailMerge and not Remark.AutoDisplay then Result := 'rich';\r\n"
       "d.Free;",
       "rich"},
      {"var f: TObject;\r\n",
       "f := TCustomForm.Create(nil);\r\nTCustomForm(f).ModalResult := 1;\r\nResult := IntToStr(TCustomForm(f).ModalResult);\r\n"
       "f.Free;",
       "0"},
      {"var b: TBitmap;\r\n",
       "b := TBitmap.Create;\r\nb.TransparentColor := clRed;\r\nResult := IntToStr(b.TransparentMode);\r\n"
       "b.TransparentMode := 0;\r\nResult := Result + IntToStr(b.TransparentMode);\r\nb.Free;",
       "10"},
      {"", "if (Report.PrinterSetup.PrinterNames.IndexOf('Screen') >= 0) and (Report.PrinterSetup.PaperNames.Count > 0) "
           "then Result := IntToStr(Memo.PrintLines.Count);",
       "0"},
      // Streams: the memo's text and a stream the script makes, saved to and loaded from.
      {"var s: TMemoryStream;\r\n",
       "Memo.Lines.Text := 'memo text';\r\nLetter.LoadFromRTFStream(Memo.MemoStream);\r\nResult := Letter.PlainText;\r\n"
       "Letter.RichText := '{\\rtf1\\ansi {\\b bold} words}';\r\ns := TMemoryStream.Create;\r\n"
       "Letter.SaveToRTFStream(s);\r\nif s.Size > 0 then Letter.RichText := 'gone';\r\ns.Position := 0;\r\n"
       "Letter.LoadFromRTFStream(s);\r\ns.Free;\r\n"
       "if Letter.RichTextStream.Size > 0 then Result := Result + ',' + Letter.PlainText;",
       "memo text,bold words"},
      // Tab stops and bullets of the paragraphs a selection touches.
      {"", "Letter.RichText := '{\\rtf1\\ansi one\\par two}';\r\nLetter.SelStart := 1;\r\nLetter.SelLength := 4;\r\n"
           "Letter.Paragraph.Numbering := nsBullet;\r\nLetter.Paragraph.Tab[0] := 36;\r\nLetter.Paragraph.Tab[1] := 72;\r\n"
           "Letter.SelStart := 8;\r\n"
           "Result := IntToStr(Letter.Paragraph.TabCount) + IntToStr(Letter.Paragraph.Tab[1]);\r\n"
           "if Letter.Paragraph.Numbering = nsBullet then Result := Result + 'b';\r\n"
           "if Letter.PlainText <> 'one' then Letter.Paragraph.Numbering := nsNone;\r\n"
           "Result := Result + ',' + Letter.PlainText;",
       "272b,one\r\ntwo"},
  };
  // Many results are several values run together. "272b" is 2 tab stops, the second at 72, and a
  // bullet. "32" is 3 nodes below the root, two children and one grandchild, with the grandchild
  // on level 2. "2551412c10" is colour 255, size 14, indent 12, centred, and size 10 at the start
  // of the text. For the form, a script stores 1 in ModalResult and still reads 0.
  for (const TScriptCase& c : cases) EXPECT_EQ(Run(c.Declarations, c.Body), c.Result) << c.Body;
}

// A member no adapter knows is a compile error; a value the member's type does not take stops the run.
TEST_F(raAdapterFamilyTest, AMissingMemberOrAWrongTypedValueNamesTheClassAndMember) {
  // Positions are line and zero-based column. "Result := Note." takes up 15 characters, so Nothing
  // starts at 3:15.
  EXPECT_EQ(Run("", "Result := Note.Nothing;"), "compile error: 11 3:15 Undeclared identifier: 'TppLabel.Nothing'.");
  EXPECT_EQ(Run("", "Report.Detail.Heigth := 1;"),
            "compile error: 11 3:14 Undeclared identifier: 'TppDetailBand.Heigth'.");
  // A type mismatch is reported at the start of the statement, here 3:0. In the next check the
  // assignment stands on the second body line behind two blanks, which gives 4:2.
  EXPECT_EQ(Run("", "Note.Visible := 'yes';"), "compile error: 1 3:0 Incompatible types: TppLabel.Visible");
  EXPECT_EQ(Run("", "if True then\r\n  Note.Visible := 'yes';"),
            "compile error: 1 4:2 Incompatible types: TppLabel.Visible");
  EXPECT_EQ(Run("", "Report.PrinterSetup.Copies := 'two';"),
            "compile error: 1 3:0 Incompatible types: TppPrinterSetup.Copies");
  EXPECT_EQ(Run("", "Letter.Paragraph.TabCount := 'two';"),
            "compile error: 1 3:0 Incompatible types: TParaAttributes.TabCount");
  try {
    // The failure is recorded only once Run has returned, so the expected exception reaches the
    // handler without one. Here the types fit at compile time as far as the script shows, and the
    // mismatch appears when the assignment runs.
    ADD_FAILURE() << Run("", "Counter.CalcComponent := Report.PrinterSetup;");
  } catch (const ETraRunError& e) {
    EXPECT_STREQ(e.what(), "Incompatible types: TppVariable.CalcComponent at line 3");
  }
}

// Returns the buffer so that a read fits inside an expectation. An unsuccessful read is recorded
// as a failure and the buffer is still returned.
TraValueBuffer Read(TObject* object, const char* name) {
  TraValueBuffer value;
  EXPECT_TRUE(raReadMember(object, name, value)) << name;
  return value;
}

TEST_F(raAdapterFamilyTest, DefaultIndexedPropertiesAndEventListsFollowTheirAdapters) {
  // An empty member name reaches the default indexed property of four adapters only.
  for (TObject* o : {static_cast<TObject*>(Platform[0].get()), Platform[1].get(), static_cast<TObject*>(Pipeline),
                     static_cast<TObject*>(Report->GetParameters())})
    EXPECT_TRUE(raHasMember(o, "")) << o->ClassName();
  EXPECT_FALSE(raHasMember(Report, ""));
  EXPECT_FALSE(raHasMember(Report, "PageLimit ")) << "a trailing blank finds nothing";
  EXPECT_TRUE(raHasMember(Report, "pAGElIMIT"));

  TraPropList events;
  TraRTTIClassRegistry::FindAdapter(TppReport::ClassInfo())->ListEvents(TppReport::ClassInfo(), events);
  // IndexOf gives -1 for a missing name. These checks show that an adapter can keep events out of
  // the list while BeforePrint and OnCalc stay in it.
  EXPECT_EQ(events.IndexOf("OnPrintingComplete"), -1);
  EXPECT_GE(events.IndexOf("BeforePrint"), 0);
  TraPropList variableEvents;
  TraRTTIClassRegistry::FindAdapter(TppVariable::ClassInfo())->ListEvents(TppVariable::ClassInfo(), variableEvents);
  EXPECT_EQ(variableEvents.IndexOf("OnFormat"), -1);
  EXPECT_EQ(variableEvents.IndexOf("OldOnCalc"), -1);
  EXPECT_GE(variableEvents.IndexOf("OnCalc"), 0);
}

TEST_F(raAdapterFamilyTest, WritesPassWhatTheAdaptedClassTakes) {
  // Both lookups depend on the user names given in BuildLayout, and the casts on the component
  // types created there.
  auto* note = static_cast<TppCustomText*>(Report->FindUserName("Note"));
  auto* counter = static_cast<TppVariable*>(Report->FindUserName("Counter"));
  TraValueBuffer v;
  // 16-bit order values: 70000 passes its low 16 bits.
  note->SetSave(true);
  // 70000 - 65536 = 4464, which is still far above the number of components, so the order ends up
  // at the last place, the count less one.
  v.Integer = 70000;
  ASSERT_TRUE(raWriteMember(note, "SaveOrder", v));
  ASSERT_TRUE(raWriteMember(counter, "CalcOrder", v));
  EXPECT_EQ(Read(note, "SaveOrder").Integer, std::min(4464, Report->GetBand(ppbtDetail, 0)->SaveCount() - 1));
  EXPECT_EQ(Read(counter, "CalcOrder").Integer, std::min(4464, Report->GetBand(ppbtDetail, 0)->VariableCount() - 1));
  // A colour keeps its 32 bits, a system colour's high byte included.
  v.Enum = static_cast<int32_t>(0xFF00000Eu);
  ASSERT_TRUE(raWriteMember(note, "Color", v));
  EXPECT_EQ(static_cast<uint32_t>(Read(note, "Color").Enum), 0xFF00000Eu);
  // Read-write but written by no adapter: the band keeps its height.
  TppBand* detail = Report->GetBand(ppbtDetail, 0);
  // The height is kept before the attempt, and the value offered differs from it by 1000, so a
  // write that got through would be noticed.
  const int32_t height = detail->mmHeight();
  v.Integer = height + 1000;
  EXPECT_FALSE(raWriteMember(detail, "mmHeight", v));
  EXPECT_EQ(detail->mmHeight(), height);
  // The date views of a variable share one stored value.
  counter->SetAsDateTime(45000.25);
  EXPECT_EQ(Read(counter, "AsDate").Double, Read(counter, "AsTime").Double);
  // A form's modal result is read-only to scripts and written by its adapter.
  auto* dialog = static_cast<TCustomForm*>(Form.FindComponent("dlgNoData"));
  // The dialog was built with mrCancel, so finding mrOk afterwards proves that the adapter stored
  // the value.
  v.Integer = mrOk;
  ASSERT_TRUE(raWriteMember(dialog, "ModalResult", v));
  EXPECT_EQ(dialog->ModalResult(), mrOk);
  // Anchors: any write sets the flag's own set.
  v.Boolean = false;
  // Although False is written, the flag reads back as True: the value is ignored and the anchors
  // become right and bottom. AnchorRight then reads False because it stands for a different set.
  ASSERT_TRUE(raWriteMember(note, "AnchorRightBottom", v));
  EXPECT_TRUE(Read(note, "AnchorRightBottom").Boolean);
  EXPECT_FALSE(Read(note, "AnchorRight").Boolean);
}

// Calls through a parameter list bound to the buffers, as the class manager does.
bool Call(TObject* object, const char* name, std::vector<TraValueBuffer>& values, bool isGet = true) {
  // The adapter is found from the object's actual class, so a test passes the object and need not
  // know which adapter serves it.
  const TraRTTI* adapter = TraRTTIClassRegistry::FindAdapter(object->ClassType());
  TraMemberInfo info;
  EXPECT_TRUE(adapter->DescribeMember(object->ClassType(), name, info)) << name;
  std::unique_ptr<TraParamList> params = adapter->CreateParamList(name);
  // Resizing keeps the arguments the caller has filled in and adds room for the rest. It has to
  // come before the loop, which stores pointers to the slots.
  values.resize(static_cast<size_t>(params->Count()));
  for (int i = 0; i < params->Count(); ++i)
    params->SetValuePointer(i, values[static_cast<size_t>(i)].Slot(params->Params(i).DataType));
  // With isGet false the last buffer is the value to store; with true it receives the result.
  return adapter->InvokeMethod(object, name, isGet, *params);
}

TEST_F(raAdapterFamilyTest, IndexedStoresAndConstructorsAnswerAsTheirAdaptersDo) {
  auto* strings = static_cast<TStringList*>(Platform[0].get());
  // The first buffer is the index, left at its start value of 0, and the second is the string.
  std::vector<TraValueBuffer> v(2);
  v[1].String = "b=2";
  ASSERT_TRUE(Call(strings, "Strings", v, false));
  EXPECT_EQ(strings->Get(0), "b=2");
  v[1].String = "ignored";
  EXPECT_TRUE(Call(strings, "Names", v, false)) << "a store into Names is accepted";
  EXPECT_EQ(strings->Get(0), "b=2");
  // The pipeline's field values read whatever IsGet says; a tree node refuses a store into ChildNodes.
  v.assign(2, {});
  // The index here is a field name. The call asks for a store, yet the second buffer is filled
  // with 3, the quantity in the current row.
  v[0].String = "QTY";
  ASSERT_TRUE(Call(Pipeline, "", v, false));
  EXPECT_EQ(v[1].Var.AsInteger(), 3);
  // The first tree node in the pool is the root made in BuildPages, which has one child.
  TppTreeNode* root = nullptr;
  for (TObject* o : Pool)
    if (!root) root = dynamic_cast<TppTreeNode*>(o);
  // Fresh buffers keep a result of the previous call from passing for one of this call.
  v.assign(2, {});
  EXPECT_FALSE(Call(root, "ChildNodes", v, false));
  EXPECT_TRUE(Call(root, "ChildNodes", v));
  EXPECT_EQ(v[1].Object, root->ChildNodes(0));
  // EqualTo is described and listed, and performed by no adapter.
  v.assign(2, {});
  // Call first expects a description and takes its parameter list, so this false comes from the
  // invocation alone.
  EXPECT_FALSE(Call(Report->GetParameters(), "EqualTo", v));
  // A font is made of its own class whatever Class holds; a graphic of the class named.
  v.assign(2, {});
  TraMemberInfo info;
  ASSERT_TRUE(TraTFontRTTI::Instance().DescribeMember(TFont::ClassInfo(), "Create", info));
  EXPECT_TRUE(info.IsConstructor);
  // Slot 1 is the result. The Class parameter before it is left unbound, and a TFont is made
  // regardless.
  info.Params->SetValuePointer(1, v[1].Slot(TraDataType::daClass));
  ASSERT_TRUE(TraTFontRTTI::Instance().InvokeMethod(nullptr, "Create", true, *info.Params));
  // The new object has no owner, so the test has to delete it.
  std::unique_ptr<TObject> made(v[1].Object);
  EXPECT_EQ(made->ClassType().ClassName(), "TFont");
  TraMemberInfo graphic;
  // TBitmap is described through the adapter of its base class, and the description passes on
  // which class to build.
  ASSERT_TRUE(TraTGraphicRTTI::Instance().DescribeMember(TBitmap::ClassInfo(), "Create", graphic));
  // Reusing this buffer loses nothing, since made already holds the font it delivered.
  graphic.Params->SetValuePointer(1, v[1].Slot(TraDataType::daClass));
  ASSERT_TRUE(TraTGraphicRTTI::Instance().InvokeMethod(nullptr, "Create", true, *graphic.Params));
  std::unique_ptr<TObject> bitmap(v[1].Object);
  EXPECT_EQ(bitmap->ClassType().ClassName(), "TBitmap");
}

}  // namespace
