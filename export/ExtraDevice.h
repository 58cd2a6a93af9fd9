#pragma once
#include <memory>
#include <string>

#include "export/ExtraFormat.h"
#include "report/devices/ppFileDevice.h"

// Base of the export devices: turns each received page into report items
// and hands them to the device's format writer.
class TExtraDevice : public TppFileDevice {
  DECLARE_CLASSINFO()
public:
  explicit TExtraDevice(TComponent* aOwner = nullptr);
  ~TExtraDevice() override;

  void StartJob() override;
  void ReceivePage(TppPage* aPage) override;
  // A writer that fails to finish leaves no file, and neither does a cancelled job.
  void EndJob() override;
  void CancelJob() override;

  // Makes the writer's items of the page's draw commands; True when one was made.
  bool ConvertPage(TppPage& aPage);
  // Each kind of command becomes the writer's item of that kind.
  bool DrawText(const TppDrawText& aText) override;
  bool DrawMemoText(const TppDrawText& aText) override;
  bool DrawShape(const TppDrawShape& aShape) override;
  bool DrawLine(const TppDrawLine& aLine) override;
  bool DrawImage(const TppDrawImage& aImage) override;
  bool DrawBarCode(const TppDrawBarCode& aBarCode) override;
  bool Draw2DBarCode(const TppDraw2DBarCode& aBarCode) override;
  bool DrawRichText(const TppDrawRichText& aRichText) override;

  TExtraFormat* GetWriter() const { return FWriter.get(); }
  TppPage* GetCurrentPage() const { return FCurrentPage; }

protected:
  // Converts the page and has the writer write it; a page without items writes nothing.
  void WritePage(TppPage* aPage) override;
  void SetWriter(std::unique_ptr<TExtraFormat> aWriter) { FWriter = std::move(aWriter); }
  // EndJob that makes no file of the device's own when the writer wrote its pages elsewhere.
  void EndJobRemovingEmptyFile();

private:
  // The class-level description, for the refusal of a format without a writer.
  virtual std::string Description() const = 0;
  // The writer's end of the document; when that fails, the job ends without a file.
  void FinishDocument();
  void FillPageInfo(const TppPage& aPage);

  TppPage* FCurrentPage = nullptr;
  std::unique_ptr<TExtraFormat> FWriter;
  bool FDocumentStarted = false;
};

// The integer published property "Angle" of the object, 0 when its class has none.
int32_t GetAngle(const TObject& aObject);
// The item's picture becomes the barcode drawn black on white at the shared printer's resolution.
void RenderBarCode(TReportImageItem& aItem, const TppDrawBarCode& aBarCode);
// A 2-D symbol as a black-and-white picture of the command's size at the printer's resolution.
void Render2DBarCode(TReportImageItem& aItem, const TppDraw2DBarCode& aBarCode);

#define EXTRA_DEVICE_CLASS(Class, Parent, Name, Ext, Filter, Text) \
  class Class : public Parent {                                  \
    DECLARE_CLASSINFO()                                          \
  public:                                                        \
    explicit Class(TComponent* aOwner = nullptr);                \
    static std::string DeviceName() { return Name; }             \
    static std::string DefaultExt() { return Ext; }              \
    static std::string DefaultExtFilter() { return Filter; }     \
    static std::string DeviceDescription(int) { return Text; }   \
    std::string GetDeviceName() const override { return Name; }  \
                                                                 \
  private:                                                       \
    std::string Description() const override { return Text; }    \
  };

EXTRA_DEVICE_CLASS(TWK1Device, TExtraDevice, "LotusFile", "WK1", "123 files|*.WK1|All files|*.*", "Lotus File")
EXTRA_DEVICE_CLASS(TWQ1Device, TExtraDevice, "QuattroFile", "WQ1", "Quattro files|*.WQ1|All files|*.*", "Quattro File")
EXTRA_DEVICE_CLASS(TXLSDevice, TExtraDevice, "ExcelFile", "XLS", "Excel files|*.XLS|All files|*.*", "Excel File")
EXTRA_DEVICE_CLASS(TRTFDevice, TExtraDevice, "RTFFile", "RTF", "RTF files|*.RTF|All files|*.*", "RTF File")
EXTRA_DEVICE_CLASS(TPDFDevice, TExtraDevice, "PDFFile", "PDF", "PDF files|*.PDF|All files|*.*", "PDF File")
EXTRA_DEVICE_CLASS(TPRNDevice, TExtraDevice, "PrinterFile", "PRN", "Printer File|*.PRN|All files|*.*", "Printer File")

// Writes one numbered picture file per page, or one multi-page TIFF.
class TGraphicDevice : public TExtraDevice {
  DECLARE_CLASSINFO()
public:
  explicit TGraphicDevice(TComponent* aOwner = nullptr);
  static std::string DeviceName() { return "GraphicFile"; }
  static std::string DefaultExt() { return "BMP"; }
  static std::string DefaultExtFilter() { return "BMP files|*.BMP|JPEG files|*.JPG|TIFF files|*.TIF|WMF files|*.WMF"; }
  static std::string DeviceDescription(int) { return "Graphic File"; }
  std::string GetDeviceName() const override { return DeviceName(); }
  void EndJob() override { EndJobRemovingEmptyFile(); }

private:
  std::string Description() const override { return DeviceDescription(0); }
};

class THTMLDevice : public TExtraDevice {
  DECLARE_CLASSINFO()
public:
  explicit THTMLDevice(TComponent* aOwner = nullptr);
  static std::string DeviceName() { return "HTMLFile"; }
  static std::string DefaultExt() { return "HTM"; }
  static std::string DefaultExtFilter() { return "HTML files|*.HTM|All files|*.*"; }
  static std::string DeviceDescription(int) { return "HTML File"; }
  std::string GetDeviceName() const override { return DeviceName(); }
  void EndJob() override { EndJobRemovingEmptyFile(); }

private:
  std::string Description() const override { return DeviceDescription(0); }
};

class TXHTMLDevice : public THTMLDevice {
  DECLARE_CLASSINFO()
public:
  explicit TXHTMLDevice(TComponent* aOwner = nullptr);
  static std::string DeviceName() { return "XHTMLFile"; }
  static std::string DefaultExtFilter() { return "XHTML files|*.HTM|All files|*.*"; }
  static std::string DeviceDescription(int) { return "XHTML File"; }
  std::string GetDeviceName() const override { return DeviceName(); }

private:
  std::string Description() const override { return DeviceDescription(0); }
};

#undef EXTRA_DEVICE_CLASS

// Enters the nine export devices in the device registry and takes them out
// again; the program calls these at start-up and exit.
void ppRegisterExportDevices();
void ppUnregisterExportDevices();
