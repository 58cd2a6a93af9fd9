#pragma once
#include <memory>
#include <string>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"

// A metafile: a recorded list of drawing operations, played back stretched onto any
// canvas (bitmap, screen or printer) without losing resolution. Its size is in pixels
// of the reference device it was recorded for.
class TMetafile : public TGraphic {
  DECLARE_CLASSINFO()
public:
  TMetafile();
  TMetafile(const TMetafile& other);
  ~TMetafile() override;
  TMetafile& operator=(const TMetafile&) = delete;
  std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TMetafile>(*this); }
  using TPersistent::Assign;
  void Assign(const TPersistent* source) override;
  void Clear();

  bool Empty() const override { return !FRecorded; }
  int32_t GetWidth() const override { return FWidth; }
  int32_t GetHeight() const override { return FHeight; }
  void SetWidth(int32_t value) override { FWidth = value; }
  void SetHeight(int32_t value) override { FHeight = value; }
  // Size in hundredths of a millimetre, from the pixels at the reference resolution.
  int32_t GetMMWidth() const;
  int32_t GetMMHeight() const;
  bool GetEnhanced() const { return FEnhanced; }
  void SetEnhanced(bool value) { FEnhanced = value; }
  std::string Description;
  std::string CreatedBy;

  // The recorded drawing list (for writers of metafile files).
  const TCanvasRecords& Records() const { return FRecords; }

  // Metafile files of the platform are not read here: a clear EInvalidGraphic.
  void LoadFromStream(std::istream& stream) override;
  void SaveToStream(std::ostream& stream) const override;

protected:
  void Draw(TCanvas& canvas, const TRect& rect) override;

private:
  friend class TMetafileCanvas;
  TCanvasRecords FRecords;
  bool FRecorded = false;
  int32_t FWidth = 0, FHeight = 0;
  int32_t FPpiX = ScreenPixelsPerInch, FPpiY = ScreenPixelsPerInch;
  bool FEnhanced = true;
};

// Records drawing into a metafile; the metafile holds the drawing once the canvas is gone.
// Text is measured and sized for the reference resolution.
class TMetafileCanvas : public TCanvas {
public:
  TMetafileCanvas(TMetafile& metafile, int32_t referencePpiX = ScreenPixelsPerInch,
                  int32_t referencePpiY = ScreenPixelsPerInch);
  ~TMetafileCanvas() override;

private:
  TMetafile& FMetafile;
  TCanvasRecords FRecords;
};
