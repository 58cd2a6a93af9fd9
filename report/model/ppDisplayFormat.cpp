/*
 * Turns values into display text by data type and lists the predefined formats offered for each
 * type. Callers use the free functions at the end, which go to a registered formatter or, without
 * one, to the built-in object. Format sorts values into numbers, booleans, dates and text, each
 * with its own format syntax. The predefined tables feed only the lists; formatting accepts other
 * format strings as well.
 */
#include "report/model/ppDisplayFormat.h"

#include "platform/core/DateFormat.h"
#include "platform/core/Format.h"
#include "report/model/ppMaskUtils.h"

#include <atomic>
#include <iterator>

namespace {

// Predefined formats per data type: sample and format.
struct TPredefinedFormat {
  const char* Sample;
  const char* Format;
};

// The part before the semicolon is for true, the part after it for false. "OK;" therefore prints
// nothing for false, and ";Not OK" nothing for true.
const TPredefinedFormat BooleanFormats[] = {
    {"Yes", "Yes;No"}, {"Y", "Y;N"}, {"True", "True;False"}, {"T", "T;F"},
    {"OK", "OK;"},     {"Done", "Done;"}, {"", ";Not OK"},   {"", ";Not Done"}};

const TPredefinedFormat DateFormats[] = {
    {"3/4/95", "m/d/yy"},          {"03/04/95", "mm/dd/yy"}, {"03/04/1995", "mm/dd/yyyy"},
    {"4-Mar-95 ", "d-mmm-yy"},     {"04-Mar-95 ", "dd-mmm-yy"}, {"March 4, 1995", "mmmm d, yyyy"},
    {"3/4", "m/d"},                {"Mar-95", "mmm-yy"},     {"March-95", "mmmm-yy"}};

// Minutes are written nn, because m stands for the month in date formats.
const TPredefinedFormat TimeFormats[] = {
    {"1:30 PM", "h:nn AM/PM"}, {"13:30", "h:nn"}, {"1:30:55 PM", "h:nn:ss AM/PM"}, {"13:30:55", "h:nn:ss"}};

const TPredefinedFormat DateTimeFormats[] = {
    {"3/4/95 1:30:55 PM", "m/d/yy h:nn:ss AM/PM"}, {"3/4/95 13:30:55", "m/d/yy h:nn:ss"}};

const TPredefinedFormat NumericFormats[] = {
    {"-1,234", "#,0;-#,0"},
    {"-1,234.40", "#,0.00;-#,0.00"},
    {"(1,234.40)", "#,0.00;(#,0.00)"},
    {"($1,234.40)", "$#,0.00;($#,0.00)"},
    {"-$1,234.40", "$#,0.00;-$#,0.00"},
    {"-$1,234", "$#,0;-$#,0"},
    {"($1,234)", "$#,0;($#,0)"},
    {"-1234.4 %", "0 %"},
    {"-1234.40 %", "0.00 %"}};

// Edit masks with three parts: the mask, 0 for literals that are not part of the stored text, and
// the blank character. With the third entry a stored "123456789" is shown as 123-45-6789.
const TPredefinedFormat StringFormats[] = {
    {"Phone", "!\\(999\\)\\ 000\\-0000;0; "},
    {"Extension", "!99999;0; "},
    {"Social Security", "000\\-00\\-0000;0; "},
    {"Short Zip Code", "00000;0; "},
    {"Long Zip Code", "00000\\-9999;0; "},
    {"Date", "!99/99/00;0; "},
    {"Long Time", "!90:00:00\\ >LL;0; "},
    {"Short Time", "!90:00;0; "}};

template <std::size_t N>
void Append(const TPredefinedFormat (&aFormats)[N], TStrings& aList) {
  // Sample and format are joined by the character 1, so a reader of the list has to split each
  // entry there. An entry with an empty sample starts with that character.
  for (const TPredefinedFormat& f : aFormats) aList.Add(std::string(f.Sample) + '\x01' + f.Format);
}

// These types share one table of formats and one formatting path, so a new numeric type has to be
// added here to get either.
bool IsNumeric(TppDataType aDataType) {
  switch (aDataType) {
    case TppDataType::dtInteger: case TppDataType::dtSingle: case TppDataType::dtDouble:
    case TppDataType::dtExtended: case TppDataType::dtCurrency: case TppDataType::dtLongint:
    case TppDataType::dtLargeInt:
      return true;
    default:
      return false;
  }
}

// Decimals of a "$" format: the characters after the "." of its first section.
int CurrencyDecimals(const std::string& aDisplayFormat) {
  // For "$#,0.00;($#,0.00)" the section is "$#,0.00" with its point at index 4 of 7 characters,
  // which gives 7 - 4 - 1 = 2. A format without a point, such as "$#,0", gives 0.
  std::string section = aDisplayFormat.substr(0, aDisplayFormat.find(';'));
  std::size_t point = section.find('.');
  return point == std::string::npos ? 0 : static_cast<int>(section.size() - point - 1);
}

std::string FormatBoolean(const std::string& aDisplayFormat, const Variant& aValue) {
  // A value that isn't a boolean is shown as plain text, whatever the format says.
  if (aDisplayFormat.empty() || aValue.VarType() != varBoolean) return VarToStr(aValue);
  std::size_t separator = aDisplayFormat.find(';');
  // Without a semicolon the whole format is the text for true, and false gives an empty string.
  if (aValue.AsBoolean()) return aDisplayFormat.substr(0, separator);
  return separator == std::string::npos ? std::string() : aDisplayFormat.substr(separator + 1);
}

std::string FormatNumber(const std::string& aDisplayFormat, TppDataType aDataType, const Variant& aValue) {
  if (aDisplayFormat.empty()) {
    if (aDataType == TppDataType::dtCurrency)
      return FloatToStrF(aValue.AsDouble(), TFloatFormat::ffCurrency, 15, FormatSettings().CurrencyDecimals);
    return FloatToStrF(aValue.AsDouble(), TFloatFormat::ffGeneral, 15, 0);
  }
  // A dollar sign anywhere switches to currency formatting. Only the number of decimals is taken
  // from the format; the rest of the layout is left to the currency settings.
  if (aDisplayFormat.find('$') != std::string::npos)
    return FloatToStrF(aValue.AsDouble(), TFloatFormat::ffCurrency, 15, CurrencyDecimals(aDisplayFormat));
  // Currency keeps its own type here instead of passing through a double.
  if (aDataType == TppDataType::dtCurrency) return FormatCurr(aDisplayFormat, aValue.AsCurrency());
  return FormatFloat(aDisplayFormat, aValue.AsDouble());
}

void FillDisplayFormats(TppDataType aDataType, TStrings& aList) {
  if (IsNumeric(aDataType)) return Append(NumericFormats, aList);
  switch (aDataType) {
    case TppDataType::dtBoolean: return Append(BooleanFormats, aList);
    case TppDataType::dtDate: return Append(DateFormats, aList);
    case TppDataType::dtTime: return Append(TimeFormats, aList);
    case TppDataType::dtDateTime:
      // Date and time values can also be shown as a date alone, so the list holds the 2 combined
      // formats followed by the 9 date formats.
      Append(DateTimeFormats, aList);
      return Append(DateFormats, aList);
    case TppDataType::dtString: return Append(StringFormats, aList);
    default: return;
  }
}

// Created on first use, so it is ready even when a unit formats something during start-up.
const TppDisplayFormat& BuiltIn() {
  static const TppDisplayFormat builtIn;
  return builtIn;
}

// None registered: the built-in one.
std::atomic<const TppDisplayFormat*> Registered{nullptr};

}  // namespace

std::string TppDisplayFormat::Format(const std::string& aDisplayFormat, TppDataType aDataType,
                                     const Variant& aValue) const {
  // Null gives an empty string for every type, before any format is looked at. A boolean null is
  // thus not shown as false.
  if (aValue.IsNull()) return std::string();
  if (IsNumeric(aDataType)) return FormatNumber(aDisplayFormat, aDataType, aValue);
  switch (aDataType) {
    case TppDataType::dtBoolean:
      return FormatBoolean(aDisplayFormat, aValue);
    case TppDataType::dtDate:
      return aDisplayFormat.empty() ? DateToStr(aValue.AsDateTime()) : FormatDateTime(aDisplayFormat, aValue.AsDateTime());
    case TppDataType::dtTime:
      return aDisplayFormat.empty() ? TimeToStr(aValue.AsDateTime()) : FormatDateTime(aDisplayFormat, aValue.AsDateTime());
    case TppDataType::dtDateTime:
      // Without a format, "c" selects the general date and time format.
      return FormatDateTime(aDisplayFormat.empty() ? "c" : aDisplayFormat, aValue.AsDateTime());
    case TppDataType::dtChar:
    case TppDataType::dtString:
    case TppDataType::dtMemo:
    case TppDataType::dtGUID: {
      const TFormatSettings& settings = FormatSettings();
      std::string text = VarToStr(aValue);
      // An empty format leaves the text as it is. A mask is applied with the current date and time
      // separators, so the result follows the settings.
      return aDisplayFormat.empty()
                 ? text
                 : FormatMaskText(aDisplayFormat, text, settings.DateSeparator, settings.TimeSeparator);
    }
    // Types without a case give an empty string, not the raw value.
    default:
      return std::string();
  }
}

// Replaces the contents of aList. A type without predefined formats leaves it empty, and the
// update bracket groups the changes for whoever watches the list.
void TppDisplayFormat::GetDisplayFormats(TppDataType aDataType, TStrings& aList) const {
  aList.BeginUpdate();
  aList.Clear();
  FillDisplayFormats(aDataType, aList);
  aList.EndUpdate();
}

// Only the pointer is kept, so the formatter must outlive its registration. Passing nullptr brings
// the built-in one back.
void ppRegisterDisplayFormat(const TppDisplayFormat* aDisplayFormat) {
  Registered = aDisplayFormat;
}

// The pointer is read once, so the test and the returned object agree even when another thread
// registers in between.
const TppDisplayFormat& ppGetDisplayFormat() {
  const TppDisplayFormat* registered = Registered.load();
  return registered ? *registered : BuiltIn();
}

std::string ppFormat(const std::string& aDisplayFormat, TppDataType aDataType, const Variant& aValue) {
  return ppGetDisplayFormat().Format(aDisplayFormat, aDataType, aValue);
}

void ppGetDisplayFormats(TppDataType aDataType, TStrings& aList) {
  ppGetDisplayFormat().GetDisplayFormats(aDataType, aList);
}
