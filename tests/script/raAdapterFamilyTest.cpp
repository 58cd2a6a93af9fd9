#include "script/raAdapters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/List.h"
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
#include "report/components/ppShape.h"
#include "report/components/ppSubRpt.h"
#include "report/components/ppTextsReg.h"
#include "report/components/ppVar.h"
#include "report/data/ppDBPipe.h"
#include "report/devices/ppFileDevice.h"
#include "report/data/ppField.h"
#include "report/data/ppParameter.h"
#include "report/engine/ppBands.h"
#include "report/model/ppGroup.h"
#include "report/model/ppReport.h"
#include "report/page/ppDrawCommands.h"
#include "report/page/ppPage.h"
#include "report/page/ppTreeNode.h"
#include "report/templates/ppReportTemplate.h"
#include "script/raAdapterTable.h"
#include "script/raCodMod.h"
#include "script/raValueText.h"

namespace {

using D = TraDataType;

// Whether two buffers hold the same value of type `d`.
bool SameValue(D d, const TraValueBuffer& a, const TraValueBuffer& b) {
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
  raAdapterFamilyTest() {
    ppSetTemplateFactory(&ppCreateReportTemplate);
    ppRegisterTextComponents();
    ppRegisterSubReports();
    raRegisterCodeModule();
    ppRegisterFileDevices();
    Report = new TppReport(&Form);
    Report->SetName("ppReport1");
    Report->SetDeviceType("ReportTextFile");
    BuildData();
    BuildLayout();
    BuildPages();
    // Templates are walked on a report of their own: New and the loads rebuild it.
    auto* spare = new TppReport(&Form);
    auto* templ = static_cast<TppReportTemplate*>(spare->GetTemplate());
    Pool.insert(Pool.end(), {static_cast<TObject*>(Report), templ, templ->DatabaseSettings(), Report->GetPrinterSetup()});
  }
  ~raAdapterFamilyTest() override {
    ppUnregisterFileDevices();
    raUnRegisterCodeModule();
    ppUnRegisterSubReports();
    ppUnRegisterTextComponents();
  }

  template <class T>
  T* Add(TppBand* band) {
    auto* c = new T(&Form);
    c->SetBand(band);
    Pool.push_back(c);
    return c;
  }

  void BuildData() {
    auto* items = new TClientDataSet(&Form);
    items->FieldDefs().Add("QTY", TFieldType::ftInteger, 0);
    items->FieldDefs().Add("NAME", TFieldType::ftString, 20);
    items->CreateDataSet();
    for (const char* name : {"\xC2\xE6\xAA\x6F\xA4\x40", "\xAF\xF9\xB8\xAD"})
      items->AppendRecord({Variant(int32_t(3)), Variant(name)});
    auto* source = new TDataSource(&Form);
    source->SetDataSet(items);
    Pipeline = new TppDBPipeline(&Form);
    Pipeline->SetName("plItems");
    Pipeline->SetDataSource(source);
    Pipeline->Open();
    Report->SetDataPipeline(Pipeline);
    Pool.insert(Pool.end(), {static_cast<TObject*>(Pipeline), Pipeline->GetFields(0), Report->GetParameters()});
    Report->GetParameters()->Add("Kind", TppDataType::dtInteger, Variant(int32_t(1)));
    Pool.push_back(Report->CreateAutoSearchCriteria("plItems", "NAME", TppSearchOperatorType::soInList, "a,b", false));
  }

  void BuildLayout() {
    Report->CreateDefaultBands();
    for (int kind : {ppbtTitle, ppbtSummary, ppbtColumnHeader, ppbtColumnFooter}) Report->CreateBand(kind);
    auto* group = new TppGroup(&Form);
    group->SetReport(Report);
    (new TppGroupHeaderBand(&Form))->SetGroup(group);
    (new TppGroupFooterBand(&Form))->SetGroup(group);
    Pool.push_back(group);
    for (int i = 0; i < Report->BandCount(); ++i) Pool.push_back(Report->Bands(i));
    TppBand* detail = Report->GetBand(ppbtDetail, 0);
    Add<TppLabel>(detail)->SetCaption("Note");
    Add<TppDBText>(detail)->SetDataField("NAME");
    Add<TppDBCalc>(detail)->SetDataField("NAME");
    TStringList lines;
    lines.Add("line");
    Add<TppMemo>(detail)->SetLines(&lines);
    Add<TppDBMemo>(detail);
    Add<TppImage>(detail);
    Add<TppDBImage>(detail);
    Add<TppShape>(detail);
    Add<TppLine>(detail);
    Add<TppVariable>(detail);
    Add<TppSystemVariable>(detail);
    Add<TppBarCode>(detail)->SetData("123456");
    Add<TppRegion>(detail);
    Add<TppSubReport>(Report->GetBand(ppbtSummary, 0))->CreateReport(Report);
  }

  void BuildPages() {
    auto* page = new TppPage(&Form);
    auto* text = new TppDrawText(&Form);
    text->SetPage(page);
    auto* root = new TppTreeNode(&Form);
    root->Add();
    Pool.insert(Pool.end(), {static_cast<TObject*>(page), text, root});
    auto strings = std::make_unique<TStringList>();
    strings->Add("a=1");
    Platform.push_back(std::move(strings));
    Platform.push_back(std::make_unique<TList>());
    Platform.push_back(std::make_unique<TFont>());
    Platform.push_back(std::make_unique<TPicture>());
    Platform.push_back(std::make_unique<TBitmap>());
    for (const auto& o : Platform) Pool.push_back(o.get());
  }

  // The first object of the pool that the adapter answers for.
  TObject* ObjectFor(const TraRTTI& adapter) const {
    for (TObject* o : Pool)
      if (o && o->InheritsFrom(adapter.ReferencedClass())) return o;
    return nullptr;
  }

  std::vector<std::unique_ptr<TObject>> Platform;
  TComponent Form{nullptr};
  TppReport* Report = nullptr;
  TppDBPipeline* Pipeline = nullptr;
  std::vector<TObject*> Pool;
};

void CheckProperty(const TraRTTI& adapter, TObject* object, const TraAdapterMember& m, const TraMemberInfo& info) {
  if (!m.Read) return;
  TraValueBuffer value;
  ASSERT_TRUE(adapter.ReadMember(object, m.Name, value));
  if (info.ReadOnly || !m.Write) return;
  ASSERT_TRUE(adapter.WriteMember(object, m.Name, value));
  // Object members copy what they are given; anchor flags set their own value.
  if (info.DataType == D::daClass || info.DataType == D::daObject || m.Name.starts_with("Anchor")) return;
  TraValueBuffer again;
  ASSERT_TRUE(adapter.ReadMember(object, m.Name, again));
  EXPECT_TRUE(SameValue(info.DataType, value, again));
}

// Calls with a value of each parameter's type; what the adapted class raises
// for a bad argument is its answer, as long as it is raised and not a crash.
void CheckCall(const TraRTTI& adapter, TObject* object, const TraAdapterMember& m) {
  std::unique_ptr<TraParamList> params = adapter.CreateParamList(m.Name);
  TraParamList none;
  TraParamList& list = params ? *params : none;
  std::vector<TraValueBuffer> values(static_cast<size_t>(list.Count()));
  for (int i = 0; i < list.Count(); ++i) {
    TraValueBuffer& v = values[static_cast<size_t>(i)];
    if (list.Params(i).DataType == D::daString) v.String = "0";
    if (list.Params(i).DataType == D::daObject) list.SetValuePointer(i, nullptr);
    else list.SetValuePointer(i, v.Slot(list.Params(i).DataType));
  }
  try {
    EXPECT_EQ(adapter.InvokeMethod(object, m.Name, true, list), m.Invoke != nullptr);
  } catch (const std::exception&) {
  }
}

TEST_F(raAdapterFamilyTest, EveryAdapterAnswersForItsMembersOnALiveObject) {
  ASSERT_EQ(raAdapterFamily().size(), 56u);
  for (const TraRTTI* adapter : raAdapterFamily()) {
    const std::string adapterName = adapter->ClassName();
    SCOPED_TRACE(adapterName);
    EXPECT_EQ(adapterName, "Tra" + adapter->ReferencedClass().ClassName() + "RTTI");
    EXPECT_EQ(TraRTTIClassRegistry::FindAdapter(adapter->ReferencedClass()), adapter) << "registered";
    TObject* object = ObjectFor(*adapter);
    ASSERT_NE(object, nullptr);
    TraPropList listed;
    adapter->ListMembers(object->ClassType(), listed);
    for (int i = 0; i < listed.Count(); ++i) EXPECT_TRUE(TraRTTI::HasMember(*adapter, object, listed.Names(i)));
    for (const TraAdapterMember& m : adapter->OwnMembers()->Members()) {
      SCOPED_TRACE(m.Name);
      TraMemberInfo info;
      ASSERT_TRUE(adapter->DescribeMember(object->ClassType(), m.Name, info));
      EXPECT_FALSE(info.IsPublished);
      try {
        switch (m.Kind) {
          case TraMemberKind::mkProperty: CheckProperty(*adapter, object, m, info); break;
          case TraMemberKind::mkMethod:
          case TraMemberKind::mkIndexed: CheckCall(*adapter, object, m); break;
          case TraMemberKind::mkEvent:
            EXPECT_EQ(info.EventID, ppEventNo(m.EventID));
            EXPECT_EQ(info.Params != nullptr, ppCreateEventParamList(m.EventID) != nullptr);
            break;
        }
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
    }
  }
}

}  // namespace
