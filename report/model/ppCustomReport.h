#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Set.h"
#include "platform/core/StringList.h"
#include "platform/core/DateTime.h"
#include "report/model/ppCustomEngine.h"
#include "report/model/ppBand.h"
#include "report/model/ppCache.h"
#include "report/model/ppProducer.h"
#include "report/model/ppSettings.h"
#include "report/model/ppTypes.h"
#include "report/model/ppUserNameIndex.h"

class Exception;
class TppComponent;
class TppCustomEngine;
class TppCustomReport;
class TppDataPipeline;
class TppGroup;

PUBLISHED_ENUM(TppNoDataBehaviorType, ndMessageDialog, ndMessageOnPage, ndBlankPage, ndBlankReport);
using TppNoDataBehaviors = TSet<TppNoDataBehaviorType>;

// Small helpers of the report classes (the outline uses them).
struct TppMath {
  static int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
};
struct TppStrUtils {
  // The first aCount characters: a double-byte character is never cut.
  static std::string LeftStr(const std::string& aText, int aCount);
};

// What a report asks of the end-user designer attached to it. Warnings that
// need an answer are put to the designer only: a report without one never
// waits for a user.
class TppReportDesigner {
public:
  virtual ~TppReportDesigner() = default;
  virtual TppFormDesigner* GetFormDesigner() = 0;
  // A warning with OK and Cancel; True for OK.
  virtual bool ConfirmWarning(const std::string& aMessage) = 0;
  // The component lister's notice that the report's layout changed.
  virtual void ReportChanged(TppCustomReport*) {}
};

// The maker of a report's template object, installed by the template unit;
// the report owns what it makes and publishes it as "Template".
using TppTemplateFactory = TPersistent* (*)(TppCustomReport& aReport);
void ppSetTemplateFactory(TppTemplateFactory aFactory);

// The report layout: the producer that owns the bands (kept sorted by rank),
// the groups, the column layout, the main data pipeline and the engine. The
// report component and the child report of a sub-report derive from it.
class TppCustomReport : public TppProducer, public IppCacheReport, public IppOutlineParticipant {
  DECLARE_CLASSINFO()
public:
  explicit TppCustomReport(TComponent* aOwner = nullptr);
  ~TppCustomReport() override;

  // Slots the report classes fill in.
  virtual void BeforeChildTemplateLoad() {}
  virtual void SetModified(bool aValue);
  virtual void LayoutChanged();
  // The engine's end-of-page hook: OnEndPage and event 17, then the page limit.
  virtual void EndPage(TObject* aSender);
  // The engine's send-page hook; the report component hands the page on.
  virtual void SendPage(TObject*) {}
  virtual std::string GetDescription() const = 0;
  virtual TppCustomReport* GetMainReport() const = 0;
  virtual std::string GetTypeName() const { return ClassName(); }
  virtual int GetTreeImageIndex() const { return 0; }
  virtual void UpdateLookAhead();
  virtual void StartOfReport();
  virtual void ResetData();
  // The class of a band type code: the one registered for streams under the
  // code's class name (TppHeaderBand, TppGroupHeaderBand ...).
  virtual const TClassInfo* GetBandClass(int aBandType) const;
  // Whether the current page must be drawn: the main report's engine decides.
  virtual bool IsPageOutputNeeded() const;
  // The engine's state word, of this report's engine (a child report's also
  // reaches its parent's).
  virtual void AddEngineState(uint16_t aBits);
  virtual void RemoveEngineState(uint16_t aBits);
  // The report's bands before a job; the banded report creates what is missing.
  virtual void EnsureBands() {}
  // A report of its own, not the child report of a sub-report: it leaves its empty modules
  // out of the stream.
  virtual bool IsStandAloneReport() const { return false; }
  // The engine's page end puts the outline's copy on the page; only the
  // report component keeps an outline.
  virtual void AddOutlineDrawCommand() {}

  // Bands and groups.
  int BandCount() const { return static_cast<int>(FBands.size()); }
  TppBand* Bands(int aIndex) const { return FBands.at(static_cast<size_t>(aIndex)); }
  int IndexOfBand(const TppBand* aBand) const;
  int GroupCount() const { return static_cast<int>(FGroups.size()); }
  TppGroup* Groups(int aIndex) const { return FGroups.at(static_cast<size_t>(aIndex)); }
  int IndexOfGroup(const TppGroup* aGroup) const;
  void AddBand(TppBand* aBand);
  void RemoveBand(TppBand* aBand);
  void SortBands();
  void AddGroup(TppGroup* aGroup);
  void RemoveGroup(TppGroup* aGroup);
  void SetGroupIndex(TppGroup* aGroup, int aNewIndex);
  TppBand* GetBand(int aBandType, int aGroupIndex = 0) const;
  void CreateDefaultBands();
  void FreeBandsAndGroups();
  bool FindObjectByName(const std::string& aName, int& aBandIndex, int& aObjectIndex) const;
  uint16_t DefaultBands() const { return FDefaultBands; }
  // Band type bits (1 << code) that CreateDefaultBands creates.
  void SetDefaultBands(uint16_t aValue) { FDefaultBands = aValue; }

  // Columns.
  int Columns() const { return FColumns; }
  void SetColumns(int aValue);
  int32_t mmColumnWidth() const { return FmmColumnWidth; }
  float GetColumnWidth() const;
  void SetColumnWidth(float aValue);
  int32_t GetspColumnWidth() const;
  TStrings* GetColumnPositions() const;
  void SetColumnPositions(TStrings* aValue);
  // The column positions as stored: mm-thousandths, one line per column.
  const TStringList& StoredColumnPositions() const { return FStoredColumnPositions; }
  // ColumnWidth as an old template stored it, in its own units.
  float RawColumnWidth() const { return FRawColumnWidth; }
  bool ConfirmDeleteBeyond(int32_t aWidth, const std::string& aMessage);
  // Checking mode answers whether a component lies beyond; deleting mode frees them.
  bool DeleteObjectsBeyond(bool aDelete, int32_t aWidth);
  int32_t GetPrintableWidth() const;

  // No data, limits, passes and units.
  TppNoDataBehaviors NoDataBehaviors() const { return FNoDataBehaviors; }
  void SetNoDataBehaviors(TppNoDataBehaviors aValue);
  int32_t PageLimit() const { return FPageLimit; }
  void SetPageLimit(int32_t aValue);
  TppPassSettingType PassSetting() const { return FPassSetting; }
  void SetPassSetting(TppPassSettingType aValue);
  TppUnitType Units() const { return FUnits; }
  void SetUnits(TppUnitType aValue);
  bool AutoStop = true;
  bool SaveAsTemplate = false;
  bool Modified() const { return FModified; }

  // Data pipeline.
  TppDataPipeline* DataPipeline() const { return FDataPipeline; }
  virtual void SetDataPipeline(TppDataPipeline* aValue);
  const std::string& DataPipelineName() const { return FDataPipelineName; }

  // Designer link.
  void BeginUpdate();
  void EndUpdate();
  TppReportDesigner* ReportDesigner() const { return FReportDesigner; }
  void SetReportDesigner(TppReportDesigner* aDesigner);
  TppCustomReport* ParentReport() const { return FParentReport; }
  void SetParentReport(TppCustomReport* aReport);
  bool PrintingAsSubReport() const { return FPrintingAsSubReport; }
  void SetPrintingAsSubReport(bool aValue) { FPrintingAsSubReport = aValue; }
  // Made by the engine factory (none without one), bound to EndPage and SendPage.
  TppCustomEngine* Engine() const { return FEngine.get(); }
  TPersistent* GetTemplate() const { return FTemplate.get(); }
  // Assigns into the owned template.
  void SetTemplate(TPersistent* aValue);
  void ClearNotify();

  // Modules (the code module among them); the report owns them.
  int ModuleCount() const { return static_cast<int>(FModules.size()); }
  TppCommunicator* Modules(int aIndex) const { return FModules.at(static_cast<size_t>(aIndex)); }
  void AddModule(TppCommunicator* aModule);
  void RemoveModule(TppCommunicator* aModule);
  void FreeModules();
  TppCommunicator* GetModuleOfClass(const TClassInfo& aClass) const;
  TppCommunicator* GetCodeModule() const;
  bool ParentHasCodeModule() const;

  TNotifyEvent OnEndColumn;
  TNotifyEvent OnEndFirstPass;
  TNotifyEvent OnEndPage;
  TNotifyEvent OnEndSecondPass;
  TNotifyEvent OnStartColumn;
  TNotifyEvent OnStartFirstPass;
  TNotifyEvent OnStartPage;
  TNotifyEvent OnStartSecondPass;
  TEvent<void(TObject* Sender, TObject* aDialog, bool& aShowDialog, TObject* aDrawCommand, bool& aAddDrawCommand)>
      OnNoData;

  // Generation services: the engine fires the report's events through these,
  // each the published handler first, then the numbered event.
  void DoOnStartFirstPass();
  void DoOnEndFirstPass();
  void DoOnStartSecondPass();
  void DoOnEndSecondPass();
  void DoOnStartPage();
  void DoOnEndPage();
  void DoOnStartColumn();
  void DoOnEndColumn();
  void NotifyGenerationStart();
  // OnNoData, then event 87 whose script handlers may change the two flags.
  void DoOnNoData(TObject* aDialog, bool& aShowDialog, TObject* aDrawCommand, bool& aAddDrawCommand);
  // Every band's EndOfPage; the engine calls it before the page's footer bands.
  void NotifyBandsEndOfPage();
  // The data counts as exhausted; group footers and summary still print.
  void Stop();
  // As Stop, and the current page becomes the last.
  void PageLimitReached();
  int32_t AbsolutePageNo() const;
  int32_t AbsolutePageCount() const;
  int32_t PageNo() const;
  int32_t PageCount() const;
  int32_t CurrentColumn() const;
  bool DonePrinting() const;
  bool FirstPass() const;
  bool SecondPass() const;
  int32_t PageBandCount() const;
  int32_t ReportBandCount() const;
  TDateTime PrintDateTime() const;

  // The child reports of the sub-reports in the bands; with all levels also
  // theirs, each after its parent.
  std::vector<TppCustomReport*> GetChildReports(bool aAllLevels) const;
  // (caption, child report) of every sub-report with a child report, band by
  // band; all levels lists the tree in pre-order.
  void GetSubReports(TStrings& aList) const;
  void GetAllSubReports(TStrings& aList) const;
  // For a child report: its sub-report's Count as "%8d" and "|", then the key
  // of the report that holds that sub-report; nothing for other reports.
  void GetNestingKey(std::string& aKey) const;

  // Outline participant: the sub-report order below a report; a report is
  // the top of its outline and has no settings of its own unless published.
  const std::vector<TObject*>& GetOutlineChildren() override;
  IppOutlineParticipant* GetOutlineParent() override { return nullptr; }
  const TClassInfo* GetNodeCreatorClass() const override;
  TppOutlineSettings* GetOutlineSettings() const override { return nullptr; }
  void OutlineSettingsChanged() override { Reset(); }
  // In band-list order the sub-reports of the bands before the detail band;
  // then the first group (the groups chain the rest), or without groups the
  // detail band's sub-reports; then the sub-reports of the bands after it.
  void GetSubReportOrder(std::vector<TObject*>& aList) const;

  // Page caches working for this report.
  void AddCacheManager(TppCacheManager* aManager) override;
  void RemoveCacheManager(TppCacheManager* aManager) override;
  // The parent's first, then every manager drops all its pages.
  void ResetCaches();
  // The engine, the groups, band by band the band and its components, then
  // the same for the child report of every sub-report met on the way.
  void CollectCacheables(std::vector<TppCacheable*>& aList) override;
  void StopGeneration() override;

  // Stops the engine when it is generating and raises the generation error:
  // "Cannot generate report.", an empty line, the cause's message.
  using TppProducer::AbortOnError;
  [[noreturn]] void AbortOnError(const Exception& aCause);
  void NotifyReportStart() override;
  void EnterPrinting() override;
  void NotifyReportEnd() override;
  // Also resets the engine, unless reading, loading or producing.
  void Reset() override;

  // Overrides.
  std::string GetUserName() const override { return "Report"; }
  void ChangeOwner(TComponent* aNewOwner) override;
  void SendDesignEvent(int aCode, int aGroup, TObject* aSender) override;
  void AddState(TppStateBits aBits) override;
  void RemoveState(TppStateBits aBits) override;
  TppCommunicator* FindUserName(const std::string& aName) const override;
  void GenerateUserName(const TppCommunicator* aObject, std::string& aName) const override;
  void ChildUserNameChanged(TppCommunicator* aChild, const std::string& aOld) override;
  // A component joined or left one of this report's bands.
  void ObjectJoined(TppComponent* aComponent);
  void ObjectLeft(TppComponent* aComponent);
  void SetName(const std::string& aName) override;
  void Notify(TppCommunicator* aSender, TppOperationType aOperation) override;
  void LanguageChanged() override;
  void PrinterSetupChanged() override;
  void PageDefChanged() override;
  void CanChangePageDef(TObject* aSender, TppPageDef* aPageDef, bool& aAllow) override;
  void GetChildren(const TGetChildProc& aProc, TComponent* aRoot) override;
  void DefineProperties(TFiler& aFiler) override;
  // Keeps the name of the pipeline the record names, to bind it once loaded.
  void ReadState(TReader& aReader) override;
  void Loaded() override;

protected:
  // False when the main report's publisher holds only screen devices or none.
  bool FinishesOnEndJob() const override;
  bool IsReadingOrLoading() const;
  bool HasTemplate() const { return FTemplate != nullptr; }
  TppPrinter* PrinterForUnits() const;

private:
  void ColumnPositionsChangedHandler(TObject* aSender);
  void RemoveColumnBands(int aOldColumns, bool& aProceed);
  void GroupBandsChanged();
  // The legacy "RulerUnits": the old names of three units.
  void ReadRulerUnits(const std::string& aIdent);
  // A band of the code's class, named, owned like the report's other
  // components and joined to the report; none when no class is registered.
  TppBand* CreateBand(int aBandType);
  void CollectUserNameNumbers(const TppCommunicator* aObject, const std::string& aBase, std::vector<int>& aNumbers) const;
  // The first of the bands' components, in bands order, that carries aName,
  // and the index of its band (the band count for none).
  std::pair<TppComponent*, size_t> FirstObjectNamed(const std::string& aName) const;

  std::vector<TppBand*> FBands;
  TppUserNameIndex FObjectNames;
  int FColumns = 1;
  mutable TStringList FColumnPositions;
  int32_t FmmColumnWidth = 0;
  float FRawColumnWidth = 0;
  TppDataPipeline* FDataPipeline = nullptr;
  std::string FDataPipelineName;
  uint16_t FDefaultBands = (1u << ppbtHeader) | (1u << ppbtDetail) | (1u << ppbtFooter);
  std::unique_ptr<TppCustomEngine> FEngine;
  std::unique_ptr<TPersistent> FTemplate;
  std::vector<TppCacheManager*> FCacheManagers;
  TStringList FStoredColumnPositions;
  std::vector<TppGroup*> FGroups;
  bool FModified = false;
  TppNoDataBehaviors FNoDataBehaviors{TppNoDataBehaviorType::ndBlankPage};
  int32_t FPageLimit = 0;
  TppCustomReport* FParentReport = nullptr;
  TppPassSettingType FPassSetting = TppPassSettingType::psOnePass;
  bool FPrintingAsSubReport = false;
  TppReportDesigner* FReportDesigner = nullptr;
  TppUnitType FUnits = TppUnitType::utInches;
  int FUpdateCount = 0;
  std::vector<TppCommunicator*> FModules;
  std::vector<TObject*> FOutlineChildren;
};

// The participant whose outline children hold aObject, searched depth first
// from aStart; none when the tree does not hold it.
IppOutlineParticipant* ppFindContainerOf(IppOutlineParticipant* aStart, const TObject* aObject);
