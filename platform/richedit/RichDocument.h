#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Graphic.h"
#include "platform/graphics/Graphics.h"

enum class TRichAlignment : uint8_t { raLeft, raRight, raCenter, raJustify };
// A bulleted paragraph's text begins with its bullet and a tab, as lists read from RTF do.
enum class TRichNumbering : uint8_t { rnNone, rnBullet };

// The character attributes of a run.
struct TRichCharFormat {
  std::string FaceName = "Arial";  // bytes of the active code page
  int32_t Charset = DEFAULT_CHARSET;
  int32_t SizeHalfPoints = 20;
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
  TColor Color = clBlack;
  TColor BackColor = clNone;  // clNone: no background of its own
  // Half points above (positive) or below the baseline; super- and subscripts are also smaller.
  int32_t Offset = 0;
  bool Script = false;  // super- or subscript
  int32_t Picture = -1;  // the picture an object character shows

  bool operator==(const TRichCharFormat&) const = default;
  // The code page of the run's character set; the default character set stands for aDefault.
  int CodePage(int aDefault) const;
};

// The attributes of a paragraph; lengths in twips.
struct TRichParaFormat {
  TRichAlignment Alignment = TRichAlignment::raLeft;
  int32_t LeftIndent = 0, RightIndent = 0, FirstIndent = 0;
  int32_t SpaceBefore = 0, SpaceAfter = 0;
  // 0 single; positive at least that much (a multiple of single spacing in 240ths with
  // LineSpacingMultiple); negative exactly that much.
  int32_t LineSpacing = 0;
  bool LineSpacingMultiple = false;
  std::vector<int32_t> Tabs;
  TRichNumbering Numbering = TRichNumbering::rnNone;
  // A table row: the right edges of its cells (\cellx) and the space each cell keeps from its
  // edges (\trgaph). Its cells end at rcCell, the row at the paragraph end.
  std::vector<int32_t> Cells;
  int32_t CellGap = 0;

  bool operator==(const TRichParaFormat&) const = default;
};

// Characters of the document's text that are not printed as glyphs; rcObject holds a picture
// and rcCell ends a cell of a table row (in plain text a tab).
constexpr char32_t rcParagraph = U'\r', rcLineBreak = U'\v', rcTab = U'\t', rcCell = U'\a', rcObject = 0xFFFC;

// A picture in the text: its file's bytes as RTF names their kind, and its size as shown.
struct TRichPicture {
  std::string Kind;  // the control word of the bytes with its parameter: "pngblip", "wmetafile8", ...
  std::string Data;
  int32_t PixelWidth = 0, PixelHeight = 0;  // of the picture itself
  int32_t Width = 0, Height = 0;            // twips, as shown
  // Shared by copies of the document; none when no picture class here reads the kind (the
  // picture keeps its place on the page, blank).
  std::shared_ptr<TGraphic> Graphic;
};

// Formatted text: characters with a format each, split into paragraphs at rcParagraph. Positions
// count characters (a paragraph end is one), from 0.
class TRichDocument {
public:
  TRichDocument();

  const std::u32string& Text() const { return FText; }
  int32_t Length() const { return static_cast<int32_t>(FText.size()); }
  bool Empty() const { return FText.empty(); }
  void Clear();

  // The format of the character at the position; past the end the last character's.
  const TRichCharFormat& CharFormatAt(int32_t aPos) const;
  uint32_t CharFormatIndexAt(int32_t aPos) const;
  const TRichCharFormat& CharFormat(uint32_t aIndex) const { return FFormats.at(aIndex); }
  // The format of the paragraph that holds the position.
  const TRichParaFormat& ParaFormatAt(int32_t aPos) const;
  const TRichParaFormat& ParaFormatOf(int32_t aParagraph) const { return FParas.at(aParagraph); }
  // The number of the paragraph that holds the position, from 0.
  int32_t ParagraphIndexAt(int32_t aPos) const;
  // The first character of the paragraph that holds the position.
  int32_t ParagraphStart(int32_t aPos) const;
  // The format that characters get where none is given (loading plain text, an empty document).
  const TRichCharFormat& DefaultCharFormat() const { return FDefault; }
  void SetDefaultCharFormat(const TRichCharFormat& aFormat) { FDefault = aFormat; }

  // Keeps a picture for object characters: the number their format's Picture takes.
  int32_t AddPicture(TRichPicture aPicture);
  // The picture an object character of the format shows, or none.
  const TRichPicture* PictureOf(const TRichCharFormat& aFormat) const;

  // Appends characters in the format; rcParagraph among them starts a paragraph like the last.
  void Append(std::u32string_view aText, const TRichCharFormat& aFormat);
  // Sets the format of the last paragraph (the one Append adds to).
  void SetLastParaFormat(const TRichParaFormat& aFormat) { FParas.back() = aFormat; }
  void SetCharFormat(int32_t aStart, int32_t aCount, const TRichCharFormat& aFormat);
  // Sets the background of the characters, keeping their other attributes.
  void SetBackColor(int32_t aStart, int32_t aCount, TColor aColor);
  void SetParaFormat(int32_t aStart, int32_t aCount, const TRichParaFormat& aFormat);

  // Replaces aCount characters from aStart; the new ones take the format of the first replaced
  // character (of the one before when nothing is replaced). Out-of-range values are clipped.
  void Replace(int32_t aStart, int32_t aCount, std::u32string_view aText);
  // The same with text of the active code page; CR LF, CR and LF end paragraphs.
  void ReplaceText(int32_t aStart, int32_t aCount, std::string_view aText);
  // The text of the range in the active code page, paragraph and line ends as CR LF.
  std::string GetText(int32_t aStart, int32_t aCount) const;
  std::string PlainText() const { return GetText(0, Length()); }
  // Text of the active code page in the default format, one paragraph per line.
  void LoadPlainText(std::string_view aText);

  // Searches forward from aStart over aLength characters (-1: to the end) for the text of the
  // active code page; the position found or -1.
  int32_t FindText(std::string_view aText, int32_t aStart, int32_t aLength, bool aWholeWord, bool aMatchCase) const;

  // Changes with every edit, for caches of the layout.
  uint64_t Version() const { return FVersion; }

private:
  uint32_t FormatIndex(const TRichCharFormat& aFormat);
  void Changed() { ++FVersion; }

  std::u32string FText;
  std::vector<uint32_t> FCharFormats;  // one per character, into FFormats
  std::vector<TRichCharFormat> FFormats;
  std::vector<TRichParaFormat> FParas;  // one per paragraph
  std::vector<TRichPicture> FPictures;
  TRichCharFormat FDefault;
  uint32_t FLastIndex = 0;
  uint64_t FVersion = 0;
};

// Breaks between these characters are allowed on either side, as between ideographs.
bool IsIdeograph(char32_t c);
