#include "platform/graphics/Metafile.h"

#include <cairo.h>

#include <cmath>
#include <istream>
#include <ostream>

IMPLEMENT_CLASSINFO(TMetafile, (TClassInfo::Define<TMetafile, TGraphic>("TMetafile")))

TMetafile::TMetafile() = default;

TMetafile::TMetafile(const TMetafile& other)
    : TGraphic(), Description(other.Description), CreatedBy(other.CreatedBy), FWidth(other.FWidth),
      FHeight(other.FHeight), FPpiX(other.FPpiX), FPpiY(other.FPpiY), FEnhanced(other.FEnhanced) {
  // Recordings are immutable once made: copies share them.
  if (other.FRecording) FRecording = cairo_surface_reference(other.FRecording);
}

TMetafile::~TMetafile() { Clear(); }

void TMetafile::Clear() {
  if (FRecording) cairo_surface_destroy(FRecording);
  FRecording = nullptr;
}

void TMetafile::Assign(const TPersistent* source) {
  auto* other = dynamic_cast<const TMetafile*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  if (other == this) return;
  Clear();
  if (other->FRecording) FRecording = cairo_surface_reference(other->FRecording);
  FWidth = other->FWidth;
  FHeight = other->FHeight;
  FPpiX = other->FPpiX;
  FPpiY = other->FPpiY;
  FEnhanced = other->FEnhanced;
  Description = other->Description;
  CreatedBy = other->CreatedBy;
  NotifyChanged();
}

int32_t TMetafile::GetMMWidth() const { return static_cast<int32_t>(std::lround(FWidth * 2540.0 / FPpiX)); }
int32_t TMetafile::GetMMHeight() const { return static_cast<int32_t>(std::lround(FHeight * 2540.0 / FPpiY)); }

void TMetafile::LoadFromStream(std::istream&) { throw EInvalidGraphic("Metafile is not valid"); }

void TMetafile::SaveToStream(std::ostream&) const {
  throw EInvalidGraphicOperation("Metafiles are kept as drawing lists and cannot be saved as files");
}

void TMetafile::Draw(TCanvas& canvas, const TRect& rect) {
  if (!FRecording || FWidth <= 0 || FHeight <= 0) return;
  canvas.PaintSurface(FRecording, Rect(0, 0, FWidth, FHeight), rect, cmSrcCopy);
}

TMetafileCanvas::TMetafileCanvas(TMetafile& metafile, int32_t referencePpiX, int32_t referencePpiY)
    : FMetafile(metafile) {
  cairo_surface_t* recording;
  if (metafile.FWidth > 0 && metafile.FHeight > 0) {
    cairo_rectangle_t extents{0, 0, static_cast<double>(metafile.FWidth), static_cast<double>(metafile.FHeight)};
    recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
  } else {
    recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
  }
  BindSurface(recording, metafile.FWidth, metafile.FHeight, referencePpiX, referencePpiY, 24);
  Font().SetPixelsPerInch(referencePpiY);
}

TMetafileCanvas::~TMetafileCanvas() {
  // The canvas never owned the recording: it passes to the metafile.
  cairo_surface_t* recording = Surface();
  int32_t ppiX = PixelsPerInchX(), ppiY = PixelsPerInchY();
  ReleaseSurface();
  if (FMetafile.FWidth <= 0 || FMetafile.FHeight <= 0) {
    double x, y, w, h;
    cairo_recording_surface_ink_extents(recording, &x, &y, &w, &h);
    FMetafile.FWidth = static_cast<int32_t>(std::ceil(std::max(0.0, x + w)));
    FMetafile.FHeight = static_cast<int32_t>(std::ceil(std::max(0.0, y + h)));
  }
  FMetafile.Clear();
  FMetafile.FRecording = recording;
  FMetafile.FPpiX = ppiX;
  FMetafile.FPpiY = ppiY;
}
