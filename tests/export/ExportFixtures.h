#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "export/ExtraDevice.h"
#include "tests/report/devices/FileDeviceFixture.h"

// Occurrences of aPart in aText.
inline size_t CountOf(const std::string& aText, const std::string& aPart) {
  size_t count = 0;
  for (size_t at = aText.find(aPart); at != std::string::npos; at = aText.find(aPart, at + 1)) ++count;
  return count;
}

// The picture becomes a red 20 x 10 bitmap, a stamp of a bill.
inline void SetRedStamp(TPicture& aPicture) {
  TBitmap stamp(20, 10, TPixelFormat::pf24bit);
  stamp.Canvas().Brush().SetColor(clRed);
  stamp.Canvas().FillRect(TRect{0, 0, 20, 10});
  aPicture.SetGraphic(&stamp);
}

// Rich text of a given RTF and plain text, drawn as a black bar along the top of its box.
class TFixedRichText : public TExtraCustomRichEdit {
public:
  TFixedRichText(std::string aRTF, std::string aPlainText)
      : TExtraCustomRichEdit(nullptr), FRTF(std::move(aRTF)), FPlainText(std::move(aPlainText)) {}
  void PlainText(std::string& S) override { S = FPlainText; }
  void RTFText(std::string& S) override { S = FRTF; }
  void DrawTo(TBitmap*, TCanvas& C, int32_t, bool, TRect& R) override {
    C.Brush().SetColor(clBlack);
    C.FillRect(TRect{R.Left, R.Top, R.Right, R.Top + 3});
  }

private:
  std::string FRTF, FPlainText;
};

// A temporary folder, with the export devices in the registry while the test runs.
class TExportDevicesTest : public TTempFolderTest {
protected:
  void SetUp() override {
    TTempFolderTest::SetUp();
    ppRegisterExportDevices();
  }
  void TearDown() override {
    ppUnregisterExportDevices();
    TTempFolderTest::TearDown();
  }

  // Prints the publisher's pages through the registered device of that name into the file.
  void PrintTo(const std::string& aDeviceName, TppPublisher& aPublisher, const std::string& aFileName) {
    const TClassInfo* deviceClass = ppDeviceClassForName(aDeviceName);
    ASSERT_NE(deviceClass, nullptr) << aDeviceName;
    std::unique_ptr<TObject> object(deviceClass->Create(nullptr));
    auto& device = dynamic_cast<TExtraDevice&>(*object);
    device.SetFileName(aFileName);
    device.SetPublisher(&aPublisher);
    device.RequestPages();
  }
};

// A format writer on a memory stream, fed items by hand.
template <class Format>
class TWriterTest : public ::testing::Test {
protected:
  void Start() {
    writer.Stream = &stream;
    writer.StartDocument();
  }
  // A text in Arial 10, black, 4 mm high.
  TReportTextItem* Text(const std::string& aText, int32_t aLeft, int32_t aTop, int32_t aWidth = 15000) {
    TReportTextItem* item = writer.AddTextItem(aTop, aLeft, aWidth, 4000);
    item->Text = aText;
    item->Font.SetName("Arial");
    item->Font.SetSize(10);
    item->Font.SetColor(clBlack);
    return item;
  }
  // A rich-text item of 50 x 20 mm.
  TReportRichTextItem* RichText(const std::string& aRTF, const std::string& aPlainText, int32_t aLeft, int32_t aTop) {
    TReportRichTextItem* item = writer.AddRichTextItem(aTop, aLeft, 50000, 20000);
    item->RichEdit = std::make_unique<TFixedRichText>(aRTF, aPlainText);
    return item;
  }
  void Page() {
    writer.StartPage();
    writer.EndPage();
  }
  std::string Finish() {
    writer.EndDocument();
    return StreamBytes(stream);
  }

  TMemoryStream stream;
  Format writer;
};
