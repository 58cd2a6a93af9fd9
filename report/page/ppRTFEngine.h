#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/graphics/Canvas.h"
#include "platform/richedit/RichEdit.h"

// The report's rich-edit control: our engine, made through a replaceable factory.
class TppRichEdit : public TRichEdit {};

using TppRichEditFactory = std::function<std::unique_ptr<TRichEdit>()>;
// Replaces the factory of ppCreateRichEdit; an empty one restores TppRichEdit.
void ppSetRichEditClass(TppRichEditFactory aFactory);
std::unique_ptr<TRichEdit> ppCreateRichEdit();

// Measuring, paginating and drawing rich text, all under one process-wide re-entrant lock.
// Rectangles are in pixels of a device of aResolution pixels per inch; character ranges are
// inclusive (aStart to aEnd).
class TppRTFEngine {
public:
  struct TPagination {
    bool Complete = false;
    int32_t UsedHeight = 0;  // device pixels
    int32_t LastChar = -1;   // the last character that fits
  };

  struct TBackColor {
    TColor Previous = clWhite;
    bool Flag = true;  // False: the previous colour was guessed for coloured text
  };

  static std::recursive_mutex& Lock();
  // A control holding the RTF (or plain text): the last one loaded is kept, since every page of a
  // rich text carries the same RTF. Use it under Lock(). ERTFError for unreadable RTF.
  static TRichEdit& Loaded(const std::string& aRTF);
  // Draws the range into the rectangle; the first character not drawn.
  static int32_t DrawRichText(TRichEdit& aControl, TCanvas& aCanvas, TPoint aResolution, int32_t aStart,
                              int32_t aEnd, const TRect& aRect);
  // Measures (or with aRender draws) the range in the rectangle: the first character that does not fit.
  // The layout's left edge is 45 twips in from the rectangle's.
  static int32_t FormatRange(TRichEdit& aControl, TCanvas* aCanvas, TPoint aResolution, bool aRender, int32_t aStart,
                             int32_t aEnd, const TRect& aRect);
  // Fits the range into one page rectangle by whole lines.
  static TPagination Paginate(TRichEdit& aControl, TPoint aResolution, const TRect& aRect, int32_t aStart,
                              int32_t aEnd);
  // The least height (device pixels) that holds the range, found by halving within a line step.
  static int32_t CalcRangeHeight(TRichEdit& aControl, TPoint aResolution, const TRect& aRect, int32_t aStart,
                                 int32_t aEnd);
  // The height of the range's largest font plus that font's descent.
  static int32_t CalcLineHeight(TRichEdit& aControl, TPoint aResolution, int32_t aStart, int32_t aEnd);
  // Gives the selection the background colour (the preview's search highlights matches so) and
  // answers the background it had: without one of its own, black for white text, else white.
  static TBackColor SetSelectionBackColor(TRichEdit& aControl, TColor aColor);
};
