#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/StringList.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/richedit/RichEdit.h"

class TReportRichTextItem;

// Unit conversions of the export writers. Lengths are integer microns; the
// inch factor is 0.0393701 per millimetre except in MicronsToPixels (0.039371).
int32_t MicronsToTwips(int32_t aMicrons);
int32_t MicronsToPointsRounded(int32_t aMicrons);
long double MicronsToPointsExact(int32_t aMicrons);
long double MicronsToInches(int32_t aMicrons);
int32_t InchesToMicrons(float aInches);
int32_t ScreenPixelsToMicrons(int32_t aPixels);
// Scales to the target resolution first (truncated), then to screen pixels (rounded).
int32_t MicronsToPixels(int32_t aMicrons, int32_t aPixelsPerInch);
int32_t PixelsToTwips(long double aPixels);
int32_t TwipsToPixels(int32_t aTwips);
long double PixelsToPointsF(long double aPixels);
float MinRatio(float a, float b, float c, float d);

// Little-endian byte strings of binary records.
std::string Word2(uint32_t aValue);
std::string Double8(double aValue);
std::string TextToDouble8(const std::string& aText);
// The column of a cell at aLeft: by the column width, never left of or at the previous
// cell's column; with no width, the one after the previous.
int32_t SheetColumn(int32_t aLeft, int32_t aColSpacing, int32_t aPrevious);
// A spreadsheet record: its id and data length as words, then the data.
std::string SheetRecord(uint16_t aId, const std::string& aData);

// Spreadsheet cell recognition with the process's decimal and thousand
// separators; aAllowed lists extra characters that may appear anywhere.
bool IsNumber(const std::string& aText, const std::string& aAllowed);
double ParseNumber(const std::string& aText);
std::string NumberMask(const std::string& aText, const std::string& aAllowed);

// A rich-edit control of the class library that is never shown.
std::unique_ptr<TRichEdit> CreateHiddenRichEdit();

std::string ColorToHTML(TColor aColor);
std::string ColorToDigits(TColor aColor);
std::string ColorToPairs(TColor aColor);
std::string ColorToPDFRGB(TColor aColor);
std::string FloatToPDF(double aValue);
// The text of a "0.000"-style format with "." whatever the locale.
std::string FormatDot(std::string_view aFormat, double aValue);

// A spreadsheet label: at most 255 bytes, the most a cell's length byte holds,
// cut before a character that would not fit whole.
std::string CellLabel(const std::string& aText);
// A spreadsheet label of a rich-text item: its plain text on one line, without line-break markers.
std::string RichTextLabel(const TReportRichTextItem& aItem);
// The text in the OEM code page of the active code page, byte for byte.
std::string ToOEM(const std::string& aText);

std::string ReplaceEvery(const std::string& aText, const std::string& aOld, const std::string& aNew);
int IndexOfExact(const TStrings& aList, const std::string& aText);
// The folder of a file name with its closing slash, and the extension with its dot (each empty when absent).
std::string FileFolder(const std::string& aFileName);
std::string FileExtension(const std::string& aFileName);
// Base name + number formatted "0000" + extension, with the folder when asked.
std::string NumberedFileName(const std::string& aFileName, int aNumber, bool aWithFolder);
void StripPrefix(const std::string& aText, const std::string& aPrefix, std::string& aTarget);
bool GetLinkTarget(const std::string& aText, std::string& aTarget);
void FillWhite(TBitmap& aBitmap);
