#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "report/page/ppDrawCommands.h"
#include "report/devices/ppFileDevice.h"
#include "report/model/ppProducer.h"

// Exports the data values of a report as a delimited or fixed-width text
// file: one record per band marked for saving, one value per marked text.
class TppTextFileDevice : public TppFileDevice {
  DECLARE_CLASSINFO()
public:
  explicit TppTextFileDevice(TComponent* aOwner = nullptr);

  static std::string DeviceName() { return "TextFile"; }
  std::string GetDeviceName() const override { return DeviceName(); }
  static std::string DefaultExt() { return "txt"; }
  static std::string DefaultExtFilter() { return "Text files|*.TXT|All files|*.*"; }
  static std::string DeviceDescription(int aLanguageIndex);

  void StartJob() override;
  void EndJob() override;

  TppFileType GetTextFileType() const { return FFileType; }
  void SetTextFileType(TppFileType aValue);  // ignored while busy

  // Where the value handed to OnSaveText stands.
  bool GetFirstValueOfPage() const { return FFirstValueOfPage; }
  bool GetFirstValueOfRecord() const { return FFirstValueOfRecord; }
  bool GetLastValueOfRecord() const { return FLastValueOfRecord; }
  bool GetLastRecordOfPage() const { return FLastRecordOfPage; }
  bool GetFirstRecordOfFirstPage() const { return FFirstRecordOfFirstPage; }
  bool GetLastRecordOfLastPage() const { return FLastRecordOfLastPage; }
  int32_t GetValueCount() const { return FValueCount; }
  int32_t GetRecordCount() const { return FRecordCount; }

  // A page's saved texts, memos among them, are collected as the values of its records.
  bool DrawText(const TppDrawText& aText) override;
  bool DrawMemoText(const TppDrawText& aText) override;

  // Called with the device, the text component and the value, which it may change.
  TppSaveTextEvent OnSaveText;

protected:
  void WritePage(TppPage* aPage) override;

private:
  void ResetPositions();
  std::string FormatValue(const TppDrawText& aText) const;

  std::vector<const TppDrawText*> FValues;
  TppFileType FFileType = TppFileType::ftComma;
  bool FFirstValueOfPage = false;
  bool FFirstValueOfRecord = false;
  bool FLastValueOfRecord = false;
  bool FLastRecordOfPage = false;
  bool FFirstRecordOfFirstPage = false;
  bool FLastRecordOfLastPage = false;
  int32_t FValueCount = 0;
  int32_t FRecordCount = 0;
};
