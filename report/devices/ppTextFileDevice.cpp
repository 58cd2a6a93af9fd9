/*
 * Turns each page of a report into records of a text file. WritePage draws the page's commands,
 * which lets DrawText gather the texts to save in FValues, then sorts them, cuts them into one
 * record per band number and writes each record that is not empty. Each value goes through
 * FormatValue and then OnSaveText. Handlers read the position flags and counts during that event,
 * so these must be up to date before it is raised.
 */
#include "report/devices/ppTextFileDevice.h"

#include <algorithm>
#include <vector>

#include "report/model/ppResourceManager.h"
#include "report/model/ppUtils.h"

IMPLEMENT_CLASSINFO(TppTextFileDevice,
                    (TClassInfo::Define<TppTextFileDevice, TppFileDevice>("TppTextFileDevice")
                         .Property("TextFileType", &TppTextFileDevice::GetTextFileType,
                                   &TppTextFileDevice::SetTextFileType)
                         .Event("OnSaveText", &TppTextFileDevice::OnSaveText)))

TppTextFileDevice::TppTextFileDevice(TComponent* aOwner) : TppFileDevice(aOwner) {}

std::string TppTextFileDevice::DeviceDescription(int) { return ppLoadStr(37); }

// The type stays fixed during a job, so one file never mixes two formats.
void TppTextFileDevice::SetTextFileType(TppFileType aValue) {
  if (!GetBusy()) FFileType = aValue;
}

void TppTextFileDevice::StartJob() {
  TppFileDevice::StartJob();
  ResetPositions();
}

void TppTextFileDevice::EndJob() {
  ResetPositions();
  TppFileDevice::EndJob();
}

void TppTextFileDevice::ResetPositions() {
  FFirstValueOfPage = FFirstValueOfRecord = FLastValueOfRecord = false;
  FLastRecordOfPage = FFirstRecordOfFirstPage = FLastRecordOfLastPage = false;
  FValueCount = FRecordCount = 0;
}

std::string TppTextFileDevice::FormatValue(const TppDrawText& aText) const {
  const std::string& value = aText.GetText();
  switch (FFileType) {
    case TppFileType::ftFixedLength:
      return ppPadString(value, aText.GetSaveLength(), aText.GetAlignment());
    // Either character brings on the quotes, a comma or a space: Smith, J and New York are both
    // wrapped, Smith is not.
    case TppFileType::ftComma:
      // Quotes inside stay single: readers of these files expect them so.
      if (value.find_first_of(", ") != std::string::npos) return '"' + value + '"';
      return value;
    default:
      return value;
  }
}

bool TppTextFileDevice::DrawText(const TppDrawText& aText) {
  // Keeps a pointer, not a copy, so the page's commands must live until WritePage has used them.
  if (aText.GetBandSave() && aText.GetComponentSave()) FValues.push_back(&aText);
  return true;
}

bool TppTextFileDevice::DrawMemoText(const TppDrawText& aText) { return DrawText(aText); }

void TppTextFileDevice::WritePage(TppPage* aPage) {
  DrawEveryCommand(*aPage);
  std::vector<const TppDrawText*> values;
  // Empties FValues before any return, so that nothing is carried into the next page.
  values.swap(FValues);
  if (values.empty()) return;
  // By band, then component number, as numbers; equal keys keep drawing order.
  std::stable_sort(values.begin(), values.end(), [](const TppDrawText* a, const TppDrawText* b) {
    return a->GetBandSaveNo() != b->GetBandSaveNo() ? a->GetBandSaveNo() < b->GetBandSaveNo()
                                                    : a->GetComponentSaveNo() < b->GetComponentSaveNo();
  });
  const char* separator = FFileType == TppFileType::ftComma ? "," : FFileType == TppFileType::ftTab ? "\t" : "";

  FFirstValueOfPage = true;
  FLastRecordOfPage = false;
  FFirstRecordOfFirstPage = aPage->GetAbsolutePageNo() == 1;
  const int32_t lastBand = values.back()->GetBandSaveNo();
  for (size_t first = 0; first < values.size();) {
    const int32_t band = values[first]->GetBandSaveNo();
    // The sort made equal band numbers neighbours: bands 1, 1, 2 give the records [0, 2) and [2,
    // 3).
    size_t end = first;
    while (end < values.size() && values[end]->GetBandSaveNo() == band) ++end;
    FValueCount = 0;
    FFirstValueOfRecord = true;
    FLastValueOfRecord = false;
    FLastRecordOfLastPage = aPage->GetLastPage() && band == lastBand;
    std::string record;
    for (size_t i = first; i < end; ++i) {
      FLastValueOfRecord = i + 1 == end;
      if (i + 1 == values.size()) FLastRecordOfPage = true;
      std::string value = FormatValue(*values[i]);
      // Runs after FormatValue, so text set by a handler is written as it is, without padding or
      // quotes. FValueCount is still 0 for a record's first value.
      if (OnSaveText) OnSaveText(this, values[i]->GetTextComponent(), value);
      FFirstValueOfPage = false;
      // Tests the flag and not whether the record is empty: an empty first value followed by x
      // must give ,x in a comma file.
      if (FFirstValueOfRecord)
        FFirstValueOfRecord = false;
      else
        record += separator;
      record += value;
      ++FValueCount;
    }
    // A record holding one empty value writes neither text nor line break, yet it counts in
    // FRecordCount.
    if (!record.empty()) {
      WriteText(record);
      // The last page's final record ends the file without a line break; for ftCustom no breaks
      // are written at all.
      if (!(aPage->GetLastPage() && FLastRecordOfPage) && FFileType != TppFileType::ftCustom) WriteText("\r\n");
    }
    FFirstRecordOfFirstPage = false;
    ++FRecordCount;
    first = end;
  }
}
