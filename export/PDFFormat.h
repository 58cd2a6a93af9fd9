#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "export/ExtraFormat.h"
#include "export/PDFEncryption.h"
#include "export/PDFFonts.h"

// Writes a PDF 1.2 document front to back in one pass: every stream's length
// follows it as an indirect object, and what is complete only at the end (fonts,
// information, page tree) is written at document end.
class TPDFFormat : public TExtraFormat {
public:
  TPDFFormat();
  ~TPDFFormat() override;

  void WriteText(const std::string& aText) override;
  void WriteItems(const std::vector<TReportItem*>& aItems) override;
  void StartDocument() override;
  void EndDocument() override;
  void StartPage() override;
  void EndPage() override;
  std::string DefaultExtension() const override { return "PDF"; }

  // Output primitives shared with the font table.
  void WriteRaw(const std::string& aText);
  int32_t NextObjectNumber() { return FNextObject++; }
  // Offset entry, then the line "N 0 obj".
  void OpenObject(int32_t aNumber);
  // "stream", then capture of the data.
  void BeginStream(bool aRaw);
  // The captured data compressed (and encrypted), "endstream", "endobj" and the length object.
  void EndStream(int32_t aNumber, int32_t aLengthNumber);

  TPDFFormatOptions Options;

private:
  struct TPageNode {
    int32_t Number = 0;
    std::vector<int32_t> Pages;
  };
  // Each piece of text shown on one baseline, for underlining: start x, baseline y, end x.
  struct TSegment {
    long double X1, Y, X2;
  };

  void RecordObjectOffset(int32_t aNumber);
  void WriteCatalog();
  void WriteInformation();
  void WritePageTree();
  void WriteCrossReference(int32_t aEncryption);
  std::string InfoEntry(const std::string& aOpening, const std::string& aText);

  // Images
  int32_t ImageObject(TReportItem& aItem);
  void WriteImageObject(int32_t aNumber, TBitmap& aBitmap, bool aMask);
  void DrawImage(const TReportItem& aItem, int32_t aNumber);

  // Links, shapes and lines
  void WriteLink(const TReportTextItem& aItem);
  void DrawShape(const TReportShapeItem& aItem);
  void DrawLine(const TReportLineItem& aItem);
  void PenStyle(TPenStyle aStyle);
  // A quarter arc from A to B; A's tangent is horizontal when aHorizontalFirst, else vertical.
  void Arc(long double ax, long double ay, long double bx, long double by, bool aHorizontalFirst);
  void RoundRect(long double x, long double y, long double w, long double h, long double rx, long double ry);

  // Text
  void DrawTextItem(const TReportTextItem& aItem, int aFont);
  void CloseTextAll();
  void CloseTextArray();
  void SetTextState(const TReportTextItem& aItem, int aFont, long double aLeading);
  void RememberLine(std::string& aRemembered, const std::string& aLine);
  void ForgetTextState();
  // The operators that show the text with aOperator ("Tj"), switching to a fallback face's font and back.
  std::string Show(int aFont, const TFont& aTextFont, const std::string& aText, const std::string& aOperator);
  void DrawRotated(const TReportTextItem& aItem, int aFont, const std::string& aText, long double X0, long double t,
                   long double W, long double H);
  void DrawTabbed(const TReportTextItem& aItem, int aFont, const std::string& aText, long double x, long double y);
  void DrawLines(const TReportTextItem& aItem, int aFont, const std::string& aText, long double X0, long double W,
                 long double t, long double aLeading);
  void DrawOneLine(const TReportTextItem& aItem, int aFont, const std::string& aText, long double X0, long double Xt,
                   long double W, long double t);
  void Underline(const TReportTextItem& aItem);
  // A rich-text item's plain text, its lines one below the other in aFont.
  void DrawRichTextAsText(const TReportItem& aItem, int aFont, const TFont& aTextFont, const std::string& aText);

  long double Points(int32_t aMicrons) const;
  long double PageTop(int32_t aMicrons) const;

  std::unique_ptr<TPDFEncryption> FSecurity;
  std::unique_ptr<TPDFFontTable> FFonts;
  int32_t FNextObject = 4;
  std::vector<int64_t> FOffsets;  // by object number; 0 for none yet
  int64_t FBytes = 0;
  std::vector<TPageNode> FNodes;
  int32_t FPageTotal = 0;

  // The page being written
  int32_t FPageWidth = 0, FPageHeight = 0;
  int32_t FContent = 0, FContentLength = 0, FProcSet = 0, FResources = 0, FAnnotations = 0;
  std::vector<int32_t> FLinks;
  bool FHasImages = false;

  // Capture of the stream being written
  std::string FCapture;
  bool FCapturing = false, FRaw = false;

  // Text state: 0 no text object, 1 inside BT, 2 inside an open text-showing array
  int FTextState = 0;
  std::string FColorLine, FFontLine, FLeadingLine;
  long double FLastEndX = 0, FLastBaseline = 0;
  std::vector<TSegment> FSegments;

  // Image XObjects by checksum entry of ImageCRCs
  std::vector<int32_t> FImageNumbers;
};
