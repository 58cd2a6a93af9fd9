#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/StringList.h"
#include "report/components/ppStrtch.h"
#include "report/devices/ppPrinterDevice.h"
#include "report/model/ppSettings.h"

class TppChildReport;
class TppDrawCommand;
class TppEngine;
class TppPage;

PUBLISHED_ENUM(TppPrintBehaviorType, pbChild, pbSection, pbFixed);

// A stretchable that owns a whole report, its child report, and prints it in
// a band of its parent report by driving the child's engine one page at a
// time: as boxes down the parent's pages (pbChild), as one box of its design
// size (pbFixed), or as whole pages of the parent (pbSection). A child run
// may span several parent pages; its progress is part of the page
// checkpoint, so that any parent page can be generated again.
class TppSubReport : public TppStretchable, public IppOutlineParticipant {
  DECLARE_CLASSINFO()
public:
  explicit TppSubReport(TComponent* aOwner = nullptr);
  ~TppSubReport() override;
  bool IsSection() const override { return FPrintBehavior == TppPrintBehaviorType::pbSection; }
  bool ResetsPageNo() const override { return FResetPageNo; }
  bool IsSubReport() const override { return true; }
  bool IsCollapsedDrillDown() const override { return DrillDownActive() && !GetExpandAll(); }

  static constexpr int CacheRecordBytes = 48;

  // Creates the child report for the master report, with its default bands;
  // nothing without a master or when a child exists.
  void CreateReport(TppCustomReport* aMasterReport);
  TppChildReport* Report() const { return FReport; }
  // Attaches a child report (the child report calls it when it joins the
  // sub-report); the old one is let go.
  void SetReport(TppChildReport* aReport);
  void SetChildReport(TppChildReport* aReport) override { SetReport(aReport); }

  TppPrintBehaviorType GetPrintBehavior() const { return FPrintBehavior; }
  void SetPrintBehavior(TppPrintBehaviorType aValue);
  bool GetNewPrintJob() const { return FNewPrintJob; }
  void SetNewPrintJob(bool aValue);
  bool GetResetPageNo() const { return FResetPageNo; }
  void SetResetPageNo(bool aValue);
  bool GetTraverseAllData() const { return FTraverseAllData; }
  void SetTraverseAllData(bool aValue);
  bool GetParentPrinterSetup() const override { return FParentPrinterSetup; }
  void SetParentPrinterSetup(bool aValue) override;
  bool GetExpandAll() const { return FExpandAll; }
  void SetExpandAll(bool aValue);
  // A component that left the band no longer counts.
  TppComponent* GetDrillDownComponent() const;
  void SetDrillDownComponent(TppComponent* aValue);
  void SetOutlineSettings(TppOutlineSettings* aValue);

  // Drill-down.
  bool DrillDownActive() const;
  // Empty for a sub-report of the main report, else the nesting key of the
  // report whose band holds it.
  std::string CurrentReportKey() const;
  // The report key and Count as "%8d".
  std::string CurrentExpansionKey() const;
  bool DrillDownExpanded() const;
  int ExpansionCount() const { return FExpansions.Count(); }
  std::string Expansions(int aIndex) const { return FExpansions[aIndex]; }
  int PrintCount() const override { return FCount; }

  // TppStretchable
  void CalcContent() override;
  int32_t CalcTop() override;
  void SetShiftRelativeTo(TppStretchable* aTarget) override;

  // TppComponent
  void AddDrawCommand(IppPage* aPage) override;
  std::string GetCaption() override;
  void SetDataPipeline(TppDataPipeline* aValue) override;
  void SetParentWidth(bool aValue) override;
  void EnsureOwnedObjects() override;
  void AfterBandPrint() override;
  void BeforeBandPrint() override;
  void RenameDataField(TppDataPipeline* aPipeline, const std::string& aOldName, const std::string& aNewName) override;
  void RebindDataPipeline(TppDataPipeline* aPipeline, const std::string& aName) override;
  void GetDataPipelines(std::vector<TppDataPipeline*>& aList) const override;
  void ResolveDataPipeline(const TppDataPipelineList& aList) override;
  bool HasColor() const override { return false; }
  bool HasFont() const override { return false; }
  void InitForReport() override;
  bool IsSelectable() const override { return false; }
  void LanguageChanged() override;
  void StartOfReport() override;
  void ResetData() override;
  void SetBand(TppBand* aBand) override;
  void SetRegion(TppComponent* aRegion) override;
  void SetUserName(const std::string& aValue) override;
  void ChangeOwner(TComponent* aNewOwner) override;
  TppCustomReport* GetChildReport() const override;

  void Notify(TppCommunicator* aSender, TppOperationType aOperation) override;
  void EventNotify(TppCommunicator* aSender, TppEventID aEventID, TraParamList* aParams) override;
  void SaveToCache(int aPageNo) override;
  void RestoreFromCache(int aPageNo) override;
  void DefineProperties(TFiler& aFiler) override;

  // IppOutlineParticipant: the child report's sub-report order below it,
  // found in the main report's outline tree.
  const std::vector<TObject*>& GetOutlineChildren() override;
  IppOutlineParticipant* GetOutlineParent() override;
  const TClassInfo* GetNodeCreatorClass() const override;
  TppOutlineSettings* GetOutlineSettings() const override { return FOutlineSettings.get(); }
  void OutlineSettingsChanged() override;

private:
  TppEngine* ChildEngine() const;
  TppEngine* ParentEngine() const;
  TppEngine* MainEngine() const;
  void ChangeAndReset();
  void UpdateChildBands();
  void ChildBox();
  void FixedBox();
  void Section();
  bool StartSection();
  void RequestChildPage();
  void ChildCachedPageCount(TObject* aSender, int& aCount);
  void SetChildPageDef(int32_t aWidth, int32_t aHeight);
  void RestartChildEngine();
  // A child run from its first page, with the page count it starts from.
  void StartChildRun(int32_t aPageCount);
  // The child engine takes up the run where the previous request stopped.
  void ContinueChildRun();
  // The child run's part of the checkpoint, after the stretchable's bytes.
  struct TChildRun;
  TChildRun ChildRun() const;
  void SetChildRun(const TChildRun& aRun);
  void UpdateCachedCheckpoints();
  void SectionPageClosed();
  void HookDrillDown(bool aHook);
  void DrillDownCommandCreate(TObject* aSender, TObject* aDrawCommand);
  void DrillDownCommandClick(TObject* aSender, TObject* aDrawCommand);

  // A section of its own print job: its pages go to this device while it prints.
  void StartOwnPrintJob();
  void EndOwnPrintJob();

  TppChildReport* FReport = nullptr;
  std::unique_ptr<TppPrinterDevice> FPrinterDevice;
  TppPrintBehaviorType FPrintBehavior = TppPrintBehaviorType::pbChild;
  bool FNewPrintJob = false;
  bool FResetPageNo = true;
  bool FTraverseAllData = false;
  bool FParentPrinterSetup = true;
  bool FExpandAll = false;
  TppComponent* FDrillDownComponent = nullptr;
  std::unique_ptr<TppOutlineSettings> FOutlineSettings;
  TStringList FExpansions;
  std::vector<TObject*> FOutlineChildren;

  int32_t FCount = 0;
  bool FSectionStarted = false;
  // pbSection: start the child run again.
  bool FChildRunInProgress = false;
  bool FChildFinished = false;
  bool FChildComplete = false;
  int32_t FNextChildPage = 1;
  int32_t FChildPageCount = 0;
  int32_t FChildCachedPageCount = 0;
  bool FCalculatedInPrint = false;
  bool FSectionInMainReport = false;
  bool FAllSectionSubReports = false;
  bool FSectionPagesProduced = false;
  bool FListeningToParent = false;
};

// The sub-report class for templates and the designer's palette; the program
// registers it at start-up.
void ppRegisterSubReports();
void ppUnRegisterSubReports();
