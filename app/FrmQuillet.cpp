/*
 * Turns a bill from the database into a text file, bitmaps or a preview. Bill rows pass from
 * SQLDataSet1 through DataSetProvider1 into ClientDataSet1 and on to ppDBPipeline1, which feeds
 * the report; a single header record in ClientDataSet2 goes to ppDBPipeline2. Load must open the
 * connection before FormCreate queries the store and the bill. The export then works from the
 * control values and the rows held, with FBillKind and FBillNumber telling whether those rows
 * still match the controls.
 */
#include "app/FrmQuillet.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/BillQuery.h"
#include "app/FaxPath.h"
#include "export/ExtraOptions.h"
#include "platform/core/DateFormat.h"
#include "platform/core/Exception.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/PendingFile.h"
#include "platform/core/SysUtils.h"
#include "platform/db/DB.h"
#include "platform/db/DBClient.h"
#include "platform/db/Params.h"
#include "platform/db/Provider.h"
#include "platform/db/SqlExpr.h"
#include "report/data/ppDBPipe.h"

namespace fs = std::filesystem;

namespace {

// The bill the form shows until the command line chooses one (and for kind -1):
// read with the purchase-order query, so that it has every column a template uses.
constexpr const char* DesignBillNumber = "200010100001";

// The fields run from Field0 to Field25. The constants ending in Field are numbers in that series,
// while FirstStoreColumn is a column position in the store query's result.
constexpr int HeaderFieldCount = 26;
constexpr int StoreNameField = 11;
constexpr int CompanyField = 12;
constexpr int MemoField = 13;
constexpr int FirstStoreColumnField = 14;
constexpr int FirstStoreColumn = 6;
constexpr int StoreColumnCount = 11;

std::string HeaderFieldName(int number) { return "Field" + std::to_string(number); }

// A missing or non-numeric argument counts as 0, which selects the first item of a radio group
// instead of raising an error.
int ArgumentAsInteger(const std::vector<std::string>& args, size_t index) {
  return index < args.size() ? StrToIntDef(args[index], 0) : 0;
}

// The bill number and the fax number become parts of output paths, so a value such as "A/1" has to
// stop the export before a path is built from it.
void CheckPathComponent(const std::string& value) {
  if (!IsPathComponent(value)) throw Exception("'" + value + "' cannot be used in a file name.");
}

// The connection's section and file, and the user, so that a refused login or
// a wrong database can be traced to the settings that chose them.
std::string ConnectionNote(const TSQLConnection& connection) {
  std::string file;
  try {
    file = GetConnectionRegistryFile();
  } catch (const Exception&) {
    return std::string();  // the error itself names the missing file
  }
  return "\n(connection \"" + connection.ConnectionName() + "\" of " + file + ", user \"" +
         connection.Params().Values("User_Name") + "\")";
}

// A folder made for one export: it goes again when the export leaves nothing
// in it, also when a signal stops the program meanwhile (see CreateOutputFolder).
class TMadeFolder {
public:
  explicit TMadeFolder(fs::path folder) : FFolder(std::move(folder)) {}
  // An empty path means that this export made no folder. The error codes keep the destructor from
  // throwing, and a folder that cannot be inspected stays. KeepOnSignal comes last, so the folder
  // remains registered for removal until the decision about it is carried out.
  ~TMadeFolder() {
    if (FFolder.empty()) return;
    std::error_code ignored;
    if (fs::is_empty(FFolder, ignored)) fs::remove(FFolder, ignored);
    KeepOnSignal(FFolder.string());
  }
  TMadeFolder(const TMadeFolder&) = delete;
  TMadeFolder& operator=(const TMadeFolder&) = delete;

private:
  fs::path FFolder;
};

}  // namespace

// With four items, 7 becomes 3 and -5 becomes -1, the value for no choice.
void TRadioChoice::SetItemIndex(int value) {
  FItemIndex = std::clamp(value, -1, static_cast<int>(FItems.size()) - 1);
}

// The components get the form as their owner, which frees them, so the raw pointers are never
// deleted here. Only the report wrapper is held by a unique_ptr.
TFormQuillet::TFormQuillet(TComponent* owner, TFaxSettings settings)
    : TComponent(owner),
      // "採購", "進貨", "進退", "聯採"
      RadioGroup1({"\xB1\xC4\xC1\xCA", "\xB6\x69\xB3\x66", "\xB6\x69\xB0\x68", "\xC1\x70\xB1\xC4"}, 0),
      RadioGroup2({"TextFile", "Bmp", "Preview"}, 0),
      Ed_MasterBillid(DesignBillNumber),
      FSettings(std::move(settings)) {
  SetName("FormQuillet");
  SQLConnection1 = new TSQLConnection(this);
  SQLConnection1->SetName("SQLConnection1");
  SQLConnection1->SetConnectionName("Orvane");
  SQLConnection1->SetDriverName("Interbase");
  SQLConnection1->SetGetDriverFunc("getSQLDriverINTERBASE");
  SQLConnection1->SetLibraryName("dbexpint.dll");
  SQLConnection1->SetVendorLib("gds32.dll");
  SQLConnection1->SetLoadParamsOnConnect(true);
  SQLConnection1->SetLoginPrompt(false);
  // Design values; the connections file replaces them when the connection opens.
  // No password is stored with the program.
  for (const char* line : {"DriverName=Interbase", "Database=localhost:POSDATA.GDB", "RoleName=RoleName",
                           "User_Name=SYSDBA", "ServerCharSet=", "SQLDialect=3", "BlobSize=-1",
                           "CommitRetain=False", "WaitOnLocks=True", "ErrorResourceFile=", "LocaleCode=0000",
                           "Interbase TransIsolation=ReadCommited", "Trim Char=False"})
    SQLConnection1->Params().Add(line);

  SQLDataSet1 = new TSQLDataSet(this);
  SQLDataSet1->SetName("SQLDataSet1");
  SQLDataSet1->SetSQLConnection(SQLConnection1);
  SQLDataSet1->SetMaxBlobSize(-1);
  SQLDataSet1->SetCommandText(BillQuery(0));
  SQLDataSet1->ParamByName("BILLID").SetAsString(DesignBillNumber);

  DataSetProvider1 = new TDataSetProvider(this);
  DataSetProvider1->SetName("DataSetProvider1");
  DataSetProvider1->SetDataSet(SQLDataSet1);
  // Needed because OpenBill hands the provider a statement of its own for each bill kind, in place
  // of the command text set on SQLDataSet1.
  DataSetProvider1->SetOptions(TProviderOptions{TProviderOption::poAllowCommandText});

  ClientDataSet1 = new TClientDataSet(this);
  ClientDataSet1->SetName("ClientDataSet1");
  // The provider is found by its name, so this text must match the name given to DataSetProvider1
  // above.
  ClientDataSet1->SetProviderName("DataSetProvider1");
  DataSource1 = new TDataSource(this);
  DataSource1->SetName("DataSource1");
  DataSource1->SetDataSet(ClientDataSet1);
  ppDBPipeline1 = new TppDBPipeline(this);
  ppDBPipeline1->SetName("ppDBPipeline1");
  ppDBPipeline1->SetUserName("DBPipeline1");
  ppDBPipeline1->SetDataSource(DataSource1);

  ClientDataSet2 = new TClientDataSet(this);
  ClientDataSet2->SetName("ClientDataSet2");
  DataSource2 = new TDataSource(this);
  DataSource2->SetName("DataSource2");
  DataSource2->SetDataSet(ClientDataSet2);
  ppDBPipeline2 = new TppDBPipeline(this);
  ppDBPipeline2->SetName("ppDBPipeline2");
  ppDBPipeline2->SetUserName("DBPipeline2");
  ppDBPipeline2->SetDataSource(DataSource2);

  SQLQuery1 = new TSQLQuery(this);
  SQLQuery1->SetName("SQLQuery1");
  SQLQuery1->SetSQLConnection(SQLConnection1);
  SQLQuery1->SetMaxBlobSize(-1);

  ppReport1 = CreateFaxReport(this, ppDBPipeline1);

  // Every export section visible (all nine devices registered); the bitmap
  // mode names its page files after the report's text file name.
  ExtraOptions1 = new TExtraOptions(this);
  ExtraOptions1->SetName("ExtraOptions1");
  ExtraOptions1->GetGraphic()->UseTextFileName = true;
}

TFormQuillet::~TFormQuillet() = default;

// Rethrowing with a bare throw passes on the same exception object, so callers can still catch the
// derived type and see the extended message.
template <class F>
void TFormQuillet::OnDatabase(F step) const {
  try {
    step();
  } catch (EDatabaseError& e) {
    e.SetMessage(e.Message() + ConnectionNote(*SQLConnection1));
    throw;
  }
}

void TFormQuillet::Load(bool readDesignBill) {
  OnDatabase([&] {
    SQLConnection1->Open();
    if (readDesignBill) ClientDataSet1->Open();
  });
  // Without the design bill, kind -1 and an empty number record that no bill is held.
  // ReadChosenBill compares only kinds of 0 or more with it, so it cannot mistake the closed
  // dataset for the chosen bill.
  FBillKind = readDesignBill ? 0 : -1;
  FBillNumber = readDesignBill ? DesignBillNumber : "";
}

bool TFormQuillet::DesignBillObserved(const std::vector<std::string>& args) {
  // This must remain the same test as the one that sets FExportRequested in ReadCommandLine;
  // otherwise the design bill could be left out where the form still needs it.
  const bool exportRequested = args.size() > 2 && !args[2].empty();
  return !exportRequested || ArgumentAsInteger(args, 0) < 0;
}

// The order matters: the header record must be open for editing while the three steps after it
// fill in fields, and it is posted once they are done. The command line has to be read before the
// bill, as it sets the kind and number. With kind -1 no bill is opened, so FaxNumber reads the
// design bill that Load left in the dataset.
void TFormQuillet::FormCreate(const std::vector<std::string>& args) {
  CreateHeaderDataSet();
  ReadStore();
  ReadCompany();
  CopyStoreColumns();
  ClientDataSet2->Post();
  ReadCommandLine(args);
  if (RadioGroup1.ItemIndex() >= 0) OpenBill(RadioGroup1.ItemIndex(), BillNumber());
  Ed_FaxNum = FaxNumber();
}

void TFormQuillet::CreateHeaderDataSet() {
  ClientDataSet2->Close();
  // The field definitions outlast Close, so a second call reuses them instead of adding each name
  // twice.
  if (ClientDataSet2->FieldDefs().Count() == 0) {
    for (int i = 0; i < HeaderFieldCount; ++i) {
      if (i == MemoField)
        ClientDataSet2->FieldDefs().Add(HeaderFieldName(i), TFieldType::ftMemo);
      else
        ClientDataSet2->FieldDefs().Add(HeaderFieldName(i), TFieldType::ftString, 50);
    }
  }
  ClientDataSet2->CreateDataSet();
  // Leaves the new record in insert state for the steps that follow; FormCreate posts it.
  ClientDataSet2->Append();
}

// SQLQuery1 stays open on return, because CopyStoreColumns takes further columns from the same
// row.
void TFormQuillet::ReadStore() {
  SQLQuery1->Close();
  SQLQuery1->SQL().SetText("select * from store_choise");
  OnDatabase([this] { SQLQuery1->Open(); });
  ClientDataSet2->FieldByName(HeaderFieldName(StoreNameField))
      ->SetAsString(SQLQuery1->FieldByName("STORE_NAME")->AsString());
}

void TFormQuillet::ReadCompany() {
  // It has no owner and lives only for this call; the company name is copied out of its first
  // record before it is destroyed.
  TClientDataSet company(nullptr);
  const std::string file = (FSettings.ProgramFolder / "Tovarin.dat").string();
  company.LoadFromFile(file);
  if (company.FieldCount() < 2) throw Exception(file + " holds no company name (its second field).");
  company.First();
  ClientDataSet2->FieldByName(HeaderFieldName(CompanyField))->SetAsString(company.Fields(1)->AsString());
}

void TFormQuillet::CopyStoreColumns() {
  ClientDataSet2->FieldByName(HeaderFieldName(MemoField))->SetAsString("");
  // Columns are taken by position: column 6 goes to Field14 and column 16, the last, to Field24.
  // With "select *" the positions follow the table's column order, so a column inserted early in
  // store_choise would shift the values.
  for (int i = 0; i < StoreColumnCount; ++i)
    ClientDataSet2->FieldByName(HeaderFieldName(FirstStoreColumnField + i))
        ->SetAsString(SQLQuery1->Fields(FirstStoreColumn + i)->AsString());
}

// The setters clamp what the arguments give: a kind of 9 becomes 3 and a mode of 9 becomes 2. A
// missing bill number replaces the design number with an empty text.
void TFormQuillet::ReadCommandLine(const std::vector<std::string>& args) {
  RadioGroup1.SetItemIndex(ArgumentAsInteger(args, 0));
  Ed_MasterBillid = args.size() > 1 ? args[1] : std::string();
  RadioGroup2.SetItemIndex(ArgumentAsInteger(args, 2));
  FExportRequested = args.size() > 2 && !args[2].empty();
}

void TFormQuillet::OpenBill(int kind, const std::string& billNumber) {
  // The client dataset takes its statement through the provider, the bill
  // number bound as the statement's one parameter.
  TParams params;
  params.CreateParam(TFieldType::ftString, "BILLID").SetAsString(billNumber);
  ClientDataSet1->Close();
  OnDatabase([&] { ClientDataSet1->SetData(DataSetProvider1->GetRecords(BillQuery(kind), params)); });
  FBillKind = kind;
  FBillNumber = billNumber;
}

// Only database errors are swallowed; an exception of another type still reaches the caller.
void TFormQuillet::CloseConnection() {
  try {
    SQLConnection1->Close();
  } catch (const EDatabaseError&) {
  }
}

void TFormQuillet::ReadChosenBill() {
  const int kind = RadioGroup1.ItemIndex();
  if (kind < 0) return;  // kind -1 keeps the rows held
  const std::string number = BillNumber();
  // Both parts must match, since the same number can occur under another kind, which is read from
  // other tables.
  if (kind != FBillKind || number != FBillNumber) OpenBill(kind, number);
  // The fax box is refreshed before the check for rows, so it does not keep the previous bill's
  // number when the new one is not found.
  Ed_FaxNum = FaxNumber();
  if (ClientDataSet1->IsEmpty())
    throw EBillNotFound("Bill " + number + " of kind " + std::to_string(kind) + " not found.");
}

std::string TFormQuillet::BillNumber() const { return Trim(Ed_MasterBillid); }

// ORDER_FAX comes first; PROVIDER_FAX is used only when the former is empty or blank.
std::string TFormQuillet::FaxNumber() const {
  std::string fax = Trim(ClientDataSet1->FieldByName("ORDER_FAX")->AsString());
  if (fax.empty()) fax = Trim(ClientDataSet1->FieldByName("PROVIDER_FAX")->AsString());
  return fax;
}

// A date that cannot be parsed, an empty one included, is replaced by the current time, so the
// output folder then carries today's date.
TDateTime TFormQuillet::BillDate() const {
  TDateTime date;
  if (TryStrToDate(ClientDataSet1->FieldByName("BILL_DATE")->AsString(), date, FormatSettings())) return date;
  return Now();
}

// For the root /var/spool/faxpool/doc and fax number 555 the result is
// /var/spool/faxpool/doc/555_yyyymmdd/ with the bill's date filled in. The closing slash matters:
// SetDevice appends the file name directly, and CreateOutputFolder strips it with parent_path.
std::string TFormQuillet::OutputFolder() const {
  std::string root = FSettings.FaxPoolRoot.string();
  if (!root.empty() && root.back() != '/') root += '/';
  return root + FaxNumber() + "_" + FormatDateTime("yyyymmdd", BillDate()) + "/";
}

// A template in the "modify" subfolder takes precedence over the one of the same name beside it;
// kind 2 looks for Fax_2.rtm in both places.
std::string TFormQuillet::TemplateFileName() const {
  const std::string name = "Fax_" + std::to_string(RadioGroup1.ItemIndex()) + ".rtm";
  const fs::path modified = FSettings.TemplateFolder / "modify" / name;
  if (fs::exists(modified)) return modified.string();
  return (FSettings.TemplateFolder / name).string();
}

bool TFormQuillet::CreateOutputFolder(const std::string& folder) const {
  const fs::path path = fs::path(folder).parent_path();  // without the closing slash
  std::error_code error;
  if (fs::is_directory(path, error)) return false;
  RemoveOnSignal(path.string());  // before it exists: a stop right after the creation leaves nothing
  // Only the last level is created, so the fax pool root must already exist. On failure the signal
  // registration is withdrawn before the error is thrown.
  if (!fs::create_directory(path, error) || error) {
    KeepOnSignal(path.string());
    throw Exception("Cannot create " + path.string() + ": " + (error ? error.message() : "not a folder"));
  }
  return true;
}

// The bill number is checked before any query runs, the fax number only after ReadChosenBill,
// because it comes from the bill's row. An exception at any step skips Close, so the form stays
// open.
void TFormQuillet::SpeedButton1Click() {
  const std::string number = BillNumber();
  CheckPathComponent(number);
  ReadChosenBill();
  const std::string fax = FaxNumber();
  CheckPathComponent(fax);
  const std::string folder = OutputFolder();
  const int mode = RadioGroup2.ItemIndex();
  // Preview makes no folder. The guard lives until the end of the method, after printing, and also
  // removes an unused folder when a later step throws or when mode -1 prints elsewhere.
  const TMadeFolder made(mode != 2 && CreateOutputFolder(folder) ? fs::path(folder).parent_path() : fs::path());
  // The template is loaded before the settings below, because it brings its own device and file
  // name, which SetDevice then overrides or, for mode -1, keeps.
  ppReport1->LoadTemplate(TemplateFileName());
  ppReport1->SetAllowPrintToFile(true);
  ppReport1->SetShowPrintDialog(false);
  SetDevice(mode, folder, number);
  // The files written are those of the device's folder that are new or newer afterwards.
  const fs::path outputFolder = mode == -1 ? TemplateOutputFolder() : fs::path(folder);
  // The snapshot must be taken before Print, or the files just written would look unchanged.
  const TFolderState before = FolderState(outputFolder);
  FPrinted = ppReport1->Print();
  FWrittenFiles = mode == 2 ? std::vector<std::string>() : ChangedFiles(outputFolder, before);
  Close();
}

// A relative file name is resolved against the current directory. The result is valid only after
// the template has been loaded.
std::filesystem::path TFormQuillet::TemplateOutputFolder() const {
  const std::string file = ppReport1->TextFileName();
  return file.empty() ? fs::path() : fs::absolute(file).parent_path();
}

void TFormQuillet::SetDevice(int mode, const std::string& folder, const std::string& billNumber) {
  switch (mode) {
    case 0:
      ppReport1->SetDeviceType("ReportTextFile");
      ppReport1->SetTextFileName(folder + billNumber + ".txt");
      break;
    case 1:
      ppReport1->SetDeviceType("GraphicFile");
      ppReport1->SetTextFileName(folder + billNumber + ".bmp");
      break;
    case 2:
      ppReport1->SetDeviceType("Screen");
      break;
    default:
      break;  // the template's own device and file name
  }
}

// Without an OnShowDesigner handler this only loads the template.
void TFormQuillet::SpeedButton2Click() {
  const std::string file = TemplateFileName();
  ppReport1->LoadTemplate(file);
  if (OnShowDesigner) OnShowDesigner(file);
}

void TFormQuillet::Close() {
  // Set before the callback, so that a handler asking Closed() already gets true.
  FClosed = true;
  if (OnClose) OnClose();
}
