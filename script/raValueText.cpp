/*
 * Converts member values to text and back, with two matching switches over the data type. A new
 * type with a text form needs a case in both, reading and writing the same slot of the value
 * buffer. The date types share the Double slot and differ only in their conversion functions.
 */
#include "script/raValueText.h"

#include "platform/core/DateFormat.h"
#include "platform/core/Format.h"
#include "platform/core/SysUtils.h"

namespace {

using D = TraDataType;

}  // namespace

std::string raValueToText(TraDataType d, const TraValueBuffer& value) {
  switch (d) {
    case D::daInteger: return IntToStr(value.Integer);
    // A character is written as its code, so 'A' gives 65; the unsigned cast keeps bytes from 128
    // up positive.
    case D::daChar: return IntToStr(static_cast<unsigned char>(value.Char));
    case D::daSingle: return FloatToStrF(value.Single, TFloatFormat::ffGeneral, 8, 0);
    case D::daDouble: return FloatToStrF(value.Double, TFloatFormat::ffGeneral, 15, 0);
    case D::daExtended:
      return FloatToStrF(static_cast<double>(value.Extended), TFloatFormat::ffGeneral, 18, 0);
    // Fixed rather than the currency format, so that the text parses back.
    case D::daCurrency: return CurrToStrF(value.Curr, TFloatFormat::ffFixed, 2);
    case D::daString: return value.String;
    case D::daDateTime: return DateTimeToStr(value.Double);
    case D::daDate: return DateToStr(value.Double);
    case D::daTime: return TimeToStr(value.Double);
    case D::daBoolean: return value.Boolean ? "True" : "False";
    case D::daVariant: return VarToStr(value.Var);
    default: return "";
  }
}

bool raTextToValue(TraDataType d, const std::string& text, TraValueBuffer& value) {
  switch (d) {
    case D::daInteger: value.Integer = StrToInt(text); return true;
    // Only the low byte is kept: 65 gives 'A', and so does 321.
    case D::daChar: value.Char = static_cast<char>(StrToInt(text) & 0xFF); return true;
    case D::daSingle: value.Single = static_cast<float>(StrToFloat(text)); return true;
    case D::daDouble: value.Double = StrToFloat(text); return true;
    case D::daExtended: value.Extended = StrToFloat(text); return true;
    case D::daCurrency: value.Curr = StrToCurr(text); return true;
    case D::daString: value.String = text; return true;
    case D::daVariant: value.Var = Variant(text); return true;
    case D::daDateTime: value.Double = StrToDateTime(text); return true;
    case D::daDate: value.Double = StrToDate(text); return true;
    case D::daTime: value.Double = StrToTime(text); return true;
    case D::daBoolean:
      // The match is case-sensitive, and value is left as it was when the text is refused.
      if (text != "True" && text != "False") return false;
      value.Boolean = text == "True";
      return true;
    default: return false;
  }
}
