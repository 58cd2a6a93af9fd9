#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/core/StringList.h"
#include "report/model/ppPageRequest.h"
#include "report/engine/ppCustomBand.h"
#include "report/engine/ppDetailBandEngine.h"
#include "report/engine/ppEngine.h"

class TppGroup;

// The concrete bands of a banded report. Each answers its place in the
// engine's band order (rank), its kind bits and its caption, and adds its
// rules of where it sits and when it prints to the band pass.
class TppBasicBand : public TppCustomBand {
  DECLARE_CLASSINFO()
public:
  explicit TppBasicBand(TComponent* aOwner = nullptr) : TppCustomBand(aOwner) {}
  ~TppBasicBand() override;
  std::string GetDefaultCaption() const override;

protected:
  // The language string of the class's caption.
  virtual int CaptionNumber() const = 0;
  // Stores a print flag: only with a report and a changed value.
  void StoreFlag(bool& aField, bool aValue);
};

class TppPageBand : public TppBasicBand {
  DECLARE_CLASSINFO()
public:
  explicit TppPageBand(TComponent* aOwner = nullptr) : TppBasicBand(aOwner) {}
  bool PrintOnFirstPage() const { return FPrintOnFirstPage; }
  void SetPrintOnFirstPage(bool aValue) { StoreFlag(FPrintOnFirstPage, aValue); }
  bool PrintOnLastPage() const { return FPrintOnLastPage; }
  void SetPrintOnLastPage(bool aValue) { StoreFlag(FPrintOnLastPage, aValue); }
  bool GetPrintOnLastPage() const override { return FPrintOnLastPage; }
  bool IsColumnBand() const override { return false; }
  // Skips the first page, and the last page when the band must not print there.
  void StartGeneration() override;

private:
  bool FPrintOnFirstPage = true;
  bool FPrintOnLastPage = true;
};

class TppHeaderBand : public TppPageBand {
  DECLARE_CLASSINFO()
public:
  explicit TppHeaderBand(TComponent* aOwner = nullptr) : TppPageBand(aOwner) {}
  TppBandRank GetRank() const override { return {2}; }
  uint16_t GetKindFlags() const override { return ppbkHeader; }
  int GetBandTypeCode() const override { return ppbtHeader; }
  std::string GetUserName() const override { return "Header"; }

protected:
  int CaptionNumber() const override { return 193; }
};

// Always static: it sits at the bottom margin.
class TppFooterBand : public TppPageBand {
  DECLARE_CLASSINFO()
public:
  explicit TppFooterBand(TComponent* aOwner = nullptr) : TppPageBand(aOwner) {}
  TppBandRank GetRank() const override { return {8}; }
  uint16_t GetKindFlags() const override { return ppbkFooter; }
  int GetBandTypeCode() const override { return ppbtFooter; }
  std::string GetUserName() const override { return "Footer"; }
  void SetPrintHeight(TppPrintHeightType) override {}
  // At the bottom margin: no print position, no space test.
  void PlaceBand() override;

protected:
  int CaptionNumber() const override { return 190; }
};

// Title and summary: NewPage gives the band a page of its own.
class TppReportBand : public TppBasicBand {
  DECLARE_CLASSINFO()
public:
  explicit TppReportBand(TComponent* aOwner = nullptr) : TppBasicBand(aOwner) {}
  bool NewPage() const { return FNewPage; }
  void SetNewPage(bool aValue) { StoreFlag(FNewPage, aValue); }
  bool GetNewPage() const override { return FNewPage; }
  bool NewPageDone() const { return FNewPageDone; }
  void SetNewPageDone(bool aValue) { FNewPageDone = aValue; }
  bool IsColumnBand() const override { return false; }
  void ResetObjects() override;
  void SaveToCache(int aPageNo) override;
  void RestoreFromCache(int aPageNo) override;

private:
  void WriteReportBandRecord(std::span<uint8_t> aRecord) const;
  bool FNewPage = false;
  bool FNewPageDone = false;
};

class TppTitleBand : public TppReportBand {
  DECLARE_CLASSINFO()
public:
  explicit TppTitleBand(TComponent* aOwner = nullptr) : TppReportBand(aOwner) {}
  TppBandRank GetRank() const override { return {1}; }
  uint16_t GetKindFlags() const override { return ppbkTitle; }
  int GetBandTypeCode() const override { return ppbtTitle; }
  std::string GetUserName() const override { return "Title"; }
  bool SyncRecordBeforePrint() override { return true; }
  void StartGeneration() override;
  void EndGeneration() override;

protected:
  int CaptionNumber() const override { return 195; }
};

class TppSummaryBand : public TppReportBand {
  DECLARE_CLASSINFO()
public:
  explicit TppSummaryBand(TComponent* aOwner = nullptr) : TppReportBand(aOwner) {}
  TppBandRank GetRank() const override { return {9}; }
  uint16_t GetKindFlags() const override { return ppbkSummary; }
  int GetBandTypeCode() const override { return ppbtSummary; }
  std::string GetUserName() const override { return "Summary"; }
  void StartGeneration() override;
  void PlaceBand() override;
  void EndOfPage() override;

protected:
  int CaptionNumber() const override { return 194; }
};

class TppColumnHeaderBand : public TppBasicBand {
  DECLARE_CLASSINFO()
public:
  explicit TppColumnHeaderBand(TComponent* aOwner = nullptr);
  TppBandRank GetRank() const override { return {3}; }
  uint16_t GetKindFlags() const override { return ppbkColumnHeader; }
  int GetBandTypeCode() const override { return ppbtColumnHeader; }
  std::string GetUserName() const override { return "ColumnHeader"; }
  bool SyncRecordBeforePrint() override { return true; }

protected:
  int CaptionNumber() const override { return 188; }
};

// Always static: it sits above the page footer.
class TppColumnFooterBand : public TppBasicBand {
  DECLARE_CLASSINFO()
public:
  explicit TppColumnFooterBand(TComponent* aOwner = nullptr);
  TppBandRank GetRank() const override { return {7}; }
  uint16_t GetKindFlags() const override { return ppbkColumnFooter; }
  int GetBandTypeCode() const override { return ppbtColumnFooter; }
  std::string GetUserName() const override { return "ColumnFooter"; }
  void SetPrintHeight(TppPrintHeightType) override {}
  // Above the page footer area: no print position, no space test.
  void PlaceBand() override;
  void DoAfterGenerate() override;

protected:
  int CaptionNumber() const override { return 187; }
};

// Prints once per record (BandsPerRecord times), in one or more columns. It
// hands its pass to a band engine made for its column traversal at every
// report start; its runtime properties are the band engine's.
class TppDetailBand : public TppBasicBand {
  DECLARE_CLASSINFO()
public:
  explicit TppDetailBand(TComponent* aOwner = nullptr);
  ~TppDetailBand() override;
  TppBandRank GetRank() const override { return {5}; }
  uint16_t GetKindFlags() const override { return ppbkDetail; }
  int GetBandTypeCode() const override { return ppbtDetail; }
  std::string GetUserName() const override { return "Detail"; }
  uint8_t DefaultPrintTimes() const override { return 2; }
  bool IsDetailKind() const override { return true; }

  int32_t BandsPerRecord() const { return FBandsPerRecord; }
  void SetBandsPerRecord(int32_t aValue);
  TppColumnTraversalType ColumnTraversal() const { return FColumnTraversal; }
  void SetColumnTraversal(TppColumnTraversalType aValue);
  // Left to right needs at least two columns; otherwise it runs top to bottom.
  TppColumnTraversalType EffectiveColumnTraversal() const;
  TppColumnTraversalType GetColumnTraversal() const override { return EffectiveColumnTraversal(); }
  void SetPrintHeight(TppPrintHeightType aValue) override;
  // Prints for the current record so far; 0 without band engine.
  int32_t BandsPerRecordCount() const;
  static constexpr int kDetailRecordBytes = 24;
  int GetPagePrintCount() const override;
  void ResetPagePrintCount() override;
  TppDetailBandEngine* BandEngine() const { return FBandEngine.get(); }
  // A static band's engine gives up after a few pages without a print.
  bool StopsWhenItNeverFits() const override {
    return FBandEngine && PrintHeight() == TppPrintHeightType::phStatic;
  }

  void ResetObjects() override;
  void Generate() override;
  void EndOfPage() override;
  void SaveToCache(int aPageNo) override;
  void RestoreFromCache(int aPageNo) override;
  TppComponent* CurrentObject() const override;

  // Its own pipeline, else the report's.
  TppDataPipeline* GetDataPipeline() const override;
  TppDataPipeline* OwnDataPipeline() const override { return FDataPipeline; }
  void SetOwnDataPipeline(TppDataPipeline* aValue) override { SetDataPipeline(aValue); }
  // The report's own pipeline is refused; the data-aware components that
  // follow the band move to the new pipeline.
  void SetDataPipeline(TppDataPipeline* aValue);
  void ResolveDataPipelines(const TppDataPipelineList& aList) override;
  void RebindDataPipelines(TppDataPipeline* aPipeline, const std::string& aName) override;
  void Notify(TppCommunicator* aSender, TppOperationType aOperation) override;
  void DefineProperties(TFiler& aFiler) override;
  // Keeps the name of the pipeline the record names, to bind it once loaded.
  void ReadState(TReader& aReader) override;

  // Without band engine the band has nothing to print.
#define PP_ENGINE_PROPERTY(Type, Name, None)                                              \
  Type Get##Name() const override { return FBandEngine ? FBandEngine->Get##Name() : None; } \
  void Set##Name(Type aValue) override {                                                    \
    if (FBandEngine) FBandEngine->Set##Name(aValue);                                        \
  }
  PP_ENGINE_PROPERTY(bool, AllObjectsPrinted, false)
  PP_ENGINE_PROPERTY(int32_t, Count, 0)
  PP_ENGINE_PROPERTY(int32_t, CurrentPosition, 0)
  PP_ENGINE_PROPERTY(int32_t, CumulativeCurrentPosition, 0)
  PP_ENGINE_PROPERTY(bool, Generating, false)
  PP_ENGINE_PROPERTY(bool, GenerationComplete, true)
  PP_ENGINE_PROPERTY(TppComponent*, MaxStretchable, nullptr)
  PP_ENGINE_PROPERTY(int32_t, CurrentGroupIndex, -1)
  PP_ENGINE_PROPERTY(int32_t, CurrentObjectIndex, -1)
  PP_ENGINE_PROPERTY(bool, OutOfSpace, false)
  PP_ENGINE_PROPERTY(bool, OverFlow, false)
  PP_ENGINE_PROPERTY(int32_t, PageBottom, 0)
  PP_ENGINE_PROPERTY(bool, PartialGeneration, false)
  PP_ENGINE_PROPERTY(int32_t, PartialAdjustment, 0)
  PP_ENGINE_PROPERTY(bool, PrintingSection, false)
  PP_ENGINE_PROPERTY(bool, PrintPositionBreak, false)
  PP_ENGINE_PROPERTY(int32_t, SpaceUsed, 0)
  PP_ENGINE_PROPERTY(int32_t, StartingPosition, 0)
#undef PP_ENGINE_PROPERTY
  TRect GetPrintRect() const override { return FBandEngine ? FBandEngine->GetPrintRect() : TRect{}; }
  void SetPrintRect(const TRect& aValue) override {
    if (FBandEngine) FBandEngine->SetPrintRect(aValue);
  }

protected:
  int CaptionNumber() const override { return 189; }

private:
  void WriteDetailRecord(std::span<uint8_t> aRecord) const;
  // The band engine's hooks: the band's own events.
  void EngineBeforePrint(TObject*) { FireBeforePrint(); }
  void EngineAfterPrint(TObject*) { FireAfterPrint(); }
  void EngineBeforeGenerate(TObject*) { FireBeforeGenerate(); }
  void EngineAfterGenerate(TObject*) { FireAfterGenerate(); }

  void MoveComponentsToPipeline(TppDataPipeline* aNew, TppDataPipeline* aOld);

  std::unique_ptr<TppDetailBandEngine> FBandEngine;
  int32_t FBandsPerRecord = 1;
  TppColumnTraversalType FColumnTraversal = TppColumnTraversalType::ctTopToBottom;
  TppDataPipeline* FDataPipeline = nullptr;
  std::string FDataPipelineName;
};

// Printed behind the content of the pages it selects.
class TppPageStyle : public TppBasicBand {
  DECLARE_CLASSINFO()
public:
  explicit TppPageStyle(TComponent* aOwner = nullptr) : TppBasicBand(aOwner) {}
  // Behind everything while printing; last in the designer.
  TppBandRank GetRank() const override { return {GetMainReportPrinting() ? 0 : 10}; }
  uint16_t GetKindFlags() const override { return ppbkHeader; }
  int GetBandTypeCode() const override { return ppbtPageStyle; }
  std::string GetUserName() const override { return "PageStyle"; }
  bool IsColumnBand() const override { return false; }
  bool IsDetailKind() const override { return true; }
  TppDataPipeline* GetDataPipeline() const override { return nullptr; }
  bool SyncRecordBeforePrint() override { return true; }
  void StartGeneration() override;
  void PlaceBand() override;
  void DoAfterPrint() override;

  // Whether the page prints the style. A run never changes the designed
  // Visible: psAll follows it, the other settings select by page number.
  bool SelectsPage(int32_t aPageNo, bool aPageCountKnown, int32_t aPageCount) const;

  TppPageSettingType PageSetting() const { return FPageSetting; }
  void SetPageSetting(TppPageSettingType aValue);
  TStrings* GetPageList() const;
  void SetPageList(TStrings* aValue);
  const std::string& ValidPages() const { return FValidPages; }
  void SetValidPages(const std::string& aValue);
  int32_t SinglePage() const { return FSinglePage; }
  void SetSinglePage(int32_t aValue) { StoreSelection(FSinglePage, aValue); }
  int32_t StartPage() const { return FStartPage; }
  void SetStartPage(int32_t aValue) { StoreSelection(FStartPage, aValue); }
  int32_t EndPage() const { return FEndPage; }
  void SetEndPage(int32_t aValue) { StoreSelection(FEndPage, aValue); }

protected:
  int CaptionNumber() const override { return 691; }

private:
  bool SelectionLocked() const;
  void SelectionChanged();
  void StoreSelection(int32_t& aField, int32_t aValue);

  TppPageSettingType FPageSetting = TppPageSettingType::psAll;
  mutable std::unique_ptr<TStringList> FPageList;  // made on first use
  std::string FValidPages;
  int32_t FSinglePage = 0;
  int32_t FStartPage = 0;
  int32_t FEndPage = 0;
  TRect FSavedPrintRect;
};

// The header or footer band of a group; its parent component is the group.
class TppGroupBand : public TppCustomBand {
  DECLARE_CLASSINFO()
public:
  explicit TppGroupBand(TComponent* aOwner = nullptr);
  ~TppGroupBand() override;

  TppGroup* GetGroup() const override { return FGroup; }
  virtual void SetGroup(TppGroup* aGroup);
  virtual void UpdateCaption();
  // Class caption, "[n]: " and what the group breaks on; empty without group
  // or report.
  std::string Description() const;
  std::string GetDefaultCaption() const override { return Description(); }

  bool Generation() const override { return FGeneration; }
  void SetGeneration(bool aValue) override { FGeneration = aValue; }
  bool SaveGeneration() const override { return FSaveGeneration; }
  void SetSaveGeneration(bool aValue) override { FSaveGeneration = aValue; }
  bool Continuing() const override { return GetOverFlow() || GetPartialGeneration(); }
  void ResetObjects() override;
  void SaveToCache(int aPageNo) override;
  void RestoreFromCache(int aPageNo) override;

  void SetParentComponent(TComponent* aParent) override;
  TComponent* GetParentComponent() const override;
  void Notify(TppCommunicator* aSender, TppOperationType aOperation) override;

protected:
  virtual int CaptionNumber() const = 0;
  // Attaches the band to its slot of the group, or leaves it.
  virtual void AttachTo(TppGroup* aGroup, TppBand* aBand) = 0;
  // The band's own bytes of its page record, after the band record's.
  virtual void WriteFlags(TppCacheRecordWriter& aRecord) const;
  virtual void ReadFlags(TppCacheRecordReader& aRecord);

private:
  void WriteGroupBandRecord(std::span<uint8_t> aRecord) const;
  TppGroup* FGroup = nullptr;
  bool FGeneration = false;
  bool FSaveGeneration = false;
};

class TppGroupHeaderBand : public TppGroupBand {
  DECLARE_CLASSINFO()
public:
  explicit TppGroupHeaderBand(TComponent* aOwner = nullptr) : TppGroupBand(aOwner) { SetCacheRecordSize(24); }
  TppBandRank GetRank() const override;
  uint16_t GetKindFlags() const override;
  int GetBandTypeCode() const override { return ppbtGroupHeader; }

  bool AlreadyPageBreak() const { return FAlreadyPageBreak; }
  void SetAlreadyPageBreak(bool aValue) override { FAlreadyPageBreak = aValue; }
  bool AlreadyColumnBreak() const { return FAlreadyColumnBreak; }
  void SetAlreadyColumnBreak(bool aValue) { FAlreadyColumnBreak = aValue; }
  // The first break of a run prints the header without forcing a page.
  void ResetObjects() override;
  void DoBeforePrint() override;
  void DoBeforeGenerate() override;
  void StartGeneration() override;
  void DoAfterPrint() override;

protected:
  int CaptionNumber() const override { return 192; }
  void AttachTo(TppGroup* aGroup, TppBand* aBand) override;
  void WriteFlags(TppCacheRecordWriter& aRecord) const override;
  void ReadFlags(TppCacheRecordReader& aRecord) override;

private:
  bool FAlreadyPageBreak = false;
  bool FAlreadyColumnBreak = false;
};

class TppGroupFooterBand : public TppGroupBand {
  DECLARE_CLASSINFO()
public:
  explicit TppGroupFooterBand(TComponent* aOwner = nullptr) : TppGroupBand(aOwner) {}
  TppBandRank GetRank() const override;
  uint16_t GetKindFlags() const override { return ppbkGroupFooter; }
  int GetBandTypeCode() const override { return ppbtGroupFooter; }
  void DoBeforeGenerate() override;
  void StartGeneration() override;
  void DoAfterPrint() override;
  void EndGeneration() override;

protected:
  int CaptionNumber() const override { return 191; }
  void AttachTo(TppGroup* aGroup, TppBand* aBand) override;
};
