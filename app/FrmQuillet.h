#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/BillQuery.h"
#include "app/FaxReport.h"
#include "app/FaxSettings.h"
#include "platform/core/Component.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"

class TClientDataSet;
class TDataSetProvider;
class TDataSource;
class TExtraOptions;
class TSQLConnection;
class TSQLDataSet;
class TSQLQuery;
class TppDBPipeline;

// The bill asked for matches no bill of its kind: nothing is exported.
DECLARE_EXCEPTION(EBillNotFound, Exception);

// A radio group's choice: setting an index outside the items clamps it to -1 or
// to the last item.
class TRadioChoice {
public:
  TRadioChoice(std::vector<std::string> items, int itemIndex) : FItems(std::move(items)), FItemIndex(itemIndex) {}
  const std::vector<std::string>& Items() const { return FItems; }
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int value);

private:
  std::vector<std::string> FItems;
  int FItemIndex;
};

// The main form's logic, apart from its window so that an export runs without a
// display: the database components, the bill and header datasets, the two
// pipelines and the report, and the values of the form's controls.
//
// Start-up: Load (the connection and the design query), then FormCreate (header
// record, command line, bill query, fax number), then FormShow. The export
// (SpeedButton1Click) closes the form when it returns normally. An export reads
// the bill again when the window's kind or number no longer name the bill held.
class TFormQuillet : public TComponent {
public:
  TFormQuillet(TComponent* owner, TFaxSettings settings);
  ~TFormQuillet() override;

  // Opens SQLConnection1 and ClientDataSet1 with the design query; without
  // readDesignBill the bill dataset stays closed until a bill is read.
  void Load(bool readDesignBill = true);
  // Whether anything can see the design bill after FormCreate with these
  // arguments: kind -1 keeps it, and the window shows it when start-up fails.
  // An export asked for with a kind of 0 or more replaces it, or does not run.
  static bool DesignBillObserved(const std::vector<std::string>& args);
  // Builds the header record, reads the command line (the arguments after the
  // program name) and the bill of its kind and number, and shows the fax number.
  void FormCreate(const std::vector<std::string>& args);
  // Whether the command line asked for an export (a third argument, not empty).
  bool ExportRequested() const { return FExportRequested; }

  // Lets the database go: an export from the command line reads nothing more
  // once FormCreate has read its bill. Like the end of the form, it rolls back
  // what is open and ignores a failed detach, which can no longer touch the
  // rows read. It touches nothing an export uses, so it may run on another
  // thread beside SpeedButton1Click.
  void CloseConnection();
  // The export: the bill into the fax pool by kind, number and mode; then Close.
  // EBillNotFound when the bill query finds no row (kind -1 reads no bill).
  void SpeedButton1Click();
  // The designer: loads the template of the chosen kind and shows the designer.
  void SpeedButton2Click();

  // Controls of the window.
  TRadioChoice RadioGroup1;  // bill kind
  TRadioChoice RadioGroup2;  // output mode
  std::string Ed_MasterBillid;
  std::string Ed_FaxNum;

  // Whether the last Print produced output; false when it returned without.
  bool Printed() const { return FPrinted; }
  // The files the last export wrote, in name order.
  const std::vector<std::string>& WrittenFiles() const { return FWrittenFiles; }
  void Close();
  bool Closed() const { return FClosed; }
  // Called by Close, so that the window closes with the form.
  std::function<void()> OnClose;
  // Shows the designer on the report once the template is loaded.
  std::function<void(const std::string& templateFile)> OnShowDesigner;

  // Parts of the export, each from the bill dataset's current row and the controls.
  // The bill number without blanks at its ends.
  std::string BillNumber() const;
  std::string FaxNumber() const;
  TDateTime BillDate() const;
  std::string OutputFolder() const;
  std::string TemplateFileName() const;

  TClientDataSet* BillDataSet() const { return ClientDataSet1; }
  TClientDataSet* HeaderDataSet() const { return ClientDataSet2; }
  TFaxReport& Report() const { return *ppReport1; }
  const TFaxSettings& Settings() const { return FSettings; }

private:
  void CreateHeaderDataSet();
  void ReadStore();
  void ReadCompany();
  void CopyStoreColumns();
  void ReadCommandLine(const std::vector<std::string>& args);
  void OpenBill(int kind, const std::string& billNumber);
  // The bill of the window's kind and number, read unless it is the one held.
  void ReadChosenBill();
  // True when the folder was made now, false when it was there.
  bool CreateOutputFolder(const std::string& folder) const;
  void SetDevice(int mode, const std::string& folder, const std::string& billNumber);
  // The folder of the file name the template gives its own device; empty without one.
  std::filesystem::path TemplateOutputFolder() const;
  // Runs a step on the database; its errors name the connection used.
  template <class F>
  void OnDatabase(F step) const;

  TFaxSettings FSettings;
  TSQLConnection* SQLConnection1;
  TSQLDataSet* SQLDataSet1;
  TDataSetProvider* DataSetProvider1;
  TClientDataSet* ClientDataSet1;
  TDataSource* DataSource1;
  TppDBPipeline* ppDBPipeline1;
  TClientDataSet* ClientDataSet2;
  TDataSource* DataSource2;
  TppDBPipeline* ppDBPipeline2;
  TSQLQuery* SQLQuery1;
  std::unique_ptr<TFaxReport> ppReport1;
  TExtraOptions* ExtraOptions1;
  // The kind and number of the bill in ClientDataSet1.
  int FBillKind = 0;
  std::string FBillNumber;
  std::vector<std::string> FWrittenFiles;
  bool FExportRequested = false;
  bool FPrinted = false;
  bool FClosed = false;
};
