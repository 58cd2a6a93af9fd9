#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "export/ExtraOptions.h"
#include "export/ReportItems.h"
#include "platform/core/Streams.h"
#include "platform/graphics/Bitmap.h"

// One image written in a document, for finding repeats.
struct TImageCRC {
  std::string FileName;
  uint32_t Checksum = 0;
};

using TReportItemList = std::vector<std::unique_ptr<TReportItem>>;

// Base of the format writers: the document and page lifecycle the export
// device drives, the current page's items with their filtering and measuring,
// row grouping, and rendering helpers shared by several writers.
class TExtraFormat {
public:
  TExtraFormat();
  virtual ~TExtraFormat();
  TExtraFormat(const TExtraFormat&) = delete;
  TExtraFormat& operator=(const TExtraFormat&) = delete;

  // Appends the bytes to Stream.
  virtual void WriteText(const std::string& aText);
  // One page's items, or one row group; dropped items (Kind 0) are in the list.
  virtual void WriteItems(const std::vector<TReportItem*>& aItems);
  virtual void StartDocument();
  virtual void EndDocument();
  // The document will not be finished (a cancelled or failed job): files the
  // writer made of its own go.
  virtual void CancelDocument() {}
  virtual void StartPage();
  // Filters, measures and writes the items, then frees them.
  virtual void EndPage();
  virtual std::string DefaultExtension() const { return std::string(); }

  void WriteBuffered(const std::string& aText);
  void WriteBuffer(TMemoryStream& aBuffer);

  TReportTextItem* AddTextItem(int32_t aTop, int32_t aLeft, int32_t aWidth, int32_t aHeight);
  TReportImageItem* AddImageItem(int32_t aTop, int32_t aLeft, int32_t aWidth, int32_t aHeight);
  TReportLineItem* AddLineItem(int32_t aTop, int32_t aLeft, int32_t aWidth, int32_t aHeight);
  TReportShapeItem* AddShapeItem(int32_t aTop, int32_t aLeft, int32_t aWidth, int32_t aHeight);
  TReportRichTextItem* AddRichTextItem(int32_t aTop, int32_t aLeft, int32_t aWidth, int32_t aHeight);

  void ProcessItems();
  void FilterItems();
  static void MeasureText(TReportTextItem& aItem);
  static void MeasureLine(TReportLineItem& aItem);
  void WriteRowGroups();

  static void DrawLine(TCanvas& aCanvas, const TReportLineItem& aItem, const TRect& aRect);
  static void DrawShape(TCanvas& aCanvas, const TReportShapeItem& aItem, const TRect& aRect);
  // The output bitmap may be none (a metafile page) unless the picture is drawn at its natural size.
  static void RenderImage(TBitmap* aBitmap, TCanvas& aCanvas, int32_t aPixelsPerInch, TPixelFormat aFormat,
                          bool aNaturalSize, bool aNaturalRect, bool aAdoptFormat, const TRect& aRect,
                          TReportImageItem& aItem);
  // The item's rich text drawn into aRect (its RichEdit's DrawTo).
  static void DrawRichText(TBitmap* aBitmap, TCanvas& aCanvas, int32_t aPixelsPerInch, bool aResize, TRect& aRect,
                           TReportRichTextItem& aItem);
  static void RenderTextBitmap(TBitmap& aBitmap, const TReportTextItem& aItem, int32_t aPixelsPerInch,
                               const TRect& aRect);
  // Writes the bitmap as a JPEG side file named after FileName (or "IMG"), once per distinct image.
  std::string SaveImageFile(TBitmap& aBitmap, bool aUseTextFileName);
  // The index of an earlier identical image, else records this one and gives -1.
  int FindImage(const TGraphic& aGraphic, const std::string& aName, bool aIsBitmap);
  // The image checksum: reflected CRC-32 with the register starting at 0.
  uint32_t StreamCRC(const std::string& aBytes) const;

  TExtraGlobalOptions GlobalOptions;
  std::string FileName;
  TPageInfo PageInfo;
  TReportItemList Items;
  int32_t RowIndex = 0;
  int32_t ColumnIndex = 0;
  int32_t PageCount = 0;
  int32_t ImageCount = 0;
  uint8_t OutputKind = 0;
  bool RowGrouping = false;
  TStream* Stream = nullptr;
  std::unique_ptr<TMemoryStream> Buffer;
  std::vector<TImageCRC> ImageCRCs;
  TReportExportTypes ItemsToExport = AllExportTypes;
  std::array<uint32_t, 256> CRCTable{};

private:
  template <class Item>
  Item* AddItem(uint8_t aKind, int32_t aTop, int32_t aLeft, int32_t aWidth, int32_t aHeight);
};
