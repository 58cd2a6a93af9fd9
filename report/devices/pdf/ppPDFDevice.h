#pragma once
#include <memory>
#include <string>

#include "platform/core/Streams.h"
#include "report/devices/ppFileDevice.h"
#include "report/model/ppSettings.h"

class TppPDFCatalog;
class TppPDFContent;
class TppPDFInfo;
class TppPDFPageWriter;
class TppPDFPageTree;
class TppPDFRendererManager;
class TppPDFXref;
class TppPrinter;

// Writes the pages of a job as one PDF 1.3 file: a compressed content stream and a page object
// per page as it arrives, the page tree, images, fonts and cross-reference table at the end.
class TppPDFDevice : public TppFileDevice {
  DECLARE_CLASSINFO()
public:
  explicit TppPDFDevice(TComponent* aOwner = nullptr);
  ~TppPDFDevice() override;

  static std::string DeviceName() { return "PDF"; }
  std::string GetDeviceName() const override { return DeviceName(); }
  // Releases the file and removes it; the device is left idle.
  void CancelJob() override;
  void EndJob() override;
  void StartJob() override;
  static std::string DefaultExt() { return "pdf"; }
  static std::string DefaultExtFilter() { return "PDF files|*.pdf"; }
  static std::string DeviceDescription(int) { return "PDF File"; }

  bool DrawText(const TppDrawText& aCommand) override;
  bool DrawShape(const TppDrawShape& aCommand) override;
  bool DrawLine(const TppDrawLine& aCommand) override;
  bool DrawImage(const TppDrawImage& aCommand) override;
  bool DrawBarCode(const TppDrawBarCode& aCommand) override;
  bool Draw2DBarCode(const TppDraw2DBarCode& aCommand) override;
  // The outline has no place in the file.
  bool DrawOutline(const TppOutlineDrawCommand&) override { return true; }
  // A command of a kind without a hook of its own is drawn by the renderer of its class.
  bool Draw(TppDrawCommand* aDrawCommand) override;

  TppPDFSettings* GetPDFSettings() const { return FPDFSettings.get(); }
  // Copies the settings.
  void SetPDFSettings(TppPDFSettings* aValue) { FPDFSettings->Assign(aValue); }
  // Renders one command of the current page: False when no renderer serves its class.
  bool RenderDrawCommand(const TppDrawCommand& aCommand);
  // Asks the desktop to open the file with its viewer; True when it could be asked.
  static bool OpenFile(const std::string& aFileName, const std::string& aDirectory);

protected:
  void WritePage(TppPage* aPage) override;

private:
  void WriteTrailer();

  // Freed in the reverse order: pages on their way, renderers, object table, file buffer,
  // settings, printer.
  std::unique_ptr<TppPrinter> FPrinter;
  std::unique_ptr<TppPDFSettings> FPDFSettings;
  // The job's stream, written in blocks: a page is a few hundred small writes.
  std::unique_ptr<TBufferedWriteStream> FFile;
  std::unique_ptr<TppPDFXref> FXref;
  std::unique_ptr<TppPDFRendererManager> FRendererManager;
  std::unique_ptr<TppPDFPageWriter> FPageWriter;
  TppPDFInfo* FInfo = nullptr;
  TppPDFCatalog* FCatalog = nullptr;
  TppPDFPageTree* FPageTree = nullptr;
  TMemoryStream* FPageBuffer = nullptr;  // the current page's, while it is drawn
  double FPageHeight = 0;
};

// Enters "PDF" and the renderers in their registries, and takes them out again.
void ppRegisterPDFDevice();
void ppUnregisterPDFDevice();
