#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/FontEngine.h"
#include "report/devices/pdf/ppPDFRenderers.h"

class TppDrawText;
class TppPDFFont;

// Serves every text: makes a wrapped-text renderer for memos and word-wrapped texts, a
// single-line one for the others.
class TppPDFRendererText : public TppPDFRenderer {
public:
  TppPDFRendererText();
  ~TppPDFRendererText() override;
  static const TppPDFRendererClass& Class();
  void SetDrawCommand(const TppDrawCommand& aCommand) override;
  void Render() override;

private:
  const TppDrawText* FText = nullptr;
  std::unique_ptr<TppPDFRenderer> FStandard, FWrapped;
};

// What both text renderers share: the font, the text object around the text, its background,
// clip, border and underline.
class TppPDFRendererCustomText : public TppPDFRenderer {
public:
  void SetDrawCommand(const TppDrawCommand& aCommand) override;
  // Reads the font's metrics, names and registers it and begins the text object.
  void Render() override;

protected:
  void BeginText();
  void EndText();
  void WriteBackground();
  void WriteClip();
  // Left, height, width and bottom of an auto-sized text in microns.
  TppPDFBox CalcTextExtent();
  TppPDFBox Box() const;
  double GetLineHeight() const;
  void WriteDecorations(double x, double y, double aHeight, double aWidth);
  // Written between the clip and the text object: the matrix of a turned text.
  virtual void WriteMatrix() {}

  // Printer pixels in points.
  double PointsX(double aPixels) const { return TppPDFUtils::PixelsToPoints(aPixels, FPpiX); }
  double PointsY(double aPixels) const { return TppPDFUtils::PixelsToPoints(aPixels, FPpiY); }
  static double Points(double aMicrons) { return TppPDFUtils::MicronsToPoints(aMicrons); }
  // The text's width in printer pixels, as the canvas measures it: the sum of its characters'
  // advances (the printer canvas justifies nothing).
  int32_t PixelWidth(const std::string& aText);
  double TextWidth(const std::string& aText);
  // The height of any text in the font, as the canvas measures it.
  double TextHeight() const { return PointsY(FMetrics.tmHeight); }
  double BorderWeight() const;
  bool BorderHas(int aSide) const;
  // The printer's canvas in the text's font, for measuring.
  TCanvas& Canvas();
  std::string Escaped(const std::string& aText) const { return TppPDFUtils::EscapeText(aText); }
  std::string FontLine(const std::string& aName) const;
  // When the embedded face of a Big5 text's font is not the report font's own, the own face draws
  // the single bytes through the WinAnsi font of that name.
  void ChoosePlainFont(const TppPDFFont& aFont, const std::string& aName, bool aTrueType);
  // The operators that show the text: "(text) Tj", or, for Big5 text whose font's own face draws
  // its single bytes, one string per run of either face, the font switched between them and the
  // text's font current again at the end.
  std::string ShowText(const std::string& aText) const;
  // ShowText followed by the rest of aOperators, which starts with "Tj". A template, so that the
  // operators' length is known where they are written.
  template <size_t N>
  void WriteShown(const std::string& aText, const char (&aOperators)[N]) {
    // One font needs no switching: the common case, written without temporaries.
    if (FPlainFontName.empty()) return WriteString(aText, aOperators);
    WriteLine(ShowText(aText) + (aOperators + 2));
  }
  bool HasDecorations() const;
  // The current font's use, told from every other the renderer made.
  uint32_t FontUseSerial() const;
  // One line kept in aKept by aKey: the kept text, or the one aBuild adds to the line, then kept.
  template <class TKept, class TKey, class TBuild>
  void WriteKept(TKept& aKept, const TKey& aKey, TBuild aBuild) {
    auto& known = aKept.Find(aKey);
    TppPDFLine& line = NewLine();
    if (known.Size != 0) {
      line.AddKept(known.Text, known.Size);
    } else {
      const size_t start = line.Text().size();
      aBuild(line);
      aKept.Keep(known, aKey, line.Text().substr(start));
    }
    WriteBuiltLine();
  }

  const TppDrawText* FText = nullptr;
  // Of the font's use: its name, or its CID font's, and its colour text.
  const std::string* FPDFFontName = nullptr;
  // The single bytes' WinAnsi font, when another face than the font's own draws the rest.
  std::string FPlainFontName;
  const std::string* FFontColor = nullptr;
  TTextMetric FMetrics;

  int32_t FPpiX = 96, FPpiY = 96;
  // What a single line's measured width gains, in printer pixels: a hundredth of an inch, above a
  // screen's resolution.
  double FWidthAllowance = 1;

private:
  // What a font gives every text drawn in it, worked out at its first text: a page draws its
  // texts in a few fonts. Fonts alike in every field that the measures, names and colour
  // depend on share one; a resolution of the canvas other than that of its making makes it anew.
  struct TFontUse {
    std::string FontName;
    int32_t Height = 0, PixelsPerInch = 0, Orientation = 0;
    TFontStyles Style;
    TColor Color = clBlack;
    TFontCharset Charset = DEFAULT_CHARSET;
    TFontPitch Pitch = TFontPitch::fpDefault;
    int32_t PpiX = 0, PpiY = 0;

    TTextMetric Metrics;
    bool TrueType = false;
    std::string PDFName;         // of its single-byte font
    std::string CIDName;         // of its CID font, once a text needed it
    std::string FontColor;
    TppPDFFont* Single = nullptr;  // the single-byte font, once a text needed it
    std::array<int32_t, 128> Advances;  // of the ASCII characters in printer pixels, -1 until measured
    // What opens a text object, colour, BT and font, for the single-byte font and the CID font.
    std::array<std::string, 2> Openings;
    uint32_t Serial = 0;  // the renderer's count of uses made, at its making

    bool Matches(const TFont& aFont, int32_t aPpiX, int32_t aPpiY) const;
  };
  TFontUse& UseOf(const TFont& aFont);
  // The texts the command draws, for the choice and the Unicode map of a double-byte font.
  std::vector<std::string> DrawnTexts() const;
  bool NeedsCIDFont() const;
  TppPDFFont& SingleByteFont(TFontUse& aUse);

  TFontUse* FUse = nullptr;
  bool FDoubleByte = false;
  TCanvas* FCanvas = nullptr;
  bool FCanvasInFont = false;
  // The page and printer whose canvas and resolution were read: they stay for the page.
  int32_t FMeasuredPage = -1;
  const TppPrinter* FMeasuredPrinter = nullptr;
  // Most recently used first, the least recent dropped past a few dozen; the job's renderers are
  // made for it, so none outlives its fonts.
  std::vector<std::unique_ptr<TFontUse>> FFontUses;
  uint32_t FFontUsesMade = 0;
  // A box on a page of a height: what its clip path is made of.
  struct TBoxKey {
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    double PageHeight = 0;
    bool operator==(const TBoxKey&) const = default;
    uint64_t Hash() const;
  };
  TppPDFKeptTexts<TBoxKey, 143> FClipPaths;
};

// One line of text, possibly turned.
class TppPDFRendererStandardText : public TppPDFRendererCustomText {
public:
  void Render() override;

private:
  void WriteMatrix() override;
  void WriteText();
  // The move to a plain line's start, kept by what it depends on; the position fields stay as
  // they were, which nothing after the move of a line without decorations reads.
  void WriteKnownMove();
  void CalcPosition();
  void WriteRotation(int32_t aLeft, int32_t aTop);
  void AdjustRotatedForBorder();

  double FX = 0, FY = 0, FTextWidth = 0, FTextHeight = 0;
  // What a plain line's move depends on: its box's left, top and width, the page, the font's use
  // (its metrics and the resolution), the alignment and, aligned, the text's width.
  struct TMoveKey {
    int32_t Left = 0, Top = 0, Width = 0, Alignment = 0, PixelWidth = 0;
    uint32_t FontUse = 0;
    double PageHeight = 0;
    bool operator==(const TMoveKey&) const = default;
    uint64_t Hash() const;
  };
  TppPDFKeptTexts<TMoveKey, 47> FMoves;
};

// The lines of a memo or word-wrapped text, aligned, justified or laid out at tab stops.
class TppPDFRendererWrappedText : public TppPDFRendererCustomText {
public:
  void Render() override;

  // Splits at tab characters: an empty text between two tabs is an empty segment.
  static void SplitAtTabs(const std::string& aLine, std::vector<std::string>& aSegments);

private:
  void Layout();
  void WriteLeftLines(const std::vector<std::string>& aLines, bool aLeftAligned);
  void WriteAlignedLines();
  double CalcLineOffset(double aWidth, double aPrevious);
  void WriteJustifiedLines();
  void WriteJustifiedLine(const std::string& aLine);
  void WriteLastLine(const std::string& aLine);
  void WriteTabbedLine(const std::string& aLine);
  double NextTabStop(double aPosition);
  bool HasTabs(const std::vector<std::string>& aLines) const;
  void AdjustForBorder(bool aLeftAligned);
  void WriteLineDecorations(const std::vector<std::string>& aLines, bool aBoxWidth);

  std::vector<std::string> FLines;
  double FX = 0, FY = 0, FDescent = 0, FLineHeight = 0;
  double FLineOffset = 0, FTabOffset = 0;
  bool FFirstLine = true;
  double FLastElementWidth = 0;
};
