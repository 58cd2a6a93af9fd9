#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/TypInfo.h"
#include "platform/graphics/Canvas.h"
#include "report/model/ppTextMarkups.h"
#include "report/model/ppTypes.h"
#include "report/model/ppUnits.h"

class TObject;

// The number of entries of a tab table.
constexpr int ppMaxTabStops = 100;
using TppTabPositions = int32_t[ppMaxTabStops];

// Cuts text into words, single blanks, tabs and line breaks (always returned as CR LF).
// Positions are byte indexes; a double-byte character is always read whole.
class TppPlainTextParser {
public:
  void SetText(const std::string& aText);
  void SetPosition(int32_t aPosition);
  int32_t Position() const { return FPosition; }
  bool EndReached() const { return FEndReached; }
  // The next token; empty at the end of the text.
  std::string NextToken();

private:
  int32_t FPosition = 0;
  bool FEndReached = false;
  std::string FText;
  int32_t FSize = 0;
};

// Fills a rectangle (microns) with the lines of a text, measured on the output device.
class TppTextWrapper {
public:
  TppTextAlignment TextAlignment = TppTextAlignment::taLeftJustified;
  TRect Rect;
  bool AutoSize = false;
  int32_t StartPosition = 0;
  bool CharWrap = false;
  const TFont* Font = nullptr;
  int32_t Leading = 0;
  const std::vector<std::string>* TabStops = nullptr;
  std::string Text;
  const TObject* Printer = nullptr;
  std::vector<std::string> Lines;

  void Wrap();
  int32_t WidestLine() const { return FWidestLine; }
  int32_t LineHeight() const { return FLineHeight; }

private:
  TCanvas* FCanvas = nullptr;
  int32_t FTabCount = 0;
  TppTabPositions FTabPositions{};
  int32_t FLineHeight = 0;
  int32_t FWidestLine = 0;
  TppPlainTextParser FParser;
  bool FContinuing = false;
  int32_t FAvailableWidth = 0;
  std::string FToken, FLine, FPending;

  TppUnitType DeviceUnits() const;
  int32_t ToMicrons(int32_t aPixels, int aDirection) const;
  int32_t LineWidth(std::string_view aLine);
  void WrapLines();
  bool Full() const;
  void NextTokenOrPending();
  void BreakLine();
  void SplitWord();
  void AddLine(std::string aLine);
};

// The word-wrap service of text components and devices.
class TppPlainText {
public:
  static void WordWrap(const std::string& aText, const TRect& aRect, std::vector<std::string>& aLines,
                       int32_t& aStartPosition, const TObject* aPrinter, const std::vector<std::string>* aTabStops,
                       int32_t aLeading, bool aCharWrap, const TFont& aFont, bool aAutoSize,
                       TppTextAlignment aTextAlignment);
  static int32_t CalcLinesPerHeight(const TFont& aFont, int32_t aLeading, int32_t& aLineHeight,
                                    const TObject* aPrinter, int32_t aHeight);
  static void ConvertTabStops(TppUnitType aUnits, const std::vector<std::string>& aTabStops,
                              const TObject* aPrinter, int32_t& aCount, TppTabPositions& aPositions);
  static int32_t GetTabbedTextWidth(TCanvas& aCanvas, std::string_view aText, int32_t aTabCount,
                                    const int32_t* aTabPositions);
  static void JustifyLine(TCanvas& aCanvas, const TRect& aRect, const int32_t* aTabPositions, int32_t aTabCount,
                          std::string& aLine);
  static std::string RemoveText(const std::string& aText, const std::string& aPart);
  static int32_t WordCount(const std::string& aText);
  static std::string ExtractWord(int32_t aIndex, const std::string& aText);

  // The canvas text is measured on: the printer's, else a screen-compatible one.
  static TCanvas& MeasuringCanvas(const TObject* aPrinter);
};
