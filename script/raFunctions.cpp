/*
 * Holds the script language's built-in routines and named constants in tables, and turns a name
 * found there into a value object the compiler can place in a program. A call object is made from
 * a table row by compiling its declaration, taking over the resulting parameter and result
 * variables, and pointing a parameter list at their storage. When the call runs, the arguments are
 * loaded into those variables, the native body reads and writes them by position, and the
 * arguments are then stored back. The library class at the end offers all this through the
 * compiler's interface once it has been installed.
 */
#include "script/raFunctions.h"

#include <cmath>
#include <limits>

#include "platform/core/Application.h"
#include "platform/core/DateFormat.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/SysUtils.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppMaskUtils.h"
#include "report/model/ppUtils.h"
#include "script/ppRTTI.h"
#include "script/raProgram.h"
#include "script/raValues.h"

IMPLEMENT_CLASSINFO(TraSystemFunction, (TClassInfo::Define<TraSystemFunction, TraProgramCallValue>("TraSystemFunction")))

namespace {

using P = TraParamList;
using S = std::string;
using X = long double;

// The bodies address arguments by zero-based position in the declaration. A function's result sits
// directly after its last parameter, so a function of two parameters writes slot 2 and one of none
// writes slot 0.
S Str(P& p, int i) { return p.Get<S>(i); }
int32_t Int(P& p, int i) { return p.Get<int32_t>(i); }
X Ext(P& p, int i) { return p.Get<X>(i); }
// Used for date and time arguments, which the bodies handle as double; Extended arguments go
// through Ext.
double Dbl(P& p, int i) { return p.Get<double>(i); }

// A number that must fit an Integer result.
int32_t ToInteger(X value) {
  // The range is checked before the cast because converting NaN or an out-of-range floating value
  // to int32_t is undefined in C++. NaN needs the isfinite test, since both comparisons are false
  // for it. Callers round or truncate first, so Trunc of 2147483647.4 passes as 2147483647 while
  // 2147483648 throws.
  if (!std::isfinite(value) || value > std::numeric_limits<int32_t>::max() ||
      value < std::numeric_limits<int32_t>::min())
    throw EIntOverflow("Integer overflow");
  return static_cast<int32_t>(value);
}

// The argument taken as a 16-bit unsigned number, as the date and time routines take it.
int Word(P& p, int i) { return static_cast<uint16_t>(Int(p, i)); }

// A row's two trailing flags default to true, so a procedure must pass false for the first one to
// be kept out of expressions. The slot numbers in a body must agree with the declaration beside
// it: adding a parameter to a function moves the result up by one, and the Set call has to follow.
// Calls keep a reference to their row, so the rows must stay in static storage.
const TraBuiltIn kBuiltIns[] = {
    {"Capitalize", "String", "function Capitalize(const S: String): String;",
     [](P& p) { p.Set<S>(1, ppProperCase(Str(p, 0))); }},
    {"Copy", "String", "function Copy(S: String; Index, Count: Integer): String;",
     [](P& p) { p.Set<S>(3, Copy(Str(p, 0), Int(p, 1), Int(p, 2))); }},
    {"Delete", "String", "procedure Delete(var S: String; Index, Count: Integer);",
     [](P& p) {
       // Index is one-based, as in Pascal, and counts bytes. With S = "abcdef", Index 3 and Count
       // 2, erase(2, 2) leaves "abef".
       S s = Str(p, 0);
       // Widened to 64 bits so that the comparison with the string's size is made in one signed
       // type.
       const int64_t index = Int(p, 1), count = Int(p, 2);
       // An index outside the text or a count below 1 removes nothing. A count that runs past the
       // end is allowed, because std::string::erase stops at the end by itself.
       if (index >= 1 && index <= static_cast<int64_t>(s.size()) && count > 0)
         s.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
       // Slot 0 is the var parameter itself; a procedure has no result slot.
       p.Set<S>(0, s);
     },
     false},
    {"Insert", "String", "procedure Insert(Source: String; var S: String; Index: Integer);",
     [](P& p) {
       // The text being changed is the second parameter here, so it is read from and written to
       // slot 1, while slot 0 holds the text to insert.
       S s = Str(p, 1);
       // Held in 64 bits so that it compares directly with size + 1 below.
       int64_t index = Int(p, 2);
       // A bad index is clamped, not refused as in Delete: below 1 means the front of the text.
       if (index < 1) index = 1;
       // Size + 1 is the position after the last character, so larger values append. For "abc" an
       // Index of 10 becomes 4 and the call is insert(3, ...); without the clamp
       // std::string::insert would throw out_of_range.
       if (index > static_cast<int64_t>(s.size()) + 1) index = static_cast<int64_t>(s.size()) + 1;
       s.insert(static_cast<size_t>(index - 1), Str(p, 0));
       p.Set<S>(1, s);
     },
     false},
    {"Length", "String", "function Length(S: String): Integer;",
     [](P& p) { p.Set<int32_t>(1, static_cast<int32_t>(Str(p, 0).size())); }},
    {"Pos", "String", "function Pos(Substr: String; S: String): Integer;",
     [](P& p) { p.Set<int32_t>(2, Pos(Str(p, 0), Str(p, 1))); }},
    {"CompareText", "String", "function CompareText(const S1, S2: string): Integer;",
     [](P& p) { p.Set<int32_t>(2, CompareText(Str(p, 0), Str(p, 1))); }},
    {"UpperCase", "String", "function UpperCase(const S: String): String;",
     [](P& p) { p.Set<S>(1, AnsiUpperCase(Str(p, 0))); }},
    {"LowerCase", "String", "function LowerCase(const S: String): String;",
     [](P& p) { p.Set<S>(1, AnsiLowerCase(Str(p, 0))); }},
    {"Trim", "String", "function Trim(const S: String): String;", [](P& p) { p.Set<S>(1, Trim(Str(p, 0))); }},
    {"TrimLeft", "String", "function TrimLeft(const S: String): String;",
     [](P& p) { p.Set<S>(1, TrimLeft(Str(p, 0))); }},
    {"TrimRight", "String", "function TrimRight(const S: String): String;",
     [](P& p) { p.Set<S>(1, TrimRight(Str(p, 0))); }},
    {"StrToCurr", "Conversion", "function StrToCurr(const S: String): Currency;",
     [](P& p) { p.Set<Currency>(1, StrToCurr(Str(p, 0))); }},
    {"StrToDate", "Conversion", "function StrToDate(const S: String): Date;",
     [](P& p) { p.Set<double>(1, StrToDate(Str(p, 0))); }},
    {"StrToDateTime", "Conversion", "function StrToDateTime(const S: String): DateTime;",
     [](P& p) { p.Set<double>(1, StrToDateTime(Str(p, 0))); }},
    {"StrToFloat", "Conversion", "function StrToFloat(const S: String): Extended;",
     [](P& p) { p.Set<X>(1, StrToFloat(Str(p, 0))); }},
    {"StrToInt", "Conversion", "function StrToInt(const S: String): Integer;",
     [](P& p) { p.Set<int32_t>(1, StrToInt(Str(p, 0))); }},
    {"StrToIntDef", "Conversion", "function StrToIntDef(const S: String; Default: Integer): Integer;",
     [](P& p) { p.Set<int32_t>(2, StrToIntDef(Str(p, 0), Int(p, 1))); }},
    {"StrToTime", "Conversion", "function StrToTime(const S: String): Time;",
     [](P& p) { p.Set<double>(1, StrToTime(Str(p, 0))); }},
    {"CurrToStr", "Conversion", "function CurrToStr(Value: Currency): String;",
     [](P& p) { p.Set<S>(1, CurrToStr(p.Get<Currency>(0))); }},
    {"DateToStr", "Conversion", "function DateToStr(aDate: Date): String;",
     [](P& p) { p.Set<S>(1, DateToStr(Dbl(p, 0))); }},
    {"DateTimeToStr", "Conversion", "function DateTimeToStr(aDateTime: DateTime): String;",
     [](P& p) { p.Set<S>(1, DateTimeToStr(Dbl(p, 0))); }},
    {"FloatToStr", "Conversion", "function FloatToStr(Value: Extended): String;",
     [](P& p) { p.Set<S>(1, FloatToStr(static_cast<double>(Ext(p, 0)))); }},
    {"IntToStr", "Conversion", "function IntToStr(Value: Integer): String;",
     [](P& p) { p.Set<S>(1, IntToStr(Int(p, 0))); }},
    {"RGB", "Conversion", "function RGB(aRed, aGreen, aBlue: Integer): Integer;",
     [](P& p) { p.Set<int32_t>(3, (Int(p, 0) & 0xFF) | (Int(p, 1) & 0xFF) << 8 | (Int(p, 2) & 0xFF) << 16); }},
    {"TimeToStr", "Conversion", "function TimeToStr(aTime: Time): String;",
     [](P& p) { p.Set<S>(1, TimeToStr(Dbl(p, 0))); }},
    {"Chr", "Conversion", "function Chr(Value: Integer): Char;",
     [](P& p) { p.Set<char>(1, static_cast<char>(Int(p, 0) & 0xFF)); }},
    {"FormatCurr", "Format", "function FormatCurr(const Format: String; Value: Currency): String;",
     [](P& p) { p.Set<S>(2, FormatCurr(Str(p, 0), p.Get<Currency>(1))); }},
    {"FormatDateTime", "Format", "function FormatDateTime(const Format: String; aDateTime: DateTime): String;",
     [](P& p) { p.Set<S>(2, FormatDateTime(Str(p, 0), Dbl(p, 1))); }},
    {"FormatFloat", "Format", "function FormatFloat(const Format: String; Value: Extended): String;",
     [](P& p) { p.Set<S>(2, FormatFloat(Str(p, 0), static_cast<double>(Ext(p, 1)))); }},
    {"FormatMaskText", "Format", "function FormatMaskText(const EditMask: String; const Value: String): String;",
     [](P& p) { p.Set<S>(2, FormatMaskText(Str(p, 0), Str(p, 1))); }},
    {"FormatString", "Format", "function FormatString(const EditMask: String; const Value: String): String;",
     [](P& p) { p.Set<S>(2, FormatMaskText(Str(p, 0), Str(p, 1))); }},
    {"CurrentDate", "DateTime", "function CurrentDate: Date;", [](P& p) { p.Set<double>(0, Date()); }, true, false},
    {"DayOfWeek", "DateTime", "function DayOfWeek(aDate: DateTime): Integer;",
     [](P& p) { p.Set<int32_t>(1, DayOfWeek(Dbl(p, 0))); }},
    {"CurrentDateTime", "DateTime", "function CurrentDateTime: DateTime;", [](P& p) { p.Set<double>(0, Now()); },
     true, false},
    {"CurrentTime", "DateTime", "function CurrentTime: DateTime;", [](P& p) { p.Set<double>(0, Time()); }, true,
     false},
    {"EncodeTime", "DateTime", "function EncodeTime(Hour, Min, Sec, MSec: Integer): DateTime;",
     [](P& p) { p.Set<double>(4, EncodeTime(Word(p, 0), Word(p, 1), Word(p, 2), Word(p, 3))); }},
    {"DecodeTime", "DateTime", "procedure DecodeTime(aTime: DateTime; var Hour, Min, Sec, MSec: Integer);",
     [](P& p) {
       // The parts are collected in plain ints first and then written to the list as int32_t, the
       // type of the script's Integer variables.
       int parts[4];
       DecodeTime(Dbl(p, 0), parts[0], parts[1], parts[2], parts[3]);
       // Slot 0 is the time passed in, so parts[i] belongs in slot i + 1: the hour goes to 1 and
       // the milliseconds to 4.
       for (int i = 0; i < 4; ++i) p.Set<int32_t>(i + 1, parts[i]);
     },
     false},
    {"EncodeDate", "DateTime", "function EncodeDate(Year, Month, Day: Integer): DateTime;",
     [](P& p) { p.Set<double>(3, EncodeDate(Word(p, 0), Word(p, 1), Word(p, 2))); }},
    {"DecodeDate", "DateTime", "procedure DecodeDate(aDate: DateTime; var Year, Month, Day: Integer);",
     [](P& p) {
       // Same scheme as DecodeTime with three parts: year, month and day go to slots 1, 2 and 3.
       int parts[3];
       DecodeDate(Dbl(p, 0), parts[0], parts[1], parts[2]);
       for (int i = 0; i < 3; ++i) p.Set<int32_t>(i + 1, parts[i]);
     },
     false},
    {"ArcTan", "Math", "function ArcTan(X: Extended): Extended;", [](P& p) { p.Set<X>(1, std::atan(Ext(p, 0))); }},
    {"Cos", "Math", "function Cos(X: Extended): Extended;", [](P& p) { p.Set<X>(1, std::cos(Ext(p, 0))); }},
    {"Cosh", "Math", "function Cosh(X: Extended): Extended;", [](P& p) { p.Set<X>(1, std::cosh(Ext(p, 0))); }},
    {"Cotan", "Math", "function Cotan(X: Extended): Extended;",
     [](P& p) { p.Set<X>(1, 1 / std::tan(Ext(p, 0))); }},
    {"Exp", "Math", "function Exp(X: Extended): Extended;", [](P& p) { p.Set<X>(1, std::exp(Ext(p, 0))); }},
    {"Frac", "Math", "function Frac(X: Extended): Extended;",
     [](P& p) { p.Set<X>(1, Ext(p, 0) - std::trunc(Ext(p, 0))); }},
    {"Int", "Math", "function Int(X: Extended): Extended;", [](P& p) { p.Set<X>(1, std::trunc(Ext(p, 0))); }},
    {"IntPower", "Math", "function IntPower(Base: Extended; Exponent: Integer): Extended;",
     [](P& p) { p.Set<X>(2, std::pow(Ext(p, 0), static_cast<X>(Int(p, 1)))); }},
    {"Ln", "Math", "function Ln(X: Extended): Extended;", [](P& p) { p.Set<X>(1, std::log(Ext(p, 0))); }},
    {"Power", "Math", "function Power(Base, Exponent: Extended): Extended;",
     [](P& p) { p.Set<X>(2, std::pow(Ext(p, 0), Ext(p, 1))); }},
    {"Round", "Math", "function Round(X: Extended): Integer;",
     [](P& p) { p.Set<int32_t>(1, ToInteger(std::nearbyint(Ext(p, 0)))); }},
    {"Sin", "Math", "function Sin(X: Extended): Extended;", [](P& p) { p.Set<X>(1, std::sin(Ext(p, 0))); }},
    {"Sqr", "Math", "function Sqr(X: Extended): Extended;", [](P& p) { p.Set<X>(1, Ext(p, 0) * Ext(p, 0)); }},
    {"Sqrt", "Math", "function Sqrt(X: Extended): Extended;", [](P& p) { p.Set<X>(1, std::sqrt(Ext(p, 0))); }},
    {"Tan", "Math", "function Tan(X: Extended): Extended;", [](P& p) { p.Set<X>(1, std::tan(Ext(p, 0))); }},
    {"Tanh", "Math", "function Tanh(X: Extended): Extended;", [](P& p) { p.Set<X>(1, std::tanh(Ext(p, 0))); }},
    {"Trunc", "Math", "function Trunc(X: Extended): Integer;",
     [](P& p) { p.Set<int32_t>(1, ToInteger(std::trunc(Ext(p, 0)))); }},
    // No sound device is assumed; the beep is a no-op.
    {"MessageBeep", "Utility", "procedure MessageBeep;", [](P&) {}, false, false},
    {"ShowMessage", "Utility", "procedure ShowMessage(const Msg: string);", [](P& p) { raShowMessage(Str(p, 0)); },
     false},
};

// A colour constant as scripts spell it, with the integer it evaluates to.
struct TColourName {
  const char* Name;
  int32_t Value;
};

// Red takes the low byte, green the next and blue the third, the same layout the script function
// RGB produces. Rgb(128, 128, 0) is 128 + 128 * 256 = 32896. Components must lie in 0 to 255,
// since nothing is masked here.
constexpr int32_t Rgb(int r, int g, int b) { return r | g << 8 | b << 16; }
// A system colour is an index marked by 0xFF in the top byte, which keeps it apart from Rgb
// values, whose top byte is zero. The OR is done unsigned because 0xFF000000 does not fit in
// int32_t; SystemColour(5) is 0xFF000005, a negative Integer in scripts.
constexpr int32_t SystemColour(int index) { return static_cast<int32_t>(0xFF000000u | static_cast<uint32_t>(index)); }

// Different names may share a value: clDkGray equals clGray, and clLtGray equals clSilver. A value
// therefore cannot always be traced back to one name.
constexpr TColourName kColours[] = {
    {"clAqua", Rgb(0, 255, 255)},      {"clBlack", Rgb(0, 0, 0)},           {"clBlue", Rgb(0, 0, 255)},
    {"clDkGray", Rgb(128, 128, 128)},  {"clFuchsia", Rgb(255, 0, 255)},     {"clGray", Rgb(128, 128, 128)},
    {"clGreen", Rgb(0, 128, 0)},       {"clLime", Rgb(0, 255, 0)},          {"clLtGray", Rgb(192, 192, 192)},
    {"clMaroon", Rgb(128, 0, 0)},      {"clNavy", Rgb(0, 0, 128)},          {"clOlive", Rgb(128, 128, 0)},
    {"clPurple", Rgb(128, 0, 128)},    {"clRed", Rgb(255, 0, 0)},           {"clSilver", Rgb(192, 192, 192)},
    {"clTeal", Rgb(0, 128, 128)},      {"clWhite", Rgb(255, 255, 255)},     {"clYellow", Rgb(255, 255, 0)},
    {"clBackground", SystemColour(1)}, {"clActiveCaption", SystemColour(2)}, {"clInactiveCaption", SystemColour(3)},
    {"clMenu", SystemColour(4)},       {"clWindow", SystemColour(5)},       {"clWindowFrame", SystemColour(6)},
    {"clMenuText", SystemColour(7)},   {"clWindowText", SystemColour(8)},   {"clCaptionText", SystemColour(9)},
    {"clActiveBorder", SystemColour(10)}, {"clInactiveBorder", SystemColour(11)},
    {"clAppWorkSpace", SystemColour(12)}, {"clHighlight", SystemColour(13)},
    {"clHightlightText", SystemColour(14)}, {"clBtnFace", SystemColour(15)}, {"clBtnShadow", SystemColour(16)},
    {"clGrayText", SystemColour(17)},  {"clBtnText", SystemColour(18)},     {"clInactiveCaptionText", SystemColour(19)},
    {"clBtnHighlight", SystemColour(20)}, {"cl3DDkShadow", SystemColour(21)}, {"cl3DLight", SystemColour(22)},
    {"clInfoText", SystemColour(23)},  {"clInfoBk", SystemColour(24)},      {"clNone", 0x1fffffff},
};

// A device type constant and the string it stands for in scripts.
struct TDeviceName {
  const char* Name;
  const char* Device;
};

// These constants evaluate to strings, not numbers. Both dtFile and dtTextFile give "TextFile".
constexpr TDeviceName kDeviceTypes[] = {{"dtArchive", "ArchiveFile"}, {"dtPrinter", "Printer"},
                                        {"dtFile", "TextFile"},       {"dtTextFile", "TextFile"},
                                        {"dtReportTextFile", "ReportTextFile"}, {"dtScreen", "Screen"}};

// A variable without a value object reports daUnknown, which spares the constructor below a null
// test for each entry.
TraDataType TypeOfValue(TraVariableValue& variable) { return variable.Value() ? variable.Value()->GetDataType() : TraDataType::daUnknown; }

}  // namespace

// --- built-in calls ---------------------------------------------------------

TraSystemFunction::TraSystemFunction(const TraBuiltIn& builtIn) : FBuiltIn(builtIn) {
  // The declaration is only a header, so an empty body is appended to make a complete program the
  // compiler accepts. This is done anew for each call object, which gives every call its own
  // parameter variables.
  TraProgram signature;
  signature.SetSource(std::string(builtIn.Declaration) + "begin end;");
  signature.CompileProgram();
  // The message names the category and the routine, for example "Cannot compile signature for Math
  // function: Sin".
  if (!signature.Compiled())
    throw ECodeError(Format("Cannot compile signature for %s function: %s", {builtIn.Category, builtIn.Name}));
  ProgramName = signature.ProgramName;
  ProgramType = signature.GetProgramType();
  // The temporary program is destroyed when the constructor ends, so each parameter is detached
  // from it before being added here. Detaching shrinks the source list, which is what ends the
  // loop, and taking index 0 each time keeps the declared order.
  while (signature.ParamCount() > 0) {
    TraVariableValue* param = signature.Params(0);
    param->SetParent(nullptr);
    AddParam(param);
  }
  // The result variable is moved over in the same way; a procedure has none.
  if (TraVariableValue* result = signature.ResultVariable()) {
    result->SetParent(nullptr);
    SetResult(result);
  }
  // Entry i stands for parameter i, which fixes the slot numbers the bodies use. The pointers are
  // taken once, after the transfer, so the value objects of these variables must stay in place as
  // long as the call exists.
  for (int i = 0; i < ParamCount(); ++i) {
    TraVariableValue* p = Params(i);
    FParamList.AddParam(p->VarName, TypeOfValue(*p), nullptr, {}, false, !p->IsReadOnly);
    FParamList.SetValuePointer(i, p->GetValuePtr());
  }
  // Added last so that its slot equals the number of parameters: Copy has three, so its result is
  // in slot 3.
  if (Result()) {
    FParamList.AddParam("Result", TypeOfValue(*Result()), nullptr, {}, false, true);
    FParamList.SetValuePointer(FParamList.Count() - 1, Result()->GetValuePtr());
  }
}

TraSystemFunction::~TraSystemFunction() = default;

// The order is essential: the body works directly on the parameter variables, so they must be
// filled before it and stored back after it. When the body throws, as Round does on overflow,
// StoreArguments is not reached.
void TraSystemFunction::Invoke() {
  LoadArguments();
  FBuiltIn.Body(FParamList);
  StoreArguments();
}

// Scans the table from the top, ignoring case, and returns a pointer into it that the caller must
// not delete.
const TraBuiltIn* TraFunctionRegistry::Find(std::string_view name) {
  for (const TraBuiltIn& b : kBuiltIns)
    if (SameText(b.Name, name)) return &b;
  return nullptr;
}

// Procedures are refused because an operand must yield a value: "Copy" gives a call, "Delete"
// gives nullptr just as an unknown name does. The caller owns the new object.
TraSystemFunction* TraFunctionRegistry::CreateFunction(std::string_view name) {
  const TraBuiltIn* b = Find(name);
  return b && b->IsFunction ? new TraSystemFunction(*b) : nullptr;
}

// Accepts functions as well, so a statement may call one without using its result.
TraSystemFunction* TraFunctionRegistry::CreateCall(std::string_view name) {
  const TraBuiltIn* b = Find(name);
  return b ? new TraSystemFunction(*b) : nullptr;
}

// --- system constants -------------------------------------------------------

TraValue* raFindSystemConstant(std::string_view name) {
  // Colours are tried first, then device types, then the two special names. Each hit allocates a
  // fresh value for the caller to own.
  for (const TColourName& c : kColours)
    if (SameText(c.Name, name)) return new TraIntegerValue(c.Value);
  for (const TDeviceName& d : kDeviceTypes)
    if (SameText(d.Name, name)) return new TraStringValue(d.Device);
  // Null is a variant value, whereas nil below is an object value to which no object is given.
  if (SameText(name, "Null")) return new TraVariantValue(Variant::Null());
  if (SameText(name, "nil")) {
    auto* nil = new TraObjectValue();
    // The name is set in lower case however the script spelled it.
    nil->ObjectName = "nil";
    return nil;
  }
  return nullptr;
}

void raShowMessage(const std::string& text) { Application::MessageBox(text, Application::Title(), MB_OK); }

// --- the runtime's library --------------------------------------------------

bool TraRuntimeLibrary::IsSystemConstant(std::string_view name) const {
  // Builds the constant and discards it at once, so this answer always agrees with what
  // CreateSystemConstant would deliver. The unique_ptr frees the trial value.
  std::unique_ptr<TraValue> value(raFindSystemConstant(name));
  return value != nullptr;
}

TraValue* TraRuntimeLibrary::CreateSystemConstant(std::string_view name) const { return raFindSystemConstant(name); }

TraValue* TraRuntimeLibrary::CreateFunctionCall(std::string_view name, bool procedures) const {
  // The flag widens the lookup: with it "Insert" is found, without it only functions are.
  return procedures ? TraFunctionRegistry::CreateCall(name) : TraFunctionRegistry::CreateFunction(name);
}

// The object must not be null, because its class is read to type the new value.
TraValue* TraRuntimeLibrary::CreateObjectValue(TObject* object, std::string_view name) const {
  auto* value = new TraClassValue(&object->ClassType());
  value->ObjectName = std::string(name);
  return value;
}

TraValue* TraRuntimeLibrary::CreateClassReference(const TClassInfo& cls) const { return new TraClassValue(&cls); }

// Records the target in two ways, as the class found under the token's text and as the token's
// simple data type, so one kind of value serves both sorts of cast.
TraValue* TraRuntimeLibrary::CreateTypecast(const TraToken& typeName) const {
  auto* value = new TraClassValue(TraRTTIClassRegistry::FindClassByName(typeName.Text));
  value->SimpleTypeCast = typeName.DataType;
  return value;
}

TraValue* TraRuntimeLibrary::CreateClassValue(const TClassInfo* cls) const { return new TraClassValue(cls); }

// The class is taken from the value the variable holds at this moment. A variable with no value,
// or with one that is not a class value, gives a reference without a class, since dynamic_cast
// yields null in both cases.
TraValue* TraRuntimeLibrary::CreateObjectReference(TraVariableValue& variable) const {
  auto* cls = dynamic_cast<TraClassValue*>(variable.Value());
  auto* reference = new TraClassValue(cls ? cls->GetClass() : nullptr);
  reference->SetArgument(&variable);
  return reference;
}

// The static is built on the first call and outlives the function, as the installed pointer
// requires. Further calls install the same object again.
void raInstallRuntimeLibrary() {
  static const TraRuntimeLibrary library;
  raSetLanguageLibrary(&library);
}
