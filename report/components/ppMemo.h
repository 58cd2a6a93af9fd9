#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Method.h"
#include "platform/core/StringList.h"
#include "report/components/ppStrtch.h"

// Multi-line plain text that grows with its content: in a dynamic parent a
// stretching memo takes the lines that fit down to its layout limit and
// continues on the next page where it stopped; otherwise it shows what fits
// its design rectangle.
class TppCustomMemo : public TppStretchable {
  DECLARE_CLASSINFO()
public:
  explicit TppCustomMemo(TComponent* aOwner = nullptr);
  ~TppCustomMemo() override;
  bool IsStretching() const override { return GetStretch(); }

  static constexpr int CacheRecordBytes = 16;

  virtual TStringList* GetLines();
  virtual std::string GetMemoStream();
  virtual const std::vector<std::string>& GetPrintLines() const { return FWrappedLines; }
  virtual void RefreshLines();
  virtual void SetLines(const TStrings* aLines);
  // The published view of Lines.
  TStringList* LinesValue() const { return FLines.get(); }
  void AssignLines(TStringList* aLines) { SetLines(aLines); }

  void CalcContent() override;
  void PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) override;
  void InitForReport() override;
  void SaveToCache(int aPageNo) override;
  void RestoreFromCache(int aPageNo) override;
  void FontChanged() override;
  std::string GetText() const override;
  void SetText(const std::string& aValue) override;
  bool SupportsFullJustify() const override { return true; }
  void ConvertFromVersion(int aVersion) override;
  void DefineProperties(TFiler& aFiler) override;

  bool GetCharWrap() const { return FCharWrap; }
  void SetCharWrap(bool aValue);
  int32_t mmLeading() const { return FmmLeading; }
  void SetmmLeading(int32_t aValue);
  float GetLeading() const;
  void SetLeading(float aValue);
  // Entries in microns as stored.
  TStringList* GetTabStopPositions() const { return FTabStops.get(); }
  void SetTabStopPositions(TStringList* aValue);
  int32_t StartPosition() const { return FStartPosition; }

protected:
  TStringList& Lines() { return *FLines; }
  // The memo's 16-byte checkpoint record without its cache write; byte 10 is
  // the DB memo's printed-once flag, which the reader answers.
  void WriteMemoRecord(TppCacheRecordWriter& aRecord, bool aPrintedOnce) const;
  bool ReadMemoRecord(TppCacheRecordReader& aRecord);

private:
  void WrapInto(const std::string& aText, const TRect& aRect, int32_t& aStart);
  void ChangeAndReset(const char* aProperty);

  int32_t FStartPosition = 0;
  bool FCharWrap = false;
  int32_t FmmLeading = 0;
  std::unique_ptr<TStringList> FLines;
  std::string FMemoStream;
  std::vector<std::string> FWrappedLines;
  std::unique_ptr<TStringList> FTabStops;
};

// A memo of static lines kept in the template.
class TppMemo : public TppCustomMemo {
  DECLARE_CLASSINFO()
public:
  explicit TppMemo(TComponent* aOwner = nullptr) : TppCustomMemo(aOwner) {}
  void SetLines(const TStrings* aLines) override;
};

using TppMemoEvent = TEvent<void(TObject* Sender, TStrings* Lines)>;

// A memo of a data field's text, or of the lines OnGetMemo supplies; it can
// leave out values that repeat.
class TppDBMemo : public TppCustomMemo {
  DECLARE_CLASSINFO()
public:
  explicit TppDBMemo(TComponent* aOwner = nullptr);

  static constexpr int CacheRecordBytes = 18;

  void RefreshLines() override;
  void CalcContent() override;
  void InitForReport() override;
  void SaveToCache(int aPageNo) override;
  void RestoreFromCache(int aPageNo) override;
  void SetDataField(const std::string& aValue) override;
  bool IsDataAware() const override { return true; }
  bool IsResettable() const override { return FSuppressRepeatedValues; }
  void ResetValue() override;
  void Compute() override;
  void EventNotify(TppCommunicator* aCommunicator, TppEventID aEventID, TraParamList* aParams) override;

  bool GetAutoDisplay() const { return FAutoDisplay; }
  void SetAutoDisplay(bool aValue) { FAutoDisplay = aValue; }
  bool GetSuppressRepeatedValues() const { return FSuppressRepeatedValues; }
  void SetSuppressRepeatedValues(bool aValue);
  bool Repeated() const { return FRepeated; }

  TppMemoEvent OnGetMemo;

private:
  void DoOnGetMemo();
  void CheckRepeated();

  bool FAutoDisplay = true;
  bool FPrintedOnce = false;
  std::string FLastValue;
  bool FRepeated = false;
  bool FSuppressRepeatedValues = false;
};
