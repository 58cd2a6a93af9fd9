#pragma once
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "report/components/ppDBText.h"

class TppDrawVariable;

PUBLISHED_ENUM(TppDBCalcType, dcCount, dcSum, dcMinimum, dcMaximum, dcAverage);

// The final texts of look-ahead values by key, recorded in a first pass: each
// item is a waiting draw variable that later values of its key update.
class TppLookAheadList {
public:
  explicit TppLookAheadList(TppCommunicator* aOwner);
  ~TppLookAheadList();
  TppLookAheadList(const TppLookAheadList&) = delete;
  TppLookAheadList& operator=(const TppLookAheadList&) = delete;

  void RecordValue(const std::string& aKey, int32_t aCount, const std::string& aText);
  std::string LookupValue(const std::string& aKey, int32_t aCount, const std::string& aDefault);
  TppDrawVariable* AddItem(const std::string& aKey, int32_t aCount, const std::string& aText);
  TppDrawVariable* FindItem(const std::string& aKey);
  void NotifyValue(const std::string& aKey, int32_t aCount, const std::string& aText);
  void DetachAll();
  void Clear();
  // A new draw command of the owner shows the key's value; in the first pass
  // it waits for later values of the key.
  void PrepareDrawCommand(TppDrawVariable* aCommand, const std::string& aKey, int32_t aCount, bool aFirstPass);
  int Count() const { return static_cast<int>(FItems.size()); }
  TppDrawVariable* Items(int aIndex) const { return FItems.at(static_cast<size_t>(aIndex)).get(); }

private:
  void Detach(TppDrawVariable* aItem);

  TppCommunicator* FOwner;
  std::vector<std::unique_ptr<TppDrawVariable>> FItems;
};

// A key of the look-ahead list: prefix, then two counters as "%8d|%8d".
std::string ppLookAheadKey(const std::string& aPrefix, int32_t aFirst, int32_t aSecond);

// Aggregates one field over the traversed records: count, sum, minimum,
// maximum or average, reset by its group, rolled back with a record the
// engine takes back, and in a two-pass report able to show a group's final
// total already where the group starts.
class TppDBCalc : public TppDBText {
  DECLARE_CLASSINFO()
public:
  explicit TppDBCalc(TComponent* aOwner = nullptr);
  ~TppDBCalc() override;

  void RestoreFromCache(int aPageNo) override;
  void SaveToCache(int aPageNo) override;
  std::string GetDescription() const override;
  void PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) override;
  void ResetValue() override;
  void Compute() override;
  void UpdateLookAhead() override;
  void InitForReport() override;
  void StartOfReport() override;
  bool IsDBCalcKind() const override { return true; }
  void SetBand(TppBand* aBand) override;
  std::string GetDefaultText() const override;
  void RollbackCalc() override;

  std::string GetLookAheadKey() const;
  std::string GetLookAheadValue(const std::string& aKey);
  int32_t GetTraversalCount() const;
  bool LookAheadActive() const;
  TppLookAheadList* LookAheadList() const { return FLookAheadList.get(); }

  TppDBCalcType GetDBCalcType() const { return FDBCalcType; }
  void SetDBCalcType(TppDBCalcType aValue);
  bool GetLookAhead() const { return FLookAhead; }
  void SetLookAhead(bool aValue);
  double Value = 0;
  double Divisor = 0;
  void Clear() { ResetValue(); }

  TNotifyEvent OnCalc;
  TNotifyEvent OnGroupBreak;

private:
  void WriteCalcRecord(std::span<uint8_t> aRecord) const;
  struct TTotals {
    double Value = 0;
    double Divisor = 0;
  };
  double FieldValueAsDouble();
  std::string TypeName() const;

  TppDBCalcType FDBCalcType = TppDBCalcType::dcSum;
  bool FCacheSaved = false;
  bool FLookAhead = false;
  std::unique_ptr<TppLookAheadList> FLookAheadList;
  TTotals FAfterCalc;
  TTotals FBeforeCalc;
};
