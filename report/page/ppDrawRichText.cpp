/*
 * Keeps one page's share of a rich text as the complete RTF bytes plus an inclusive character
 * range, and copies, compares, streams, draws and extracts it. Nothing parsed is held here:
 * drawing and extraction hand the bytes to TppRTFEngine, which supplies a loaded control. That
 * control is used under the engine's lock, held from loading until the last use of the result. A
 * negative start position means no range, and each reader of the range checks for it before using
 * the positions.
 */
#include "report/page/ppDrawRichText.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Filer.h"
#include "platform/graphics/Bitmap.h"
#include "platform/richedit/RTFWriter.h"
#include "report/model/ppBorder.h"
#include "report/model/ppDeviceCanvas.h"
#include "report/model/ppPrinter.h"
#include "report/model/ppUnits.h"
#include "report/page/ppDevice.h"
#include "report/page/ppRTFEngine.h"

using R = TppDrawRichText;

// The RTF itself is not among these properties; DefineProperties streams it as binary data.
IMPLEMENT_CLASSINFO(TppDrawRichText,
                    (TClassInfo::Define<TppDrawRichText, TppDrawCommand>("TppDrawRichText")
                         .Property("Color", &R::GetColor, &R::SetColor)
                         .Idents(&ColorToIdent, &IdentToColor)
                         .Property("EndCharPos", &R::GetEndCharPos, &R::SetEndCharPos)
                         .Property("StartCharPos", &R::GetStartCharPos, &R::SetStartCharPos)
                         .Property("Transparent", &R::GetTransparent, &R::SetTransparent)
                         .Default(false)))

TppDrawRichText::TppDrawRichText(TComponent* aOwner) : TppDrawCommand(aOwner) { SetDataType(TppDataType::dtBLOB); }

// A source of another class gives only what the base class copies. GetRichText returns a separate
// string, so clearing the stream in SetRichText cannot destroy the bytes being copied.
void TppDrawRichText::Assign(const TPersistent* aSource) {
  TppDrawCommand::Assign(aSource);
  const auto* source = dynamic_cast<const TppDrawRichText*>(aSource);
  if (!source) return;
  FColor = source->FColor;
  FEndCharPos = source->FEndCharPos;
  FStartCharPos = source->FStartCharPos;
  FTransparent = source->FTransparent;
  SetRichText(source->GetRichText());
}

// The RTF is compared byte for byte, so texts that look alike but are encoded differently are
// unequal. That test copies both streams and therefore comes last, after the cheap ones.
bool TppDrawRichText::IsEqual(const TppDrawCommand& aOther) const {
  const auto* other = dynamic_cast<const TppDrawRichText*>(&aOther);
  return other && TppDrawCommand::IsEqual(aOther) && FColor == other->FColor && FEndCharPos == other->FEndCharPos &&
         FStartCharPos == other->FStartCharPos && FTransparent == other->FTransparent &&
         GetRichText() == other->GetRichText();
}

bool TppDrawRichText::Draw(TppDevice& aDevice) const { return aDevice.DrawRichText(*this); }

std::string TppDrawRichText::GetRichText() const {
  const auto* bytes = reinterpret_cast<const char*>(FRichTextStream.Memory());
  return std::string(bytes, bytes + FRichTextStream.Size());
}

void TppDrawRichText::SetRichText(const std::string& aRTF) {
  FRichTextStream.Clear();
  FRichTextStream.WriteBuffer(aRTF.data(), static_cast<int64_t>(aRTF.size()));
  // Writing leaves the position at the end; rewinding lets a reader of GetRichTextStream start at
  // the first byte.
  FRichTextStream.SetPosition(0);
}

void TppDrawRichText::DefineProperties(TFiler& aFiler) {
  TppDrawCommand::DefineProperties(aFiler);
  aFiler.DefineBinaryProperty(
      "RTFStream",
      [this](TStream& aStream) {
        uint8_t count[4] = {};
        aStream.ReadBuffer(count, 4);
        // The lowest byte comes first: 0x10, 0x27, 0, 0 gives 10000. The top byte is widened
        // before its shift because 0x80 or more would not fit a signed 32-bit int.
        const int64_t size = count[0] | count[1] << 8 | count[2] << 16 | int64_t{count[3]} << 24;
        const int64_t available = aStream.Size() - aStream.Position();
        // Checked before the buffer is allocated, so a damaged count raises a read error instead
        // of reserving up to 4 GB.
        if (size > available) throw EReadError("Stream read error");
        std::string bytes(static_cast<size_t>(size), '\0');
        aStream.ReadBuffer(bytes.data(), size);
        SetRichText(bytes);
      },
      [this](TStream& aStream) {
        const uint32_t size = static_cast<uint32_t>(FRichTextStream.Size());
        const uint8_t count[4] = {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                                  static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 24)};
        aStream.WriteBuffer(count, 4);
        aStream.WriteBuffer(FRichTextStream.Memory(), size);
      },
      true);
}

void TppDrawRichText::FillBackground(TCanvas& aCanvas, const TRect& aRect) const {
  if (FTransparent || FColor == clNone) return;
  aCanvas.Brush().SetStyle(TBrushStyle::bsSolid);
  aCanvas.Brush().SetColor(FColor);
  aCanvas.FillRect(aRect);
}

// The background comes before the early return, so a command without text or range still paints
// its colour.
void TppDrawRichText::DrawTo(TCanvas& aCanvas, const TRect& aRect, TPoint aResolution) const {
  FillBackground(aCanvas, aRect);
  if (FRichTextStream.Size() == 0 || FStartCharPos < 0) return;
  std::lock_guard guard(TppRTFEngine::Lock());
  TppRTFEngine::DrawRichText(TppRTFEngine::Loaded(GetRichText()), aCanvas, aResolution, FStartCharPos, FEndCharPos,
                             aRect);
}

std::unique_ptr<TMetafile> TppDrawRichText::AsMetafile() const {
  TppPrinter* printer = ppGetSharedPrinter();
  // This changes the shared printer, and the setup stays after the call. It precedes the canvas
  // and resolution queries so that they are made with the page's setup in place.
  if (TppPage* page = GetPage(); page && page->GetPrinterSetup()) printer->SetPrinterSetup(*page->GetPrinterSetup());
  TPoint resolution{ScreenPixelsPerInch, ScreenPixelsPerInch};
  TCanvas* reference = ppGetPrinterCanvas(printer);
  TBitmap screen(1, 1);
  if (!reference || !ppPrinterResolution(printer, resolution.X, resolution.Y)) {
    // Clearing the printer also switches the size conversion below to screen pixels. The bitmap
    // must outlive the metafile canvas, which refers to the bitmap's canvas.
    reference = &screen.Canvas();
    printer = nullptr;
  }
  const TppUnitType unit = printer ? TppUnitType::utPrinterPixels : TppUnitType::utScreenPixels;
  const auto width = static_cast<int32_t>(ppFromMMThousandths(GetWidth(), unit, ppHorizontal, printer));
  const auto height = static_cast<int32_t>(ppFromMMThousandths(GetHeight(), unit, ppVertical, printer));
  auto metafile = std::make_unique<TMetafile>();
  metafile->SetWidth(width);
  metafile->SetHeight(height);
  TRect inside{0, 0, width, height};
  if (const TppBorder* border = GetBorder(); border && border->GetVisible()) {
    const TppBorderPositions sides = border->GetBorderPositions();
    // The weight is in points, 72 to the inch: 1.5 at 600 pixels per inch is 12.5, rounded to 13
    // pixels.
    const int32_t dx = static_cast<int32_t>(std::lround(resolution.X * static_cast<double>(border->GetWeight()) / 72));
    const int32_t dy = static_cast<int32_t>(std::lround(resolution.Y * static_cast<double>(border->GetWeight()) / 72));
    if (sides.Contains(TppBorderPositionType::bpLeft)) inside.Left += dx;
    if (sides.Contains(TppBorderPositionType::bpTop)) inside.Top += dy;
    if (sides.Contains(TppBorderPositionType::bpRight)) inside.Right -= dx;
    if (sides.Contains(TppBorderPositionType::bpBottom)) inside.Bottom -= dy;
  }
  {
    // The metafile holds the drawing once its canvas is gone.
    TppMetaFileCanvas canvas(*metafile, *reference);
    // DrawTo fills only the inner rectangle, so without this the strip beneath the border lines
    // would lack the background.
    FillBackground(canvas, TRect{0, 0, width, height});
    DrawTo(canvas, inside, resolution);
  }
  return metafile;
}

std::string TppDrawRichText::PlainText() const {
  if (FStartCharPos < 0) return {};
  std::lock_guard guard(TppRTFEngine::Lock());
  // The end is inclusive, hence the 1: positions 5 to 9 are five characters.
  return TppRTFEngine::Loaded(GetRichText()).Document().GetText(FStartCharPos, FEndCharPos - FStartCharPos + 1);
}

std::string TppDrawRichText::RangeRTF() const {
  std::lock_guard guard(TppRTFEngine::Lock());
  const TRichDocument& doc = TppRTFEngine::Loaded(GetRichText()).Document();
  // Without a range the result is still what the writer makes of zero characters, not an empty
  // string.
  if (FStartCharPos < 0) return TRTFWriter::Write(doc, 0, 0);
  return TRTFWriter::Write(doc, FStartCharPos, FEndCharPos - FStartCharPos + 1);
}

std::vector<TppDrawRichText::TTextLine> TppDrawRichText::TextLines() const {
  std::vector<TTextLine> result;
  if (FStartCharPos < 0 || FRichTextStream.Size() == 0) return result;
  std::lock_guard guard(TppRTFEngine::Lock());
  TRichEdit& control = TppRTFEngine::Loaded(GetRichText());
  // An inch is 1440 twips or 25400 microns, so 720 twips become 12700. The product is formed in 64
  // bits because it would overflow 32 bits beyond about 84,500 twips.
  auto microns = [](int32_t twips) { return static_cast<int32_t>(int64_t{twips} * 25400 / 1440); };
  // The layout is 45 twips narrower than the command, and the same 45 are added back to each
  // line's left offset below. A width of 50800 microns is 2880 twips, leaving 2835.
  const int32_t width = static_cast<int32_t>(int64_t{GetWidth()} * 1440 / 25400) - 45;
  int32_t next = 0;
  // Here the end is exclusive, so one is added to the inclusive position. The layout call needs
  // next, but its value is not used afterwards.
  for (const TRichLine& line : control.Layout().Layout(FStartCharPos, FEndCharPos + 1, width, -1, next)) {
    // Closing line breaks are stripped, yet a line consisting only of them keeps its entry with
    // empty text, so its vertical place is not lost.
    std::string text = control.Document().GetText(line.Start, line.End - line.Start);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const int32_t left = line.Pieces.empty() ? 0 : line.Pieces.front().X;
    result.push_back({std::move(text), microns(line.Top), microns(left + 45)});
  }
  return result;
}
