/*
 * Keeps a picture as a list of drawing records instead of pixels. A TMetafileCanvas collects the
 * records in a list of its own and hands them to the metafile when it is destroyed, together with
 * its resolution and, if needed, a size. Drawing replays the list onto another canvas. Loading
 * from and saving to a stream always raise an exception.
 */
#include "platform/graphics/Metafile.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>

IMPLEMENT_CLASSINFO(TMetafile, (TClassInfo::Define<TMetafile, TGraphic>("TMetafile")))

TMetafile::TMetafile() = default;

TMetafile::TMetafile(const TMetafile& other)
    : TGraphic(), Description(other.Description), CreatedBy(other.CreatedBy), FRecords(other.FRecords),
      FRecorded(other.FRecorded), FWidth(other.FWidth), FHeight(other.FHeight), FPpiX(other.FPpiX),
      FPpiY(other.FPpiY), FEnhanced(other.FEnhanced) {}

TMetafile::~TMetafile() = default;

// The size and resolution stay, so a canvas opened afterwards keeps that size instead of measuring
// its drawing.
void TMetafile::Clear() {
  FRecords.clear();
  FRecorded = false;
}

void TMetafile::Assign(const TPersistent* source) {
  auto* other = dynamic_cast<const TMetafile*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Assigning a metafile to itself changes nothing, so no notification is sent.
  if (other == this) return;
  FRecords = other->FRecords;
  FRecorded = other->FRecorded;
  FWidth = other->FWidth;
  FHeight = other->FHeight;
  FPpiX = other->FPpiX;
  FPpiY = other->FPpiY;
  FEnhanced = other->FEnhanced;
  Description = other->Description;
  CreatedBy = other->CreatedBy;
  NotifyChanged();
}

// An inch is 2540 hundredths of a millimetre: 960 pixels at 96 per inch give 960 * 2540 / 96 =
// 25400, or 254 mm.
int32_t TMetafile::GetMMWidth() const { return static_cast<int32_t>(std::lround(FWidth * 2540.0 / FPpiX)); }
int32_t TMetafile::GetMMHeight() const { return static_cast<int32_t>(std::lround(FHeight * 2540.0 / FPpiY)); }

void TMetafile::LoadFromStream(std::istream&) { throw EInvalidGraphic("Metafile is not valid"); }

void TMetafile::SaveToStream(std::ostream&) const {
  throw EInvalidGraphicOperation("Metafiles are kept as drawing lists and cannot be saved as files");
}

void TMetafile::Draw(TCanvas& canvas, const TRect& rect) { canvas.PlayRecords(FRecords, FWidth, FHeight, rect); }

// Records go to the canvas's own list, so the metafile keeps its former drawing until the canvas
// is destroyed. The metafile is held by reference and must outlive the canvas.
TMetafileCanvas::TMetafileCanvas(TMetafile& metafile, int32_t referencePpiX, int32_t referencePpiY)
    : FMetafile(metafile) {
  SetResolution(referencePpiX, referencePpiY);
  Font().SetPixelsPerInch(referencePpiY);
  SetRecording(&FRecords);
}

TMetafileCanvas::~TMetafileCanvas() {
  SetRecording(nullptr);
  // Without a size given beforehand, the metafile takes the extent of its drawing.
  if (FMetafile.FWidth <= 0 || FMetafile.FHeight <= 0) {
    // One missing dimension is enough to replace both. Bounds ending at (120, 40) and (80, 90)
    // give 120 x 90; an empty list gives 0 x 0.
    int32_t right = 0, bottom = 0;
    for (const TCanvasRecord& rec : FRecords) {
      right = std::max(right, rec.Bounds.Right);
      bottom = std::max(bottom, rec.Bounds.Bottom);
    }
    FMetafile.FWidth = right;
    FMetafile.FHeight = bottom;
  }
  FMetafile.FRecords = std::move(FRecords);
  // Set even when nothing was drawn, so a metafile with an empty list no longer counts as empty.
  FMetafile.FRecorded = true;
  FMetafile.FPpiX = PixelsPerInchX();
  FMetafile.FPpiY = PixelsPerInchY();
  // Comes last so that a change handler sees the new records, size and resolution together.
  FMetafile.NotifyChanged();
}
