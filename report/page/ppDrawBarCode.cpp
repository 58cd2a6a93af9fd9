/*
 * Encodes linear barcodes and lays them out, measures them and paints them in four orientations.
 * Encode turns the data into strings holding one character per device pixel along the symbol, so
 * it has to run at the target's resolution before DrawBarCode. DrawBarCode works out the quiet
 * zone, width, heights and font, stores the symbol's size and, if asked, paints through TPainter,
 * which turns symbol coordinates into canvas ones. DrawTo paints this way, while CalcSize and
 * CalcSizeForCanvas stop after the measuring.
 */
#include "report/page/ppDrawBarCode.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "report/model/ppDeviceCanvas.h"
#include "report/model/ppPrinter.h"
#include "report/model/ppUnits.h"
#include "report/page/ppDevice.h"
#include "report/page/ppDrawCommands.h"

using B = TppDrawBarCode;

IMPLEMENT_CLASSINFO(TppDrawBarCode,
                    (TClassInfo::Define<TppDrawBarCode, TppDrawCommand>("TppDrawBarCode")
                         .Property("Alignment", &B::GetAlignment, &B::SetAlignment)
                         .Default(TAlignment::taLeftJustify)
                         .Property("AddOnCode", &B::GetAddOnCode, &B::SetAddOnCode)
                         .Property("AutoEncode", &B::GetAutoEncode, &B::SetAutoEncode).Default(false)
                         .Property("AutoSize", &B::GetAutoSize, &B::SetAutoSize).Default(true)
                         .Property("AutoSizeFont", &B::GetAutoSizeFont, &B::SetAutoSizeFont).Default(true)
                         .Property("BarCodeType", &B::GetBarCodeType, &B::SetBarCodeType)
                         .Property("BarColor", &B::GetBarColor, &B::SetBarColor)
                         .Idents(&ColorToIdent, &IdentToColor)
                         .Property("BarWidth", &B::GetBarWidth, &B::SetBarWidth)
                         .Property("BearerBars", &B::GetBearerBars, &B::SetBearerBars).Default(false)
                         .Property("CalcCheckDigit", &B::GetCalcCheckDigit, &B::SetCalcCheckDigit).Default(true)
                         .Property("CodeOK", &B::GetCodeOK, &B::SetCodeOK).Default(true)
                         .Property("Color", &B::GetColor, &B::SetColor)
                         .Idents(&ColorToIdent, &IdentToColor)
                         .Property("Data", &B::GetData, &B::SetData)
                         .Property("Font", &B::GetFont, &B::SetFont)
                         .Property("Orientation", &B::GetOrientation, &B::SetOrientation)
                         .Default(TppBarCodeOrientation::orLeftToRight)
                         .Property("PrintHumanReadable", &B::GetPrintHumanReadable, &B::SetPrintHumanReadable)
                         .Default(true)
                         .Property("Transparent", &B::GetTransparent, &B::SetTransparent).Default(false)
                         .Property("WideBarRatio", &B::GetWideBarRatio, &B::SetWideBarRatio)))

namespace {

int32_t RoundToInt(double aValue) { return static_cast<int32_t>(Round(aValue)); }

}  // namespace

// Lays out in symbol coordinates (x along the symbol, y across, origin at
// its top-left) and draws them turned onto the canvas.
class TppDrawBarCode::TPainter {
public:
  // Width and height are those of the unturned symbol, along and across the bars; aX and aY are
  // the top-left corner of the turned box on the canvas.
  TPainter(TCanvas& aCanvas, int32_t aX, int32_t aY, int32_t aWidth, int32_t aHeight, TppBarCodeOrientation aOrientation)
      : FCanvas(aCanvas), FX(aX), FY(aY), FW(aWidth), FH(aHeight), FOrientation(aOrientation) {}

  // Fills the rectangle with the canvas's brush; the right and bottom edges are outside.
  void Fill(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom) {
    // Here w and h are the box on the canvas, so a quarter turn swaps them. For a symbol 100 along
    // and 40 across, read top to bottom, Fill(10, 0, 12, 30) covers x 10 to 40 and y 10 to 12 from
    // the corner: the upright bar now lies flat, with its top to the right.
    const int32_t w = IsTurned() ? FH : FW;
    const int32_t h = IsTurned() ? FW : FH;
    switch (FOrientation) {
      case TppBarCodeOrientation::orLeftToRight: Rect(FX + aLeft, FY + aTop, FX + aRight, FY + aBottom); break;
      case TppBarCodeOrientation::orRightToLeft:
        Rect(FX + w - aRight, FY + h - aBottom, FX + w - aLeft, FY + h - aTop);
        break;
      case TppBarCodeOrientation::orTopToBottom: Rect(FX + w - aBottom, FY + aLeft, FX + w - aTop, FY + aRight); break;
      case TppBarCodeOrientation::orBottomToTop: Rect(FX + aTop, FY + h - aRight, FX + aBottom, FY + h - aLeft); break;
    }
  }

  // Turns the anchor point as Fill turns corners and rotates the text by the same angle, so digits
  // stay with their bars: 90 reads upwards, 270 downwards.
  void Text(const TFont& aFont, int32_t aA, int32_t aB, const std::string& aText) {
    const int32_t w = IsTurned() ? FH : FW;
    const int32_t h = IsTurned() ? FW : FH;
    switch (FOrientation) {
      case TppBarCodeOrientation::orLeftToRight: ppTextOutRotated(FCanvas, aFont, FX + aA, FY + aB, aText, 0); break;
      case TppBarCodeOrientation::orRightToLeft:
        ppTextOutRotated(FCanvas, aFont, FX + w - aA, FY + h - aB, aText, 180);
        break;
      case TppBarCodeOrientation::orTopToBottom:
        ppTextOutRotated(FCanvas, aFont, FX + w - aB, FY + aA, aText, 270);
        break;
      case TppBarCodeOrientation::orBottomToTop:
        ppTextOutRotated(FCanvas, aFont, FX + aB, FY + h - aA, aText, 90);
        break;
    }
  }

private:
  bool IsTurned() const {
    return FOrientation == TppBarCodeOrientation::orTopToBottom || FOrientation == TppBarCodeOrientation::orBottomToTop;
  }
  void Rect(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom) {
    // Empty or inverted rectangles are dropped. This covers add-on bars when the text above them
    // is as high as the bars.
    if (aRight > aLeft && aBottom > aTop) FCanvas.FillRect(TRect{aLeft, aTop, aRight, aBottom});
  }

  TCanvas& FCanvas;
  int32_t FX, FY;
  int32_t FW, FH;  // the symbol's width along and height across it
  TppBarCodeOrientation FOrientation;
};

TppDrawBarCode::TppDrawBarCode(TComponent* aOwner) : TppDrawCommand(aOwner), FFont(std::make_unique<TppFont>()) {
  SetDataType(TppDataType::dtString);
}

TppDrawBarCode::~TppDrawBarCode() = default;

void TppDrawBarCode::Assign(const TPersistent* aSource) {
  TppDrawCommand::Assign(aSource);
  const auto* source = dynamic_cast<const TppDrawBarCode*>(aSource);
  if (!source) return;
  FAlignment = source->FAlignment;
  FAddOnCode = source->FAddOnCode;
  FAutoEncode = source->FAutoEncode;
  FAutoSize = source->FAutoSize;
  FAutoSizeFont = source->FAutoSizeFont;
  FBarCodeType = source->FBarCodeType;
  FBarColor = source->FBarColor;
  FBarWidth = source->FBarWidth;
  FBearerBars = source->FBearerBars;
  FCalcCheckDigit = source->FCalcCheckDigit;
  FCodeOK = source->FCodeOK;
  FColor = source->FColor;
  FData = source->FData;
  // Each command owns its font, so the contents are copied and not the pointer.
  FFont->Assign(*source->FFont);
  FOrientation = source->FOrientation;
  FPrintHumanReadable = source->FPrintHumanReadable;
  FTransparent = source->FTransparent;
  FWideBarRatio = source->FWideBarRatio;
}

bool TppDrawBarCode::Draw(TppDevice& aDevice) const { return aDevice.DrawBarCode(*this); }

void TppDrawBarCode::SetFont(TFont* aValue) {
  if (aValue) FFont->Assign(*aValue);
}

bool TppDrawBarCode::IsTurned() const {
  return FOrientation == TppBarCodeOrientation::orTopToBottom || FOrientation == TppBarCodeOrientation::orBottomToTop;
}

int32_t TppDrawBarCode::EncodingResolution(TPoint aResolution) const {
  // Bars follow one another along the symbol, which is down the canvas when it is turned; the
  // vertical resolution then sets their widths.
  return IsTurned() ? aResolution.Y : aResolution.X;
}

void TppDrawBarCode::Encode(int32_t aResolution) {
  TppBarCodeSymbol symbol;
  symbol.BarCodeType = FBarCodeType;
  symbol.BarWidth = ppMMThousandthsToInches(FBarWidth);
  symbol.WideBarRatio = FWideBarRatio;
  symbol.CalcCheckDigit = FCalcCheckDigit;
  symbol.AutoEncode = FAutoEncode;
  symbol.Data = FData;
  symbol.AddOnCode = FAddOnCode;
  // The earlier verdict goes in with the symbol, and the encoders' verdict comes back in the same
  // field.
  symbol.CodeOK = FCodeOK;
  FModules = ppEncodeModules(symbol, aResolution);
  FAddOnModules = ppEncodeAddOn(symbol, aResolution);
  // The data is taken back from the symbol, and the printed digits and the font fitting use this
  // stored text.
  FData = symbol.Data;
  if (FCodeOK) FMessage = symbol.Message;  // a symbol found bad before keeps its message
  // Must follow the message test above, which needs the earlier verdict.
  FCodeOK = symbol.CodeOK;
  if (FCodeOK) return;
  // A bad symbol keeps no modules, so DrawBarCode counts zero of them and lays out little more
  // than the quiet zones.
  FModules.clear();
  FAddOnModules.clear();
}

// Heights across the symbol that the table gives in pixels along it are
// scaled by the two resolutions, so that a symbol keeps its proportions on a
// device whose pixels are not square.
int32_t TppDrawBarCode::AutoBarHeight(int32_t aWidth, int32_t aModule, TPoint aResolution) const {
  const int32_t along = EncodingResolution(aResolution);
  const int32_t across = IsTurned() ? aResolution.X : aResolution.Y;
  // With 600 pixels per inch along and 300 across, k is 0.5: an Interleaved 2 of 5 symbol 1000
  // pixels wide gets 1000 * 0.6 * 0.5 = 300 pixels, which is 0.6 of its width when measured in
  // inches.
  const double k = static_cast<double>(across) / along;
  const auto count = static_cast<int32_t>(FModules.size());
  switch (FBarCodeType) {
    case TppBarCodeType::bcUPC_A:
    case TppBarCodeType::bcUPC_E:
      // Starts from the physical bar width and so needs no k: 340 thousandths of a millimetre give
      // 25109, about 0.99 inch, or 297 pixels at 300 per inch.
      return RoundToInt(ppMMThousandthsToInches(RoundToInt(FBarWidth * 73.85)) * static_cast<float>(across));
    case TppBarCodeType::bcEAN_13:
    // Uses the module pixels alone, without the quiet zones that aWidth includes: 285 pixels give
    // 242 when pixels are square.
    case TppBarCodeType::bcEAN_8: return RoundToInt(count * 0.85 * k);
    case TppBarCodeType::bcInt2of5: return RoundToInt(aWidth * 0.6 * k);
    // At least a quarter inch: at 300 pixels per inch both ways that is 75, and the share of the
    // width wins only above 500 pixels.
    case TppBarCodeType::bcCode128: return std::max(RoundToInt(across * 0.25), RoundToInt(aWidth * 0.15 * k));
    case TppBarCodeType::bcCode39:
    case TppBarCodeType::bcCodabar: return RoundToInt(aWidth * 0.25 * k);
    case TppBarCodeType::bcPostnet: return RoundToInt(across * 0.125);
    case TppBarCodeType::bcFIM: return RoundToInt(20.0 * aModule * k);
    case TppBarCodeType::bcMSI: return RoundToInt(aWidth * 0.2 * k);
  }
  // Reached by a type without a rule; the caller raises the result to its minimum of 5.
  return 0;
}

namespace {

// The canvas takes the font at the resolution across the symbol, so that text has its printed size.
void SelectFont(TCanvas& aCanvas, const TFont& aFont, int32_t aSize, int32_t aResolution) {
  // Works on a copy, so the caller's font keeps its size and resolution. The resolution is set
  // before the size because points become pixels by it.
  TFont font;
  font.Assign(aFont);
  font.SetPixelsPerInch(aResolution);
  font.SetSize(aSize);
  aCanvas.Font().Assign(font);
}

}  // namespace

void TppDrawBarCode::FitFont(TCanvas& aCanvas, int32_t aBarHeight, int32_t aModule, int32_t aWidth,
                             TPoint aResolution) {
  const int32_t across = IsTurned() ? aResolution.X : aResolution.Y;
  // The bar height in screen pixels, which makes the font size independent of the device: 300
  // pixels at 600 per inch become 48 on a 96-per-inch screen.
  const int32_t s = RoundToInt(static_cast<double>(aBarHeight) * ppGetScreenPixelsPerInch() / across);
  const auto length = static_cast<int32_t>(FData.size());
  // Compares the digits with the modules they must fit under. For UPC-A with modules of 3 pixels
  // the limit is 108, so a digit may be 21 pixels wide (105) but not 22 (110). Other types compare
  // the whole text with the whole symbol.
  auto tooWide = [&]() {
    switch (FBarCodeType) {
      case TppBarCodeType::bcUPC_A: return 5 * aCanvas.TextWidth("0") > 36 * aModule;
      case TppBarCodeType::bcUPC_E: return 6 * aCanvas.TextWidth("0") > 42 * aModule;
      case TppBarCodeType::bcEAN_13: return aCanvas.TextWidth("000000") > 42 * aModule;
      case TppBarCodeType::bcEAN_8: return aCanvas.TextWidth("0000") > 28 * aModule;
      default: return aCanvas.TextWidth("0") * length > aWidth;
    }
  };
  int32_t size = FFont->GetSize();
  if (FBarCodeType == TppBarCodeType::bcPostnet) {
    size = s / 2;
  } else if (FBarCodeType != TppBarCodeType::bcFIM) {
    const double f = ppIsUPCEAN(FBarCodeType) ? 0.2 : FBarCodeType == TppBarCodeType::bcInt2of5 ? 0.15 : 0.25;
    // First guess from the bar height, then smaller one point at a time until the text fits or the
    // size is 1. A height of 48 starts UPC and EAN at 10 and Code 39 at 12.
    size = RoundToInt(s * f);
    SelectFont(aCanvas, *FFont, size, across);
    while (size > 1 && tooWide()) SelectFont(aCanvas, *FFont, --size, across);
  }
  // The fitted size is kept in the command's own font. Except for FIM, which keeps the size it
  // had, it is computed afresh each time and does not depend on the previous fit.
  FFont->SetSize(size);
}

void TppDrawBarCode::DrawBarCode(TCanvas* aCanvas, int32_t aX, int32_t aY, TPoint aResolution, bool aDraw) {
  // Without a canvas nothing can be measured; the stored symbol size stays as it was.
  if (!aCanvas) return;
  TCanvas& canvas = *aCanvas;
  const int32_t along = EncodingResolution(aResolution);
  const int32_t across = IsTurned() ? aResolution.X : aResolution.Y;
  const float inches = ppMMThousandthsToInches(FBarWidth);
  const auto count = static_cast<int32_t>(FModules.size());
  const auto addOn = static_cast<int32_t>(FAddOnModules.size());
  const int32_t m = ppModuleWidth(inches, along);
  const bool postnet = FBarCodeType == TppBarCodeType::bcPostnet;

  // 1-3: quiet zone, width, bar height.
  FQuietZone = ppIsUPCEAN(FBarCodeType) ? RoundToInt(9 * inches * static_cast<float>(along))
               : FBarCodeType == TppBarCodeType::bcInt2of5 ? RoundToInt(count * 0.03)
                                                            : 0;
  const int32_t q = FQuietZone;
  // An add-on follows after a gap of nine modules: 285 module pixels, quiet zones of 35, modules
  // of 3 and an add-on of 60 make 285 + 70 + 60 + 27 = 442.
  const int32_t w = count + (postnet ? 0 : 2 * q) + (addOn > 0 ? addOn + 9 * m : 0);
  // Without AutoSize the height comes from the command's extent across the symbol, which is its
  // Width when turned.
  const int32_t h0 = FAutoSize ? std::max(5, AutoBarHeight(w, m, aResolution))
                               : RoundToInt(ppMMThousandthsToInches(IsTurned() ? GetWidth() : GetHeight()) *
                                            static_cast<float>(across));
  // 4-5: font and text band.
  if (FAutoSizeFont && FCodeOK) FitFont(canvas, h0, m, w, aResolution);
  SelectFont(canvas, *FFont, FFont->GetSize(), across);
  const int32_t th = canvas.TextHeight("0");
  // t is where the bars end and the text begins, h the full height. With h0 = 100 and text 20
  // high, AutoSize adds the text below (t 100, h 125); a fixed size takes it out of the bars (t
  // 80, h 105).
  int32_t t = h0, h = h0;
  if (FPrintHumanReadable && FAutoSize) {
    h = h0 + th + th / 4;
  } else if (FPrintHumanReadable) {
    t = h0 - th;
    h = h0 + th / 4;
  }
  // Stored before the early return, because the measuring callers read the result from here.
  FSymbolWidth = w;
  FSymbolHeight = h;
  if (!aDraw) return;

  // 7-8: background; bad data stops there.
  TPainter painter(canvas, aX, aY, w, h, FOrientation);
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  canvas.Brush().SetColor(FColor);
  if (!FTransparent) painter.Fill(0, 0, w, h);
  if (!FCodeOK) return;

  // 9-11: bars and bearer bars.
  canvas.Pen().SetWidth(1);
  canvas.Pen().SetStyle(TPenStyle::psSolid);
  canvas.Pen().SetColor(FBarColor);
  canvas.Font().SetColor(FBarColor);
  canvas.Brush().SetColor(FBarColor);
  // UPC and EAN bars run on into the text band, and the stretches under the digits are erased
  // later, leaving the guard bars long. With t 100, h 125 and m 3 they end at 109.
  const int32_t upcBottom = t - m + (h - t) / 2;
  // Neighbouring equal characters are joined, so a bar several pixels wide is one rectangle.
  for (int32_t x = q, i = 0; i < count;) {
    const char c = FModules[static_cast<std::size_t>(i)];
    int32_t n = 1;
    while (i + n < count && FModules[static_cast<std::size_t>(i + n)] == c) ++n;
    if (postnet && c == '2') painter.Fill(x, 0, x + n, t);
    else if (postnet && c == '1') painter.Fill(x, t - RoundToInt(t * 0.4), x + n, t);
    else if (c == '1') painter.Fill(x, 0, x + n, ppIsUPCEAN(FBarCodeType) ? upcBottom : t);
    x += n;
    i += n;
  }
  if (FBearerBars) {
    // The bearer bars run over the full width, quiet zones included, three modules thick at the
    // top and bottom of the bars.
    painter.Fill(0, 0, w, 3 * m);
    painter.Fill(0, t - 3 * m, w, t);
  }

  // 12: human-readable text and the add-on.
  canvas.Brush().SetColor(FColor);
  TFont text;
  // Taken from the canvas, whose font already has the output resolution; FFont itself need not
  // have it.
  text.Assign(canvas.Font());
  text.SetColor(FBarColor);
  if (FPrintHumanReadable) {
    const int32_t erase = canvas.TextHeight("5");
    auto eraseBars = [&](int32_t aFrom, int32_t aTo) {
      canvas.Brush().SetColor(FColor);
      painter.Fill(aFrom, t, aTo, t + erase);
    };
    auto digits = [&](std::size_t aFrom, std::size_t aCount) {
      // Data shorter than the layout expects gives an empty group, where substr would throw for a
      // start beyond the end.
      return aFrom < FData.size() ? FData.substr(aFrom, aCount) : std::string();
    };
    // The number system and check digits of UPC stand smaller outside the
    // bars, the check digit at the main symbol's end, clear of an add-on.
    auto smallDigits = [&](const std::string& aFirst) {
      // Ends the main symbol at its right quiet zone and leaves out the add-on, so the check digit
      // stays beside its own bars.
      const int32_t end = count + 2 * q;
      const int32_t fontHeight = std::abs(text.GetHeight());
      TFont small;
      small.Assign(text);
      small.SetSize(text.GetSize() - 2);
      const std::string last = FData.empty() ? std::string() : FData.substr(FData.size() - 1);
      painter.Text(small, 1, t + fontHeight / 2, aFirst);
      painter.Text(small, end - 1 - canvas.TextWidth("0"), t + fontHeight / 2, last);
    };
    // Two groups of aCount digits from aFirst, each over the erased ends of aWidth modules of bars.
    auto halves = [&](int32_t aLeft, int32_t aRight, int32_t aWidth, std::size_t aFirst, std::size_t aCount,
                      int32_t aY) {
      // Positions count modules from the end of the quiet zone. For UPC-A with q 35 and m 3 this
      // clears 65 to 170 and 185 to 290, so the bars at both ends and in the middle keep their
      // length.
      for (int32_t from : {aLeft, aRight}) eraseBars(q + from * m, q + (from + aWidth) * m);
      painter.Text(text, q + aLeft * m, aY, digits(aFirst, aCount));
      painter.Text(text, q + aRight * m, aY, digits(aFirst + aCount, aCount));
    };
    switch (FBarCodeType) {
      case TppBarCodeType::bcUPC_A:
        halves(10, 50, 35, 1, 5, t + m);
        smallDigits(digits(0, 1));
        break;
      case TppBarCodeType::bcUPC_E:
        // One group of six digits instead of two halves; the small leading digit is a fixed 0 and
        // is not taken from the data.
        eraseBars(q + 3 * m, q + 42 * m + 3);
        painter.Text(text, q + 3 * m, t + m, digits(0, 6));
        smallDigits("0");
        break;
      case TppBarCodeType::bcEAN_13:
        halves(3, 50, 42, 1, 6, t);
        // The first of the thirteen digits stands alone in the left quiet zone; the other twelve
        // fill the two halves.
        painter.Text(text, 1, t, digits(0, 1));
        break;
      case TppBarCodeType::bcEAN_8: halves(3, 36, 28, 0, 4, t); break;
      case TppBarCodeType::bcFIM: break;
      default: {
        std::string line;
        // Code 128 data can hold control characters, which have no printable form, so only 32 to
        // 126 are shown; other types show their data unchanged.
        for (char c : FData)
          if (FBarCodeType != TppBarCodeType::bcCode128 || (c >= 32 && c <= 126)) line += c;
        const int32_t width = canvas.TextWidth(line);
        // For w 200 and text 80 wide the start is 120, 60 or 0. Text wider than the symbol starts
        // before it unless left-aligned.
        const int32_t x = FAlignment == TAlignment::taRightJustify ? w - width
                          : FAlignment == TAlignment::taCenter     ? (w - width) / 2
                                                                   : 0;
        painter.Text(text, x, t, line);
      }
    }
  }
  if (addOn > 0) {
    // Matches the width above: 35 + 285 + 27 = 347, and 60 pixels of add-on end at 407, one quiet
    // zone before 442.
    const int32_t x0 = q + count + 9 * m;
    canvas.Brush().SetColor(FBarColor);
    // These bars start below a line of text, since the add-on's digits are printed above them,
    // flush with its right end.
    for (int32_t i = 0; i < addOn; ++i)
      if (FAddOnModules[static_cast<std::size_t>(i)] == '1') painter.Fill(x0 + i, th, x0 + i + 1, t);
    if (FPrintHumanReadable) painter.Text(text, x0 + addOn - canvas.TextWidth(FAddOnCode), 0, FAddOnCode);
  }
}

void TppDrawBarCode::DrawTo(TCanvas& aCanvas, int32_t aX, int32_t aY, TPoint aResolution) {
  // Encoded again for each drawing, because modules measured in pixels of one device would have
  // the wrong width on another.
  Encode(EncodingResolution(aResolution));
  DrawBarCode(&aCanvas, aX, aY, aResolution, true);
}

void TppDrawBarCode::CalcSize(const TObject* aPrinter) {
  TPoint resolution{ppGetScreenPixelsPerInch(), ppGetScreenPixelsPerInch()};
  TCanvas* canvas = aPrinter ? ppGetPrinterCanvas(aPrinter) : nullptr;
  // Declared outside the block because canvas may point into it until the measuring is done.
  std::unique_ptr<TBitmap> bitmap;
  if (!canvas || !ppPrinterResolution(aPrinter, resolution.X, resolution.Y)) {
    bitmap = std::make_unique<TBitmap>(1, 1);
    canvas = &bitmap->Canvas();
    // Cleared so that the unit and the conversions below go by the screen, matching the bitmap
    // that stands in for the printer.
    aPrinter = nullptr;
  }
  const TppUnitType unit = aPrinter ? TppUnitType::utPrinterPixels : TppUnitType::utScreenPixels;
  Encode(EncodingResolution(resolution));
  DrawBarCode(canvas, 0, 0, resolution, false);
  // The symbol is measured along and across its bars; a quarter turn swaps the two for the
  // command's Width and Height.
  const int32_t w = IsTurned() ? FSymbolHeight : FSymbolWidth;
  const int32_t h = IsTurned() ? FSymbolWidth : FSymbolHeight;
  SetWidth(ppToMMThousandths(unit, ppHorizontal, aPrinter, static_cast<float>(w)));
  SetHeight(ppToMMThousandths(unit, ppVertical, aPrinter, static_cast<float>(h)));
}

void TppDrawBarCode::CalcSizeForCanvas(TCanvas& aCanvas) {
  const TPoint resolution{aCanvas.PixelsPerInchX(), aCanvas.PixelsPerInchY()};
  Encode(EncodingResolution(resolution));
  // Leaves the result in the symbol's width and height, in pixels of this canvas; the command's
  // own Width and Height are not changed.
  DrawBarCode(&aCanvas, 0, 0, resolution, false);
}
