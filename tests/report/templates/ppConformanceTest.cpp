// Templates written from the stream format and the classes' property lists
// alone (tests/data/conformance): each loads in its text and its binary form,
// prints, and is written back in a form that converts to text and back
// unchanged and carries the defined properties of its classes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "platform/core/ObjectText.h"
#include "platform/db/DBClient.h"
#include "report/components/ppImage.h"
#include "report/data/ppParameter.h"
#include "report/devices/pdf/ppPDFDevice.h"
#include "tests/support/ExternalTools.h"
#include "tests/report/templates/TemplateFixture.h"
#include "tests/support/TestData.h"

namespace fs = std::filesystem;
using namespace template_test;

namespace {

fs::path ConformanceDir() { return TestDataPath("conformance"); }

std::string ReadBytes(const fs::path& aFile) {
  std::ifstream in(aFile, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The text forms; each has its binary form NAME.bin.rtm beside it.
std::vector<std::string> TextTemplates() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(ConformanceDir())) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".rtm" && name.find(".bin.") == std::string::npos)
      names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The handler names the templates bind their events to, by event: draw
// command events take (Sender, DrawCommand), every other name a notify handler.
struct THandlerNames {
  std::set<std::string> DrawCommand, Notify;
  THandlerNames() {
    const std::regex binding(R"(^\s*((?:On|Before|After|OldOn)\w*) = ([A-Za-z_]\w*)\r?$)");
    for (const std::string& name : TextTemplates()) {
      std::ifstream in(ConformanceDir() / (name + ".rtm"), std::ios::binary);
      for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, binding) || m[2] == "nil") continue;
        (m[1].str().rfind("OnDrawCommand", 0) == 0 ? DrawCommand : Notify).insert(m[2]);
      }
    }
  }
};

const THandlerNames& HandlerNames() {
  static const THandlerNames names;
  return names;
}

// The form the templates are loaded on: it publishes every handler they name.
class TConformanceForm : public TComponent {
  DECLARE_CLASSINFO()
public:
  explicit TConformanceForm(TComponent* aOwner = nullptr) : TComponent(aOwner) {}
  // Pipelines closing as they go may still call the handlers of the form.
  ~TConformanceForm() override {
    Destroying();
    DestroyComponents();
  }
  void DrawCommandHandler(TObject*, TObject*) {}
  void NotifyHandler(TObject*) {}
};

const TClassInfo& TConformanceForm::ClassInfo() {
  static const auto holder = [] {
    auto builder = TClassInfo::Define<TConformanceForm, TComponent>("TConformanceForm");
    for (const std::string& name : HandlerNames().DrawCommand)
      builder.Handler(name.c_str(), &TConformanceForm::DrawCommandHandler);
    for (const std::string& name : HandlerNames().Notify) builder.Handler(name.c_str(), &TConformanceForm::NotifyHandler);
    return builder;
  }();
  return holder.Info();
}

// The pipelines the component templates name, with one record each.
void AddComponentPipelines(TComponent& aForm) {
  struct TField {
    const char* Name;
    TFieldType Type;
    int Size;
  };
  const std::vector<TField> detail = {{"OrderNo", TFieldType::ftString, 20},   {"ItemName", TFieldType::ftString, 40},
                                      {"SupplierName", TFieldType::ftString, 40}, {"Qty", TFieldType::ftInteger, 0},
                                      {"Price", TFieldType::ftFloat, 0},          {"Amount", TFieldType::ftFloat, 0},
                                      {"ShipDate", TFieldType::ftDateTime, 0},    {"Remark", TFieldType::ftMemo, 0},
                                      {"Photo", TFieldType::ftBlob, 0}};
  const std::vector<TField> header = {{"OrderDate", TFieldType::ftDate, 0},
                                      {"Note", TFieldType::ftMemo, 0},
                                      {"Logo", TFieldType::ftBlob, 0},
                                      {"Price", TFieldType::ftFloat, 0}};
  for (const auto& [name, fields] : {std::pair{"Detail", detail}, std::pair{"Header", header}}) {
    auto* data = new TClientDataSet(&aForm);
    data->SetName(std::string("cds") + name);
    for (const TField& f : fields) data->FieldDefs().Add(f.Name, f.Type, f.Size);
    data->CreateDataSet();
    data->Append();
    data->FieldByName(fields[0].Name)->SetAsString(fields[0].Type == TFieldType::ftDate ? "2000/10/10" : "A-1");
    data->Post();
    auto* source = new TDataSource(&aForm);
    source->SetName(std::string("ds") + name);
    source->SetDataSet(data);
    auto* pipeline = new TppDBPipeline(&aForm);
    pipeline->SetName(std::string("pl") + name);
    pipeline->SetUserName(name);
    pipeline->SetDataSource(source);
  }
}

// The pipelines a file holds name data sources it does not hold: each gets a
// dataset of one blank record with its fields (one without fields is never opened).
void GiveDataToPipelines(TComponent& aForm) {
  std::vector<TppDBPipeline*> pipelines;
  for (int i = 0; i < aForm.ComponentCount(); ++i)
    if (auto* p = dynamic_cast<TppDBPipeline*>(aForm.Components(i)); p && !p->DataSource() && p->GetFieldCount() > 0)
      pipelines.push_back(p);
  for (TppDBPipeline* pipeline : pipelines) {
    auto* data = new TClientDataSet(&aForm);
    for (int f = 0; f < pipeline->GetFieldCount(); ++f) {
      const TppField& field = *pipeline->GetFields(f);
      switch (field.DataType()) {
        case TppDataType::dtInteger: data->FieldDefs().Add(field.FieldName(), TFieldType::ftInteger, 0); break;
        case TppDataType::dtDouble: data->FieldDefs().Add(field.FieldName(), TFieldType::ftFloat, 0); break;
        default: data->FieldDefs().Add(field.FieldName(), TFieldType::ftString, 40);
      }
    }
    data->CreateDataSet();
    data->Append();
    data->Post();
    auto* source = new TDataSource(&aForm);
    source->SetDataSet(data);
    pipeline->SetDataSource(source);
  }
}

// The defined properties a written template holds for the records of a file:
// every defined name of this list that the file itself stores.
const char* const kDefinedProperties[] = {
    "mmColumnWidth",        "DataPipelineName",      "Version",          "mmBottomOffset",     "mmHeight",
    "mmPrintPosition",      "mmNewColumnThreshold",  "mmNewPageThreshold", "mmLeft",           "mmTop",
    "mmWidth",              "BandType",              "GroupNo",          "mmOverFlowOffset",   "mmStopPosition",
    "mmLeading",            "RotatedOriginLeft",     "RotatedOriginTop", "CalcDataPipelineName",
    "ResetDataPipelineName", "MasterDataPipelineName", "PrinterSetup.mmMarginBottom", "PrinterSetup.PaperSize",
    "Icon.Data",            "Picture.Data"};

bool Stores(const std::string& aText, const std::string& aProperty) {
  return aText.find("  " + aProperty + " = ") != std::string::npos;
}

std::string TestName(const ::testing::TestParamInfo<std::string>& aInfo) {
  std::string name = aInfo.param;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

class ppConformanceTest : public ::testing::TestWithParam<std::string> {
protected:
  ppConformanceTest() {
    Source = ReadBytes(ConformanceDir() / (GetParam() + ".rtm"));
    Layout = Source.substr(std::min(Source.find("object ppReport1"), Source.size()));
    Binary = ReadBytes(ConformanceDir() / (GetParam() + ".bin.rtm"));
    // Files that hold their own pipelines start with them.
    if (Source.rfind("object ppReport1", 0) == 0) AddComponentPipelines(Form);
    Report = new TppReport(&Form);
    Report->SetName("ppReport1");
  }

  TRuntimeClasses Classes;
  TConformanceForm Form;
  TppReport* Report = nullptr;
  std::string Source, Binary;
  std::string Layout;  // the report's record: what its template holds
};

TEST_P(ppConformanceTest, LoadsInBothFormsPrintsAndWritesBack) {
  for (const std::string* form : {&Source, &Binary}) {
    SCOPED_TRACE(form == &Source ? "text form" : "binary form");
    try {
      LoadTemplate(*Report, *form);
    } catch (const Exception& e) {
      FAIL() << "load: " << e.Message();
    }
    GiveDataToPipelines(Form);
    TRecordingDevice* device = nullptr;
    try {
      device = PrintAll(*Report, Form);
    } catch (const Exception& e) {
      FAIL() << "print: " << e.Message();
    }
    EXPECT_GT(device->PageCount(), 0);
    const std::string binary = SaveTemplate(*Report, TppFormatType::ftBinary);
    EXPECT_EQ(ToBinary(ToText(binary)), binary);
    const std::string text = SaveTemplate(*Report, TppFormatType::ftASCII);
    for (const char* name : kDefinedProperties)
      if (Stores(Layout, name)) EXPECT_TRUE(Stores(text, name)) << name << " is not written back in\n" << text;
  }
}

// The printed pages written by the PDF device make a file that a reader checks and reads.
TEST_P(ppConformanceTest, PrintedPagesMakeAPDFThatReadersTake) {
  if (!HaveTool("qpdf") || !HaveTool("pdftotext")) GTEST_SKIP() << "qpdf or pdftotext is not installed";
  LoadTemplate(*Report, Source);
  GiveDataToPipelines(Form);
  const std::unique_ptr<TRecordingDevice> pages(PrintAll(*Report, Form));
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("conformance-" + GetParam() + "-" + std::to_string(getpid()) + ".pdf");
  ppRegisterPDFDevice();
  TppPDFDevice pdf;
  pdf.SetFileName(file.string());
  pdf.StartJob();
  for (int i = 0; i < pages->PageCount(); ++i) {
    TppPage page;
    page.Assign(&pages->Page(i));
    pdf.ReceivePage(&page);
  }
  pdf.EndJob();
  const std::string check = RunTool("qpdf --check " + Quoted(file.string()) + " 2>&1");
  EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
  EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;
  EXPECT_EQ(RunTool("pdftotext " + Quoted(file.string()) + " /dev/null 2>&1 && echo read"), "read\n");
  std::filesystem::remove(file);
}

// What the picture, icon, pick-list and legacy-master files store arrives in
// the objects, in both forms.
class ppConformanceValuesTest : public ppConformanceTest {};

TEST_P(ppConformanceValuesTest, StoredDataArrives) {
  const std::string file = GetParam();
  for (const std::string* form : {&Source, &Binary}) {
    SCOPED_TRACE(form == &Source ? "text form" : "binary form");
    LoadTemplate(*Report, *form);
    if (file == "comp-image") {
      auto* bitmap = dynamic_cast<TppImage*>(Form.FindComponent("ppImage1"));
      auto* jpeg = dynamic_cast<TppImage*>(Form.FindComponent("ppImage2"));
      ASSERT_TRUE(bitmap && jpeg);
      EXPECT_EQ(bitmap->Picture()->GetGraphic()->ClassName(), "TBitmap");
      EXPECT_EQ(bitmap->Picture()->GetWidth(), 2);
      EXPECT_EQ(jpeg->Picture()->GetGraphic()->ClassName(), "TJPEGImage");
      EXPECT_EQ(jpeg->Picture()->GetHeight(), 4);
    } else if (file == "report-settings") {
      EXPECT_EQ(Report->GetIcon()->GetWidth(), 16);
    } else if (file == "parameters") {
      auto* parameter = dynamic_cast<TppParameter*>(Form.FindComponent("CustomerNo"));
      ASSERT_NE(parameter, nullptr);
      EXPECT_EQ(parameter->PickList()->Text(), "1001\r\n1002\r\n1003\r\n");
    } else {
      auto* orders = dynamic_cast<TppDBPipeline*>(Form.FindComponent("plOrders"));
      ASSERT_NE(orders, nullptr);
      EXPECT_EQ(orders->PendingMasterName, "plCustomer");
      ASSERT_NE(orders->MasterDataPipeline(), nullptr);
      EXPECT_EQ(orders->MasterDataPipeline()->Name(), "plCustomer");
    }
  }
}

// Colours are written and read by name on every class a template holds, and on
// the persistent objects those classes publish (fonts, borders, pens, brushes).
TEST(ppConformanceClasses, ColourPropertiesTakeColourNames) {
  TRuntimeClasses classes;
  std::set<std::string> names;
  const std::regex header(R"(^\s*object \w+: (\w+)\r?$)");
  for (const std::string& file : TextTemplates()) {
    std::ifstream in(ConformanceDir() / (file + ".rtm"), std::ios::binary);
    for (std::string line; std::getline(in, line);)
      if (std::smatch m; std::regex_match(line, m, header)) names.insert(m[1]);
  }
  std::vector<const TClassInfo*> pending;
  for (const std::string& name : names) {
    const TClassInfo* cls = GetClass(name);
    EXPECT_NE(cls, nullptr) << name;
    if (cls) pending.push_back(cls);
  }
  std::set<const TClassInfo*> seen;
  while (!pending.empty()) {
    const TClassInfo* cls = pending.back();
    pending.pop_back();
    if (!seen.insert(cls).second) continue;
    for (const TPropInfo* p : cls->Properties()) {
      if (p->Kind == TTypeKind::tkClass && p->PropClass()) pending.push_back(p->PropClass());
      const bool colour = p->Name.size() >= 5 && p->Name.compare(p->Name.size() - 5, 5, "Color") == 0;
      if (colour && p->Kind == TTypeKind::tkInteger)
        EXPECT_TRUE(p->IntToIdentFn && p->IdentToIntFn) << cls->ClassName() << "." << p->Name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ppConformanceTest, ::testing::ValuesIn(TextTemplates()),
                         TestName);

INSTANTIATE_TEST_SUITE_P(Files, ppConformanceValuesTest,
                         ::testing::Values("comp-image", "report-settings", "parameters", "legacy-pipeline"),
                         TestName);

}  // namespace
