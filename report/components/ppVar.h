#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Currency.h"
#include "platform/core/Variant.h"
#include "report/components/ppCtrls.h"
#include "report/components/ppDBText.h"
#include "report/data/ppDataType.h"
#include "report/model/ppVarTypes.h"

class TppLookAheadList;

// The base of the variables: a text whose value has a data type.
class TppCustomVariable : public TppCustomText {
  DECLARE_CLASSINFO()
public:
  using TppCustomText::TppCustomText;

  virtual TppDataType GetDataType() const = 0;
  void PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) override;
};

using TppVarCalcEvent = TEvent<void(TObject* Sender, Variant& Value)>;

// A typed value that the report's code computes while the report generates:
// calculated on one report event, reset on another, rolled back with a
// record the engine takes back, saved per page, and in a two-pass report
// able to show the final value of its reset interval.
class TppVariable : public TppCustomVariable {
  DECLARE_CLASSINFO()
public:
  // The value record: the page-cache record layout.
  using TValueRecord = std::array<uint8_t, 56>;

  explicit TppVariable(TComponent* aOwner = nullptr);
  ~TppVariable() override;

  virtual void RollbackCalc();
  virtual void SaveValueRecord(TValueRecord& aRecord) const;
  virtual void RestoreValueRecord(const TValueRecord& aRecord);

  void SetUserName(const std::string& aValue) override;
  void Notify(TppCommunicator* aSender, TppOperationType aOperation) override;
  void EventNotify(TppCommunicator* aSender, TppEventID aEventID, TraParamList* aParams) override;
  std::string GetEventNotifySortKey() const override;
  void RestoreFromCache(int aPageNo) override;
  void SaveToCache(int aPageNo) override;
  std::string GetDefaultPropHint() const override;
  std::string GetDescription() const override { return GetUserName(); }
  void StartOfPage() override;
  void PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) override;
  void ResetValue() override;
  void Compute() override;
  void UpdateLookAhead() override;
  void InitForReport() override;
  void ResolveDataPipeline(const TppDataPipelineList& aList) override;
  void SetText(const std::string& aValue) override;
  void StartOfReport() override;
  std::string GetDefaultText() const override;
  void SetDisplayFormat(const std::string& aValue) override;
  TppDataType GetDataType() const override { return FDataType; }
  bool IsVariable() const override { return true; }
  int StoredCalcOrder() const override { return FLoadedCalcOrder; }
  void DefineProperties(TFiler& aFiler) override;

  Variant GetValue() const;
  void SetValue(const Variant& aValue);
  bool AsBoolean() const { return FBoolean; }
  void SetAsBoolean(bool aValue);
  std::string AsChar() const { return std::string(1, FChar); }
  void SetAsChar(const std::string& aValue);
  Currency AsCurrency() const { return FCurrency; }
  void SetAsCurrency(Currency aValue);
  TDateTime AsDateTime() const { return FDateTime; }
  void SetAsDateTime(TDateTime aValue);
  double AsDouble() const { return FDouble; }
  void SetAsDouble(double aValue);
  long double AsExtended() const { return FExtended; }
  void SetAsExtended(long double aValue);
  int32_t AsInteger() const { return FInteger; }
  void SetAsInteger(int32_t aValue);
  float AsSingle() const { return FSingle; }
  void SetAsSingle(float aValue);
  const std::string& AsString() const { return FString; }
  void SetAsString(const std::string& aValue);

  void SetDataType(TppDataType aValue);
  bool GetBlankWhenZero() const { return FBlankWhenZero; }
  void SetBlankWhenZero(bool aValue);
  TppVarEventType GetCalcType() const { return FCalcType; }
  void SetCalcType(TppVarEventType aValue);
  TppVarEventType GetResetType() const { return FResetType; }
  void SetResetType(TppVarEventType aValue);
  TppCommunicator* GetCalcComponent() const { return FCalcComponent; }
  void SetCalcComponent(TppCommunicator* aValue);
  TppCommunicator* GetResetComponent() const { return FResetComponent; }
  void SetResetComponent(TppCommunicator* aValue);
  int GetCalcOrder() const;
  void SetCalcOrder(int aValue);
  void ChangeCalcOrder(int aValue);
  bool GetLookAhead() const { return FLookAhead; }
  void SetLookAhead(bool aValue);
  int CalcEventId() const { return FCalcEventId; }
  int ResetEventId() const { return FResetEventId; }
  bool RolledBack() const { return FRolledBack; }
  TppLookAheadList* LookAheadList() const { return FLookAheadList.get(); }
  std::string GetLookAheadKey() const;
  // Templates keep a group given as calc or reset component; pipelines go by name.
  bool CalcComponentStored() const;
  bool ResetComponentStored() const;

  TNotifyEvent OldOnCalc;
  TppVarCalcEvent OnCalc;
  TppVarCalcEvent OnReset;
  TppFormatEvent OnFormat;

private:
  // The calculation (or reset) with its handlers and script event.
  void DoCalc(bool aReset);
  void UpdateEventInterest();
  bool GroupStartResetDue() const;
  void Changed();
  void ClearSlots();
  void Carry();
  bool LookAheadActive() const;
  int32_t LookAheadPosition() const;
  void Listen(TppCommunicator* aOld, TppCommunicator* aNew);
  TppCommunicator* ComponentForTiming(TppVarEventType aType, TppCommunicator* aCurrent) const;

  bool FBoolean = false;
  char FChar = 0;
  Currency FCurrency;
  int32_t FInteger = 0;
  float FSingle = 0;
  double FDouble = 0;
  long double FExtended = 0;
  TDateTime FDateTime = 0;
  std::string FString;

  TppDataType FDataType = TppDataType::dtString;
  bool FBlankWhenZero = false;
  TppVarEventType FCalcType = TppVarEventType::veTraversal;
  TppVarEventType FResetType = TppVarEventType::veReportEnd;
  TppCommunicator* FCalcComponent = nullptr;
  TppCommunicator* FResetComponent = nullptr;
  int FCalcEventId = 35;
  int FResetEventId = 14;
  bool FLookAhead = false;
  bool FRolledBack = false;
  bool FPageSaved = false;
  // The group-start reset was made ahead, before the group's first record.
  bool FGroupStartResetDone = false;
  int16_t FLoadedCalcOrder = -1;
  std::string FCalcDataPipelineName;
  std::string FResetDataPipelineName;
  std::unique_ptr<TppLookAheadList> FLookAheadList;
  TValueRecord FAfterCalcRecord{};
  TValueRecord FBeforeCalcRecord{};
  TValueRecord FRolledBackRecord{};
};

// A value the report itself knows: dates and times, the document name, page
// numbers and counts, and the "Page X of Y" texts.
class TppSystemVariable : public TppCustomVariable {
  DECLARE_CLASSINFO()
public:
  explicit TppSystemVariable(TComponent* aOwner = nullptr);

  std::string GetDefaultPropHint() const override;
  std::string GetDescription() const override;
  void PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) override;
  std::string GetDefaultText() const override;
  void SetDisplayFormat(const std::string& aValue) override;
  TppDataType GetDataType() const override;

  Variant GetValue() const;
  TppVarType GetVarType() const { return FVarType; }
  void SetVarType(TppVarType aValue);

  TppFormatEvent OnFormat;

private:
  TppVarType FVarType = TppVarType::vtDate;
};

// The type name of a system variable (language strings).
std::string ppSystemVariableTypeName(TppVarType aVarType);
// The value of a system variable of the type for the component's report;
// the page texts and counts are those of page 1 of 1 while not printing.
Variant ppSystemVariableValue(TppVarType aVarType, const TppEngineInfo& aEngine, const std::string& aDocumentName,
                              bool aPrinting);
