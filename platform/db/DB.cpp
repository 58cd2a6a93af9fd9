/*
 * Keeps a table of records in memory and lets typed field objects, data sources and data links
 * read, edit and watch it. A field setter converts its value to the field's own type and passes it
 * to the dataset, which writes it into an edit buffer; Post moves that buffer into the record list
 * and Cancel drops it. Moving, locating and inserting first settle a pending edit through
 * CheckBrowseMode, so they may post or throw. Changes travel as events from the dataset to its
 * sources, and from each source to its links. A source passes on data events while its own cached
 * state is active, so state changes have to reach it before data changes do. Field numbers are
 * bound to the field definitions on opening, which is why fields can't be attached or detached
 * while the dataset is open.
 */
#include "platform/db/DB.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/db/DBValues.h"

using namespace dbvalues;

// Registers the published properties under the names given here. Size and DisplayFormat have their
// accessors in TField but are published just by the classes where they mean something, so a new
// field class that needs one has to register it itself.
IMPLEMENT_CLASSINFO(TField, (TClassInfo::Define<TField, TComponent>("TField")
                                 .Property("Alignment", &TField::Alignment, &TField::SetAlignment)
                                 .Default(TAlignment::taLeftJustify)
                                 .Property("DisplayLabel", &TField::DisplayLabel, &TField::SetDisplayLabel)
                                 .Property("DisplayWidth", &TField::DisplayWidth, &TField::SetDisplayWidth)
                                 .Property("FieldName", &TField::FieldName, &TField::SetFieldName)
                                 .Property("ReadOnly", &TField::ReadOnly, &TField::SetReadOnly)
                                 .Default(false)
                                 .Property("Required", &TField::Required, &TField::SetRequired)
                                 .Default(false)
                                 .Property("Visible", &TField::Visible, &TField::SetVisible)
                                 .Default(true)))
IMPLEMENT_CLASSINFO(TStringField, (TClassInfo::Define<TStringField, TField>("TStringField")
                                       .Property("Size", &TField::Size, &TField::SetSize)))
IMPLEMENT_CLASSINFO(TWideStringField, (TClassInfo::Define<TWideStringField, TStringField>("TWideStringField")))
IMPLEMENT_CLASSINFO(TGuidField, (TClassInfo::Define<TGuidField, TStringField>("TGuidField")))
IMPLEMENT_CLASSINFO(TNumericField, (TClassInfo::Define<TNumericField, TField>("TNumericField")
                                        .Property("DisplayFormat", &TField::DisplayFormat,
                                                  &TField::SetDisplayFormat)))
IMPLEMENT_CLASSINFO(TIntegerField, (TClassInfo::Define<TIntegerField, TNumericField>("TIntegerField")))
IMPLEMENT_CLASSINFO(TSmallintField, (TClassInfo::Define<TSmallintField, TIntegerField>("TSmallintField")))
IMPLEMENT_CLASSINFO(TWordField, (TClassInfo::Define<TWordField, TIntegerField>("TWordField")))
IMPLEMENT_CLASSINFO(TAutoIncField, (TClassInfo::Define<TAutoIncField, TIntegerField>("TAutoIncField")))
IMPLEMENT_CLASSINFO(TLargeintField, (TClassInfo::Define<TLargeintField, TNumericField>("TLargeintField")))
IMPLEMENT_CLASSINFO(TFloatField, (TClassInfo::Define<TFloatField, TNumericField>("TFloatField")
                                      .Property("Currency", &TFloatField::Currency, &TFloatField::SetCurrency)
                                      .Default(false)))
IMPLEMENT_CLASSINFO(TCurrencyField, (TClassInfo::Define<TCurrencyField, TFloatField>("TCurrencyField")))
IMPLEMENT_CLASSINFO(TBCDField, (TClassInfo::Define<TBCDField, TNumericField>("TBCDField")))
IMPLEMENT_CLASSINFO(TDateTimeField, (TClassInfo::Define<TDateTimeField, TField>("TDateTimeField")
                                         .Property("DisplayFormat", &TField::DisplayFormat,
                                                   &TField::SetDisplayFormat)))
IMPLEMENT_CLASSINFO(TDateField, (TClassInfo::Define<TDateField, TDateTimeField>("TDateField")))
IMPLEMENT_CLASSINFO(TTimeField, (TClassInfo::Define<TTimeField, TDateTimeField>("TTimeField")))
IMPLEMENT_CLASSINFO(TBooleanField, (TClassInfo::Define<TBooleanField, TField>("TBooleanField")
                                        .Property("DisplayValues", &TBooleanField::DisplayValues,
                                                  &TBooleanField::SetDisplayValues)))
IMPLEMENT_CLASSINFO(TBlobField, (TClassInfo::Define<TBlobField, TField>("TBlobField")
                                     .Property("Size", &TField::Size, &TField::SetSize)))
IMPLEMENT_CLASSINFO(TMemoField, (TClassInfo::Define<TMemoField, TBlobField>("TMemoField")))
IMPLEMENT_CLASSINFO(TGraphicField, (TClassInfo::Define<TGraphicField, TBlobField>("TGraphicField")))
IMPLEMENT_CLASSINFO(TDataSet, (TClassInfo::Define<TDataSet, TComponent>("TDataSet")
                                   .Property("Active", &TDataSet::Active, &TDataSet::SetActive)
                                   .Default(false)))
IMPLEMENT_CLASSINFO(TDataSource, (TClassInfo::Define<TDataSource, TComponent>("TDataSource")
                                      .Property("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet)
                                      .Property("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled)
                                      .Default(true)))
IMPLEMENT_CLASSINFO(TDataLink, (TClassInfo::Define<TDataLink, TPersistent>("TDataLink")))
IMPLEMENT_CLASSINFO(TFieldDataLink, (TClassInfo::Define<TFieldDataLink, TDataLink>("TFieldDataLink")))

namespace {

// Removes the first match and does nothing when the item is absent, so detaching something twice
// does no harm.
void EraseFrom(auto& list, auto* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

// Cuts a list such as "Id; Name" at the semicolons and trims each part, giving "Id" and "Name".
// Blank parts are dropped, so "A;;B;" gives two names and an empty list gives none.
std::vector<std::string> SplitFieldNames(const std::string& names) {
  std::vector<std::string> result;
  size_t start = 0;
  // The test includes start == size, where substr still gives an empty part; after the last part
  // start becomes size + 1 and ends the loop.
  while (start <= names.size()) {
    size_t end = names.find(';', start);
    if (end == std::string::npos) end = names.size();
    std::string name = Trim(names.substr(start, end - start));
    if (!name.empty()) result.push_back(name);
    start = end + 1;
  }
  return result;
}

// Text given to a number field is parsed as the user types numbers, so a
// bad text gives the conversion error of the text, not of a variant cast.
int64_t WholeNumber(const Variant& v) {
  // Text is tried as a 64-bit integer first, so long numbers keep all their digits; only when that
  // fails does it go through a double and get rounded, as "12.7" does to 13 where the decimal
  // separator is a point.
  if (!IsStringVariant(v)) return ToRoundedInt64(v);
  std::string text = Trim(ToStr(v));
  int64_t n;
  if (TryStrToInt64(text, n)) return n;
  return Round(StrToFloat(text));
}

// Text is trimmed before parsing, so blanks around a typed number are accepted; other values use
// the variant conversion.
double FloatNumber(const Variant& v) { return IsStringVariant(v) ? StrToFloat(Trim(ToStr(v))) : ToDouble(v); }

// Gives the raw currency amount, a whole number of ten-thousandths: "1.5" becomes 15000.
int64_t CurrencyNumber(const Variant& v) {
  return IsStringVariant(v) ? StrToCurr(Trim(ToStr(v))).Raw() : ToCurrency(v);
}

// In these two states the current values live in the edit buffer rather than in the record list.
bool IsEditing(TDataSetState state) {
  return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}

}  // namespace

// ---------------------------------------------------------------- field defs

TFieldDef& TFieldDefs::Add(const std::string& name, TFieldType type, int32_t size, bool required) {
  // The new definition is returned so that the caller can fill in what the parameters leave out,
  // such as Precision, which CreateFields hands to a BCD field.
  TFieldDef& def = FItems.emplace_back();
  def.Name = name;
  def.DataType = type;
  def.Size = size;
  def.Required = required;
  return def;
}

// Compares names without regard to case and gives the first match, or -1. CreateFields relies on
// the -1, since adding one turns it into field number 0, meaning unbound.
int TFieldDefs::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (SameText(FItems[i].Name, name)) return static_cast<int>(i);
  return -1;
}

// -------------------------------------------------------------------- fields

TField::TField(TComponent* owner) : TComponent(owner) {}

// Leaves the dataset's list first, so the dataset keeps no pointer to a deleted field. This also
// changes the list during the dataset's own clean-up loops, which therefore run over copies.
TField::~TField() {
  if (FDataSet) FDataSet->RemoveField(this);
}

// Both the dataset being left and the one being joined must be closed, because field numbers are
// bound to columns during opening; an open one makes this throw.
void TField::SetDataSet(TDataSet* dataset) {
  if (dataset == FDataSet) return;
  if (FDataSet) {
    FDataSet->CheckInactive();
    FDataSet->RemoveField(this);
  }
  if (dataset) {
    dataset->CheckInactive();
    dataset->AddField(this);
  }
}

// The place in the dataset's field list, which sets the order AppendRecord fills. It isn't the
// column number, which is FFieldNo.
int TField::Index() const {
  if (!FDataSet) return -1;
  auto& list = FDataSet->FFields;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// A width that was set explicitly wins; otherwise text types take their size and the rest take 10.
int32_t TField::DisplayWidth() const {
  if (FDisplayWidth > 0) return FDisplayWidth;
  switch (FDataType) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftGuid:
      return FSize;
    default:
      return 10;
  }
}

bool TField::IsBlob() const { return dynamic_cast<const TBlobField*>(this) != nullptr; }

// The reference points into the dataset's buffer or record, or at a shared Null. Copy the value
// before editing, posting or moving if it is needed afterwards.
const Variant& TField::Value() const {
  if (!FDataSet) return NullVariant();
  return FDataSet->FieldValue(this);
}

bool TField::IsNull() const { return IsNullish(Value()); }

void TField::Clear() { StoreValue(NullVariant()); }

// The setters and Clear all end here with a value already converted. The dataset notifies its
// sources before OnChange runs, so the handler already sees the new value through the field. A
// field without a dataset throws.
void TField::StoreValue(const Variant& value) {
  if (!FDataSet) throw EDatabaseError("Field '" + FFieldName + "' has no dataset");
  FDataSet->SetFieldValue(this, value);
  if (OnChange) OnChange(this);
}

// Throws without exception, which is why the getters that call it need no return value.
void TField::ConvertError(const char* typeName) const {
  throw EDatabaseError("Field '" + FFieldName + "' cannot be accessed as type " + typeName);
}

// The hook through which the setters turn a value into the form the record stores. The base keeps
// it as it is; derived types check, round or cut it here. Null doesn't normally reach it, because
// SetAsVariant and SetAsString go to Clear instead.
Variant TField::Convert(const Variant& value) const { return value; }

std::string TField::GetAsString() const { return IsNull() ? std::string() : ToStr(Value()); }
// The getters that raise a conversion error are defaults for types with no such reading. A field
// type overrides those it supports, and the others keep failing with the field's name in the
// message.
int32_t TField::GetAsInteger() const { ConvertError("Integer"); }
int64_t TField::GetAsLargeInt() const { return GetAsInteger(); }
double TField::GetAsFloat() const { ConvertError("Float"); }
// Goes through the float reading and rounds to ten-thousandths: 12.34567 becomes 123457, which
// stands for 12.3457. TBCDField overrides this to avoid the detour through a double.
int64_t TField::GetAsCurrency() const { return static_cast<int64_t>(std::llround(GetAsFloat() * 10000.0)); }
double TField::GetAsDateTime() const { ConvertError("DateTime"); }
bool TField::GetAsBoolean() const { ConvertError("Boolean"); }
Variant TField::GetAsVariant() const { return IsNull() ? MakeNull() : Value(); }

// An empty text stores Null rather than "", and this holds for string fields too. It also keeps
// number and date fields from trying to parse an empty text.
void TField::SetAsString(const std::string& value) {
  if (value.empty()) {
    Clear();
  } else {
    StoreValue(Convert(MakeStr(value)));
  }
}
void TField::SetAsInteger(int32_t value) { StoreValue(Convert(MakeInt(value))); }
void TField::SetAsLargeInt(int64_t value) { StoreValue(Convert(MakeInt64(value))); }
void TField::SetAsFloat(double value) { StoreValue(Convert(MakeDouble(value))); }
void TField::SetAsCurrency(int64_t value) { StoreValue(Convert(MakeCurrency(value))); }
void TField::SetAsDateTime(double value) { StoreValue(Convert(MakeDate(value))); }
void TField::SetAsBoolean(bool value) { StoreValue(Convert(MakeBool(value))); }
// Empty and Null both clear the field, so Convert isn't asked to make a number or date of them.
void TField::SetAsVariant(const Variant& value) {
  if (IsNullish(value)) {
    Clear();
  } else {
    StoreValue(Convert(value));
  }
}

std::string TField::GetText(bool) const { return GetAsString(); }

// DisplayText asks GetText for the formatted form and Text for the editable one. Both answer Null
// with an empty text first, so a GetText override needs no Null check of its own when reached this
// way.
std::string TField::DisplayText() const { return IsNull() ? std::string() : GetText(true); }
std::string TField::Text() const { return IsNull() ? std::string() : GetText(false); }

// String fields ---------------------------------------------------------------

TStringField::TStringField(TComponent* owner) : TField(owner) {
  // The size of 20 is a default: CreateFields replaces it when the field definition gives a size
  // above zero.
  SetDataType(TFieldType::ftString);
  SetSize(20);
}

std::string TStringField::GetAsString() const { return IsNull() ? std::string() : ToStr(Value()); }
// The text is parsed on each read, so a value that isn't a number raises the conversion error here
// and not when it was stored. Null reads as 0.
int32_t TStringField::GetAsInteger() const { return IsNull() ? 0 : StrToInt(GetAsString()); }
double TStringField::GetAsFloat() const { return IsNull() ? 0.0 : StrToFloat(GetAsString()); }
double TStringField::GetAsDateTime() const { return IsNull() ? 0.0 : StrToDateTime(GetAsString()); }
// Looks at the first character alone, in either case: "yes" and "True" are true, while "1", "no"
// and an empty text are false.
bool TStringField::GetAsBoolean() const {
  std::string s = GetAsString();
  if (s.empty()) return false;
  char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return c == 'T' || c == 'Y';
}
Variant TStringField::GetAsVariant() const { return IsNull() ? MakeNull() : MakeStr(GetAsString()); }

Variant TStringField::Convert(const Variant& value) const {
  // A size of zero or less means no limit, and the text is then stored whole. Longer text is
  // shortened silently, without an error.
  std::string text = ToStr(value);
  // The record holds at most Size bytes; a cut never splits a double-byte character.
  if (Size() > 0 && static_cast<int32_t>(text.size()) > Size()) text = CutToBytes(text, Size());
  return MakeStr(text);
}

TWideStringField::TWideStringField(TComponent* owner) : TStringField(owner) {
  SetDataType(TFieldType::ftWideString);
}

TGuidField::TGuidField(TComponent* owner) : TStringField(owner) {
  SetDataType(TFieldType::ftGuid);
  SetSize(38);
}

// Checks that the text parses as a GUID but stores it as it was given, so spelling and letter case
// aren't normalised. It replaces the string field's conversion, so nothing is cut here.
Variant TGuidField::Convert(const Variant& value) const {
  std::string text = ToStr(value);
  if (![&] { TGUID g; return TryStringToGUID(text, g); }()) throw EConvertError("'" + text + "' is not a valid GUID value");
  return MakeStr(text);
}

// Numbers ---------------------------------------------------------------------

TNumericField::TNumericField(TComponent* owner) : TField(owner) { SetAlignment(TAlignment::taRightJustify); }

TIntegerField::TIntegerField(TComponent* owner)
    : TIntegerField(owner, TFieldType::ftInteger, std::numeric_limits<int32_t>::min(),
                    std::numeric_limits<int32_t>::max()) {}

// The range passed in is what Convert enforces. It must stay within 32 bits, because Convert
// narrows the checked value to int32_t.
TIntegerField::TIntegerField(TComponent* owner, TFieldType type, int64_t minValue, int64_t maxValue)
    : TNumericField(owner), FMinRange(minValue), FMaxRange(maxValue) {
  SetDataType(type);
}

// Null reads as 0; callers that must tell the two apart ask IsNull. The 64-bit, float and text
// readings below build on this one.
int32_t TIntegerField::GetAsInteger() const { return IsNull() ? 0 : ToInt(Value()); }
int64_t TIntegerField::GetAsLargeInt() const { return GetAsInteger(); }
double TIntegerField::GetAsFloat() const { return GetAsInteger(); }
std::string TIntegerField::GetAsString() const { return IsNull() ? std::string() : std::to_string(GetAsInteger()); }

// Rounds first and checks the range afterwards, on the 64-bit result, so an oversized value is
// reported instead of wrapping. For a word field 65535.2 becomes 65535 and is accepted, while
// 70000 throws with the range 0 to 65535 in the message.
Variant TIntegerField::Convert(const Variant& value) const {
  int64_t v = WholeNumber(value);
  if (v < FMinRange || v > FMaxRange)
    throw EDatabaseError(std::to_string(v) + " is not a valid value for field '" + FieldName() +
                         "'. The allowed range is " + std::to_string(FMinRange) + " to " +
                         std::to_string(FMaxRange));
  return MakeInt(static_cast<int32_t>(v));
}

// The display format applies to the shown text alone. The editing text stays plain digits, so that
// it can be parsed again when it is stored.
std::string TIntegerField::GetText(bool display) const {
  if (display && !DisplayFormat().empty()) return FormatFloat(DisplayFormat(), GetAsInteger());
  return GetAsString();
}

TSmallintField::TSmallintField(TComponent* owner)
    : TIntegerField(owner, TFieldType::ftSmallint, -32768, 32767) {}

TWordField::TWordField(TComponent* owner) : TIntegerField(owner, TFieldType::ftWord, 0, 65535) {}

TAutoIncField::TAutoIncField(TComponent* owner)
    : TIntegerField(owner, TFieldType::ftAutoInc, std::numeric_limits<int32_t>::min(),
                    std::numeric_limits<int32_t>::max()) {}

TLargeintField::TLargeintField(TComponent* owner) : TNumericField(owner) { SetDataType(TFieldType::ftLargeint); }

// The 64-bit reading is the basic one here and the others derive from it, the reverse of
// TIntegerField. The float reading may lose low digits above 2^53.
int64_t TLargeintField::GetAsLargeInt() const { return IsNull() ? 0 : ToInt64(Value()); }
int32_t TLargeintField::GetAsInteger() const { return static_cast<int32_t>(GetAsLargeInt()); }
double TLargeintField::GetAsFloat() const { return static_cast<double>(GetAsLargeInt()); }
std::string TLargeintField::GetAsString() const {
  return IsNull() ? std::string() : std::to_string(GetAsLargeInt());
}
// There is no range check beyond 64-bit parsing, and fractions are rounded as in the other
// whole-number fields.
Variant TLargeintField::Convert(const Variant& value) const { return MakeInt64(WholeNumber(value)); }
std::string TLargeintField::GetText(bool display) const {
  if (display && !DisplayFormat().empty())
    return FormatFloat(DisplayFormat(), static_cast<double>(GetAsLargeInt()));
  return GetAsString();
}

TFloatField::TFloatField(TComponent* owner) : TNumericField(owner) { SetDataType(TFieldType::ftFloat); }

double TFloatField::GetAsFloat() const { return IsNull() ? 0.0 : ToDouble(Value()); }
// Rounds instead of cutting off the fraction: 2.7 reads as 3.
int32_t TFloatField::GetAsInteger() const { return static_cast<int32_t>(Round(GetAsFloat())); }
std::string TFloatField::GetAsString() const { return IsNull() ? std::string() : FloatToStr(GetAsFloat()); }
Variant TFloatField::Convert(const Variant& value) const { return MakeDouble(FloatNumber(value)); }
// A display format takes precedence over the currency style, and the currency style over plain
// digits. With display false both are skipped, so the user edits a bare number.
std::string TFloatField::GetText(bool display) const {
  if (display && !DisplayFormat().empty()) return FormatFloat(DisplayFormat(), GetAsFloat());
  if (display && FCurrency) return FloatToStrF(GetAsFloat(), TFloatFormat::ffCurrency, 15, FormatSettings().CurrencyDecimals);
  return GetAsString();
}

// Despite its type it keeps its values as doubles, because it inherits Convert from the float
// field; currency mode changes how they are displayed. TBCDField is the one that stores exact
// ten-thousandths.
TCurrencyField::TCurrencyField(TComponent* owner) : TFloatField(owner) {
  SetDataType(TFieldType::ftCurrency);
  SetCurrency(true);
}

TBCDField::TBCDField(TComponent* owner) : TNumericField(owner) {
  SetDataType(TFieldType::ftBCD);
  SetSize(4);
}

// The stored form is a scaled whole number, so this reading is exact and the others derive from
// it: a raw 15000 reads as the float 1.5.
int64_t TBCDField::GetAsCurrency() const { return IsNull() ? 0 : ToCurrency(Value()); }
double TBCDField::GetAsFloat() const { return static_cast<double>(GetAsCurrency()) / 10000.0; }
int32_t TBCDField::GetAsInteger() const { return static_cast<int32_t>(Round(GetAsFloat())); }
std::string TBCDField::GetAsString() const { return IsNull() ? std::string() : CurrToStr(Currency::FromRaw(GetAsCurrency())); }
Variant TBCDField::Convert(const Variant& value) const { return MakeCurrency(CurrencyNumber(value)); }
std::string TBCDField::GetText(bool display) const {
  if (display && !DisplayFormat().empty()) return FormatFloat(DisplayFormat(), GetAsFloat());
  return GetAsString();
}

// Dates -----------------------------------------------------------------------

TDateTimeField::TDateTimeField(TComponent* owner) : TDateTimeField(owner, TFieldType::ftDateTime) {}
// The data type chosen here steers both Convert and GetText, so one class serves dates, times and
// combined values.
TDateTimeField::TDateTimeField(TComponent* owner, TFieldType type) : TField(owner) { SetDataType(type); }

// Null reads as 0.0, which is also a valid date value; ask IsNull to tell them apart.
double TDateTimeField::GetAsDateTime() const { return IsNull() ? 0.0 : ToDate(Value()); }
double TDateTimeField::GetAsFloat() const { return GetAsDateTime(); }
// Goes through Text, and so through GetText. For that reason GetText in this class must not call
// GetAsString, as the base version does, or the two would call each other without end.
std::string TDateTimeField::GetAsString() const { return Text(); }

// Text is parsed by the format settings, other values by the variant conversion, and the result is
// then narrowed to what the field type keeps.
Variant TDateTimeField::Convert(const Variant& value) const {
  double d = IsStringVariant(value) ? StrToDateTime(ToStr(value)) : ToDate(value);
  // A date field keeps only the day, a time field only the time of day.
  if (DataType() == TFieldType::ftDate) d = std::trunc(d);
  // The whole part counts days and the fraction is the time of day: 45000.75 leaves 0.75. For a
  // negative value such as -1.25 the fraction's size is the time, hence fabs, which gives 0.25.
  if (DataType() == TFieldType::ftTime) d = std::fabs(d - std::trunc(d));
  return MakeDate(d);
}

// Called directly on a Null field this formats 0.0; DisplayText and Text filter out Null
// beforehand. A display format wins over the type's default form, but not for editing text.
std::string TDateTimeField::GetText(bool display) const {
  double d = GetAsDateTime();
  if (display && !DisplayFormat().empty()) return FormatDateTime(DisplayFormat(), d);
  switch (DataType()) {
    case TFieldType::ftDate:
      return DateToStr(d);
    case TFieldType::ftTime:
      return TimeToStr(d);
    default:
      return DateTimeToStr(d);
  }
}

TDateField::TDateField(TComponent* owner) : TDateTimeField(owner, TFieldType::ftDate) {}
TTimeField::TTimeField(TComponent* owner) : TDateTimeField(owner, TFieldType::ftTime) {}

// Booleans --------------------------------------------------------------------

TBooleanField::TBooleanField(TComponent* owner) : TField(owner) { SetDataType(TFieldType::ftBoolean); }

// Splits at the first semicolon: "Yes;No" shows Yes for true and No for false. Without a semicolon
// the whole text stands for true and false shows as empty. One side may be empty but not both.
void TBooleanField::SetDisplayValues(const std::string& value) {
  size_t sep = value.find(';');
  std::string t = value.substr(0, sep);
  std::string f = sep == std::string::npos ? std::string() : value.substr(sep + 1);
  if (t.empty() && f.empty()) throw EDatabaseError("'" + value + "' is not a valid boolean value");
  // Nothing is assigned until the check has passed, so a rejected value leaves the former texts in
  // place.
  FDisplayValues = value;
  FTrueText = t;
  FFalseText = f;
  FDisplayValuesSet = value != "True;False";
}

// Null reads as false, so a false result doesn't prove that a value is stored.
bool TBooleanField::GetAsBoolean() const { return !IsNull() && ToBool(Value()); }
int32_t TBooleanField::GetAsInteger() const { return GetAsBoolean() ? 1 : 0; }
std::string TBooleanField::GetAsString() const {
  if (IsNull()) return std::string();
  return GetAsBoolean() ? FTrueText : FFalseText;
}

Variant TBooleanField::Convert(const Variant& value) const {
  if (!IsStringVariant(value)) return MakeBool(ToBool(value));
  std::string text = ToStr(value);
  // A prefix of either display text selects it, as does the variant's own text.
  auto prefixOf = [&](const std::string& full) {
    // Compares the start of the display text with the whole typed text, ignoring case, so "y" and
    // "YE" match "Yes" but "Yes!" doesn't.
    return !full.empty() && text.size() <= full.size() && SameText(full.substr(0, text.size()), text);
  };
  // False is tested before true, which settles ambiguous input: with "Valid;Void" a typed "v"
  // gives false. An empty text is a prefix of anything and also gives false when a false text is
  // set. The fixed words come last and work whatever the display texts are.
  if (prefixOf(FFalseText)) return MakeBool(false);
  if (prefixOf(FTrueText)) return MakeBool(true);
  if (SameText(text, "False")) return MakeBool(false);
  if (SameText(text, "True")) return MakeBool(true);
  throw EDatabaseError("'" + text + "' is not a valid boolean value for field '" + FieldName() + "'");
}

std::string TBooleanField::GetText(bool) const { return GetAsString(); }

// BLOBs -----------------------------------------------------------------------

TBlobField::TBlobField(TComponent* owner) : TBlobField(owner, TFieldType::ftBlob) {}
TBlobField::TBlobField(TComponent* owner, TFieldType type) : TField(owner) { SetDataType(type); }

std::string TBlobField::GetAsString() const { return IsNull() ? std::string() : ToStr(Value()); }
Variant TBlobField::GetAsVariant() const { return IsNull() ? MakeNull() : MakeStr(GetAsString()); }
// Counts the bytes of the text form, so both Null and an empty value give 0.
int32_t TBlobField::BlobSize() const { return static_cast<int32_t>(GetAsString().size()); }
Variant TBlobField::Convert(const Variant& value) const { return MakeStr(ToStr(value)); }

// Shows a placeholder in place of the content, also for editing. Capitals tell that there is data:
// "(BLOB)" for a filled value and "(Blob)" for an empty one.
std::string TBlobField::GetText(bool) const {
  const char* name = DataType() == TFieldType::ftGraphic ? "Graphic" : "Blob";
  return BlobSize() > 0 ? "(" + UpperCase(name) + ")" : "(" + std::string(name) + ")";
}

TMemoField::TMemoField(TComponent* owner) : TBlobField(owner, TFieldType::ftMemo) {}
// Unlike other blobs a memo can be edited as text, so the content itself is returned when the text
// isn't for display.
std::string TMemoField::GetText(bool display) const {
  if (!display) return GetAsString();
  return BlobSize() > 0 ? "(MEMO)" : "(Memo)";
}

TGraphicField::TGraphicField(TComponent* owner) : TBlobField(owner, TFieldType::ftGraphic) {}

// Several types share one class. Its constructor sets the class's usual type, so the real one has
// to be set again afterwards, or the field would report the wrong DataType. Types without a field
// class give nullptr, which CreateFields turns into an error naming the field.
TField* CreateFieldForType(TFieldType type, TComponent* owner) {
  using F = TFieldType;
  switch (type) {
    case F::ftString:
    case F::ftFixedChar: {
      auto* f = new TStringField(owner);
      f->SetDataType(type);
      return f;
    }
    case F::ftWideString: return new TWideStringField(owner);
    case F::ftGuid: return new TGuidField(owner);
    case F::ftSmallint: return new TSmallintField(owner);
    case F::ftInteger: return new TIntegerField(owner);
    case F::ftWord: return new TWordField(owner);
    case F::ftAutoInc: return new TAutoIncField(owner);
    case F::ftLargeint: return new TLargeintField(owner);
    case F::ftFloat: return new TFloatField(owner);
    case F::ftCurrency: return new TCurrencyField(owner);
    case F::ftBCD:
    case F::ftFMTBcd: {
      auto* f = new TBCDField(owner);
      f->SetDataType(type);
      return f;
    }
    case F::ftDate: return new TDateField(owner);
    case F::ftTime: return new TTimeField(owner);
    case F::ftDateTime:
    case F::ftTimeStamp: {
      auto* f = new TDateTimeField(owner);
      f->SetDataType(type);
      return f;
    }
    case F::ftBoolean: return new TBooleanField(owner);
    case F::ftMemo: return new TMemoField(owner);
    case F::ftGraphic: return new TGraphicField(owner);
    case F::ftBlob:
    case F::ftBytes:
    case F::ftVarBytes:
    case F::ftFmtMemo:
    case F::ftParadoxOle:
    case F::ftDBaseOle:
    case F::ftTypedBinary:
    case F::ftOraBlob:
    case F::ftOraClob: {
      auto* f = new TBlobField(owner);
      f->SetDataType(type);
      return f;
    }
    default:
      return nullptr;
  }
}

// ------------------------------------------------------------------- dataset

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {}

TDataSet::~TDataSet() {
  // Marks the component as being destroyed before closing; SetActive reads this mark and leaves
  // out BeforeClose and AfterClose.
  Destroying();
  try {
    Close();
  } catch (...) {
    // A handler failing while the dataset goes away must not stop the cleanup.
  }
  while (!FDataSources.empty()) FDataSources.back()->SetDataSet(nullptr);
  // Runs over a copy, because deleting a field makes it remove itself from FFields. Fields with
  // another owner outlive the dataset, so they just lose their pointer to it and their destructors
  // won't reach back here.
  for (TField* f : std::vector<TField*>(FFields)) {
    if (f->Owner() == this) {
      delete f;
    } else {
      f->FDataSet = nullptr;
    }
  }
  FFields.clear();
  FFieldIndex.Clear();
}

// A data source that is being freed drops out of the list, so later events aren't sent to it.
void TDataSet::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove)
    if (auto* source = dynamic_cast<TDataSource*>(component)) RemoveDataSource(source);
}

// Always throws, with the component's name in front when it has one. Callers such as FieldByName
// rely on it not returning.
void TDataSet::DatabaseError(const std::string& message) const {
  throw EDatabaseError(Name().empty() ? message : Name() + ": " + message);
}

void TDataSet::CheckActive() const {
  if (!Active()) DatabaseError("Cannot perform this operation on a closed dataset");
}

void TDataSet::CheckInactive() const {
  if (Active()) DatabaseError("Cannot perform this operation on an open dataset");
}

// Opening and closing both run here, and setting the present value does nothing. The sources hear
// of an opening once, when the state becomes dsBrowse with fields and records in place.
void TDataSet::SetActive(bool value) {
  if (value == Active()) return;
  if (value) {
    Fire(BeforeOpen);
    try {
      OpenCursor();
    } catch (...) {
      // A failed opening is undone before the error goes on, which leaves the dataset inactive. No
      // state event is needed, since OpenCursor set the opening state without announcing it.
      CloseCursor();
      throw;
    }
    SetState(TDataSetState::dsBrowse);
    Fire(AfterOpen);
    Fire(AfterScroll);
  } else {
    if (!InState(TComponentStateItem::csDestroying)) Fire(BeforeClose);
    FBuffer.clear();
    // The sources and their links go inactive before CloseCursor deletes the default fields, so
    // they can let go of field pointers while the fields still exist.
    SetState(TDataSetState::dsInactive);
    CloseCursor();
    if (!InState(TComponentStateItem::csDestroying)) Fire(AfterClose);
  }
}

void TDataSet::OpenCursor() {
  // Set directly and not through SetState, so no event goes out while fields and records are still
  // being built.
  FState = TDataSetState::dsOpening;
  // Has to come first: CreateFields works from the field definitions, and the cursor position set
  // below depends on the records loaded.
  InternalOpen();
  CreateFields();
  FCurrent = FRecords.empty() ? -1 : 0;
  FBof = true;
  FEof = FRecords.empty();
}

void TDataSet::CloseCursor() {
  FState = TDataSetState::dsInactive;
  InternalClose();
  // Fields made by CreateFields are deleted on closing and made again on the next opening, so
  // pointers to them don't survive a close. Fields attached beforehand stay.
  if (FDefaultFields) {
    for (TField* f : std::vector<TField*>(FFields)) delete f;
    FDefaultFields = false;
  }
  ClearRecords();
}

void TDataSet::CreateFields() {
  // Fields that exist already are bound to the definitions by name and no others are made, so a
  // column without a field stays out of reach by field. A data field without a definition stops
  // the opening.
  if (!FFields.empty()) {
    for (TField* f : FFields) {
      int def = FFieldDefs.IndexOf(f->FieldName());
      if (def < 0 && f->FieldKind() == TFieldKind::fkData) DatabaseError("Field '" + f->FieldName() + "' not found");
      // Numbers count from one. A field of another kind without a definition gets 0, which
      // FieldValue reads as Null and SetFieldValue refuses to write.
      f->FFieldNo = def + 1;
    }
    return;
  }
  for (int i = 0; i < FFieldDefs.Count(); ++i) {
    const TFieldDef& def = FFieldDefs[i];
    TField* f = CreateFieldForType(def.DataType, this);
    if (!f) DatabaseError("Field '" + def.Name + "' is of an unknown type");
    f->FFieldName = def.Name;
    if (def.Size > 0 || !f->IsBlob()) {
      // Without a size in the definition the class's own default stays, such as 20 for a string
      // field.
      if (def.Size > 0) f->SetSize(def.Size);
    }
    f->FRequired = def.Required;
    if (auto* bcd = dynamic_cast<TBCDField*>(f)) bcd->SetPrecision(def.Precision);
    // The number is set after the field has joined; AddField doesn't assign one.
    AddField(f);
    f->FFieldNo = i + 1;
  }
  FDefaultFields = true;
}

// Clears the name index because it was built from the former field list. RemoveField does the
// same, and new code that changes FFields must too.
void TDataSet::AddField(TField* field) {
  FFields.push_back(field);
  FFieldIndex.Clear();
  field->FDataSet = this;
}

void TDataSet::RemoveField(TField* field) {
  EraseFrom(FFields, field);
  FFieldIndex.Clear();
  field->FDataSet = nullptr;
  // Dropping the number keeps the field from reading a column of another dataset before the next
  // opening binds it again.
  field->FFieldNo = 0;
}

void TDataSet::AddDataSource(TDataSource* source) {
  FDataSources.push_back(source);
  source->FDataSet = this;
}

void TDataSet::RemoveDataSource(TDataSource* source) {
  EraseFrom(FDataSources, source);
  // The check protects a source that already points to another dataset.
  if (source->FDataSet == this) source->FDataSet = nullptr;
}

// FNextId isn't reset, so a bookmark kept from the former contents doesn't match a new record.
// With no records the ascending order holds again and the index may be empty.
void TDataSet::ClearRecords() {
  FRecords.clear();
  FBookmarkIndex.clear();
  FBookmarkIndexValid = true;
  FBookmarksAscending = true;
  FCurrent = -1;
  FBof = FEof = true;
}

void TDataSet::AddRecord(std::vector<Variant> values) {
  // Fits the row to the definitions, which must therefore be complete before records are added:
  // missing values at the end become Empty and surplus ones are dropped.
  values.resize(FFieldDefs.Count());
  AddRecord(TRecordValues(std::move(values)));
}

void TDataSet::AddRecord(TRecordValues values) {
  // A row of the wrong width is expanded and sent through the vector version, which resizes it and
  // comes back here with the right width.
  if (values.size() != static_cast<size_t>(FFieldDefs.Count())) {
    AddRecord(values.Expand());
    return;
  }
  TBookmark id = FNextId++;
  // Appended records keep the bookmarks in ascending order, which finds them without an index.
  if (!FBookmarksAscending && FBookmarkIndexValid) FBookmarkIndex[id] = static_cast<int>(FRecords.size());
  FRecords.push_back({id, std::move(values)});
}

// Puts the cursor on the first record after the list was filled anew. While opening or inactive it
// announces nothing, because SetActive does that once the dataset is ready.
void TDataSet::RecordsReplaced() {
  FBuffer.clear();
  FCurrent = FRecords.empty() ? -1 : 0;
  FBof = true;
  FEof = FRecords.empty();
  if (FState != TDataSetState::dsInactive && FState != TDataSetState::dsOpening) {
    SetState(TDataSetState::dsBrowse);
    DataEvent(TDataEvent::deDataSetChange);
  }
}

// Announces real changes alone; the state is already set when the sources read it.
void TDataSet::SetState(TDataSetState state) {
  if (state == FState) return;
  FState = state;
  DataEvent(TDataEvent::deUpdateState);
}

void TDataSet::DataEvent(TDataEvent event, TField* field) {
  // While controls are disabled events aren't queued, just noted by kind; EnableControls makes up
  // for them with at most one state and one data event.
  if (FDisableCount > 0) {
    if (event == TDataEvent::deUpdateState) {
      FStateChangedWhileDisabled = true;
    } else if (event != TDataEvent::deCheckBrowseMode) {
      FDataChangedWhileDisabled = true;
    }
    return;
  }
  // Runs over a copy, so a handler that attaches or detaches a source doesn't upset the loop.
  for (TDataSource* source : std::vector<TDataSource*>(FDataSources)) source->DataEvent(event, field);
}

void TDataSet::DisableControls() { ++FDisableCount; }

void TDataSet::EnableControls() {
  // Calls nest: after two DisableControls the first EnableControls just counts down and the second
  // sends the events. A surplus call is ignored.
  if (FDisableCount == 0 || --FDisableCount > 0) return;
  // The flags are read and cleared before any event goes out, so a handler that disables controls
  // again starts with fresh ones. State goes first, since an inactive source would drop the data
  // event.
  bool stateChanged = FStateChangedWhileDisabled;
  FStateChangedWhileDisabled = FDataChangedWhileDisabled = false;
  if (stateChanged) DataEvent(TDataEvent::deUpdateState);
  // Controls may have missed scrolls and edits: they refresh from the current record.
  if (Active()) DataEvent(TDataEvent::deDataSetChange);
}

int TDataSet::RecordCount() const { return Active() ? static_cast<int>(FRecords.size()) : 0; }

// Counts from one. It gives 0 when closed, while inserting, and when there are no records, as
// FCurrent is then -1.
int TDataSet::RecNo() const {
  if (!Active() || FState == TDataSetState::dsInsert) return 0;
  return FCurrent + 1;
}

void TDataSet::DoScroll(const TDataSetNotifyEvent& event) { Fire(event); }

// True when nobody can notice the records vanish: no sources, no scroll handlers and no fields
// supplied from outside. HandOverRecords doesn't check this itself, so ask first.
bool TDataSet::CanHandOverRecords() const {
  return Active() && FDefaultFields && FDataSources.empty() && !BeforeScroll && !AfterScroll;
}

// Moves the rows out without copying them. A pending edit is settled first and so is included. The
// dataset stays open but empty, and no event reports that.
std::vector<TRecordValues> TDataSet::HandOverRecords() {
  CheckBrowseMode();
  std::vector<TRecordValues> rows;
  rows.reserve(FRecords.size());
  for (TRecord& record : FRecords) rows.push_back(std::move(record.Values));
  ClearRecords();
  return rows;
}

// Sets the beginning mark and sends the scroll events even when the first record is already
// current.
void TDataSet::First() {
  CheckBrowseMode();
  DoScroll(BeforeScroll);
  FCurrent = FRecords.empty() ? -1 : 0;
  FBof = true;
  FEof = FRecords.empty();
  DataEvent(TDataEvent::deDataSetChange);
  DoScroll(AfterScroll);
}

void TDataSet::Last() {
  CheckBrowseMode();
  DoScroll(BeforeScroll);
  FCurrent = static_cast<int>(FRecords.size()) - 1;
  FEof = true;
  // Both marks are true at once only for an empty list; FCurrent is then -1.
  FBof = FRecords.empty();
  DataEvent(TDataEvent::deDataSetChange);
  DoScroll(AfterScroll);
}

// Returns how far it really went, with the sign of the direction. The end marks are set by trying
// to pass an end, not by landing on it, which lets a loop that steps by one until Eof visit the
// last record too.
int TDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  if ((distance > 0 && FEof) || (distance < 0 && FBof) || distance == 0) return 0;
  DoScroll(BeforeScroll);
  FBof = FEof = false;
  int moved = 0;
  int count = static_cast<int>(FRecords.size());
  if (distance > 0) {
    // With five records and index 3, a move by 3 gets 1: the cursor stops at index 4 and FEof is
    // set because 1 is less than 3.
    moved = std::min(distance, count - 1 - FCurrent);
    if (moved < distance) FEof = true;
  } else {
    // The same towards the start: from index 1 a move by -3 gives -1, which is greater than -3, so
    // FBof is set.
    moved = -std::min(-distance, FCurrent);
    if (moved > distance) FBof = true;
  }
  if (count == 0) FBof = FEof = true;
  FCurrent += moved;
  // Running into an end without moving sends no data event, though the scroll handlers still run.
  if (moved != 0) DataEvent(TDataEvent::deDataSetScroll);
  DoScroll(AfterScroll);
  return moved;
}

void TDataSet::SetRecNo(int value) {
  CheckBrowseMode();
  if (FRecords.empty()) return;
  // Numbers outside the list go to the nearest record: with five records 99 gives index 4 and 0
  // gives index 0.
  int target = std::clamp(value, 1, static_cast<int>(FRecords.size())) - 1;
  if (target == FCurrent) return;
  DoScroll(BeforeScroll);
  FCurrent = target;
  FBof = FEof = false;
  DataEvent(TDataEvent::deDataSetChange);
  DoScroll(AfterScroll);
}

// --- bookmarks

int TDataSet::IndexOfBookmark(TBookmark bookmark) const {
  // Zero stands for no record, as GetBookmark returns it.
  if (bookmark == 0) return -1;
  // While the ids ascend, a binary search finds the record without further storage. Once an
  // insertion in the middle has broken the order, a map from id to position is used, rebuilt on
  // the first lookup after it became invalid.
  if (FBookmarksAscending) {
    auto it = std::lower_bound(FRecords.begin(), FRecords.end(), bookmark,
                               [](const TRecord& record, TBookmark id) { return record.Id < id; });
    return it != FRecords.end() && it->Id == bookmark ? static_cast<int>(it - FRecords.begin()) : -1;
  }
  if (!FBookmarkIndexValid) {
    FBookmarkIndex.clear();
    for (size_t i = 0; i < FRecords.size(); ++i) FBookmarkIndex[FRecords[i].Id] = static_cast<int>(i);
    FBookmarkIndexValid = true;
  }
  auto it = FBookmarkIndex.find(bookmark);
  return it == FBookmarkIndex.end() ? -1 : it->second;
}

TBookmark TDataSet::GetBookmark() const {
  if (!Active() || FCurrent < 0 || FState == TDataSetState::dsInsert) return 0;
  return FRecords[FCurrent].Id;
}

bool TDataSet::BookmarkValid(TBookmark bookmark) const { return Active() && IndexOfBookmark(bookmark) >= 0; }

// An unknown bookmark throws before BeforeScroll runs, so the position is kept. Settling a pending
// edit comes first, because a post can shift the positions.
void TDataSet::GotoBookmark(TBookmark bookmark) {
  CheckBrowseMode();
  int index = IndexOfBookmark(bookmark);
  if (index < 0) DatabaseError("Record not found");
  DoScroll(BeforeScroll);
  FCurrent = index;
  FBof = FEof = false;
  DataEvent(TDataEvent::deDataSetChange);
  DoScroll(AfterScroll);
}

// Orders by present position in the list, not by age: a record inserted ahead of older ones
// compares lower despite its higher id. Zero sorts before any other bookmark, and if either record
// is gone the ids themselves decide.
int TDataSet::CompareBookmarks(TBookmark a, TBookmark b) const {
  if (a == b) return 0;
  if (a == 0) return -1;
  if (b == 0) return 1;
  int ia = IndexOfBookmark(a);
  int ib = IndexOfBookmark(b);
  if (ia < 0 || ib < 0) return a < b ? -1 : 1;
  return ia < ib ? -1 : (ia > ib ? 1 : 0);
}

// --- fields by name

TField* TDataSet::Fields(int index) const {
  if (index < 0 || index >= FieldCount()) throw EListError(Format(SListIndexError, {index}));
  return FFields[static_cast<size_t>(index)];
}

TField* TDataSet::FindField(const std::string& name) const {
  return FFieldIndex.Find(name, FFields, [](const TField* f) -> const std::string& { return f->FieldName(); });
}

TField* TDataSet::FieldByName(const std::string& name) const {
  TField* f = FindField(name);
  if (!f) DatabaseError("Field '" + name + "' not found");
  return f;
}

// Falls back to the definitions when there are no fields, so names can be had before opening.
void TDataSet::GetFieldNames(std::vector<std::string>& names) const {
  names.clear();
  if (!FFields.empty()) {
    for (TField* f : FFields) names.push_back(f->FieldName());
  } else {
    for (int i = 0; i < FFieldDefs.Count(); ++i) names.push_back(FFieldDefs[i].Name);
  }
}

// While editing or inserting, values come from the buffer, so fields show unsaved changes.
// Otherwise they come from the current record. An unbound field, an empty list or a short row
// gives Null.
const Variant& TDataSet::FieldValue(const TField* field) const {
  int index = field->FFieldNo - 1;
  if (index < 0) return NullVariant();
  if (IsEditing(FState)) return index < static_cast<int>(FBuffer.size()) ? FBuffer[index] : NullVariant();
  if (FCurrent < 0 || FCurrent >= static_cast<int>(FRecords.size())) return NullVariant();
  const auto& values = FRecords[FCurrent].Values;
  return index < static_cast<int>(values.size()) ? values[index] : NullVariant();
}

void TDataSet::SetFieldValue(TField* field, const Variant& value) {
  if (!IsEditing(FState)) DatabaseError("Dataset not in edit or insert mode");
  int index = field->FFieldNo - 1;
  if (index < 0 || index >= static_cast<int>(FBuffer.size()))
    DatabaseError("Field '" + field->FieldName() + "' cannot be modified");
  FBuffer[index] = value;
  // CheckBrowseMode decides by this flag whether leaving the record posts or cancels, so it is set
  // on each write, even of an equal value.
  FModified = true;
  DataEvent(TDataEvent::deFieldChange, field);
}

// --- locate

bool TDataSet::Locate(const std::string& keyFields, const Variant& keyValue, TLocateOptions options) {
  return Locate(keyFields, std::vector<Variant>{keyValue}, options);
}

bool TDataSet::MatchesKeys(int record, const std::vector<TField*>& fields, const std::vector<Variant>& values,
                           TLocateOptions options) const {
  const auto& row = FRecords[record].Values;
  for (size_t i = 0; i < fields.size(); ++i) {
    int index = fields[i]->FFieldNo - 1;
    const Variant& have = index >= 0 && index < static_cast<int>(row.size()) ? row[index] : NullVariant();
    const Variant& want = values[i];
    // Null matches Null and nothing else; this is settled first, since it can't be converted or
    // compared as a value.
    if (IsNullish(have) || IsNullish(want)) {
      if (IsNullish(have) != IsNullish(want)) return false;
      continue;
    }
    // A string or blob field, or a key given as text, is compared as text, and only there do the
    // case and partial options count. Thus the text "12" can find the number 12 with the partial
    // option also accepting a longer number. Other keys are converted to the field's type first,
    // which may throw for a value out of its range.
    bool textual = dynamic_cast<const TStringField*>(fields[i]) || fields[i]->IsBlob();
    if (textual || IsStringVariant(want)) {
      if (!MatchKeyText(ToStr(have), ToStr(want), options.Contains(TLocateOption::loCaseInsensitive),
                     options.Contains(TLocateOption::loPartialKey)))
        return false;
    } else if (CompareValues(have, fields[i]->Convert(want)) != 0) {
      return false;
    }
  }
  return true;
}

bool TDataSet::Locate(const std::string& keyFields, const std::vector<Variant>& keyValues, TLocateOptions options) {
  // Comes before the search so that a pending edit is in the list and can be found.
  CheckBrowseMode();
  std::vector<TField*> fields;
  for (const std::string& name : SplitFieldNames(keyFields)) fields.push_back(FieldByName(name));
  // The number of names and values must agree; otherwise the answer is false. An unknown name has
  // thrown by then.
  if (fields.empty() || fields.size() != keyValues.size()) return false;
  // Searches from the first record, whatever the current position, and stops at the first match.
  // Without a match the cursor stays and no scroll events are sent.
  for (int i = 0; i < static_cast<int>(FRecords.size()); ++i) {
    if (!MatchesKeys(i, fields, keyValues, options)) continue;
    DoScroll(BeforeScroll);
    FCurrent = i;
    FBof = FEof = false;
    DataEvent(TDataEvent::deDataSetChange);
    DoScroll(AfterScroll);
    return true;
  }
  return false;
}

// --- editing

void TDataSet::BeginNewRecord(bool append) {
  // Settles the former edit first; that may add a record or move the cursor, on which the insert
  // position below depends.
  CheckBrowseMode();
  Fire(BeforeInsert);
  // The buffer is filled with Nulls before the state changes, so that whoever reads a field on the
  // event finds the blank record.
  FBuffer.assign(FFieldDefs.Count(), MakeNull());
  // FCurrent itself stays put until Post, so Cancel returns to the record that was current before.
  FInsertAt = append || FCurrent < 0 ? static_cast<int>(FRecords.size()) : FCurrent;
  FModified = false;
  SetState(TDataSetState::dsInsert);
  DataEvent(TDataEvent::deDataSetChange);
  Fire(OnNewRecord);
  Fire(AfterInsert);
}

void TDataSet::Append() { BeginNewRecord(true); }
void TDataSet::Insert() { BeginNewRecord(false); }

void TDataSet::Edit() {
  if (IsEditing(FState)) return;
  CheckActive();
  // With no record to edit, an insertion starts instead and the edit events don't run.
  if (FRecords.empty()) {
    Insert();
    return;
  }
  Fire(BeforeEdit);
  // Works on a copy, so Cancel has just the buffer to drop and the stored record stays untouched
  // until Post.
  FBuffer = FRecords[FCurrent].Values.Expand();
  FModified = false;
  SetState(TDataSetState::dsEdit);
  Fire(AfterEdit);
}

void TDataSet::Post() {
  CheckActive();
  if (!IsEditing(FState)) DatabaseError("Dataset not in edit or insert mode");
  // Goes out ahead of BeforePost and the required check, so values written in answer to either are
  // checked and stored too.
  DataEvent(TDataEvent::deUpdateRecord);
  Fire(BeforePost);
  // Reads the buffer, as the state is still editing, and so must come before the buffer is moved
  // away. A missing value throws with state and buffer intact, and the user can go on editing.
  for (TField* f : FFields)
    if (f->Required() && f->FieldKind() == TFieldKind::fkData && f->IsNull())
      DatabaseError("Field '" + f->FieldName() + "' must have a value");
  if (FState == TDataSetState::dsEdit) {
    FRecords[FCurrent].Values = std::move(FBuffer);
  } else {
    TBookmark id = FNextId++;
    // The new id is the highest, so appending keeps the order. Inserting id 4 at index 1 of 1, 2,
    // 3 gives 1, 4, 2, 3, and the binary search no longer applies.
    if (FInsertAt < static_cast<int>(FRecords.size())) FBookmarksAscending = false;
    FRecords.insert(FRecords.begin() + FInsertAt, TRecord{id, std::move(FBuffer)});
    FBookmarkIndexValid = false;
    FCurrent = FInsertAt;
  }
  FBuffer.clear();
  FBof = FEof = false;
  // The state leaves editing after the record is stored, since fields read from the record list
  // from then on.
  SetState(TDataSetState::dsBrowse);
  DataEvent(TDataEvent::deDataSetChange);
  DataChanged();
  Fire(AfterPost);
}

void TDataSet::Cancel() {
  if (!IsEditing(FState)) return;
  Fire(BeforeCancel);
  FBuffer.clear();
  SetState(TDataSetState::dsBrowse);
  DataEvent(TDataEvent::deDataSetChange);
  Fire(AfterCancel);
}

void TDataSet::Delete() {
  CheckActive();
  // A record still being inserted isn't in the list yet, so deleting it means cancelling.
  if (FState == TDataSetState::dsInsert) {
    Cancel();
    return;
  }
  if (FRecords.empty()) DatabaseError("Cannot perform this operation on an empty dataset");
  Fire(BeforeDelete);
  FBuffer.clear();
  FRecords.erase(FRecords.begin() + FCurrent);
  FBookmarkIndexValid = false;
  // The next record moves up into the gap. After deleting the last one the cursor goes to the new
  // last, or to -1 when none is left.
  FCurrent = std::min(FCurrent, static_cast<int>(FRecords.size()) - 1);
  FBof = FEof = FRecords.empty();
  SetState(TDataSetState::dsBrowse);
  DataEvent(TDataEvent::deDataSetChange);
  DataChanged();
  Fire(AfterDelete);
}

// Call this before anything that moves the cursor or relies on the list. A changed record is
// posted and an unchanged one cancelled, so merely entering edit mode writes nothing. If the post
// fails, the exception stops the caller before it moves.
void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(TDataEvent::deCheckBrowseMode);
  if (IsEditing(FState)) {
    if (FModified) {
      Post();
    } else {
      Cancel();
    }
  }
}

// Settles a pending edit and has the controls read again; it doesn't load the records anew.
void TDataSet::Refresh() {
  CheckBrowseMode();
  DataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::AppendRecord(const std::vector<Variant>& values) {
  Append();
  try {
    // Values go to fields by their place in the field list. Surplus values are ignored, and fields
    // without a value keep what the new record gave them.
    for (size_t i = 0; i < values.size() && i < FFields.size(); ++i) FFields[i]->SetAsVariant(values[i]);
    Post();
  } catch (...) {
    // Drops the half-filled record before passing the error on. If the post had already gone
    // through and a later handler failed, Cancel finds no edit and the record stays.
    Cancel();
    throw;
  }
}

// ---------------------------------------------------------------- data source

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource() {
  Destroying();
  // The handlers are taken off first, so that detaching doesn't call into an owner that may be
  // going away too.
  OnStateChange = TNotifyEvent();
  OnDataChange = TDataChangeEvent();
  SetDataSet(nullptr);
  while (!FLinks.empty()) FLinks.back()->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TDataSet* dataset) {
  if (dataset == FDataSet) return;
  if (FDataSet) {
    RemoveFreeNotification(FDataSet);
    FDataSet->RemoveDataSource(this);
    // FDataSet is null by now, so this reports the source as inactive. In a switch between two
    // open datasets, links thereby see an end and a new start; without it the state would compare
    // equal and the change would pass unnoticed.
    DataEvent(TDataEvent::deUpdateState, nullptr);
  }
  if (dataset) {
    dataset->AddDataSource(this);
    FreeNotification(dataset);
    DataEvent(TDataEvent::deUpdateState, nullptr);
  }
}

// To its links a disabled source looks just like one with a closed dataset.
void TDataSource::SetEnabled(bool value) {
  if (value == FEnabled) return;
  FEnabled = value;
  DataEvent(TDataEvent::deUpdateState, nullptr);
}

void TDataSource::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && component == FDataSet) {
    // Cleared before the event, so that working out the state doesn't touch the dataset being
    // freed.
    FDataSet = nullptr;
    DataEvent(TDataEvent::deUpdateState, nullptr);
  }
}

void TDataSource::AddLink(TDataLink* link) { FLinks.push_back(link); }
void TDataSource::RemoveLink(TDataLink* link) { EraseFrom(FLinks, link); }

// Runs over a copy, and looks each link up again before calling it, because an earlier link's
// reaction may have removed it.
void TDataSource::NotifyLinks(TDataEvent event, TField* field) {
  for (TDataLink* link : std::vector<TDataLink*>(FLinks))
    if (std::find(FLinks.begin(), FLinks.end(), link) != FLinks.end()) link->DataEvent(event, field);
}

void TDataSource::DataEvent(TDataEvent event, TField* field) {
  if (event == TDataEvent::deUpdateState) {
    TDataSetState state = FEnabled && FDataSet ? FDataSet->State() : TDataSetState::dsInactive;
    // An opening dataset counts as closed, since its fields and records aren't complete.
    if (state == TDataSetState::dsOpening) state = TDataSetState::dsInactive;
    if (state == FState) return;
    // Stored before anyone is told, because links ask the source for its state when the event
    // reaches them.
    FState = state;
    NotifyLinks(event, field);
    if (OnStateChange) OnStateChange(this);
    return;
  }
  if (FState == TDataSetState::dsInactive) return;
  NotifyLinks(event, field);
  switch (event) {
    case TDataEvent::deFieldChange:
    case TDataEvent::deRecordChange:
    case TDataEvent::deDataSetChange:
    case TDataEvent::deDataSetScroll:
    case TDataEvent::deLayoutChange:
      // The handler gets a field just for a change of that field; null means that the whole record
      // may differ.
      if (OnDataChange) OnDataChange(this, event == TDataEvent::deFieldChange ? field : nullptr);
      break;
    default:
      break;
  }
}

// ------------------------------------------------------------------ data links

TDataLink::TDataLink() = default;

TDataLink::~TDataLink() {
  if (FDataSource) FDataSource->RemoveLink(this);
}

// Joins the new source's list before UpdateState, so the link takes on that source's state at
// once, whether active or not.
void TDataLink::SetDataSource(TDataSource* source) {
  if (source == FDataSource) return;
  if (FDataSource) FDataSource->RemoveLink(this);
  FDataSource = source;
  if (FDataSource) FDataSource->AddLink(this);
  UpdateState();
}

TDataSet* TDataLink::DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }

// Turns the source's state into two flags and reports just the ones that changed. Each flag is set
// before its callback, so the callback reads the new value; active is reported before editing.
void TDataLink::UpdateState() {
  TDataSetState state = FDataSource ? FDataSource->State() : TDataSetState::dsInactive;
  bool active = state != TDataSetState::dsInactive;
  bool editing = IsEditing(state);
  if (active != FActive) {
    FActive = active;
    ActiveChanged();
  }
  if (editing != FEditing) {
    FEditing = editing;
    EditingChanged();
  }
}

void TDataLink::DataEvent(TDataEvent event, TField* field) {
  if (event == TDataEvent::deUpdateState) {
    UpdateState();
    return;
  }
  // An inactive link ignores data events, so the callbacks below can count on an active source.
  if (!FActive) return;
  switch (event) {
    case TDataEvent::deFieldChange:
    case TDataEvent::deRecordChange:
      RecordChanged(field);
      break;
    case TDataEvent::deDataSetChange:
      DataSetChanged();
      break;
    case TDataEvent::deDataSetScroll:
      DataSetScrolled(0);
      break;
    case TDataEvent::deLayoutChange:
      LayoutChanged();
      break;
    case TDataEvent::deCheckBrowseMode:
      CheckBrowseMode();
      break;
    default:
      break;
  }
}

void TFieldDataLink::SetFieldName(const std::string& name) {
  if (name == FFieldName) return;
  FFieldName = name;
  UpdateField();
}

// The pointer is cleared first, so it stays null if the name isn't found and FieldByName throws.
// While inactive, or without a name, the link has no field.
void TFieldDataLink::UpdateField() {
  FField = nullptr;
  if (Active() && !FFieldName.empty()) FField = DataSet()->FieldByName(FFieldName);
}

void TFieldDataLink::LayoutChanged() { UpdateField(); }

// A null field stands for the whole record and concerns this link whatever its field; a change to
// another field is passed over.
void TFieldDataLink::RecordChanged(TField* field) {
  if ((field == nullptr || field == FField) && OnDataChange) OnDataChange(this);
}
