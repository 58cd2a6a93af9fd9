/*
 * Drives a small report by hand, calling components and sending events in a fixed order. A test
 * makes its table first, then adds components, starts the run, prints pages and ends the run.
 * State is the master copy of what the engine reports: the driver changes it and pushes it into
 * the engine before components are asked to generate. Each page is filled band by band and handed
 * to the device, from which Texts reads the results back.
 */
#include "tests/report/components/TextsFixture.h"

#include <memory>

#include "platform/db/DBClient.h"
#include "report/components/ppCtrls.h"
#include "report/data/ppDBPipe.h"
#include "report/page/ppDrawCommands.h"
#include "report/page/ppPage.h"
#include "tests/report/model/LayoutFixture.h"
#include "tests/report/model/TestEngine.h"
#include "tests/support/RecordingDevice.h"

namespace texts_test {
namespace {

// Answers the page numbers, pass, column and print time that the test sets.
class TTextsEngine : public TTestEngine {
public:
  using TTestEngine::TTestEngine;
  static std::unique_ptr<TppCustomEngine> Create(TppCustomReport* aReport) {
    return std::make_unique<TTextsEngine>(aReport);
  }
  // PageCount lands in the absolute page count, the only count set here.
  void SetState(const TppEngineInfo& aState) {
    FAbsolutePageNo = aState.AbsolutePageNo;
    FAbsolutePageCount = aState.PageCount;
    FCurrentColumn = aState.CurrentColumn;
    FReportBandCount = aState.ReportBandCount;
    FPrintDateTime = aState.PrintDateTime;
    aState.FirstPass ? AddStateBits(ppesFirstPass) : RemoveStateBits(ppesFirstPass);
  }
};

void SetEngineState(TppCustomEngine* aEngine, const TppEngineInfo& aState) {
  static_cast<TTextsEngine*>(aEngine)->SetState(aState);
}

// One list serves the whole process, so the fixture's destructor empties it before the next test.
std::vector<std::unique_ptr<TppPage>>& Pages() {
  static std::vector<std::unique_ptr<TppPage>> pages;
  return pages;
}

}  // namespace

TDateTime FixedNow() { return EncodeDate(2026, 12, 26) + EncodeTime(9, 30, 15, 0); }

// The format settings are saved in the initializer list, before the body replaces them.
TTextsFixture::TTextsFixture() : Form(new TComponent(nullptr)), FSavedSettings(FormatSettings()) {
  FormatSettings() = TFormatSettings::ZhTW();
  ppSetClock(&FixedNow);
  // The factory is swapped only while the report is constructed, so that its engine is a
  // TTextsEngine; SetEngineState casts to that type without a check. The previous factory then
  // returns for any other report.
  TppEngineFactory previous = ppSetEngineFactory(&TTextsEngine::Create);
  auto* report = new layout_test::TTestReport(Form);
  ppSetEngineFactory(previous);
  Report = report;
  Engine = Report->Engine();
  Header = new layout_test::THeaderBand(Form);
  Detail = new layout_test::TDetailBand(Form);
  Footer = new layout_test::TFooterBand(Form);
  for (TppBand* band : {Header, Detail, Footer}) band->SetReport(Report);
  Device = new TRecordingDevice(Form);
}

TTextsFixture::~TTextsFixture() {
  // Covers a test that returned early, for example from a failed ASSERT, and never reached EndRun.
  Report->SetPrinting(false);
  Pages().clear();
  delete Form;
  ppSetClock(nullptr);
  FormatSettings() = FSavedSettings;
}

// Must run before components are added, because Join hands over the pipeline only if it already
// exists. The field definitions come before CreateDataSet, which builds the table from them, and
// the rows after it.
void TTextsFixture::MakeTable(const std::vector<TFieldDef>& aDefs, const std::vector<std::vector<Variant>>& aRows) {
  DataSet = new TClientDataSet(Form);
  DataSet->SetName("Table");
  for (const TFieldDef& d : aDefs) DataSet->FieldDefs().Add(d.Name, d.DataType, d.Size);
  DataSet->CreateDataSet();
  for (const auto& row : aRows) DataSet->AppendRecord(row);
  auto* source = new TDataSource(Form);
  source->SetDataSet(DataSet);
  Pipeline = new TppDBPipeline(Form);
  Pipeline->SetName("plTable");
  Pipeline->SetDataSource(source);
  Report->SetDataPipeline(Pipeline);
}

void TTextsFixture::Join(TppCustomComponent* aComponent, TppBand* aBand) {
  aComponent->SetBand(aBand);
  if (Pipeline) aComponent->SetDataPipeline(Pipeline);
  Components.push_back(aComponent);
}

// StartOfReport is called once per run, while InitForReport belongs to StartPass and so is
// repeated for a second pass.
void TTextsFixture::StartRun(bool aFirstPass) {
  Report->SetPrinting(true);
  for (TppCustomComponent* c : Components) c->StartOfReport();
  StartPass(aFirstPass);
}

void TTextsFixture::StartSecondPass() { StartPass(false); }

void TTextsFixture::StartPass(bool aFirstPass) {
  // Page number and page count start afresh with each pass, so a count set before StartRun is
  // lost. PrintTable sets it afterwards and StartPage passes it on.
  State = TppEngineInfo{};
  State.FirstPass = aFirstPass;
  State.PrintDateTime = FixedNow();
  // The engine has to know the pass and print time before InitForReport runs.
  SetEngineState(Engine, State);
  for (TppCustomComponent* c : Components) c->InitForReport();
  Engine->SendEventNotify(Engine, TppEventID::evReportStart, nullptr);
  if (Pipeline) {
    Pipeline->InitTraversal({Pipeline});
    Pipeline->Open();
    Pipeline->First();
  }
}

void TTextsFixture::EndRun() {
  Engine->SendEventNotify(Engine, TppEventID::evReportEnd, nullptr);
  Report->SetPrinting(false);
}

namespace {

// The flags and draw component left from the previous record or page are reset first, so every
// call generates anew. Band objects that are not TppCustomComponent are skipped.
void GenerateBand(TppBand* aBand, TppPage* aPage) {
  for (int i = 0; i < aBand->ObjectCount(); ++i) {
    auto* c = dynamic_cast<TppCustomComponent*>(aBand->Objects(i));
    if (!c) continue;
    c->ResetDrawComponent();
    c->OutOfSpace = false;
    c->GenerationComplete = false;
    c->Generate();
    c->DrawToPage(aPage);
  }
}

}  // namespace

void TTextsFixture::StartPage() {
  // Raised and pushed to the engine before StartOfPage and the header, so both already see the new
  // page's number.
  ++State.AbsolutePageNo;
  SetEngineState(Engine, State);
  Pages().push_back(std::make_unique<TppPage>());
  Page = Pages().back().get();
  Page->SetAbsolutePageNo(State.AbsolutePageNo);
  Page->SetFinal(true);
  for (TppCustomComponent* c : Components) c->StartOfPage();
  Report->SendEventNotify(Report, TppEventID::evOnStartPage, nullptr);
  GenerateBand(Header, Page);
}

void TTextsFixture::PrintRecord() {
  // The traversal event goes out while the pipeline still stands on the record about to print; the
  // pipeline moves on only after the detail band is generated.
  Engine->SendEventNotify(Engine, TppEventID::evEngineTraversal, nullptr);
  GenerateBand(Detail, Page);
  if (Pipeline) Pipeline->Next();
}

void TTextsFixture::EndPage() {
  GenerateBand(Footer, Page);
  Report->SendEventNotify(Report, TppEventID::evOnEndPage, nullptr);
  Device->ReceivePage(Page);
}

void TTextsFixture::PrintTable(int aPerPage) {
  const int count = DataSet->RecordCount();
  // Rounds up: 5 records at 2 per page give (5 + 1) / 2 = 3 pages. aPerPage must be positive, and
  // MakeTable must have run. An empty table opens no page at all.
  State.PageCount = (count + aPerPage - 1) / aPerPage;
  for (int i = 0; i < count; ++i) {
    if (i % aPerPage == 0) StartPage();
    PrintRecord();
    // Closes a full page, or a partly filled one at the last record: with 5 records at 2 per page,
    // record 4 both opens and closes page three.
    if (i % aPerPage == aPerPage - 1 || i == count - 1) EndPage();
  }
}

std::vector<std::string> TTextsFixture::Texts(int aPageIndex, const TppCustomComponent* aComponent) const {
  std::vector<std::string> texts;
  const TppPage& page = Device->Page(aPageIndex);
  for (int i = 0; i < page.DrawCommandCount(); ++i) {
    auto* text = dynamic_cast<TppDrawText*>(page.DrawCommands(i));
    // Matched by the component's address, so two components printing the same text stay apart.
    if (text && text->GetTextComponent() == aComponent) texts.push_back(text->GetText());
  }
  return texts;
}

std::vector<std::string> TTextsFixture::TextsOfAllPages(const TppCustomComponent* aComponent) const {
  std::vector<std::string> texts;
  for (int p = 0; p < Device->PageCount(); ++p)
    for (const std::string& t : Texts(p, aComponent)) texts.push_back(t);
  return texts;
}

}  // namespace texts_test
