#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Method.h"
#include "report/model/ppEngineGroup.h"
#include "report/model/ppCache.h"
#include "report/model/ppSettings.h"
#include "report/model/ppUnits.h"

class TppBand;
class TppComponent;
class TppCustomReport;
class TppDataPipeline;
class TppDataPipelineList;

PUBLISHED_ENUM(TppBreakType, btDataField, btCustomField);

using TppGetBreakValueEvent = TEvent<void(TObject* Sender, std::string& aBreakValue)>;

// A group break of a report with its pair of bands: the header printed
// before each run of records that share a break value, the footer after it.
// The group owns both; they sit in the report's band list, where their ranks
// put outer headers first and inner footers first. Streams carry the bands
// inside the group. The group keeps the page range of the current run and
// can roll the whole report back to the state before its header printed
// (keep-together).
class TppGroup : public TppCacheable, public IppEngineGroup, public IppOutlineParticipant {
  DECLARE_CLASSINFO()
public:
  // Size of the group's page-state record.
  static constexpr int32_t kCacheRecordSize = 24;

  explicit TppGroup(TComponent* aOwner = nullptr);
  ~TppGroup() override;

  TppCustomReport* Report() const { return FReport; }
  virtual void SetReport(TppCustomReport* aReport);
  // The group's index in its report's group list, -1 without report; 0 is the
  // outermost group.
  int GetGroupNo() const;
  int GetIndex() const { return GetGroupNo(); }
  int GroupIndex() const override { return GetGroupNo(); }
  // "Group [n]: " and what the group breaks on; empty without report.
  std::string Description() const;

  TppBand* HeaderBand() const { return FHeaderBand; }
  TppBand* FooterBand() const { return FFooterBand; }
  // Called by the group bands when they attach to or leave the group; a band
  // joins the group's report.
  void SetHeaderBand(TppBand* aBand);
  void SetFooterBand(TppBand* aBand);

  // The bands refresh their captions (the group number is part of them).
  virtual void UpdateBands();
  // Start of a generation and reset of its data.
  virtual void StartOfReport() { PrepareKeepTogether(); }
  virtual void ResetData() {}
  virtual void SetUnits(TppUnitType aUnits) { FUnits = aUnits; }
  TppUnitType Units() const { return FUnits; }

  // Break value and break detection (driven by the engine).
  std::string GetCurrentValue();
  void CheckBreak() override;
  void StartBreak() override;
  void InitBreakValue() override;
  void ResetBreak() override;
  virtual void ResetPageNumbers();
  // At each page end while the group runs: every cached page of the current
  // run takes the run's page range.
  void UpdateLastPageNo() override;

  // Header and footer printing (called by the group bands).
  void DoBeforeHeader();
  void DoBeforeFooter();
  void DoBeforeGroupBreak();
  void DoAfterGroupBreak();
  void CheckBeforeGroupBreak();
  void EndBreak();
  // The header printed for a new run on this page and column.
  void RecordRunStart(int32_t aPageNo, int32_t aColumn);

  // Keep-together. A run has at most one keep-together group: the innermost
  // group with KeepTogether and without NewPage, unless a group inside it
  // starts new pages.
  static TppGroup* FindKeepTogetherGroup(const TppCustomReport& aReport);
  bool IsEngineKeepTogetherGroup() const;
  void PrepareKeepTogether();
  void BeginKeepTogether();
  void RestoreKeepTogether() override;
  TppCacheManager* KeepTogetherCache() const { return FKeepTogetherCache.get(); }

  // Run state.
  bool Breaking() const override { return FBreaking; }
  void SetBreaking(bool aValue) { FBreaking = aValue; }
  int32_t BreakNo() const override { return FBreakNo; }
  void SetBreakNo(int32_t aValue) { FBreakNo = aValue; }
  const std::string& BreakValue() const { return FBreakValue; }
  const std::string& PriorValue() const { return FPriorValue; }
  int32_t FirstColumn() const { return FFirstColumn; }
  int32_t FirstPageNo() const { return FFirstPageNo; }
  int32_t LastPageNo() const { return FLastPageNo; }
  bool KeptTogether() const { return FKeptTogether; }
  // Page number and count within the run.
  int32_t PageNo() const override;
  int32_t PageCount() const override { return FLastPageNo - FFirstPageNo + 1; }
  void SetFirstPageNo(int32_t aPageNo) override { FFirstPageNo = aPageNo; }
  bool FirstPage() const;
  int32_t Position() const { return 0; }

  // Published properties.
  TppBreakType BreakType() const { return FBreakType; }
  void SetBreakType(TppBreakType aValue);
  const std::string& BreakName() const { return FBreakName; }
  void SetBreakName(const std::string& aValue);
  TppComponent* GetBreakComponent();
  void RenameBreakComponent(const std::string& aOldName, const std::string& aNewName);
  TppDataPipeline* DataPipeline() const { return FDataPipeline; }
  TppDataPipeline* GetDataPipeline() const override { return FDataPipeline; }
  void SetDataPipeline(TppDataPipeline* aValue);
  const std::string& DataPipelineName() const { return FDataPipelineName; }
  void ResolveDataPipeline(const TppDataPipelineList& aList);
  void RebindDataPipeline(TppDataPipeline* aPipeline, const std::string& aName);
  bool HeaderForOrphanedFooter() const override { return FHeaderForOrphanedFooter; }
  void SetHeaderForOrphanedFooter(bool aValue);
  bool KeepTogether() const override { return FKeepTogether; }
  void SetKeepTogether(bool aValue);
  bool NewColumn() const override { return FNewColumn; }
  void SetNewColumn(bool aValue);
  bool NewPage() const override { return FNewPage; }
  void SetNewPage(bool aValue);
  int32_t mmNewColumnThreshold() const { return FmmNewColumnThreshold; }
  int32_t mmNewPageThreshold() const { return FmmNewPageThreshold; }
  int32_t NewPageThreshold() const override { return FmmNewPageThreshold; }
  int32_t NewColumnThreshold() const override { return FmmNewColumnThreshold; }
  void SetmmNewColumnThreshold(int32_t aValue);
  void SetmmNewPageThreshold(int32_t aValue);
  float GetNewColumnThreshold() const;
  void SetNewColumnThreshold(float aValue);
  float GetNewPageThreshold() const;
  void SetNewPageThreshold(float aValue);
  TppOutlineSettings* GetOutlineSettings() const override { return FOutlineSettings.get(); }
  void SetOutlineSettings(TppOutlineSettings* aValue);
  bool ReprintOnSubsequentColumn() const { return FReprintOnSubsequentColumn; }
  void SetReprintOnSubsequentColumn(bool aValue);
  bool ReprintOnSubsequentPage() const override { return FReprintOnSubsequentPage; }
  void SetReprintOnSubsequentPage(bool aValue);
  bool ResetPageNo() const override { return FResetPageNo; }
  void SetResetPageNo(bool aValue) { FResetPageNo = aValue; }
  int32_t GetTag() const { return FTag; }
  void SetTag(int32_t aValue) { FTag = aValue; }

  // The header band's part in the engine's walk.
  bool HeaderStartsGroup() const override;
  void SetHeaderAlreadyPageBreak(bool aValue) override;
  void SuspendHeaderGeneration() override;
  void ResumeHeaderGeneration() override;

  // Outline participant. The children: the next inner group, or for the
  // innermost group the sub-reports of the detail band. The parent: the
  // report, or the group or sub-report whose children hold this group.
  const std::vector<TObject*>& GetOutlineChildren() override;
  IppOutlineParticipant* GetOutlineParent() override;
  const TClassInfo* GetNodeCreatorClass() const override;
  void OutlineSettingsChanged() override { ResetReport(); }

  // The report's Reset, when the group has one.
  void ResetReport();
  virtual void Convert(int aVersion);

  TNotifyEvent AfterGroupBreak;
  TNotifyEvent BeforeGroupBreak;
  TppGetBreakValueEvent OnGetBreakValue;

  void DumpCache(int aPageNo) override;
  void RestoreFromCache(int aPageNo) override;
  void SaveToCache(int aPageNo) override;
  void ChangeOwner(TComponent* aNewOwner) override;
  void AddState(TppStateBits aBits) override;
  void RemoveState(TppStateBits aBits) override;
  void DefineProperties(TFiler& aFiler) override;
  void ReadState(TReader& aReader) override;
  void Loaded() override;
  void GetChildren(const TGetChildProc& aProc, TComponent* aRoot) override;
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* aParent) override;
  void Notify(TppCommunicator* aSender, TppOperationType aOperation) override;

private:
  struct TRecord;
  void AttachBand(TppBand*& aSlot, TppBand* aBand);
  void SetBandsBreaking();
  void FreeKeepTogetherCache();
  bool IsReadingOrLoading() const;
  bool WritesReportCache() const;
  void ReadRecord(int aPageNo, TRecord& aRecord);
  void WriteRecord(int aPageNo, const TRecord& aRecord);
  TRecord CurrentRecord() const;
  const TObject* UnitsPrinter() const;
  int32_t ToMM(float aValue) const;
  float FromMM(int32_t aValue) const;

  TppCustomReport* FReport = nullptr;
  TppBand* FHeaderBand = nullptr;
  TppBand* FFooterBand = nullptr;
  TppUnitType FUnits = TppUnitType::utInches;

  TppComponent* FBreakComponent = nullptr;
  bool FBreakComponentStale = false;
  bool FBreaking = false;
  int32_t FBreakNo = 0;
  TppBreakType FBreakType = TppBreakType::btDataField;
  std::string FBreakName;
  std::string FBreakValue;
  std::string FPriorValue;
  std::unique_ptr<TppCacheManager> FKeepTogetherCache;
  std::unique_ptr<TPersistent> FKeepTogetherPage;
  bool FResettingCache = false;
  TppDataPipeline* FDataPipeline = nullptr;
  std::string FDataPipelineName;
  int32_t FFirstColumn = 0;
  int32_t FFirstPageNo = 0;
  int32_t FLastPageNo = 0;
  bool FHeaderForOrphanedFooter = true;
  bool FKeepTogether = false;
  bool FKeptTogether = false;
  bool FNewColumn = false;
  bool FNewPage = false;
  int32_t FmmNewColumnThreshold = 0;
  int32_t FmmNewPageThreshold = 0;
  std::vector<TObject*> FOutlineChildren;
  std::unique_ptr<TppOutlineSettings> FOutlineSettings;
  bool FReprintOnSubsequentColumn = true;
  bool FReprintOnSubsequentPage = true;
  bool FResetPageNo = false;
  int32_t FTag = 0;
  // Pages whose record this group wrote into the report's cache: only those
  // are read back when the run's page range is carried into earlier pages.
  std::vector<bool> FWrittenPages;

  // Values of old templates, for Convert.
  std::string FLegacyFieldName;
  float FLegacyThreshold = 0;
  bool FLegacyReprint = false;
};
