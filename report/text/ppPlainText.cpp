/*
 * Breaks plain text into lines that fit a rectangle, and measures and justifies lines. WordWrap
 * fills a TppTextWrapper, whose WrapLines pulls tokens from the parser, gathers them in FLine and
 * passes finished lines to AddLine until the text or the height runs out. Widths are measured in
 * device pixels but compared in thousandths of a millimetre. StartPosition goes in and comes out
 * as a byte count, so that a caller can continue the text in another rectangle.
 */
#include "report/text/ppPlainText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "report/model/ppDeviceCanvas.h"

namespace {

// True when the explicit line-break marker starts at aIndex as a character pair.
bool MarkerAt(std::string_view aText, size_t aIndex) {
  const std::string& marker = TppTextMarkups::ExplicitLineBreak();
  return aText.compare(aIndex, marker.size(), marker) == 0 && TppTextMarkups::CharLength(aText, aIndex + 1) == 1;
}

int32_t Trunc(float aValue) { return static_cast<int32_t>(aValue); }

bool ReadInteger(const std::string& aText, int32_t& aValue) {
  auto begin = aText.data(), end = aText.data() + aText.size();
  while (begin < end && *begin == ' ') ++begin;
  while (end > begin && end[-1] == ' ') --end;
  // std::from_chars takes no plus sign, so one is skipped here. The test of ptr below refuses
  // trailing text: "12 mm" fails as a whole.
  if (begin < end && *begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, aValue);
  return ec == std::errc() && ptr == end && begin != end;
}

}  // namespace

void TppPlainTextParser::SetText(const std::string& aText) {
  FText = aText;
  FSize = static_cast<int32_t>(aText.size());
  FPosition = 0;
  FEndReached = false;
}

// The position counts the bytes already read. A position equal to the size is not yet the end; the
// next NextToken call finds it and moves one past the size.
void TppPlainTextParser::SetPosition(int32_t aPosition) {
  FPosition = aPosition;
  FEndReached = FSize < aPosition;
}

// Returns a word, a single blank or tab, or CRLF for any line break; an empty token means the end.
// FPosition is the 1-based index of the last byte read, and a delimiter that ends a word is given
// back. For "ab cd" the three tokens leave it at 2, 3 and 6, the last being one past the size.
std::string TppPlainTextParser::NextToken() {
  std::string token;
  // Once the end (or a character 0) is reached, the position stays where it stopped.
  if (FEndReached) return token;
  while (true) {
    FPosition += 1;
    if (FPosition > FSize) {
      FEndReached = true;
      return token;
    }
    size_t at = static_cast<size_t>(FPosition - 1);
    size_t len = TppTextMarkups::CharLength(FText, at);
    char c = FText[at];
    if (len == 1) {
      if (c == TppTextMarkups::Null()) {
        FEndReached = true;
        return token;
      }
      if (c == TppTextMarkups::Space() || c == TppTextMarkups::Tab()) {
        if (token.empty()) token = c;
        else FPosition -= 1;
        return token;
      }
      if (c == TppTextMarkups::CR() || c == TppTextMarkups::LF()) {
        if (!token.empty()) {
          FPosition -= 1;
          return token;
        }
        if (c == TppTextMarkups::CR() && FPosition < FSize && FText[at + 1] == TppTextMarkups::LF()) FPosition += 1;
        return TppTextMarkups::CRLF();
      }
      if (FPosition < FSize && MarkerAt(FText, at)) {
        if (!token.empty()) {
          FPosition -= 1;
          return token;
        }
        FPosition += 1;
        return TppTextMarkups::CRLF();
      }
    }
    token.append(FText, at, len);
    FPosition += static_cast<int32_t>(len) - 1;
  }
}

TppUnitType TppTextWrapper::DeviceUnits() const {
  return Printer ? TppUnitType::utPrinterPixels : TppUnitType::utScreenPixels;
}

int32_t TppTextWrapper::ToMicrons(int32_t aPixels, int aDirection) const {
  return ppToMMThousandths(DeviceUnits(), aDirection, Printer, static_cast<float>(aPixels));
}

// Callers pass the line with the new token, not the token alone, because a tab's width depends on
// what stands before it.
int32_t TppTextWrapper::LineWidth(std::string_view aLine) {
  int32_t pixels = aLine.find('\t') != std::string_view::npos
                       ? TppPlainText::GetTabbedTextWidth(*FCanvas, aLine, FTabCount, FTabPositions)
                       : FCanvas->TextWidth(aLine);
  return ToMicrons(pixels, ppHorizontal);
}

void TppTextWrapper::Wrap() {
  Lines.clear();
  FCanvas = &TppPlainText::MeasuringCanvas(Printer);
  FCanvas->Font().Assign(*Font);
  FLineHeight = ToMicrons(FCanvas->TextHeight("W"), ppVertical) + Leading;
  FTabCount = 0;
  if (TabStops) TppPlainText::ConvertTabStops(DeviceUnits(), *TabStops, Printer, FTabCount, FTabPositions);
  int32_t extraWidth = 0;
  // Auto-sized text gets 0.3 of a blank's width as tolerance: a blank of 1000 adds 300.
  if (AutoSize) extraWidth = static_cast<int32_t>(std::nearbyint(0.3 * ToMicrons(FCanvas->TextWidth(" "), ppHorizontal)));
  // Without room for a single line, Lines stays empty and StartPosition keeps its value.
  if (Rect.Top + FLineHeight > Rect.Bottom) return;
  FParser.SetText(Text);
  FParser.SetPosition(StartPosition);
  FContinuing = StartPosition != 0;
  FWidestLine = 0;
  FAvailableWidth = Rect.Right - Rect.Left + extraWidth;
  WrapLines();
}

// Asks whether one more line would pass the bottom. With Top 0, Bottom 1000 and a line height of
// 300, two lines leave room (900) and three do not (1200).
bool TppTextWrapper::Full() const {
  return static_cast<int64_t>(Lines.size() + 1) * FLineHeight + Rect.Top > Rect.Bottom;
}

void TppTextWrapper::WrapLines() {
  const std::string& marker = TppTextMarkups::ExplicitLineBreak();
  bool justified = TextAlignment == TppTextAlignment::taFullJustified;
  FToken = FParser.NextToken();
  FLine.clear();
  FPending.clear();
  int32_t blanks = 0;
  bool full = Full();
  while (!FToken.empty() && !full) {
    if (FToken == TppTextMarkups::CRLF()) {
      AddLine(FLine);
      // Added after AddLine has measured the line, so the marker does not count towards the widest
      // line.
      if (justified) Lines.back() += marker;
      StartPosition = FParser.Position();
      FLine.clear();
      FToken.clear();
      blanks = 0;
      FContinuing = false;
    } else {
      // After an automatic break, one or two leading blanks are dropped once another token
      // follows; a third blank ends this rule and all three stay. They enter FLine first and are
      // erased from there.
      if (FContinuing) {
        if (FToken == " ") {
          if (++blanks > 2) {
            blanks = 0;
            FContinuing = false;
          }
        } else {
          if (blanks > 0) FLine.erase(0, std::min<size_t>(blanks, FLine.size()));
          blanks = 0;
          FContinuing = false;
        }
      }
      if (LineWidth(FLine + FToken) <= FAvailableWidth) {
        FLine += FToken;
        FToken.clear();
      } else {
        BreakLine();
        FLine.clear();
      }
    }
    if (!Lines.empty() && Full()) {
      full = true;
      // A token left over when the height runs out must be read again. For "ab cd ef" with "cd"
      // left, the parser stands at 5, and 5 - 2 - 1 = 2 makes the next call start at the blank,
      // which the continuation rule then drops.
      if (!FToken.empty())
        StartPosition = FToken == " " ? FParser.Position() - 1
                                      : FParser.Position() - static_cast<int32_t>(FToken.size()) - 1;
    }
    if (!full) NextTokenOrPending();
  }
  if (Lines.empty()) StartPosition = FParser.Position();
}

// Takes the rest of a split word first, then a token that BreakLine kept whole, then a new one
// from the parser. When the parser has none, the last line is flushed; WrapLines calls this only
// while another line fits.
void TppTextWrapper::NextTokenOrPending() {
  if (!FPending.empty()) {
    FToken = std::move(FPending);
    FPending.clear();
    return;
  }
  if (!FToken.empty()) return;
  FToken = FParser.NextToken();
  if (FToken.empty()) {
    if (!FLine.empty()) {
      AddLine(FLine);
      if (TextAlignment == TppTextAlignment::taFullJustified) Lines.back() += TppTextMarkups::ExplicitLineBreak();
    }
    StartPosition = FParser.Position();
  }
}

// Ends the current line and leaves FToken set, so that it opens the next one. A word wider than a
// whole line is cut instead, since moving it down would not make it fit.
void TppTextWrapper::BreakLine() {
  if (CharWrap || FLine.empty() || LineWidth(FToken) > FAvailableWidth) {
    SplitWord();
    return;
  }
  StartPosition = FParser.Position();
  AddLine(FLine);
}

void TppTextWrapper::SplitWord() {
  size_t fit = 0;
  for (size_t at = 0; at < FToken.size();) {
    size_t next = at + TppTextMarkups::CharLength(FToken, at);
    if (LineWidth(FLine + FToken.substr(0, next)) > FAvailableWidth) break;
    fit = at = next;
  }
  if (fit == 0 && FLine.empty()) fit = TppTextMarkups::CharLength(FToken, 0);  // a line holds at least one character
  FPending = FToken.substr(fit);
  FLine += FToken.substr(0, fit);
  FToken.clear();
  // At the end of the text the parser stands one byte further, hence the extra 1. "abcdef" cut
  // after four bytes gives 7 - 2 - 1 = 4, the offset of "ef".
  StartPosition = FParser.Position() - static_cast<int32_t>(FPending.size()) - (FParser.EndReached() ? 1 : 0);
  AddLine(FLine);
}

void TppTextWrapper::AddLine(std::string aLine) {
  // Trimming starts only when the line ends in a blank, but then takes tabs and control characters
  // too; a line that ends in a tab keeps it.
  if (!aLine.empty() && aLine.back() == ' ') {
    while (!aLine.empty() && static_cast<unsigned char>(aLine.back()) <= ' ') aLine.pop_back();
  }
  FWidestLine = std::max(FWidestLine, LineWidth(aLine));
  Lines.push_back(std::move(aLine));
  FContinuing = true;
}

// The canvas is shared between calls, so a caller must assign its font before measuring.
TCanvas& TppPlainText::MeasuringCanvas(const TObject* aPrinter) {
  if (TCanvas* canvas = ppGetPrinterCanvas(aPrinter)) return *canvas;
  // Measuring needs no pixels: one screen-compatible canvas per thread serves every call.
  thread_local TCanvas screen;
  return screen;
}

void TppPlainText::WordWrap(const std::string& aText, const TRect& aRect, std::vector<std::string>& aLines,
                            int32_t& aStartPosition, const TObject* aPrinter,
                            const std::vector<std::string>* aTabStops, int32_t aLeading, bool aCharWrap,
                            const TFont& aFont, bool aAutoSize, TppTextAlignment aTextAlignment) {
  TppTextWrapper wrapper;
  wrapper.Text = aText;
  wrapper.Rect = aRect;
  wrapper.StartPosition = aStartPosition;
  wrapper.Printer = aPrinter;
  wrapper.TabStops = aTabStops;
  wrapper.Leading = aLeading;
  wrapper.CharWrap = aCharWrap;
  wrapper.Font = &aFont;
  wrapper.AutoSize = aAutoSize;
  wrapper.TextAlignment = aTextAlignment;
  wrapper.Wrap();
  aLines = std::move(wrapper.Lines);
  aStartPosition = wrapper.StartPosition;
}

// Works in whole printer pixels: a height of 1000 over lines of 300 gives 3. Negative leading can
// bring the line height to 0 or below, and the answer is then 0.
int32_t TppPlainText::CalcLinesPerHeight(const TFont& aFont, int32_t aLeading, int32_t& aLineHeight,
                                         const TObject* aPrinter, int32_t aHeight) {
  TCanvas& canvas = MeasuringCanvas(aPrinter);
  canvas.Font().Assign(aFont);
  int32_t h = canvas.GetTextMetrics().tmHeight;
  if (aLeading != 0) h += Trunc(ppFromMMThousandths(aLeading, TppUnitType::utPrinterPixels, ppVertical, aPrinter));
  int32_t height = Trunc(ppFromMMThousandths(aHeight, TppUnitType::utPrinterPixels, ppVertical, aPrinter));
  aLineHeight = ppToMMThousandths(TppUnitType::utPrinterPixels, ppVertical, aPrinter, static_cast<float>(h));
  return h > 0 ? height / h : 0;
}

void TppPlainText::ConvertTabStops(TppUnitType aUnits, const std::vector<std::string>& aTabStops,
                                   const TObject* aPrinter, int32_t& aCount, TppTabPositions& aPositions) {
  // Other units leave aCount and aPositions untouched, so the caller must set the count
  // beforehand.
  if (aUnits != TppUnitType::utScreenPixels && aUnits != TppUnitType::utPrinterPixels) return;
  aCount = 0;
  for (const std::string& entry : aTabStops) {
    int32_t microns;
    if (!ReadInteger(entry, microns)) continue;
    if (aCount == ppMaxTabStops) break;  // the table holds the first hundred stops
    aPositions[aCount++] = Trunc(ppFromMMThousandths(microns, aUnits, ppHorizontal, aPrinter));
  }
}

int32_t TppPlainText::GetTabbedTextWidth(TCanvas& aCanvas, std::string_view aText, int32_t aTabCount,
                                         const int32_t* aTabPositions) {
  return static_cast<int32_t>(aCanvas.GetTabbedTextExtent(aText, aTabCount, aTabPositions) & 0xFFFF);
}

void TppPlainText::JustifyLine(TCanvas& aCanvas, const TRect& aRect, const int32_t* aTabPositions,
                               int32_t aTabCount, std::string& aLine) {
  size_t first = aLine.find_first_not_of(' ');
  if (first == std::string::npos) {
    aCanvas.SetTextJustification(0, 0);
    return;
  }
  size_t last = aLine.find_last_not_of(' ');
  std::string trimmed = aLine.substr(first, last - first + 1);
  auto breaks = static_cast<int32_t>(std::count(trimmed.begin(), trimmed.end(), ' '));
  if (breaks == 0) {
    // One word is spaced out character by character.
    std::string spaced;
    for (size_t at = 0; at < trimmed.size();) {
      size_t len = TppTextMarkups::CharLength(trimmed, at);
      if (at > 0) {
        spaced += ' ';
        ++breaks;
      }
      spaced.append(trimmed, at, len);
      at += len;
    }
    trimmed = std::move(spaced);
  }
  // Extra space still set from an earlier line would enter the measured width, so it is cleared
  // first.
  aCanvas.SetTextJustification(0, 0);
  int32_t width = GetTabbedTextWidth(aCanvas, trimmed, aTabCount, aTabPositions);
  // If "a b c" measures 400 in a rectangle 500 wide, two breaks share 100. The setting stays on
  // the canvas for drawing, which must use the changed aLine to match the break count.
  aCanvas.SetTextJustification(aRect.Width() - width, breaks);
  aLine = std::move(trimmed);
}

std::string TppPlainText::RemoveText(const std::string& aText, const std::string& aPart) {
  return TppTextMarkups::RemoveText(aText, aPart);
}

// Only the blank separates words, as in ExtractWord; tabs and line breaks count as part of a word.
int32_t TppPlainText::WordCount(const std::string& aText) {
  int32_t count = 0;
  bool inWord = false;
  for (char c : aText) {
    bool blank = c == ' ';
    if (!blank && !inWord) ++count;
    inWord = !blank;
  }
  return count;
}

// aIndex starts at 1, and an index outside the word count gives an empty string. A run of blanks
// separates just once: word 2 of "ab  cd" is "cd".
std::string TppPlainText::ExtractWord(int32_t aIndex, const std::string& aText) {
  int32_t count = 0;
  size_t at = 0;
  while (at < aText.size()) {
    while (at < aText.size() && aText[at] == ' ') ++at;
    if (at >= aText.size()) break;
    size_t end = aText.find(' ', at);
    if (end == std::string::npos) end = aText.size();
    if (++count == aIndex) return aText.substr(at, end - at);
    at = end;
  }
  return {};
}
