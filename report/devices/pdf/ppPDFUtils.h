#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Streams.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/FontEngine.h"
#include "platform/graphics/Graphics.h"
#include "report/model/ppBorder.h"
#include "report/model/ppSettings.h"

class TppDrawCommand;

// A rectangle of the report in microns, given as the PDF routines take it.
struct TppPDFBox {
  int32_t Left = 0, Height = 0, Width = 0, Bottom = 0;
};

// Class-level routines shared by the PDF objects and renderers.
class TppPDFUtils {
public:
  static double MicronsToPoints(double aMicrons) { return aMicrons * 0.0000393701 * 72; }
  static double PixelsToPoints(double aPixels, double aPixelsPerInch) { return aPixels / aPixelsPerInch * 72; }
  // Round half to even, at the screen's resolution.
  static int32_t MicronsToScreenPixels(int32_t aMicrons);
  // Rounded to 0 to 5 decimals, ties to even.
  static double RoundTo(double aValue, int aDecimals);
  // One to five decimals, "." whatever the locale: 0 gives 0.0, -250 gives -250.0.
  static std::string FormatNumber(double aValue);
  static void AppendNumber(std::string& aText, double aValue);
  static void WriteLine(TStream& aStream, std::string_view aText);
  static void WriteText(TStream& aStream, std::string_view aText);
  // A backslash before every "(", ")" and "\": the text of a PDF string, bytes otherwise unchanged.
  static std::string EscapeText(std::string_view aText);
  static void AppendEscaped(std::string& aText, std::string_view aSource);
  // Replaces the buffer's content by its zlib stream at the level.
  static void Compress(TMemoryStream& aBuffer, TppCompressionLevel aLevel);
  // Copies the whole buffer to the stream; EWriteError when the stream takes less.
  static void CopyBuffer(TMemoryStream& aBuffer, TStream& aStream);

  // "r g b", each component in thousandths: black 0.0 0.0 0.0.
  static std::string ColorToPDF(TColor aColor);
  // The dash operator of a pen style; empty for the clear and inside-frame pens.
  static std::string PenStyleToDash(TPenStyle aStyle);
  static bool HasBorderCorner(TppBorderPositions aPositions);
  static void DrawBorder(TStream& aStream, const TppBorder& aBorder, const TppPDFBox& aBox, double aPageHeight);

  // The font's PDF name: TrueType names without blanks and with the style appended, other fonts a
  // standard Type 1 font.
  static std::string GetPDFFontName(const TFont& aFont, bool aTrueType);
  static const TTextMetric& GetTextMetrics(const TFont& aFont, TCanvas& aCanvas);

  // The command drawn by the screen device at 100 % on the backdrop, cut to its own rectangle.
  static std::unique_ptr<TBitmap> RasterizeDrawCommand(const TppDrawCommand& aCommand, TColor aBackdrop);
};
