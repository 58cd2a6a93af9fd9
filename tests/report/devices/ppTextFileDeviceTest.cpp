/*
 * Saves marked text values of report pages to a text file and compares its bytes for each file
 * type. AddValue gives a text the band and component numbers that decide its record and its place
 * there, and Print runs the whole job and returns the file's content. A handler can look at each
 * value and change it before it is written.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/devices/ppTextFileDevice.h"
#include "report/model/ppUtils.h"
#include "tests/report/devices/FileDeviceFixture.h"

namespace {

// All values share one position, so their order in the file can come only from the band and
// component numbers. Both save flags are needed: AddTwoPages adds texts with just one of them, and
// these must not show up.
TppDrawText* AddValue(TppPage& aPage, const std::string& aText, int32_t aBand, int32_t aComponent,
                      int32_t aSaveLength = 0, int aAlignment = 0) {
  TppDrawText* text = AddText(aPage, aText, 0, 0, 10000, aAlignment);
  text->SetBandSave(true);
  text->SetBandSaveNo(aBand);
  text->SetComponentSave(true);
  text->SetComponentSaveNo(aComponent);
  text->SetSaveLength(aSaveLength);
  return text;
}

class ppTextFileDevice : public TTempFolderTest {
protected:
  std::string Print(TppFileType aType) {
    device.SetTextFileType(aType);
    device.SetFileName(PathOf("out.txt"));
    device.SetPublisher(&publisher);
    device.RequestPages();
    return ReadFileBytes(PathOf("out.txt"));
  }

  // Two pages of two records of three values each, drawn out of order, and
  // texts that are not marked for saving.
  void AddTwoPages() {
    for (int no = 1; no <= 2; ++no) {
      TppPage& page = feeder.AddPage();
      const std::string p = std::to_string(no);
      AddValue(page, "b" + p, 2, 1);
      AddValue(page, "a" + p, 1, 1);
      AddValue(page, "x,y", 1, 3);
      AddValue(page, "say \"hi\"", 2, 3);
      AddValue(page, "\"q\"", 1, 2);
      AddValue(page, "7", 2, 2);
      AddText(page, "not saved", 0, 0, 1000)->SetBandSave(true);
      AddText(page, "nor this", 0, 0, 1000)->SetComponentSave(true);
    }
    feeder.AddPage();  // no marked texts: adds nothing
  }

  TppPublisher publisher;
  TPageFeeder feeder{publisher};
  TppTextFileDevice device;
};

// "x,y" is quoted for its comma and say "hi" for its blank; quotes inside a value are not doubled,
// and "q" gets none beyond its own. The report's last page is the empty one, so the last record
// still ends with a line break.
TEST_F(ppTextFileDevice, CommaRecordsQuoteValuesWithCommasOrBlanks) {
  AddTwoPages();
  EXPECT_EQ(Print(TppFileType::ftComma),
            "a1,\"q\",\"x,y\"\r\nb1,7,\"say \"hi\"\"\r\n"
            "a2,\"q\",\"x,y\"\r\nb2,7,\"say \"hi\"\"\r\n");
}

TEST_F(ppTextFileDevice, LastValuesOfTheReportEndWithoutLineEnd) {
  AddTwoPages();
  feeder.Pages.pop_back();  // now page 2 is the last page
  feeder.Pages.back()->SetLastPage(true);
  EXPECT_EQ(Print(TppFileType::ftTab),
            "a1\t\"q\"\tx,y\r\nb1\t7\tsay \"hi\"\r\n"
            "a2\t\"q\"\tx,y\r\nb2\t7\tsay \"hi\"");
}

// Alignment 1 pads 7 on the left to 3 places, ABCDE is cut to ABC, and the centred c gets one
// blank before and two after. The two Big5 characters take 4 bytes but only 3 fit, so the first is
// kept and a blank fills the third.
TEST_F(ppTextFileDevice, FixedLengthFitsEachValueToItsSaveLength) {
  TppPage& page = feeder.AddPage();
  AddValue(page, "7", 1, 1, 3, 1);
  AddValue(page, "ABCDE", 1, 2, 3);
  AddValue(page, "c", 1, 3, 4, 2);
  AddValue(page, "\xB3\x5C\xA5\x5C", 1, 4, 3);  // a Big5 character is never halved
  AddValue(page, "L", 2, 1, 2);
  EXPECT_EQ(Print(TppFileType::ftFixedLength), "  7ABC c  \xB3\x5C \r\nL ");
}

TEST_F(ppTextFileDevice, CustomRunsAllValuesTogether) {
  AddTwoPages();
  EXPECT_EQ(Print(TppFileType::ftCustom), "a1\"q\"x,yb17say \"hi\"a2\"q\"x,yb27say \"hi\"");
}

// What the save-text handler sees of each value, and a change it makes.
class TSaveTextLog : public TObject {
public:
  void SaveText(TObject* aSender, TObject* aField, std::string& aText) {
    auto* device = static_cast<TppTextFileDevice*>(aSender);
    std::string flags;
    for (bool flag : {device->GetFirstValueOfPage(), device->GetFirstValueOfRecord(), device->GetLastValueOfRecord(),
                      device->GetLastRecordOfPage(), device->GetFirstRecordOfFirstPage(),
                      device->GetLastRecordOfLastPage()})
      flags += flag ? '1' : '0';
    Calls.push_back(aText + ":" + flags + (aField == Field ? "" : "?"));
    // The change comes after the logging, so Calls holds the original text and the file the
    // bracketed one.
    aText = "<" + aText + ">";
  }
  TObject* Field = nullptr;
  std::vector<std::string> Calls;
};

// Each text is made of page, band and component number, so 121 is the first value of record 2 on
// page 1. The fourth flag comes up only with a page's last value (122 and 222), while the fifth
// and sixth hold for the whole record, as 111 with 112 and 221 with 222 show.
TEST_F(ppTextFileDevice, SaveTextHandlerSeesWhereEachValueStandsAndMayChangeIt) {
  TComponent field(nullptr);
  TSaveTextLog log;
  log.Field = &field;
  device.OnSaveText = TppSaveTextEvent(&log, &TSaveTextLog::SaveText);
  for (int no = 1; no <= 2; ++no) {
    TppPage& page = feeder.AddPage();
    for (int band = 1; band <= 2; ++band)
      for (int component = 1; component <= 2; ++component)
        AddValue(page, std::to_string(no) + std::to_string(band) + std::to_string(component), band, component)
            ->SetTextComponent(&field);
  }

  EXPECT_EQ(Print(TppFileType::ftComma), "<111>,<112>\r\n<121>,<122>\r\n<211>,<212>\r\n<221>,<222>");
  EXPECT_EQ(log.Calls, (std::vector<std::string>{"111:110010", "112:001010", "121:010000", "122:001100",
                                                 "211:110000", "212:001000", "221:010001", "222:001101"}));
  EXPECT_EQ(device.GetRecordCount(), 0);  // reset when the job ends
}

TEST_F(ppTextFileDevice, TheProducerSetsTheFileTypeByNameExceptWhileBusy) {
  ppSetOrdPropValue(&device, "TextFileType", static_cast<int>(TppFileType::ftTab));
  EXPECT_EQ(device.GetTextFileType(), TppFileType::ftTab);
  // No file name is set, so the job must run without creating a file. It only has to make the
  // device busy, and the type set meanwhile is ignored without an error.
  device.SetCreateFile(false);
  device.StartJob();
  device.SetTextFileType(TppFileType::ftCustom);
  EXPECT_EQ(device.GetTextFileType(), TppFileType::ftTab);
  device.EndJob();
}

}  // namespace
