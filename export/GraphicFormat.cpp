/*
 * Draws each report page onto a canvas and stores it as a picture whose type follows from the
 * file's extension. StartPage prepares a white bitmap or a recording metafile, WriteItems draws
 * the items onto whichever of the two exists, and EndPage stores the result. TIFF pages go into
 * one image on the device's stream, while the other types write a pending file per page. Those
 * files are collected and committed only in EndDocument.
 */
#include "export/GraphicFormat.h"

#include <algorithm>
#include <fstream>

#include "export/EnhMetafileFile.h"
#include "export/ExtraUtils.h"
#include "platform/core/Exception.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Jpeg.h"


TGraphicFormat::TGraphicFormat() = default;
TGraphicFormat::~TGraphicFormat() = default;

void TGraphicFormat::StartDocument() {
  TExtraFormat::StartDocument();
  FOptions.AssignFrom(GlobalOptions.Graphic.get());
  ItemsToExport = FOptions.ItemsToExport;
  // Upper case makes the comparisons below ignore case; the same text also ends the IMG page
  // names.
  FExtension = UpperCase(FileExtension(FileName));
  if (FExtension == ".TIF" || FExtension == ".TIFF")
    OutputKind = itTIFF;
  else if (FExtension == ".JPG" || FExtension == ".JPEG")
    OutputKind = itJPEG;
  else if (FExtension == ".EMF" || FExtension == ".WMF")
    OutputKind = itMetafile;
  else
    OutputKind = itBMP;
  if (OutputKind == itTIFF) {
    FTIFF = std::make_unique<TTIFImage>(*Stream);
    FTIFF->GrayScale = FOptions.GrayScale;
    FTIFF->PixelsPerInch = FOptions.PixelsPerInch;
  }
}

void TGraphicFormat::EndDocument() {
  if (FTIFF) {
    // The directories complete the file; a document without pages is refused.
    std::unique_ptr<TTIFImage> tiff = std::move(FTIFF);
    // Ownership has already moved to the local pointer, so FTIFF is empty even if Finish throws.
    tiff->Finish();
  }
  FBitmap.reset();
  for (const std::unique_ptr<TPendingFile>& file : FPageFiles) {
    try {
      file->Commit();
    } catch (const EStreamError&) {
      // The message names the final file and not the temporary one.
      throw Exception("File Error: " + file->FileName());
    }
  }
  FPageFiles.clear();
  TExtraFormat::EndDocument();
}

// Pending files are dropped without a Commit, so those pages don't appear under their names.
void TGraphicFormat::CancelDocument() {
  FTIFF.reset();
  FPageFiles.clear();
}

void TGraphicFormat::StartPage() {
  TExtraFormat::StartPage();
  const int32_t width = MicronsToPixels(PageInfo.Width, FOptions.PixelsPerInch);
  const int32_t height = MicronsToPixels(PageInfo.Height, FOptions.PixelsPerInch);
  if (OutputKind == itMetafile) {
    FMetafile = std::make_unique<TMetafile>();
    FMetafile->SetWidth(width);
    FMetafile->SetHeight(height);
    // The canvas records into *FMetafile and must therefore be destroyed before it.
    FMetafileCanvas = std::make_unique<TMetafileCanvas>(*FMetafile, FOptions.PixelsPerInch, FOptions.PixelsPerInch);
    return;
  }
  // GrayScale overrides the chosen pixel format with 24 bits; the TIFF and JPEG objects get the
  // grey setting separately.
  const TPixelFormat format = FOptions.GrayScale ? TPixelFormat::pf24bit : FOptions.PixelFormat;
  // Pages of one size share the bitmap: a fresh one costs a conversion of every pixel.
  if (!FBitmap || FBitmap->GetWidth() != width || FBitmap->GetHeight() != height) {
    FBitmap = std::make_unique<TBitmap>(width, height, format);
    FBitmap->SetPixelsPerInch(FOptions.PixelsPerInch, FOptions.PixelsPerInch);
  }
  // A reused bitmap still holds the previous page, so it's cleared for every page.
  FillWhite(*FBitmap);
}

// The metafile canvas exists only from StartPage until the page is saved or fails; otherwise
// StartPage must have made FBitmap.
TCanvas& TGraphicFormat::PageCanvas() { return FMetafileCanvas ? static_cast<TCanvas&>(*FMetafileCanvas) : FBitmap->Canvas(); }

void TGraphicFormat::WriteItems(const std::vector<TReportItem*>& aItems) {
  const int32_t ppi = FOptions.PixelsPerInch;
  TCanvas& canvas = PageCanvas();
  for (TReportItem* item : aItems) {
    const int32_t x = MicronsToPixels(item->Left, ppi), y = MicronsToPixels(item->Top, ppi);
    // Sizes are rounded apart from positions, so items of equal width come out equally wide
    // wherever they stand.
    TRect rect{x, y, x + MicronsToPixels(item->Width, ppi), y + MicronsToPixels(item->Height, ppi)};
    switch (item->Kind) {
      case ikImage:
      case ikBarCode:
        // FBitmap is null when recording a metafile, so the bitmap argument can be null here and
        // for rich text.
        RenderImage(FBitmap.get(), canvas, ppi, FOptions.PixelFormat, false, false, false, rect,
                    static_cast<TReportImageItem&>(*item));
        break;
      case ikShape: {
        auto& shape = static_cast<TReportShapeItem&>(*item);
        shape.Pen.SetWidth(static_cast<int32_t>(static_cast<int64_t>(shape.Pen.GetWidth()) * ppi / ScreenPixelsPerInch));
        DrawShape(canvas, shape, rect);
        break;
      }
      case ikLine: DrawLine(canvas, static_cast<TReportLineItem&>(*item), rect); break;
      case ikRichText:
        DrawRichText(FBitmap.get(), canvas, ppi, false, rect, static_cast<TReportRichTextItem&>(*item));
        break;
      case ikText:
      // Check boxes take the text path and so must be TReportTextItem objects as well.
      case ikCheckBox: DrawText(canvas, static_cast<TReportTextItem&>(*item), rect); break;
      default: break;
    }
  }
}

void TGraphicFormat::DrawText(TCanvas& aCanvas, TReportTextItem& aItem, TRect aRect) {
  aCanvas.Brush().SetColor(clWhite);
  // One-bit pages get a solid white ground behind transparent text; other formats let what lies
  // below show through.
  aCanvas.Brush().SetStyle(FOptions.PixelFormat == TPixelFormat::pf1bit ? TBrushStyle::bsSolid : TBrushStyle::bsClear);
  aCanvas.Font().Assign(&aItem.Font);
  aCanvas.Font().SetPixelsPerInch(FOptions.PixelsPerInch);
  // Given again after the resolution, so that the point size applies at the output's pixels per
  // inch.
  aCanvas.Font().SetSize(aItem.Font.GetSize());
  if (!aItem.Transparent) {
    aCanvas.Brush().SetColor(aItem.Color);
    aCanvas.Brush().SetStyle(TBrushStyle::bsSolid);
  }
  // DT_NOPREFIX draws & as it stands instead of underlining the next character.
  uint32_t flags = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
  if (aItem.Alignment == 2) flags |= DT_RIGHT;
  if (aItem.Alignment == 1) flags |= DT_CENTER;
  std::string text;
  if (aItem.IsMemo || aItem.WordWrap) {
    text = aItem.WrappedText.Text();
  } else {
    text = aItem.Text;
    flags |= DT_SINGLELINE;
  }
  // DT_CALCRECT only measures and fits the local rectangle to the text, so the text isn't cut at
  // the item's edge. Centred and right-aligned text needs the original edges and skips this.
  if (aItem.AutoSize && aItem.Alignment == 0) aCanvas.DrawText(text, aRect, flags | DT_CALCRECT);
  aCanvas.DrawText(text, aRect, flags);
  aCanvas.Brush().SetColor(clWhite);
  aCanvas.Brush().SetStyle(TBrushStyle::bsClear);
}

std::string TGraphicFormat::PageFileName() const {
  // For page 3 of /out/rpt.jpg this gives /out/rpt0003.jpg or /out/IMG0003.JPG.
  return NumberedFileName(FOptions.UseTextFileName ? FileName : FileFolder(FileName) + "IMG" + FExtension, PageCount,
                          true);
}

void TGraphicFormat::EndPage() {
  TExtraFormat::EndPage();
  try {
    SavePage();
  } catch (...) {
    // The canvas goes first because it refers to the metafile; left in place, PageCanvas would go
    // on choosing it.
    FMetafileCanvas.reset();
    FMetafile.reset();
    throw;
  }
  FMetafile.reset();
}

void TGraphicFormat::SavePage() {
  if (OutputKind == itTIFF) return FTIFF->AddPage(*FBitmap);
  const std::string name = PageFileName();
  try {
    auto file = std::make_unique<TPendingFile>(name);
    const std::string& temp = file->TempName();
    // Only the pointer moves; the pending file stays at its address, so temp remains valid.
    FPageFiles.push_back(std::move(file));
    switch (OutputKind) {
      case itMetafile: {
        FMetafileCanvas.reset();  // completes the recording
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        SaveEnhancedMetafile(*FMetafile, out);
        // Buffered data may be written only on closing, so the state is checked afterwards.
        out.close();
        if (!out) throw Exception(name);
        break;
      }
      case itJPEG: {
        TJPEGImage jpeg;
        jpeg.SetGrayscale(FOptions.GrayScale);
        jpeg.Assign(FBitmap.get());
        jpeg.SaveToFile(temp);
        break;
      }
      default: FBitmap->SaveToFile(temp); break;
    }
  } catch (const std::exception&) {
    // Replaces whatever was thrown above, including the bare name from the metafile branch, with
    // one uniform message.
    throw Exception("File Error: " + name);
  }
}
