#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/graphics/Canvas.h"
#include "platform/richedit/RichDocument.h"
#include "platform/richedit/RichLayout.h"

// Our rich-edit engine in the role of the platform's control, used off-screen: formatted text
// loaded from and saved as RTF, a selection, text search, and format-range (measure or draw a
// character range into a rectangle). It knows nothing of reports.
class TRichEdit {
public:
  TRichEdit() : FLayout(FDocument) {}
  virtual ~TRichEdit() = default;
  TRichEdit(const TRichEdit&) = delete;
  TRichEdit& operator=(const TRichEdit&) = delete;

  TRichDocument& Document() { return FDocument; }
  const TRichDocument& Document() const { return FDocument; }
  TRichLayout& Layout() { return FLayout; }

  // RTF replaces the content, other bytes load as plain text (ERTFError for bad RTF).
  void LoadFromString(std::string_view aData);
  std::string SaveToString() const;
  void Clear();
  int32_t TextLength() const { return FDocument.Length(); }
  std::string PlainText() const { return FDocument.PlainText(); }
  // 0: no limit. Loading longer text still loads all of it, as the control's Lines do.
  int32_t GetMaxLength() const { return FMaxLength; }
  void SetMaxLength(int32_t aValue) { FMaxLength = aValue; }

  int32_t GetSelStart() const { return FSelStart; }
  void SetSelStart(int32_t aValue);
  int32_t GetSelLength() const { return FSelLength; }
  void SetSelLength(int32_t aValue);
  void SelectAll();
  std::string GetSelText() const { return FDocument.GetText(FSelStart, FSelLength); }
  // Replaces the selection keeping the format of its first character; the selection becomes empty after the text.
  void SetSelText(std::string_view aText);
  // The format of the selection's first character (of the caret's character when empty).
  TRichCharFormat GetSelAttributes() const { return FDocument.CharFormatAt(FSelStart); }
  void SetSelAttributes(const TRichCharFormat& aFormat) { FDocument.SetCharFormat(FSelStart, FSelLength, aFormat); }
  TRichParaFormat GetParagraph() const { return FDocument.ParaFormatAt(FSelStart); }
  void SetParagraph(const TRichParaFormat& aFormat) { FDocument.SetParaFormat(FSelStart, FSelLength, aFormat); }

  // Searches always run forward; the position or -1.
  int32_t FindText(std::string_view aText, int32_t aStart, int32_t aLength, bool aWholeWord, bool aMatchCase) const {
    return FDocument.FindText(aText, aStart, aLength, aWholeWord, aMatchCase);
  }

  // Format-range: lays out [aStart, aEnd) in the rectangle (twips of the canvas's page) by whole
  // lines, draws what fits onto the canvas when aRender is set (aResolution: the canvas's pixels
  // per inch, which may differ from its own under a zoom), and answers the first character that
  // does not fit (aEnd when all did).
  int32_t FormatRange(TCanvas* aCanvas, TPoint aResolution, bool aRender, int32_t aStart, int32_t aEnd,
                      const TRect& aTwips);

private:
  TRichDocument FDocument;
  TRichLayout FLayout;
  int32_t FMaxLength = 0;
  int32_t FSelStart = 0, FSelLength = 0;
};
