#pragma once
#include <memory>
#include <string>
#include <vector>

#include "export/ExtraFormat.h"
#include "export/TIFImage.h"
#include "platform/core/PendingFile.h"
#include "platform/graphics/Metafile.h"

// Image types of the graphic writer (its OutputKind).
enum : uint8_t { itTIFF = 4, itBMP = 5, itJPEG = 6, itMetafile = 7 };

// Renders every page into a picture: a BMP or JPEG file per page, an enhanced
// metafile per page, or one page of a multi-page TIFF in the device's own file.
class TGraphicFormat : public TExtraFormat {
public:
  TGraphicFormat();
  ~TGraphicFormat() override;

  void StartDocument() override;
  // The page files appear under their names only here, all at once.
  void EndDocument() override;
  void CancelDocument() override;
  void StartPage() override;
  void EndPage() override;
  void WriteItems(const std::vector<TReportItem*>& aItems) override;
  std::string DefaultExtension() const override { return "BMP"; }

  const TGraphicFormatOptions& Options() const { return FOptions; }
  // The file of the page being ended (not used for TIFF).
  std::string PageFileName() const;

private:
  TCanvas& PageCanvas();
  void DrawText(TCanvas& aCanvas, TReportTextItem& aItem, TRect aRect);
  void SavePage();

  TGraphicFormatOptions FOptions;
  std::string FExtension;
  std::unique_ptr<TBitmap> FBitmap;
  std::unique_ptr<TMetafile> FMetafile;
  std::unique_ptr<TMetafileCanvas> FMetafileCanvas;
  std::unique_ptr<TTIFImage> FTIFF;
  std::vector<std::unique_ptr<TPendingFile>> FPageFiles;
};
