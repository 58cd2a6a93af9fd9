// The text operators of the PDF writer: text objects, the remembered text state,
// the layouts of one-line, multi-line, tab-positioned and rotated texts, underlines.
#include <cmath>

#include "export/ExtraUtils.h"
#include "export/PDFFormat.h"
#include "platform/graphics/Canvas.h"

namespace {

std::string F(long double aValue) { return FloatToPDF(static_cast<double>(aValue)); }
std::string Black() { return ColorToPDFRGB(clBlack); }

// The lines of a text cut at CR, line feeds dropped; nothing after a final CR.
std::vector<std::string> Lines(const std::string& aText) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : aText) {
    if (c == '\r') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\n') {
      line += c;
    }
  }
  // An empty text still yields one empty line, so callers get at least one entry; "a\rb\r" yields
  // just "a" and "b", as the second CR has already stored "b".
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

std::string Without(const std::string& aText, char aChar) {
  std::string out;
  for (char c : aText)
    if (c != aChar) out += c;
  return out;
}

// Default tab interval in points: the one stop, else 8 average character widths.
long double TabInterval(const TFont& aFont, const std::vector<long double>& aStops) {
  if (aStops.size() == 1) return aStops[0];
  TCanvas canvas;
  canvas.Font().Assign(&aFont);
  const int32_t width = canvas.TextWidth("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // Dividing the width of 52 letters by 26 gives twice the average, and adding 1 before halving
  // rounds it: a width of 364 gives 14, then 7, and an interval of 8 * 7 * 0.75 = 42.
  const int32_t average = (width / 26 + 1) / 2;
  return 8 * average * 0.75L;
}

}  // namespace

// No operator line is empty, so clearing the three makes the next SetTextState write colour, font
// and leading again. That is needed whenever Q may have brought back an older graphics state.
void TPDFFormat::ForgetTextState() {
  FColorLine.clear();
  FFontLine.clear();
  FLeadingLine.clear();
}

// Path and q/Q operators may not stand inside a text object, so this runs before each of them. The
// remembered lines stay as they are; DrawTextItem forgets them when it opens the next BT.
void TPDFFormat::CloseTextAll() {
  if (FTextState == 2) WriteText("]TJ");
  if (FTextState != 0) WriteText("ET");
  FTextState = 0;
}

// Starts a fresh text object rather than only ending the array: Td counts from the start of the
// current line, and BT puts that back to the origin, so the next Td can use page coordinates.
// Colour, font and leading outlive ET, so the remembered lines still hold.
void TPDFFormat::CloseTextArray() {
  if (FTextState != 2) return;
  WriteText("]TJ");
  WriteText("ET");
  WriteText("BT");
  FTextState = 1;
}

// An array can hold no operators, so it is closed before a changed line is written. When nothing
// changed it stays open, which lets neighbouring items share one array.
void TPDFFormat::RememberLine(std::string& aRemembered, const std::string& aLine) {
  if (aRemembered == aLine) return;
  CloseTextArray();
  WriteText(aLine);
  aRemembered = aLine;
}

void TPDFFormat::SetTextState(const TReportTextItem& aItem, int aFont, long double aLeading) {
  RememberLine(FColorLine, ColorToPDFRGB(aItem.Font.GetColor()) + " rg");
  RememberLine(FFontLine, "/F" + std::to_string(aFont) + " " + std::to_string(aItem.Font.GetSize()) + " Tf");
  // The cast drops the fraction, as the std::trunc on the leading passed to DrawLines does; the
  // two must agree or underlines drift away from their lines.
  RememberLine(FLeadingLine, std::to_string(static_cast<int64_t>(aLeading)) + " TL");
}

// Switches fonts only where a run's font differs from the current one, and ends in aFont so that
// FFontLine stays true. With aFont 1 and runs in fonts 1 and 3 at size 12, the result is the first
// run with Tj, "/F3 12 Tf", the second run with Tj, "/F1 12 Tf".
std::string TPDFFormat::Show(int aFont, const TFont& aTextFont, const std::string& aText,
                             const std::string& aOperator) {
  const std::string size = " " + std::to_string(aTextFont.GetSize()) + " Tf ";
  std::string out;
  int current = aFont;
  for (const TFontRun& run : FFonts->Runs(aFont, aTextFont, aText)) {
    if (run.Font != current) out += "/F" + std::to_string(run.Font) + size;
    current = run.Font;
    out += run.Shown + " " + aOperator + " ";
  }
  if (current != aFont) out += "/F" + std::to_string(aFont) + size;
  out.pop_back();
  return out;
}

void TPDFFormat::DrawTextItem(const TReportTextItem& aItem, int aFont) {
  const long double X0 = Points(aItem.Left), Xt = Points(aItem.Left + aItem.TextOffset);
  const long double W = Points(aItem.Width), H = Points(aItem.Height), Ytop = PageTop(aItem.Top);
  // This is the underline's height; the text itself is shown 2 points higher. With the top at 700
  // and size 10, t is 688 and the baseline 690.
  const long double t = Ytop - (aItem.Font.GetSize() + 2);
  FSegments.clear();

  std::string text = aItem.Text;
  if (aItem.IsMemo || aItem.WordWrap) {
    CloseTextAll();
    text = aItem.WrappedText.Text();
  }
  if (!aItem.Transparent) {
    CloseTextAll();
    WriteText("q");
    WriteText(ColorToPDFRGB(aItem.Color) + " rg");
    WriteText(F(X0) + " " + F(Ytop - H) + " " + F(W + 2) + " " + F(H) + " re");
    WriteText("f");
    WriteText("Q");
    WriteText(Black() + " rg");
    FColorLine.clear();  // the fill colour is black now, whatever was remembered
  }
  const bool clipped = !aItem.IsMemo && !aItem.AutoSize;
  // The clip reaches 5 points below the item's box. W with n sets it without painting, and it
  // lasts until the Q at the end of this method.
  if (clipped) {
    CloseTextAll();
    WriteText("q");
    WriteText(F(X0) + " " + F(Ytop) + " m");
    WriteText(F(X0 + W) + " " + F(Ytop) + " l");
    WriteText(F(X0 + W) + " " + F(Ytop - H - 5) + " l");
    WriteText(F(X0) + " " + F(Ytop - H - 5) + " l");
    WriteText(F(X0) + " " + F(Ytop) + " l");
    WriteText("W");
    WriteText("n");
  }
  if (FTextState == 0) {
    WriteText("BT");
    FTextState = 1;
    ForgetTextState();
  }
  const long double leading = TPDFFontTable::LineHeight(aItem.Font) + MicronsToPointsRounded(aItem.Leading) - 1;
  SetTextState(aItem, aFont, leading);

  if (aItem.Angle != 0) {
    DrawRotated(aItem, aFont, text, X0, t, W, H);
  } else if ((aItem.IsMemo && aItem.TabStops.Count() > 0) || text.find('\t') != std::string::npos) {
    CloseTextArray();
    // DrawTabbed takes the baseline itself, whereas DrawLines and DrawOneLine add the 2 points on
    // their own.
    DrawTabbed(aItem, aFont, text, X0, t + 2);
    CloseTextAll();
  } else if (text.find('\r') != std::string::npos) {
    DrawLines(aItem, aFont, text, X0, W, t, std::trunc(leading));
  } else {
    DrawOneLine(aItem, aFont, text, X0, Xt, W, t);
  }
  // Comes before the closing Q, so the underline is clipped along with its text.
  if (aItem.Font.GetStyle().Contains(TFontStyle::fsUnderline)) Underline(aItem);
  if (clipped) {
    CloseTextAll();
    WriteText("Q");
    ForgetTextState();
  }
}

void TPDFFormat::DrawRotated(const TReportTextItem& aItem, int aFont, const std::string& aText, long double X0,
                             long double t, long double W, long double H) {
  // The rotation matrix lives in a text object of its own between q and Q. SetTextState ran before
  // the q, so the font and colour carry in and still match the remembered lines after the Q.
  CloseTextAll();
  WriteText("q");
  WriteText("BT");
  FTextState = 1;
  const int32_t a = aItem.Angle % 360;
  long double x = X0, y = t;
  if (a >= 0 && a < 90) {
    y = t + H;
  } else if (a >= 90 && a < 180) {
    x = X0 + 0.75L * H;
    y = t - W + H;
  } else if (a >= 180 && a < 270) {
    x = X0 + W;
    y = t + H;
  } else if (a >= 270) {
    x = X0 + 0.25L * H;
    y = t + H;
  }
  const long double radians = aItem.Angle * 3.14159265358979323846L / 180;
  const long double c = std::cos(radians), s = std::sin(radians);
  // The matrix turns the text counter-clockwise about x, y: at 90 degrees cosine is 0 and sine 1,
  // so the text runs up the page.
  WriteText(F(c) + " " + F(s) + " " + F(-s) + " " + F(c) + " " + F(x) + " " + F(y) + " Tm");
  WriteText("0 0 Td " + Show(aFont, aItem.Font, Without(aText, '\n'), "Tj") + " ");
  CloseTextAll();
  WriteText("Q");
}

void TPDFFormat::DrawTabbed(const TReportTextItem& aItem, int aFont, const std::string& aText, long double x,
                            long double y) {
  std::vector<long double> stops;
  for (int i = 0; i < aItem.TabStops.Count(); ++i)
    stops.push_back(Points(static_cast<int32_t>(std::atol(aItem.TabStops[i].c_str()))));
  const long double D = TabInterval(aItem.Font, stops);
  WriteText(F(x) + " " + F(y) + " Td ");
  long double p = x;
  for (const std::string& line : Lines(aText)) {
    long double c = x;
    size_t from = 0;
    while (from < line.size()) {
      size_t tab = line.find('\t', from);
      // The last character belongs to its segment, a tab too.
      if (tab == std::string::npos || tab + 1 == line.size()) tab = line.size();
      const std::string segment = line.substr(from, tab - from);
      WriteText(F(c - p) + " 0.0 Td " + Show(aFont, aItem.Font, segment, "Tj") + " ");
      // Td moves relative to the last segment's start, kept in p. T* goes down from that same x,
      // so p carries over to the next line and is not reset.
      p = c;
      c += TPDFFontTable::TextWidth(aItem.Font, segment);
      long double next = -1;
      // Takes the first listed stop at or past the end of the segment, so the stops must ascend.
      // With x 50, stops 40 and 120 and an end at 100, 90 is too short and 170 is taken.
      for (long double stop : stops)
        if (x + stop >= c) {
          next = x + stop;
          break;
        }
      // Past the last stop, multiples of D counted from the page's left edge are used: with D 42
      // and c 100 the next start is 126. A zero D leaves c alone instead of dividing by it.
      c = next >= 0 ? next : (D > 0 ? (std::trunc(c / D) + 1) * D : c);
      from = tab + 1;
    }
    WriteText(" T* ");
  }
}

void TPDFFormat::DrawLines(const TReportTextItem& aItem, int aFont, const std::string& aText, long double X0,
                           long double W, long double t, long double aLeading) {
  CloseTextArray();
  const long double R = X0 + W;
  WriteText(F(R) + " " + F(t + 2) + " Td ");
  long double previous = R;
  int i = 0;
  for (const std::string& line : Lines(aText)) {
    const long double w = TPDFFontTable::TextWidth(aItem.Font, line);
    long double s = R - W;
    if (aItem.Alignment == 1) s = R - w / 2 - W / 2;
    if (aItem.Alignment == 2) s = R - w;
    WriteText(F(s - previous) + " 0.0 Td " + Show(aFont, aItem.Font, line, "Tj") + " T*");
    previous = s;
    FSegments.push_back({s, t - i * aLeading, s + w});
    ++i;
  }
  CloseTextAll();
}

void TPDFFormat::DrawOneLine(const TReportTextItem& aItem, int aFont, const std::string& aText, long double X0,
                             long double Xt, long double W, long double t) {
  const long double w = TPDFFontTable::TextWidth(aItem.Font, aText);
  long double x = Xt;
  if (aItem.Alignment == 1) x = X0 + (W - w) / 2;
  if (aItem.Alignment == 2) x = X0 + W - w;
  const long double baseline = t + 2;
  if ((*FFonts)[aFont].Composite) {
    // Glyph strings of a composite font may switch faces, which an array cannot hold.
    CloseTextArray();
    WriteText(F(x) + " " + F(baseline) + " Td " + Show(aFont, aItem.Font, aText, "Tj"));
    CloseTextAll();
    FSegments.push_back({x, t, x + w});
    return;
  }
  if (FTextState == 1) {
    WriteText(F(x) + " " + F(baseline) + " Td");
    WriteRaw("[");
    FLastEndX = x;
    FLastBaseline = baseline;
  }
  // Array numbers are thousandths of the font size and are subtracted from the position, so a gap
  // to the right is negative: 5 points at size 10 is -500. Another baseline, a start left of the
  // last end or a number below -32766 needs a new Td instead.
  const long double k = -(x - FLastEndX) * 1000 / aItem.Font.GetSize();
  if (FLastBaseline != baseline || x < FLastEndX || k < -32766) {
    CloseTextArray();
    WriteText(F(x) + " " + F(baseline) + " Td");
    WriteRaw("[");
    FLastEndX = x;
    FLastBaseline = baseline;
  }
  FTextState = 2;
  const std::string shown = "(" + PDFEscape(aText) + ")";
  WriteRaw(std::fabs(x - FLastEndX) < 0.001L ? shown : F(-(x - FLastEndX) * 1000 / aItem.Font.GetSize()) + shown);
  FLastEndX = x + TPDFFontTable::TextWidth(aItem.Font, aItem.Text);
  FSegments.push_back({x, t, FLastEndX});
}

void TPDFFormat::Underline(const TReportTextItem& aItem) {
  CloseTextAll();
  WriteText("1 w");
  const bool coloured = ColorToRGB(aItem.Font.GetColor()) != ColorToRGB(clBlack);
  // Black text writes no RG, so the stroke colour must be black on entry; that is why a coloured
  // underline sets it back afterwards.
  if (coloured) WriteText(ColorToPDFRGB(aItem.Font.GetColor()) + " RG");
  for (const TSegment& segment : FSegments) {
    WriteText(F(segment.X1) + " " + F(segment.Y) + " m");
    WriteText(F(segment.X2) + " " + F(segment.Y) + " l");
  }
  if (coloured) WriteText(Black() + " RG");
  WriteText("S");
}

// Writes its own BT and ET without touching FTextState, so no text object may be open when it is
// called.
void TPDFFormat::DrawRichTextAsText(const TReportItem& aItem, int aFont, const TFont& aTextFont,
                                    const std::string& aText) {
  const int32_t x = MicronsToPointsRounded(aItem.Left);
  const int32_t y = FPageHeight - MicronsToPointsRounded(aItem.Top) - 12;
  std::string shown;
  for (const std::string& line : Lines(aText)) shown += Show(aFont, aTextFont, line, "Tj") + " T* ";
  WriteText("BT");
  // Black whatever colour the text before it left behind.
  WriteText(Black() + " rg");
  WriteText("/F" + std::to_string(aFont) + " " + std::to_string(aTextFont.GetSize()) + " Tf");
  WriteText(std::to_string(TPDFFontTable::LineHeight(aTextFont)) + " TL");
  WriteText(std::to_string(x) + " " + std::to_string(y + 2) + " Td " + shown);
  WriteText("ET");
}
