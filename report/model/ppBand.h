#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Method.h"
#include "platform/graphics/Graphics.h"
#include "report/model/ppCache.h"
#include "report/model/ppUnits.h"

class TppComponent;
class TppCustomReport;
class TppDataPipeline;
class TppDataPipelineList;
class TppGroup;

PUBLISHED_ENUM(TppPrintHeightType, phStatic, phDynamic);

// Band type codes: the argument of the report's GetBand and the bits of its
// default band set. Not the engine's band-list order.
inline constexpr int ppbtHeader = 0;
inline constexpr int ppbtTitle = 1;
inline constexpr int ppbtColumnHeader = 2;
inline constexpr int ppbtGroupHeader = 3;
inline constexpr int ppbtDetail = 4;
inline constexpr int ppbtGroupFooter = 5;
inline constexpr int ppbtColumnFooter = 6;
inline constexpr int ppbtSummary = 7;
inline constexpr int ppbtFooter = 8;
inline constexpr int ppbtPageStyle = 9;

// Where the layout's load-time warnings go (a legacy handler name that does
// not fit its event); by default to the standard error stream.
using TppLayoutWarningFunc = void (*)(const std::string& aMessage);
void ppSetLayoutWarningFunc(TppLayoutWarningFunc aFunc);
void ppLayoutWarning(const std::string& aMessage);

// The numbers a band's rank is made of, most significant first.
using TppBandRank = std::vector<int32_t>;
// Orders ranks by their numbers, shorter first on a tie: "%8d" texts sort
// wrongly once a number needs more than eight characters or is negative.
bool ppBandRankLess(const TppBandRank& a, const TppBandRank& b);

// A horizontal strip of the layout: owns its components in drawing order,
// keeps the side lists of its saved texts and its variables, has a height
// with a veto protocol, fires its print and generate events, and belongs to
// one report, which keeps its bands sorted by rank.
class TppBand : public TppCacheable {
  DECLARE_CLASSINFO()
public:
  explicit TppBand(TComponent* aOwner = nullptr);
  ~TppBand() override;

  virtual void FireAfterGenerate();
  virtual void FireAfterPrint();
  virtual void FireBeforeGenerate();
  virtual void FireBeforePrint();
  virtual uint8_t DefaultPrintTimes() const { return 1; }
  // The numbers of the band's rank (the band classes: kind, then group number).
  virtual TppBandRank GetRank() const = 0;
  // The rank as text, each number as "%8d" (script Rank).
  std::string GetSortKey() const;
  virtual uint16_t GetKindFlags() const = 0;
  virtual void SetCaption(const std::string& aValue);
  virtual void SetPrintHeight(TppPrintHeightType aValue);
  virtual void SetReport(TppCustomReport* aReport);
  virtual void UpdateLookAhead();
  virtual void EndOfPage() {}
  virtual void RebindDataPipelines(TppDataPipeline* aPipeline, const std::string& aName);
  virtual void Generate() = 0;
  virtual TppDataPipeline* GetDataPipeline() const;
  // The pipeline a band keeps apart from its report's (the detail band's); nil otherwise.
  virtual TppDataPipeline* OwnDataPipeline() const { return nullptr; }
  virtual void SetOwnDataPipeline(TppDataPipeline*) {}
  virtual std::string GetDefaultCaption() const = 0;
  virtual void ResetObjects();
  virtual bool IsColumnBand() const { return true; }
  virtual bool IsDetailKind() const { return false; }
  virtual void LanguageChanged();
  virtual void StartPage();
  virtual void SizeChanged();
  virtual void ResolveDataPipelines(const TppDataPipelineList& aList);
  virtual void StartOfReport();
  virtual void ResetData();
  virtual void Convert(int aVersion);

  // The code of the band's class (ppbtHeader ...), -1 when it has none.
  virtual int GetBandTypeCode() const { return -1; }
  // The group of a group band; none for other bands.
  virtual TppGroup* GetGroup() const { return nullptr; }
  // What a group asks of its header and footer; other bands keep these defaults.
  // The group is breaking and this band must print for it.
  virtual bool Generation() const { return false; }
  virtual void SetGeneration(bool) {}
  virtual bool SaveGeneration() const { return false; }
  virtual void SetSaveGeneration(bool) {}
  // The band continues a print begun on an earlier page.
  virtual bool Continuing() const { return false; }
  // The header's page break for this group was taken already.
  virtual void SetAlreadyPageBreak(bool) {}

  // Membership.
  TppCustomReport* Report() const { return FReport; }
  void ResetReport();
  int GetIndex() const;
  int GetLanguageIndex() const;
  bool GetMainReportPrinting() const;
  const TObject* GetPrinter() const;
  bool IsPageOutputNeeded() const;

  // Components.
  int ObjectCount() const { return static_cast<int>(FObjects.size()); }
  TppComponent* Objects(int aIndex) const { return FObjects.at(static_cast<size_t>(aIndex)); }
  int IndexOfObject(const TppComponent* aComponent) const;
  void AddObject(TObject* aComponent);
  void RemoveObject(TObject* aComponent);
  void BringObjectToFront(TppComponent* aComponent);
  void SendObjectToBack(TppComponent* aComponent);
  void MoveObject(int aFromIndex, int aToIndex);
  bool FindObjectByName(const std::string& aName, int& aIndex) const;
  void GetSubReports(std::vector<TppComponent*>& aList) const;
  void RenameDataField(TppDataPipeline* aPipeline, const std::string& aOldName, const std::string& aNewName);
  void SetUnits(TppUnitType aUnits);
  TppUnitType Units() const { return FUnits; }

  // Save list and variable list (not owned).
  int SaveCount() const { return static_cast<int>(FSaves.size()); }
  TppComponent* Saves(int aIndex) const { return FSaves.at(static_cast<size_t>(aIndex)); }
  int IndexOfSave(const TppComponent* aText) const;
  void AddSave(TppComponent* aText);
  void InsertSave(int aIndex, TppComponent* aText);
  void RemoveSave(TppComponent* aText);
  // Moves a saved text to a new index (clamped; negative counts as 0).
  void MoveSave(TppComponent* aText, int aIndex);
  int VariableCount() const { return static_cast<int>(FVariables.size()); }
  TppComponent* Variables(int aIndex) const { return FVariables.at(static_cast<size_t>(aIndex)); }
  int IndexOfVariable(const TppComponent* aVariable) const;
  void AddVariable(TppComponent* aVariable);
  void InsertVariable(int aIndex, TppComponent* aVariable);
  void RemoveVariable(TppComponent* aVariable);
  void MoveVariable(TppComponent* aVariable, int aIndex);

  // Properties.
  const std::string& Caption() const { return FCaption; }
  int CaptionIndex() const { return FCaptionIndex; }
  void SetCaptionIndex(int aValue) { FCaptionIndex = aValue; }
  bool DrawPage = false;
  bool LastBand = false;
  int32_t mmBottomOffset() const { return FmmBottomOffset; }
  int32_t mmHeight() const { return FmmHeight; }
  int32_t mmPrintPosition() const { return FmmPrintPosition; }
  virtual void SetmmHeight(int32_t aValue);
  float GetHeight() const;
  void SetHeight(float aValue);
  float GetBottomOffset() const;
  void SetBottomOffset(float aValue);
  float GetPrintPosition() const;
  void SetPrintPosition(float aValue);
  int32_t GetspHeight() const;
  void SetspHeight(int32_t aValue);
  int32_t GetspWidth() const;
  int32_t GetmmWidth() const { return GetPrintWidth(); }
  int32_t GetspTop();
  void SetspTop(int32_t aValue);
  int32_t GetmmTop();
  int32_t GetPrintWidth() const;
  TppPrintHeightType PrintHeight() const { return FPrintHeight; }
  int32_t PrintCount() const { return FPrintCount; }
  void SetPrintCount(int32_t aValue);
  // 1 print once, 2 repeat while the printing section is open, 3 PrintCount times.
  uint8_t PrintTimes() const { return FPrintCount != 0 ? 3 : DefaultPrintTimes(); }
  bool GetSave() const { return FSave; }
  void SetSave(bool aValue);
  bool GetVisible() const { return FVisible; }
  virtual void SetVisible(bool aValue);
  // Left, top, width and height as the components last saw the band.
  const TRect& PrevRect() const { return FPrevRect; }
  const std::string& LegacyPrintHandlerName() const { return FLegacyPrintHandlerName; }

  TNotifyEvent AfterGenerate;
  TNotifyEvent AfterPrint;
  TNotifyEvent BeforeGenerate;
  TNotifyEvent BeforePrint;

  void PropertyChanged() override;
  void ChangeOwner(TComponent* aNewOwner) override;
  void AddState(TppStateBits aBits) override;
  void RemoveState(TppStateBits aBits) override;
  bool IsValidUserName(const std::string&) const override { return true; }
  void DefineProperties(TFiler& aFiler) override;
  void ReadState(TReader& aReader) override;
  void Loaded() override;
  void GetChildren(const TGetChildProc& aProc, TComponent* aRoot) override;
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* aParent) override;

protected:
  void SetmmBottomOffset(int32_t aValue) { FmmBottomOffset = aValue; }
  void SetmmPrintPosition(int32_t aValue) { FmmPrintPosition = aValue; }
  void StorePrintHeight(TppPrintHeightType aValue) { FPrintHeight = aValue; }
  bool IsReadingOrLoading() const;
  bool IsDesigned() const { return HasState(ppstDesignShown); }

private:
  static void MoveInList(std::vector<TppComponent*>& aList, TppComponent* aItem, int aIndex);
  void UpdatePrevRect();
  void RebuildSideLists();
  float ToUnits(int32_t aValue) const;
  int32_t FromUnits(float aValue) const;

  int32_t FmmBottomOffset = 0;
  std::string FCaption;
  int FCaptionIndex = 0;
  int32_t FmmHeight = 13229;
  std::vector<TppComponent*> FObjects;
  TRect FPrevRect;
  int32_t FPrintCount = 0;
  TppPrintHeightType FPrintHeight = TppPrintHeightType::phStatic;
  int32_t FmmPrintPosition = 0;
  TppCustomReport* FReport = nullptr;
  bool FSave = false;
  std::vector<TppComponent*> FSaves;
  TppUnitType FUnits = TppUnitType::utInches;
  std::vector<TppComponent*> FVariables;
  bool FVisible = true;
  std::string FLegacyPrintHandlerName;
};
