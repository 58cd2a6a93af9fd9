#pragma once
#include <memory>
#include <string>

#include "report/model/ppPrinter.h"
#include "report/page/ppDevice.h"

class TppBorder;
class TppDrawRichText;

using TppPrintPageEvent = TEvent<void(TObject* Sender, TObject* aPage)>;

// Prints the pages the publisher broadcasts on its own printer: one print
// document per job, a printer page per received page (with the page's own
// setup), copies made per page, by collated passes over the whole report or by
// the printer itself, and the page status in the cancel dialog. Commands are
// drawn in printer pixels from the sheet's physical corner.
class TppPrinterDevice : public TppRasterDevice {
  DECLARE_CLASSINFO()
public:
  explicit TppPrinterDevice(TComponent* aOwner = nullptr);
  ~TppPrinterDevice() override;

  static std::string DeviceName() { return "Printer"; }
  std::string GetDeviceName() const override { return DeviceName(); }
  void StartJob() override;
  void ReceivePage(TppPage* aPage) override;
  void EndJob() override;
  void CancelJob() override;
  bool Draw(TppDrawCommand* aDrawCommand) override;

  bool DrawText(const TppDrawText& aCommand) override;
  bool DrawMemoText(const TppDrawText& aCommand) override;
  bool DrawShape(const TppDrawShape& aCommand) override;
  bool DrawLine(const TppDrawLine& aCommand) override;
  bool DrawImage(const TppDrawImage& aCommand) override;
  bool DrawBarCode(const TppDrawBarCode& aCommand) override;
  bool Draw2DBarCode(const TppDraw2DBarCode& aCommand) override;
  bool DrawRichText(const TppDrawRichText& aCommand) override;

  // True when no further collated pass is needed; otherwise starts the next pass.
  virtual bool CopiesComplete();
  virtual void DrawBitmap(const TppDrawImage& aCommand);
  virtual void DrawMetafile(const TppDrawImage& aCommand);
  virtual void DrawGraphicDirect(const TppDrawImage& aCommand);

  // The device rectangle of a command in printer pixels, moved by the page origin.
  TRect CalcDeviceRect(const TppDrawCommand& aCommand) const;
  // Draws the command's border around the rectangle.
  void DrawBorder(const TppDrawCommand& aCommand, const TRect& aRect);

  TppPrinter* GetPrinter() const { return FPrinter.get(); }
  bool GetBeginsDocument() const { return FBeginsDocument; }
  void SetBeginsDocument(bool aValue) { FBeginsDocument = aValue; }
  bool GetEndsDocument() const { return FEndsDocument; }
  void SetEndsDocument(bool aValue) { FEndsDocument = aValue; }
  TPoint GetPageOrigin() const { return FPageOrigin; }

  TppPrintPageEvent AfterPrintPage;
  TppPrintPageEvent BeforePrintPage;

protected:
  void StartPrinterPage(TppPage* aPage);
  void EndPrinterPage(TppPage* aPage);
  void ShowPageStatus(TppPage* aPage);

private:
  TCanvas& Canvas() const;
  int32_t ToPixels(int32_t aMicrons, int aDirection) const;
  int32_t ScreenToPixels(int32_t aScreenPixels, int aDirection) const;
  // Line thickness of a weight along the horizontal (vertical strokes) and vertical resolution.
  TPoint Thickness(float aWeight) const;
  TRect PlacePicture(const TppDrawImage& aCommand, TGraphic& aGraphic) const;
  void SelectFont(const TppDrawText& aCommand);
  void DrawPlainText(const TppDrawText& aCommand);
  void DrawRotatedText(const TppDrawText& aCommand);
  TPoint Resolution() const { return FResolution; }

  TppPrinterCanvas* FCanvas = nullptr;
  int FCopyPassesLeft = 1;
  int32_t FLastPageNo = 0;
  bool FFirstPage = true;
  bool FEndsDocument = true;
  TPoint FPageOrigin{0, 0};
  std::unique_ptr<TppPrinter> FPrinter;
  bool FBeginsDocument = true;
  TPoint FResolution{0, 0};
};

// Enters "Printer" in the device registry and takes it out again.
void ppRegisterPrinterDevice();
void ppUnregisterPrinterDevice();
