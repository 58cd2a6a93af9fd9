#pragma once
#include <memory>
#include <string>
#include <vector>

#include "report/data/ppASField.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppReportOutline.h"

class TppCacheManager;
class TppCustomAutoSearchDialog;
class TppOutlineNode;
class TppParameterList;

// A custom report that knows the ten band kinds and makes sure it has its
// detail band and its group bands before a job starts.
class TppBandedReport : public TppCustomReport {
  DECLARE_CLASSINFO()
public:
  using TppCustomReport::TppCustomReport;

  // The new band, or nullptr when a band of that type (and group) exists.
  TppBand* CreateBand(int aBandType, int aGroupIndex = 0);
  TppBand* HeaderBand() const { return GetBand(ppbtHeader, 0); }
  TppBand* TitleBand() const { return GetBand(ppbtTitle, 0); }
  TppBand* ColumnHeaderBand() const { return GetBand(ppbtColumnHeader, 0); }
  TppBand* GroupHeaderBand(int aGroupIndex) const { return GetBand(ppbtGroupHeader, aGroupIndex); }
  // Created when there is none.
  TppBand* DetailBand();
  TppBand* GroupFooterBand(int aGroupIndex) const { return GetBand(ppbtGroupFooter, aGroupIndex); }
  TppBand* ColumnFooterBand() const { return GetBand(ppbtColumnFooter, 0); }
  TppBand* SummaryBand() const { return GetBand(ppbtSummary, 0); }
  TppBand* FooterBand() const { return GetBand(ppbtFooter, 0); }
  TppBand* PageStyle() const { return GetBand(ppbtPageStyle, 0); }

  // Default bands for a report without any, then the detail band and every
  // group's header and footer bands that are missing.
  void EnsureBands() override;
  void StartJob() override;
};

using TppInitializeParametersEvent = TEvent<void(TObject* Sender, bool& aCancel)>;
using TppOutlineNodeCreateEvent =
    TEvent<void(TObject* Sender, TObject* aNodeCreator, TppOutlineNode* aNode, bool& aAccept)>;

// The report component: a banded report that an application loads a template
// into and prints. Before the producer's route it runs the parameter step and
// the search step; it drives its engine from the publisher's page requests,
// keeps the page-state cache of the run, its search fields and parameters.
class TppReport : public TppBandedReport {
  DECLARE_CLASSINFO()
public:
  explicit TppReport(TComponent* aOwner = nullptr);
  ~TppReport() override;

  bool IsStandAloneReport() const override { return true; }

  // Parameters, search, then the producer's print.
  void Print() override;
  // Event 70, OnInitializeParameters, event 136: False when one set aCancel.
  virtual bool InitializeParameters();
  bool DisplayAutoSearchDialog() override;
  virtual void AutoSearchDialogClose(TObject* aSender);
  void PageRequest(TObject* aSender, TppPageRequest* aPageRequest) override;
  void PrintJob() override;
  // Unless printing, the engines of the report and of all its child reports
  // stop listening to their pipelines.
  void DetachDataPipelines();
  void SendPage(TObject* aSender) override;
  void Cancel() override;
  void EventNotify(TppCommunicator* aSender, TppEventID aEventID, TraParamList* aParams) override;
  void Notify(TppCommunicator* aSender, TppOperationType aOperation) override;

  // Search fields.
  TppAutoSearchField* CreateAutoSearchCriteria(const std::string& aDataPipelineName, const std::string& aFieldName,
                                               TppSearchOperatorType aOperator, const std::string& aExpression,
                                               bool aMandatory);
  TppAutoSearchField* CreateAutoSearchField(const std::string& aTableName, const std::string& aFieldName,
                                            const std::string& aFieldAlias, TppDataType aDataType,
                                            TppSearchOperatorType aOperator, const std::string& aExpression,
                                            bool aMandatory);
  // Pipeline and field name compared ignoring case; nullptr when none.
  TppAutoSearchField* AutoSearchCriteriaByName(const std::string& aDataPipelineName,
                                               const std::string& aFieldName) const;
  std::string GetAutoSearchDescriptionAsString();
  void GetAutoSearchDescriptionLines(TStrings& aLines);
  void FreeAutoSearchFields();
  int AutoSearchFieldCount() const { return static_cast<int>(FAutoSearchFields.size()); }
  TppAutoSearchField* AutoSearchFields(int aIndex) const { return FAutoSearchFields.at(static_cast<size_t>(aIndex)); }
  TppCustomAutoSearchDialog* AutoSearchDialog() const { return FAutoSearchDialog; }

  // Children: search fields and the parameter list have their own places.
  void AddChild(TppRelative* aChild) override;
  int IndexOfChild(const TppRelative* aChild) const override;
  int RemoveChild(TppRelative* aChild) override;
  void GetChildren(const TGetChildProc& aProc, TComponent* aRoot) override;

  // Created on first use; assigning copies into it.
  TppParameterList* GetParameters();
  void SetParameters(TppParameterList* aValue);

  bool GetCachePages() const { return FCachePages; }
  void SetCachePages(bool aValue);
  TppCacheManager* CacheManager() const { return FCacheManager.get(); }
  TppOutlineReportSettings* GetOutlineSettings() const override { return FOutlineSettings.get(); }
  void SetOutlineSettings(TppOutlineReportSettings* aValue);
  // The outline of the run: it exists from the first page request of a job
  // until the next Reset outside printing.
  IppReportOutline* Outline() const { return FOutline.get(); }
  // With the outline enabled, the outline's copy goes on the engine's page.
  void AddOutlineDrawCommand() override;
  // Also frees the outline, unless printing.
  void Reset() override;
  TppCustomReport* ActiveChildReport() const { return FActiveChildReport; }
  void SetActiveChildReport(TppCustomReport* aValue) { FActiveChildReport = aValue; }

  // The parent report's main report, else the report itself.
  TppCustomReport* GetMainReport() const override;
  // "Main: " and the data pipeline's user name.
  std::string GetDescription() const override;
  std::string GetDeviceStatus() const;
  void NotifyDevices(const std::string& aText);
  // Keeps pages 0 to n-1 of the page-state cache.
  void TruncatePages(int aPageCount);
  void StartOfReport() override;

  // From another report component also the cache and search settings, the
  // outline settings and its parameter list, which moves here.
  void Transfer(TPersistent* aSource) override;
  // A new language reaches the bands and the template (not while streaming);
  // after loading the template's language does.
  void SetLanguage(TppLanguageType aValue) override;
  void Loaded() override;
  // Old templates: the orientation before 1270, no outline before 6100.
  void Convert(int32_t aVersionNo) override;
  // Reads what older templates stored; none of it is written.
  void DefineProperties(TFiler& aFiler) override;
  // As old templates stored them.
  const std::string& LegacyDataSourceName() const { return FLegacyDataSourceName; }
  double LegacyRowSpacing() const { return FLegacyRowSpacing; }

  TNotifyEvent AfterAutoSearchDialogCreate;
  TNotifyEvent BeforeAutoSearchDialogCreate;
  TNotifyEvent AfterOpenDataPipelines;
  TNotifyEvent BeforeOpenDataPipelines;
  TNotifyEvent OnAutoSearchDialogClose;
  TNotifyEvent OnGetAutoSearchValues;
  TppInitializeParametersEvent OnInitializeParameters;
  // Asked for every outline node; Accept False refuses it.
  TppOutlineNodeCreateEvent OnOutlineNodeCreate;

protected:
  virtual void DoAfterOpenDataPipelines();
  virtual void DoBeforeOpenDataPipelines();
  virtual void DoAfterAutoSearchDialogCreate();
  virtual void DoBeforeAutoSearchDialogCreate();
  virtual void DoOnAutoSearchDialogClose();
  virtual void DoOnGetAutoSearchValues();

private:
  bool AutoSearchStep();
  void FreeAutoSearchDialog();
  TppAutoSearchField* NewAutoSearchField();
  void ReadAutoSearchDialogCreate(TReader& aReader);
  void FileAutoSearchField(TppAutoSearchField* aField);
  // Engine hooks.
  void EngineResetCache(TObject* aSender);
  void EngineRestoreCache(TObject* aSender);
  void EngineSaveCache(TObject* aSender);
  void EngineCachedPageCount(TObject* aSender, int& aCount);
  void PrepareOutline();
  // The outline's node hook: event 88 first, then OnOutlineNodeCreate.
  void OutlineNodeCreate(TObject* aNodeCreator, TppOutlineNode* aNode, TObject* aNodeObject, bool& aAccept);

  TppCustomReport* FActiveChildReport = nullptr;
  TppCustomAutoSearchDialog* FAutoSearchDialog = nullptr;
  std::vector<TppAutoSearchField*> FAutoSearchFields;
  std::unique_ptr<TppCacheManager> FCacheManager;
  bool FCachePages = false;
  bool FInSearchStep = false;
  std::unique_ptr<TppOutlineReportSettings> FOutlineSettings;
  std::unique_ptr<IppReportOutline> FOutline;
  TppParameterList* FParameters = nullptr;
  std::string FLegacyDataSourceName;
  std::string FLegacyOrientation;
  double FLegacyRowSpacing = 0;
};

// The report that a sub-report holds inside a band of its parent report: it
// forwards the job-wide operations to the report it belongs to.
class TppChildReport : public TppBandedReport {
  DECLARE_CLASSINFO()
public:
  using TppBandedReport::TppBandedReport;
  ~TppChildReport() override;

  // Joining a sub-report makes this its report; leaving it clears that.
  void SetParent(TppRelative* aParent) override;
  // The parent report's main report; none outside a parent report.
  TppCustomReport* GetMainReport() const override;
  // The parent sub-report's description; empty outside one.
  std::string GetDescription() const override;
  // The main report names sub-reports, so that names are unique in the tree.
  void GenerateUserName(const TppCommunicator* aObject, std::string& aName) const override;
  void PrinterSetupChanged() override;
  void Transfer(TPersistent* aSource) override;
  // Forwarded to the main report; empty and nothing without one.
  std::string GetDeviceStatus() const;
  void NotifyDevices(const std::string& aText);
  // Only the main report resets.
  void Reset() override;
  // Stops its own engine; a parent that is no report component is cancelled too.
  void Cancel() override;
  // Its own engine and the parent report's.
  void AddEngineState(uint16_t aBits) override;
  void RemoveEngineState(uint16_t aBits) override;
  // Its own, and unless saved as a template of its own, the parent report's.
  void SetModified(bool aValue) override;

private:
  // A sub-report that follows its parent's printer setup stops following it
  // when the child's setup became different.
  void CheckParentPrinterSetup();
};
