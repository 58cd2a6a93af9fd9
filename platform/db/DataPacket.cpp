/*
 * Turns a TDataPacket into bytes and back, in a binary and an XML form. Both forms take their type
 * codes and names from kTypes, by InfoOf when writing and by TypeFor when reading. The binary side
 * goes through TWriter and TReader, with a header of field descriptions and then per record a
 * status byte, null bits and the values present. The XML side writes a string directly and reads
 * it tag by tag through TXmlReader. Read chooses the form from the first bytes, and malformed
 * input is reported as EDBClient, mostly through Damaged.
 */
#include "platform/db/DataPacket.h"

#include <cmath>
#include <cstring>
#include <map>

#include "platform/db/DBValues.h"

using namespace dbvalues;

namespace datapacket {
namespace {

// Numbers in packets are written with a point and no grouping, whatever the user's settings.
const TFormatSettings& PlainFormat() {
  static const TFormatSettings settings = [] {
    TFormatSettings s = TFormatSettings::EnUS();
    s.DecimalSeparator = '.';
    s.ThousandSeparator = ',';
    return s;
  }();
  return settings;
}

// Joins two bytes, low one first, into each UTF-16 unit; an odd byte left at the end is dropped.
std::string FromUTF16LE(const std::string& bytes) {
  std::u16string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
  return FromUTF16(text);
}

// A character reference as UTF-8, or in the active code page.
std::string EncodeUTF8(uint32_t cp, bool keepUtf8) {
  // Expects code points from 0x80 up, since the shortest form here has two bytes; Decode handles
  // ASCII itself. 0xE9 becomes 0xC3 0xA9.
  std::string u;
  if (cp < 0x800) {
    u += static_cast<char>(0xC0 | (cp >> 6));
  } else if (cp < 0x10000) {
    u += static_cast<char>(0xE0 | (cp >> 12));
    u += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  } else {
    u += static_cast<char>(0xF0 | (cp >> 18));
    u += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    u += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  }
  u += static_cast<char>(0x80 | (cp & 0x3F));
  // In a UTF-8 document the bytes stay as they are, because Decode converts the whole attribute
  // afterwards; converting here too would do it twice.
  return keepUtf8 ? u : FromUTF8(u);
}

// ------------------------------------------------------------ type catalogue

// Field type codes of the binary form, and its flag for varying-length data.
enum : uint16_t {
  // The low six bits hold the type and fldVarying is a separate bit above them, so code is
  // compared after masking with fldTypeMask.
  fldINT = 1, fldUINT = 2, fldBOOL = 3, fldFLOATIEEE = 4, fldBCD = 5, fldDATE = 6, fldTIME = 7,
  fldTIMESTAMP = 8, fldZSTRING = 9, fldUNICODE = 10, fldBYTES = 11,
  fldTypeMask = 0x3F, fldVarying = 0x40,
};
enum : uint16_t { attrHidden = 1, attrReadOnly = 2, attrRequired = 4 };
// Record states, used as the status byte of a binary record and as RowState in XML. Both readers
// drop a record with the deleted bit, or whose state is exactly recOriginal.
enum : uint8_t { recOriginal = 1, recDeleted = 2 };
constexpr unsigned char kSignature[4] = {0x96, 0x19, 0xE0, 0xBD};
// Two leading bytes for precision and for sign with places, then 32 bytes for 64 digits at two
// digits a byte: 2 + 32 = 34.
constexpr int kBcdSize = 34;

// How one field type is stored in both forms.
struct TTypeInfo {
  TFieldType Type;
  uint16_t Code;      // binary type code, with the varying flag
  int FixedSize;      // binary size of fixed-size types; 0: from the field's size
  const char* Xml;    // XML fieldtype
  const char* Subtype;  // SUBTYPE property, or ""
};

// The order of rows matters, because TypeFor takes the first fit. ftDateTime and ftTimeStamp share
// code, size and an empty subtype, so a binary time stamp field reads back as ftDateTime; XML
// tells them apart by the fieldtype name.
const TTypeInfo kTypes[] = {
    {TFieldType::ftString, fldZSTRING | fldVarying, 0, "string", ""},
    {TFieldType::ftFixedChar, fldZSTRING, 0, "string", "FixedChar"},
    {TFieldType::ftWideString, fldUNICODE | fldVarying, 0, "string.uni", ""},
    {TFieldType::ftGuid, fldZSTRING | fldVarying, 0, "string", "Guid"},
    {TFieldType::ftSmallint, fldINT, 2, "i2", ""},
    {TFieldType::ftInteger, fldINT, 4, "i4", ""},
    {TFieldType::ftAutoInc, fldINT, 4, "i4", "Autoinc"},
    {TFieldType::ftLargeint, fldINT, 8, "i8", ""},
    {TFieldType::ftWord, fldUINT, 2, "ui2", ""},
    {TFieldType::ftBoolean, fldBOOL, 2, "boolean", ""},
    {TFieldType::ftFloat, fldFLOATIEEE, 8, "r8", ""},
    {TFieldType::ftCurrency, fldFLOATIEEE, 8, "r8", "Money"},
    {TFieldType::ftBCD, fldBCD, kBcdSize, "fixed", ""},
    {TFieldType::ftFMTBcd, fldBCD, kBcdSize, "fixedFMT", ""},
    {TFieldType::ftDate, fldDATE, 4, "date", ""},
    {TFieldType::ftTime, fldTIME, 4, "time", ""},
    {TFieldType::ftDateTime, fldTIMESTAMP, 8, "dateTime", ""},
    {TFieldType::ftTimeStamp, fldTIMESTAMP, 8, "SQLdateTime", ""},
    {TFieldType::ftMemo, fldBYTES | fldVarying, 4, "bin.hex", "Text"},
    {TFieldType::ftFmtMemo, fldBYTES | fldVarying, 4, "bin.hex", "Formatted"},
    {TFieldType::ftGraphic, fldBYTES | fldVarying, 4, "bin.hex", "Graphics"},
    {TFieldType::ftBlob, fldBYTES | fldVarying, 4, "bin.hex", "Binary"},
    {TFieldType::ftTypedBinary, fldBYTES | fldVarying, 4, "bin.hex", "TypedBinary"},
    {TFieldType::ftBytes, fldBYTES, 0, "bin.hex", "Bytes"},
    {TFieldType::ftVarBytes, fldBYTES | fldVarying, 0, "bin.hex", "VarBytes"},
};

// Being noreturn, it lets value-returning functions such as ReadValue and ReadXML end in a call to
// it. The message has no file name; ReadPacketFile in the dataset code adds that.
[[noreturn]] void Damaged(const std::string& why) { throw EDBClient("the data packet is damaged (" + why + ")"); }

const TTypeInfo& InfoOf(const TFieldDef& def) {
  for (const TTypeInfo& t : kTypes)
    if (t.Type == def.DataType) return t;
  // A type without a row in kTypes stops the whole write instead of being left out of the packet.
  throw EDBClient("Field '" + def.Name + "' has a type the data packet cannot hold");
}

// These types have a four-byte length prefix in the binary form and get no size from the XML
// WIDTH.
bool IsBlobType(TFieldType t) {
  return t == TFieldType::ftMemo || t == TFieldType::ftFmtMemo || t == TFieldType::ftGraphic ||
         t == TFieldType::ftBlob || t == TFieldType::ftTypedBinary;
}

// The field type for a stored type code (or XML type) and subtype.
TFieldType TypeFor(const std::string& subtype, auto matches) {
  // An exact subtype wins at once; otherwise the first match without a subtype is kept as a
  // fallback. "string" with an unfamiliar subtype therefore reads as ftString.
  const TTypeInfo* plain = nullptr;
  for (const TTypeInfo& t : kTypes) {
    if (!matches(t)) continue;
    if (SameText(subtype, t.Subtype)) return t.Type;
    if (!plain && t.Subtype[0] == '\0') plain = &t;
  }
  if (plain) return plain->Type;
  // Reached when each matching row has a subtype of its own. "bin.hex" with no known subtype ends
  // here and becomes ftMemo, the first such row.
  for (const TTypeInfo& t : kTypes)
    if (matches(t)) return t.Type;
  // Not an error yet: the callers first try narrower or wider types that kTypes does not list.
  return TFieldType::ftUnknown;
}

// Days of a TDateTime counted the packet's way (from the year 1), and back.
int64_t DateTimeToStamp(double d) {
  // The fraction of a TDateTime counts forward in the day even when the day is negative, hence the
  // absolute value. -1.25 is day -1 at 06:00, giving day 693593 and 21600000 ms.
  double days = std::trunc(d);
  double frac = std::fabs(d - days);
  return static_cast<int64_t>(days + 693594) * 86400000LL + static_cast<int64_t>(std::llround(frac * 86400000.0));
}

double StampToDateTime(int64_t ms) {
  int64_t days = ms / 86400000LL;
  int64_t rest = ms % 86400000LL;
  // The remainder takes the sign of ms, so a negative one is moved into the day before: -1 ms
  // becomes day -1 with 86399999 ms.
  if (rest < 0) {
    rest += 86400000LL;
    --days;
  }
  double whole = static_cast<double>(days - 693594);
  double frac = static_cast<double>(rest) / 86400000.0;
  // For negative days the time is subtracted, the reverse of DateTimeToStamp: day -1 at 06:00
  // gives -1.25 again.
  return whole >= 0 ? whole + frac : whole - frac;
}

// ---------------------------------------------------------- decimal (BCD)

// Packed decimal: precision, sign and places, then up to 64 digits in
// nibbles, most significant first.
std::string EncodeBcd(int64_t currencyTicks, int places) {
  // The ticks are ten-thousandths. 12.34 with two places is 123400 ticks, cut to 1234, and is
  // stored as precision 4, places 2 and the bytes 0x12 0x34.
  std::string out(kBcdSize, '\0');
  bool negative = currencyTicks < 0;
  // Adding 1 before negating and again afterwards avoids overflow for the lowest int64 value,
  // whose negative does not fit.
  uint64_t magnitude = negative ? static_cast<uint64_t>(-(currencyTicks + 1)) + 1 : static_cast<uint64_t>(currencyTicks);
  places = std::clamp(places, 0, 4);
  // Each place beyond the field's scale is cut off, not rounded: 1.2999 with two places is stored
  // as 1.29.
  for (int i = places; i < 4; ++i) magnitude /= 10;  // ticks hold four decimals
  std::string digits = std::to_string(magnitude);
  // Zeros in front keep at least one digit before the point, so that precision exceeds places.
  // 0.05 with two places has the digit 5 and becomes 005; DecodeBcd rejects a value with more
  // places than digits.
  if (static_cast<int>(digits.size()) <= places) digits.insert(0, places + 1 - digits.size(), '0');
  out[0] = static_cast<char>(digits.size());
  out[1] = static_cast<char>((negative ? 0x80 : 0) | places);
  for (size_t i = 0; i < digits.size(); ++i) {
    int nibble = digits[i] - '0';
    // Even positions fill the high half of a byte and odd ones the low half.
    out[2 + i / 2] = static_cast<char>(out[2 + i / 2] | (i % 2 == 0 ? nibble << 4 : nibble));
  }
  return out;
}

int64_t DecodeBcd(const unsigned char* p) {
  // The cap keeps the digit loop within the kBcdSize bytes, whatever the precision byte says.
  int precision = std::min<int>(p[0], 64);
  bool negative = (p[1] & 0x80) != 0;
  int places = p[1] & 0x3F;
  if (places > precision) Damaged("decimal value");
  long double value = 0;
  for (int i = 0; i < precision; ++i) {
    int nibble = i % 2 == 0 ? p[2 + i / 2] >> 4 : p[2 + i / 2] & 0x0F;
    if (nibble > 9) Damaged("decimal value");
    value = value * 10 + nibble;
  }
  // Scales the digits to ticks: 1234 with two places gives 1234 * 10000 / 100 = 123400.
  value = value * 10000 / std::pow(10.0L, places);
  // Checked before the conversion, because a value beyond the int64 range has no defined result
  // there. The limit lies a little below the int64 maximum of about 9.22e18.
  if (value > 9.2e18L) Damaged("decimal value out of range");
  int64_t ticks = static_cast<int64_t>(std::llround(static_cast<double>(value)));
  return negative ? -ticks : ticks;
}

// An ftBCD field keeps its own scale up to 4; one with size 0 and ftFMTBcd fields use 4, as many
// places as a currency value holds.
int BcdPlaces(const TFieldDef& def) { return def.DataType == TFieldType::ftBCD && def.Size > 0 ? std::min(def.Size, 4) : 4; }

// --------------------------------------------------------------- binary form

class TWriter {
public:
  void Bytes(const void* p, size_t n) { FOut.append(static_cast<const char*>(p), n); }
  template <class T>
  void Int(T v) {
    // Writes low byte first whatever the byte order of the machine. Negative numbers are widened
    // with their sign, so the low bytes are their two's complement: -2 as two bytes is FE FF.
    unsigned char b[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<unsigned char>(static_cast<uint64_t>(v) >> (8 * i));
    Bytes(b, sizeof(T));
  }
  void Double(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    Int(bits);
  }
  void Name(const std::string& s) {
    // The length is stored in one byte, so a longer name would be cut off in its count and shift
    // whatever follows.
    if (s.size() > 255) throw EDBClient("Name too long for a data packet: " + s);
    Int<uint8_t>(static_cast<uint8_t>(s.size()));
    Bytes(s.data(), s.size());
  }
  // Lets WriteBinary go back and fill in the header size, and move the finished bytes out.
  std::string& Out() { return FOut; }

private:
  std::string FOut;
};

// Keeps a reference to the input and hands out pointers into it, so the string must outlive both
// the reader and what Take returns.
class TReader {
public:
  explicit TReader(const std::string& bytes) : FBytes(bytes) {}
  const unsigned char* Take(size_t n) {
    // Compared by subtraction, since FPos + n could wrap for a huge n; FPos does not pass the
    // size, so the difference cannot go below zero.
    if (n > FBytes.size() - FPos) Damaged("unexpected end of data at byte " + std::to_string(FPos));
    const auto* p = reinterpret_cast<const unsigned char*>(FBytes.data() + FPos);
    FPos += n;
    return p;
  }
  template <class T>
  T Int() {
    const unsigned char* p = Take(sizeof(T));
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return static_cast<T>(v);
  }
  double Double() {
    uint64_t bits = Int<uint64_t>();
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
  }
  std::string Text(size_t n) {
    const unsigned char* p = Take(n);
    return std::string(reinterpret_cast<const char*>(p), n);
  }
  std::string Name() { return Text(Int<uint8_t>()); }
  size_t Pos() const { return FPos; }
  void Seek(size_t pos) {
    // The end itself is allowed, as a packet without records stops right after its header.
    if (pos > FBytes.size()) Damaged("header size beyond the end");
    FPos = pos;
  }

private:
  const std::string& FBytes;
  size_t FPos = 0;
};

struct TStoredField {
  TFieldDef Def;
  uint16_t Code = 0;
  uint16_t Size = 0;  // binary field size
};

// Writer and reader both derive the prefix from the field, not from the value: a size of 255 has
// one length byte, 256 has two, and blobs have four.
size_t LengthPrefixSize(const TStoredField& f) {
  if (IsBlobType(f.Def.DataType)) return 4;
  return f.Size < 256 ? 1 : 2;
}

std::string ZeroTerminated(std::string s) {
  size_t nul = s.find('\0');
  if (nul != std::string::npos) s.resize(nul);
  return s;
}

void WriteProp(TWriter& w, const std::string& name, const std::string& value) {
  w.Name(name);
  // The size counts the closing zero, which ZeroTerminated removes again on reading.
  w.Int<uint16_t>(static_cast<uint16_t>(value.size() + 1));
  w.Int<uint16_t>(fldZSTRING | fldVarying);
  w.Bytes(value.c_str(), value.size() + 1);
}

// Expects a value that is not null; WriteBinary marks nulls in the status bits and does not call
// this for them. The layout must match ReadValue byte for byte, since the records hold no markers
// to find the next value by.
void WriteValue(TWriter& w, const TStoredField& f, const Variant& v) {
  switch (f.Code & fldTypeMask) {
    case fldINT:
    case fldUINT:
      if (f.Size == 2) {
        w.Int<uint16_t>(static_cast<uint16_t>(ToRoundedInt64(v)));
      } else if (f.Size == 4) {
        w.Int<uint32_t>(static_cast<uint32_t>(ToRoundedInt64(v)));
      } else {
        w.Int<uint64_t>(static_cast<uint64_t>(ToRoundedInt64(v)));
      }
      return;
    case fldBOOL: w.Int<uint16_t>(ToBool(v) ? 1 : 0); return;
    case fldFLOATIEEE: w.Double(ToDouble(v)); return;
    case fldBCD: {
      std::string bcd = EncodeBcd(ToCurrency(v), BcdPlaces(f.Def));
      w.Bytes(bcd.data(), bcd.size());
      return;
    }
    // Truncation drops any time of day, and the offset moves the count to the packet's days: day 1
    // is stored as 693595.
    case fldDATE: w.Int<int32_t>(static_cast<int32_t>(std::trunc(ToDate(v)) + 693594)); return;
    case fldTIME: {
      double d = ToDate(v);
      w.Int<int32_t>(static_cast<int32_t>(std::llround(std::fabs(d - std::trunc(d)) * 86400000.0)));
      return;
    }
    case fldTIMESTAMP: w.Double(static_cast<double>(DateTimeToStamp(ToDate(v)))); return;
    default: {
      std::string bytes = ToStr(v);
      if ((f.Code & fldTypeMask) == fldUNICODE) {
        std::u16string wide = ToUTF16(bytes);
        bytes.clear();
        for (char16_t c : wide) {
          // Low byte first, as FromUTF16LE expects it.
          bytes += static_cast<char>(c & 0xFF);
          bytes += static_cast<char>(c >> 8);
        }
      }
      if (f.Code & fldVarying) {
        size_t prefix = LengthPrefixSize(f);
        // The limit is what the prefix can count, not the field's size: 300 bytes of text in a
        // 20-byte string field are cut to 255. Without the cut the length would wrap and the
        // reader would lose its place.
        if (prefix < 4 && bytes.size() >= (size_t{1} << (8 * prefix))) bytes = CutToBytes(bytes, (size_t{1} << (8 * prefix)) - 1);
        uint64_t n = bytes.size();
        for (size_t i = 0; i < prefix; ++i) w.Int<uint8_t>(static_cast<uint8_t>(n >> (8 * i)));
        w.Bytes(bytes.data(), bytes.size());
      } else {
        // Fixed-length values have no prefix, so they are filled with zeros or cut to exactly the
        // field size.
        bytes.resize(f.Size, '\0');
        w.Bytes(bytes.data(), bytes.size());
      }
    }
  }
}

// Uses the size stored in the packet, not the one implied by the field type, and so also takes
// one-byte integers and booleans, which WriteValue does not produce. A size that fits no branch
// leaves the switch and is reported as damage.
Variant ReadValue(TReader& r, const TStoredField& f) {
  switch (f.Code & fldTypeMask) {
    case fldINT:
      // The step through int8_t restores the sign, so 0xFF becomes -1 and not 255.
      if (f.Size == 1) return MakeInt(static_cast<int8_t>(r.Int<uint8_t>()));
      if (f.Size == 2) return MakeInt(static_cast<int16_t>(r.Int<uint16_t>()));
      if (f.Size == 4) return MakeInt(static_cast<int32_t>(r.Int<uint32_t>()));
      if (f.Size == 8) return MakeInt64(static_cast<int64_t>(r.Int<uint64_t>()));
      break;
    case fldUINT:
      if (f.Size == 1) return MakeInt(r.Int<uint8_t>());
      if (f.Size == 2) return MakeInt(r.Int<uint16_t>());
      // Widened to 64 bits, because values from 2147483648 up would turn negative in an int32.
      if (f.Size == 4) return MakeInt64(r.Int<uint32_t>());
      if (f.Size == 8) return MakeInt64(static_cast<int64_t>(r.Int<uint64_t>()));
      break;
    case fldBOOL:
      if (f.Size == 1) return MakeBool(r.Int<uint8_t>() != 0);
      if (f.Size == 2) return MakeBool(r.Int<uint16_t>() != 0);
      break;
    case fldFLOATIEEE:
      if (f.Size == 8) return MakeDouble(r.Double());
      break;
    case fldBCD:
      if (f.Size == kBcdSize) return MakeCurrency(DecodeBcd(r.Take(kBcdSize)));
      break;
    case fldDATE:
      if (f.Size == 4) return MakeDate(static_cast<double>(r.Int<int32_t>()) - 693594);
      break;
    case fldTIME:
      if (f.Size == 4) return MakeDate(static_cast<double>(r.Int<int32_t>()) / 86400000.0);
      break;
    case fldTIMESTAMP:
      if (f.Size == 8) {
        double ms = r.Double();
        // NaN, infinity and huge values are refused here, as converting them to int64 below would
        // be undefined.
        if (!std::isfinite(ms) || std::fabs(ms) > 1e17) Damaged("time stamp of field '" + f.Def.Name + "'");
        return MakeDate(StampToDateTime(static_cast<int64_t>(ms)));
      }
      break;
    case fldZSTRING:
    case fldUNICODE:
    case fldBYTES: {
      if (!(f.Code & fldVarying)) {
        std::string s = r.Text(f.Size);
        // Raw bytes keep their zeros, while fixed text ends at the first one, which drops the
        // filling WriteValue added.
        return MakeStr((f.Code & fldTypeMask) == fldBYTES ? s : ZeroTerminated(s));
      }
      size_t prefix = LengthPrefixSize(f);
      uint64_t n = 0;
      for (size_t i = 0; i < prefix; ++i) n |= static_cast<uint64_t>(r.Int<uint8_t>()) << (8 * i);
      std::string s = r.Text(n);
      if ((f.Code & fldTypeMask) == fldUNICODE) s = FromUTF16LE(s);
      return MakeStr(s);
    }
    default:
      break;
  }
  Damaged("field '" + f.Def.Name + "' has an unknown type or size");
}

std::vector<TStoredField> StoredFields(const TDataPacket& packet) {
  std::vector<TStoredField> fields;
  for (int i = 0; i < packet.FieldDefs.Count(); ++i) {
    const TFieldDef& def = packet.FieldDefs[i];
    const TTypeInfo& info = InfoOf(def);
    TStoredField f{def, info.Code, 0};
    if (info.FixedSize > 0) {
      f.Size = static_cast<uint16_t>(info.FixedSize);
    } else {
      // The packet counts bytes and a wide string's size counts characters, so 20 characters are
      // stored as 40; ReadBinary halves it again.
      int size = def.DataType == TFieldType::ftWideString ? def.Size * 2 : def.Size;
      // The size must fit in 16 bits, and it is at least 1 even for a field defined with size 0.
      f.Size = static_cast<uint16_t>(std::clamp(size, 1, 65535));
    }
    fields.push_back(f);
  }
  return fields;
}

}  // namespace

bool IsBinaryPacket(const std::string& bytes) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(), kSignature, 4) == 0;
}

std::string WriteBinary(const TDataPacket& packet) {
  std::vector<TStoredField> fields = StoredFields(packet);
  if (fields.size() > 65535) throw EDBClient("Too many fields for a data packet");
  TWriter w;
  w.Bytes(kSignature, 4);
  // ReadBinary passes over this number, the next one and the one after the record count without
  // checking them.
  w.Int<int32_t>(1);
  w.Int<int32_t>(18);
  w.Int<uint16_t>(static_cast<uint16_t>(fields.size()));
  w.Int<int32_t>(static_cast<int32_t>(packet.Rows.size()));
  w.Int<int32_t>(3);
  // The header size is known after the field list is written, so two bytes are held here and
  // filled in below.
  size_t headerSizeAt = w.Out().size();
  w.Int<uint16_t>(0);
  for (const TStoredField& f : fields) {
    const TTypeInfo& info = InfoOf(f.Def);
    w.Name(f.Def.Name);
    w.Int<uint16_t>(f.Size);
    w.Int<uint16_t>(f.Code);
    uint16_t attrs = f.Def.Required ? attrRequired : 0;
    if (f.Def.DataType == TFieldType::ftAutoInc) attrs |= attrReadOnly;
    w.Int<uint16_t>(attrs);
    bool decimals = f.Def.DataType == TFieldType::ftBCD || f.Def.DataType == TFieldType::ftFMTBcd;
    // Must equal the number of WriteProp calls that follow for this field, because the reader
    // relies on the count. A BCD field has no subtype and two properties; a Guid field has just
    // its subtype.
    w.Int<uint16_t>(static_cast<uint16_t>((info.Subtype[0] ? 1 : 0) + (decimals ? 2 : 0)));
    if (info.Subtype[0]) WriteProp(w, "SUBTYPE", info.Subtype);
    if (decimals) {
      WriteProp(w, "WIDTH", std::to_string(f.Def.Precision > 0 ? f.Def.Precision : 18));
      WriteProp(w, "DECIMALS", std::to_string(BcdPlaces(f.Def)));
    }
  }
  w.Int<uint16_t>(0);  // no packet properties
  size_t headerSize = w.Out().size();
  if (headerSize > 65535) throw EDBClient("The field list is too long for a data packet");
  // Low byte first, like the other numbers. The size is counted from the start of the packet,
  // signature included.
  w.Out()[headerSizeAt] = static_cast<char>(headerSize & 0xFF);
  w.Out()[headerSizeAt + 1] = static_cast<char>(headerSize >> 8);

  // Two bits per field, four fields to a byte, rounded up: five fields need (5 + 3) / 4 = 2 bytes.
  const size_t statusBytes = (fields.size() + 3) / 4;
  for (const auto& row : packet.Rows) {
    w.Int<uint8_t>(0);
    std::string status(statusBytes, '\0');
    // The bit pair is 1 for a null or for a value missing from a short row. Field 5 uses bits 2
    // and 3 of the second byte, so a null there adds 4 to it.
    for (size_t i = 0; i < fields.size(); ++i)
      if (i >= row.size() || IsNullish(row[i])) status[i / 4] = static_cast<char>(status[i / 4] | (1 << (2 * (i % 4))));
    w.Bytes(status.data(), status.size());
    // Null fields take no bytes after the status bits; the reader skips them by the same bits.
    for (size_t i = 0; i < fields.size() && i < row.size(); ++i)
      if (!IsNullish(row[i])) WriteValue(w, fields[i], row[i]);
  }
  // Out returns a reference, so without the move the whole packet would be copied.
  return std::move(w.Out());
}

TDataPacket ReadBinary(const std::string& bytes) {
  if (!IsBinaryPacket(bytes)) throw EDBClient("not a client dataset file (unknown signature)");
  TReader r(bytes);
  r.Take(4);
  r.Int<int32_t>();
  r.Int<int32_t>();
  uint16_t fieldCount = r.Int<uint16_t>();
  int32_t recordCount = r.Int<int32_t>();
  r.Int<int32_t>();
  uint16_t headerSize = r.Int<uint16_t>();
  if (recordCount < 0) Damaged("negative record count");

  TDataPacket packet;
  std::vector<TStoredField> fields;
  // Reads a counted list of properties. With a null map the values are dropped, but they still
  // have to be read to reach what follows them.
  auto readProps = [&r](std::map<std::string, std::string>* props) {
    uint16_t count = r.Int<uint16_t>();
    for (uint16_t i = 0; i < count; ++i) {
      std::string name = r.Name();
      uint16_t size = r.Int<uint16_t>();
      r.Int<uint16_t>();
      std::string value = r.Text(size);
      // Names are folded to upper case, so the lookups below find them however they were written.
      if (props) (*props)[UpperAscii(name)] = ZeroTerminated(value);
    }
  };
  for (uint16_t i = 0; i < fieldCount; ++i) {
    TStoredField f;
    f.Def.Name = r.Name();
    f.Size = r.Int<uint16_t>();
    f.Code = r.Int<uint16_t>();
    uint16_t attrs = r.Int<uint16_t>();
    std::map<std::string, std::string> props;
    readProps(&props);
    uint16_t code = f.Code & (fldTypeMask | fldVarying);
    uint16_t base = f.Code & fldTypeMask;
    int size = f.Size;
    f.Def.DataType = TypeFor(props["SUBTYPE"], [&](const TTypeInfo& t) {
      if ((t.Code & fldTypeMask) != base) return false;
      // For text and bytes the size differs from field to field, so the varying flag decides
      // instead: a varying string without a subtype is ftString, a fixed one ftFixedChar.
      if (base == fldZSTRING || base == fldUNICODE || base == fldBYTES) return (t.Code & fldVarying) == (code & fldVarying);
      // Numbers need the exact size, which separates two-, four- and eight-byte integers; booleans
      // match at any width.
      return t.FixedSize == size || base == fldBOOL;
    });
    // Sizes that kTypes lacks get the nearest type that holds their values: signed one-byte
    // integers become ftSmallint, unsigned ones of up to two bytes ftWord and wider ones
    // ftLargeint. The stored size stays in f, so ReadValue still takes the right number of bytes.
    if (f.Def.DataType == TFieldType::ftUnknown && base == fldINT && size == 1) f.Def.DataType = TFieldType::ftSmallint;
    if (f.Def.DataType == TFieldType::ftUnknown && base == fldUINT) f.Def.DataType = size <= 2 ? TFieldType::ftWord : TFieldType::ftLargeint;
    if (f.Def.DataType == TFieldType::ftUnknown) Damaged("field '" + f.Def.Name + "' has an unknown type");
    f.Def.Required = (attrs & attrRequired) != 0;
    if (f.Def.DataType == TFieldType::ftString || f.Def.DataType == TFieldType::ftFixedChar ||
        f.Def.DataType == TFieldType::ftGuid || f.Def.DataType == TFieldType::ftBytes ||
        f.Def.DataType == TFieldType::ftVarBytes) {
      f.Def.Size = size;
    } else if (f.Def.DataType == TFieldType::ftWideString) {
      f.Def.Size = size / 2;
    } else if (f.Def.DataType == TFieldType::ftBCD || f.Def.DataType == TFieldType::ftFMTBcd) {
      // Without the properties a decimal field gets 4 places and 18 digits.
      f.Def.Size = props.count("DECIMALS") ? StrToIntDef(props["DECIMALS"], 4) : 4;
      f.Def.Precision = props.count("WIDTH") ? StrToIntDef(props["WIDTH"], 18) : 18;
    }
    // Add has no parameter for the precision, so it is set on the definition that Add returns.
    packet.FieldDefs.Add(f.Def.Name, f.Def.DataType, f.Def.Size, f.Def.Required).Precision = f.Def.Precision;
    fields.push_back(f);
  }
  readProps(nullptr);
  if (r.Pos() > headerSize) Damaged("field list longer than the header");
  // Moves to the size the header states, passing over any header bytes that follow the properties.
  r.Seek(headerSize);

  const size_t statusBytes = (fields.size() + 3) / 4;
  // The count comes from the packet, so no room is reserved for it; a count that is too high ends
  // in Damaged when the bytes run out.
  for (int32_t n = 0; n < recordCount; ++n) {
    uint8_t status = r.Int<uint8_t>();
    const unsigned char* bits = r.Take(statusBytes);
    std::vector<Variant> row(fields.size(), MakeNull());
    for (size_t i = 0; i < fields.size(); ++i) {
      int blank = (bits[i / 4] >> (2 * (i % 4))) & 3;
      // Any nonzero pair means that no value is stored. Values are read even for records dropped
      // below, because the next record starts right after them.
      if (blank == 0) row[i] = ReadValue(r, fields[i]);
    }
    // Deleted records and the original images of changed ones stay out.
    if ((status & recDeleted) || status == recOriginal) continue;
    packet.Rows.push_back(std::move(row));
  }
  return packet;
}

// ------------------------------------------------------------------ XML form

namespace {

// Control characters become numeric references, a tab for instance "&#9;", since XML parsers may
// turn a raw tab or line break in an attribute into a space.
std::string EscapeXml(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  // Trail bytes of the double-byte code page are 0x40 and above, so none of
  // them is taken for one of the characters escaped here.
  for (unsigned char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        if (c < 0x20) {
          out += "&#" + std::to_string(c) + ";";
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

std::string Pad(int64_t v, int width) {
  std::string s = std::to_string(v);
  return s.size() < static_cast<size_t>(width) ? std::string(width - s.size(), '0') + s : s;
}

// Gives eight digits without separators: 5 March 2024 is 20240305.
std::string XmlDate(double d) {
  int y, m, day;
  DecodeDate(d, y, m, day);
  return Pad(y, 4) + Pad(m, 2) + Pad(day, 2);
}

std::string XmlTime(double d) {
  int64_t ms = std::llround(std::fabs(d - std::trunc(d)) * 86400000.0);
  // Rounding can reach a full day, which would print as hour 24; it is held at the last
  // millisecond instead.
  if (ms >= 86400000) ms = 86399999;
  // The milliseconds follow the seconds with no separator, so noon is 12:00:00000. ParseXmlTime
  // reads the same positions.
  return Pad(ms / 3600000, 2) + ":" + Pad(ms / 60000 % 60, 2) + ":" + Pad(ms / 1000 % 60, 2) + Pad(ms % 1000, 3);
}

std::string XmlValue(const TFieldDef& def, const Variant& v) {
  switch (def.DataType) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
    case TFieldType::ftWord:
    case TFieldType::ftLargeint:
      return std::to_string(ToRoundedInt64(v));
    case TFieldType::ftBoolean:
      return ToBool(v) ? "TRUE" : "FALSE";
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
      return FloatToStr(ToDouble(v), PlainFormat());
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
      return CurrToStrF(v.AsCurrency(), TFloatFormat::ffGeneral, 4, PlainFormat());
    case TFieldType::ftDate:
      return XmlDate(ToDate(v));
    case TFieldType::ftTime:
      return XmlTime(ToDate(v));
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp:
      return XmlDate(ToDate(v)) + "T" + XmlTime(ToDate(v));
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftGraphic:
    case TFieldType::ftBlob:
    case TFieldType::ftTypedBinary:
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
      // Binary data and memos go out as Base64, although the fieldtype in the XML says bin.hex;
      // ParseXmlValue decodes them the same way.
      return Base64Encode(ToStr(v));
    default:
      return ToStr(v);
  }
}

// A small reader for the packet's XML: elements, attributes and the
// predefined and numeric entities; no DTDs.
struct TXmlElement {
  std::string Name;
  std::map<std::string, std::string> Attrs;  // names as written
  bool Closing = false;
};

// Keeps a reference to the text, which must outlive the reader. Text between tags is passed over,
// since values are held in attributes. Next reports an empty element as a start tag with no
// closing tag to follow, so the caller should call TakeSelfClosed after it.
class TXmlReader {
public:
  TXmlReader(const std::string& text, bool utf8) : FText(text), FUtf8(utf8) {}

  // The next start or end tag; false at the end of the text.
  bool Next(TXmlElement& e) {
    while (true) {
      size_t lt = FText.find('<', FPos);
      if (lt == std::string::npos) return false;
      FPos = lt + 1;
      if (Starts("?")) {
        Skip("?>");
      } else if (Starts("!--")) {
        Skip("-->");
      } else if (Starts("!")) {
        Skip(">");
      } else {
        break;
      }
    }
    // Clears the attributes and the closing mark of the previous tag, as callers reuse one
    // element.
    e = TXmlElement();
    if (Starts("/")) {
      ++FPos;
      e.Closing = true;
    }
    e.Name = NameToken();
    if (e.Name.empty()) Damaged("malformed XML tag");
    while (true) {
      SkipBlanks();
      if (FPos >= FText.size()) Damaged("unterminated XML tag <" + e.Name + ">");
      if (FText[FPos] == '>') {
        ++FPos;
        return true;
      }
      if (FText.compare(FPos, 2, "/>") == 0) {
        FPos += 2;
        // The flag stays set until TakeSelfClosed clears it, so an unread one would be taken for
        // that of a later tag.
        FSelfClosed = true;
        return true;
      }
      std::string name = NameToken();
      SkipBlanks();
      if (name.empty() || FPos >= FText.size() || FText[FPos] != '=') Damaged("malformed attribute in <" + e.Name + ">");
      ++FPos;
      SkipBlanks();
      if (FPos >= FText.size() || (FText[FPos] != '"' && FText[FPos] != '\'')) Damaged("unquoted attribute in <" + e.Name + ">");
      char quote = FText[FPos++];
      // Looking for the same quote lets the value contain the other kind, and also '>' or '/'.
      size_t end = FText.find(quote, FPos);
      if (end == std::string::npos) Damaged("unterminated attribute in <" + e.Name + ">");
      e.Attrs[name] = Decode(FText.substr(FPos, end - FPos));
      FPos = end + 1;
    }
  }
  // Whether the last tag read was of the form <x/>.
  bool TakeSelfClosed() {
    bool s = FSelfClosed;
    FSelfClosed = false;
    return s;
  }

private:
  bool Starts(const char* s) const { return FText.compare(FPos, std::strlen(s), s) == 0; }
  void Skip(const char* end) {
    size_t at = FText.find(end, FPos);
    if (at == std::string::npos) Damaged("unterminated XML markup");
    FPos = at + std::strlen(end);
  }
  void SkipBlanks() {
    while (FPos < FText.size() && static_cast<unsigned char>(FText[FPos]) <= ' ') ++FPos;
  }
  // Returns an empty string without moving when it stands on a delimiter; Next reports that as
  // damage.
  std::string NameToken() {
    size_t start = FPos;
    while (FPos < FText.size()) {
      unsigned char c = FText[FPos];
      if (c <= ' ' || c == '=' || c == '>' || c == '/' || c == '"' || c == '\'') break;
      ++FPos;
    }
    return FText.substr(start, FPos - start);
  }
  std::string Decode(const std::string& raw) const {
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '&') {
        out += raw[i];
        continue;
      }
      size_t semi = raw.find(';', i);
      if (semi == std::string::npos) Damaged("unterminated XML entity");
      std::string ent = raw.substr(i + 1, semi - i - 1);
      // Moves to the semicolon, and the loop's own step then passes it.
      i = semi;
      if (ent == "amp") out += '&';
      else if (ent == "lt") out += '<';
      else if (ent == "gt") out += '>';
      else if (ent == "quot") out += '"';
      else if (ent == "apos") out += '\'';
      else if (ent.size() > 1 && ent[0] == '#') {
        bool hex = ent[1] == 'x' || ent[1] == 'X';
        std::string digits = ent.substr(hex ? 2 : 1);
        // Eight digits fit in 32 bits even in hex, so cp cannot wrap while it is built up.
        if (digits.empty() || digits.size() > 8) Damaged("bad character reference &" + ent + ";");
        uint32_t cp = 0;
        for (char c : digits) {
          int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                  : hex && std::isxdigit(static_cast<unsigned char>(c)) ? (std::tolower(c) - 'a' + 10)
                                                                          : -1;
          if (d < 0) Damaged("bad character reference &" + ent + ";");
          // "&#x41;" gives 4 and then 4 * 16 + 1 = 65, the letter A.
          cp = cp * (hex ? 16 : 10) + d;
        }
        out += cp < 0x80 ? std::string(1, static_cast<char>(cp)) : EncodeUTF8(cp, FUtf8);
      } else {
        Damaged("unknown XML entity &" + ent + ";");
      }
    }
    // Conversion waits until the entities are resolved, so characters written directly and those
    // from references go through it together.
    return FUtf8 ? FromUTF8(out) : out;
  }

  const std::string& FText;
  bool FUtf8;
  size_t FPos = 0;
  bool FSelfClosed = false;
};

// Compares names without regard to case. An absent attribute and an empty one both give an empty
// string, so callers cannot tell them apart.
std::string Attr(const TXmlElement& e, const char* name) {
  for (const auto& [k, v] : e.Attrs)
    if (SameText(k, name)) return v;
  return std::string();
}

int ParseDigits(const std::string& s, size_t at, size_t n, const std::string& what) {
  // Checks the length before reading, so a short value is reported as damage and is not read past
  // its end.
  if (at + n > s.size()) Damaged("bad " + what + " '" + s + "'");
  int v = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) Damaged("bad " + what + " '" + s + "'");
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

double ParseXmlDate(const std::string& s) {
  double d;
  if (!TryEncodeDate(ParseDigits(s, 0, 4, "date"), ParseDigits(s, 4, 2, "date"), ParseDigits(s, 6, 2, "date"), d))
    Damaged("bad date '" + s + "'");
  return d;
}

double ParseXmlTime(const std::string& s) {
  int h = ParseDigits(s, 0, 2, "time"), m = ParseDigits(s, 3, 2, "time"), sec = ParseDigits(s, 6, 2, "time");
  // Milliseconds count when all three digits are there: "12:30:45250" has 250, "12:30:45" has
  // none.
  int ms = s.size() >= 11 ? ParseDigits(s, 8, 3, "time") : 0;
  double t;
  // Indexes 2 and 5 exist by now, because reading the seconds above requires at least eight
  // characters.
  if (s[2] != ':' || s[5] != ':' || !TryEncodeTime(h, m, sec, ms, t)) Damaged("bad time '" + s + "'");
  return t;
}

// The counterpart of XmlValue. Conversion errors are reported as damage with the field's name,
// while an EDBClient from the date and time parsers passes through with its own message.
Variant ParseXmlValue(const TFieldDef& def, const std::string& s) {
  try {
    switch (def.DataType) {
      case TFieldType::ftSmallint:
      case TFieldType::ftInteger:
      case TFieldType::ftAutoInc:
      case TFieldType::ftWord:
        return MakeInt(StrToInt(s));
      case TFieldType::ftLargeint:
        return MakeInt64(StrToInt64(s));
      case TFieldType::ftBoolean:
        // Text other than TRUE, in any case, reads as false and raises no error.
        return MakeBool(SameText(s, "TRUE"));
      case TFieldType::ftFloat:
      case TFieldType::ftCurrency:
        return MakeDouble(StrToFloat(s, PlainFormat()));
      case TFieldType::ftBCD:
      case TFieldType::ftFMTBcd:
        return MakeCurrency(StrToCurr(s, PlainFormat()).Raw());
      case TFieldType::ftDate:
        return MakeDate(ParseXmlDate(s));
      case TFieldType::ftTime:
        return MakeDate(ParseXmlTime(s));
      case TFieldType::ftDateTime:
      case TFieldType::ftTimeStamp: {
        double d = ParseXmlDate(s);
        size_t t = s.find('T');
        // Before 1899-12-30 the day count is negative and the time still adds to the day.
        double time = t == std::string::npos ? 0.0 : ParseXmlTime(s.substr(t + 1));
        return MakeDate(d >= 0 ? d + time : d - time);
      }
      case TFieldType::ftMemo:
      case TFieldType::ftFmtMemo:
      case TFieldType::ftGraphic:
      case TFieldType::ftBlob:
      case TFieldType::ftTypedBinary:
      case TFieldType::ftBytes:
      case TFieldType::ftVarBytes:
        return MakeStr(Base64Decode(s));
      default:
        return MakeStr(s);
    }
  } catch (const EConvertError&) {
    Damaged("bad value '" + s + "' of field '" + def.Name + "'");
  }
}

// A ROW element's values by field; an absent attribute is null, and of two
// attributes of one field the first counts.
std::vector<Variant> RowValues(const TXmlElement& e, const TFieldDefs& defs, const std::map<std::string, int>& fieldOfName) {
  std::vector<Variant> row(static_cast<size_t>(defs.Count()), MakeNull());
  std::vector<bool> given(row.size(), false);
  // The map is sorted by name, so with both "ID" and "id" present the capitals come first and win,
  // whatever their order in the file.
  for (const auto& [name, value] : e.Attrs) {
    const auto field = fieldOfName.find(UpperAscii(name));
    // Attributes that name no field, such as RowState, are passed over.
    if (field == fieldOfName.end() || given[static_cast<size_t>(field->second)]) continue;
    given[static_cast<size_t>(field->second)] = true;
    row[static_cast<size_t>(field->second)] = ParseXmlValue(defs[field->second], value);
  }
  return row;
}

}  // namespace

std::string WriteXML(const TDataPacket& packet, bool utf8) {
  std::string out = utf8 ? "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                         : "<?xml version=\"1.0\" standalone=\"yes\"?>";
  // Converts before escaping; the bytes that UTF-8 adds are 0x80 and above, so none of them is
  // mistaken for a character to escape.
  auto text = [utf8](const std::string& s) { return EscapeXml(utf8 ? ToUTF8(s) : s); };
  out += "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
  for (int i = 0; i < packet.FieldDefs.Count(); ++i) {
    const TFieldDef& def = packet.FieldDefs[i];
    const TTypeInfo& info = InfoOf(def);
    out += "<FIELD attrname=\"" + text(def.Name) + "\" fieldtype=\"" + info.Xml + "\"";
    if (def.Required) out += " required=\"true\"";
    if (def.DataType == TFieldType::ftAutoInc) out += " readonly=\"true\"";
    if (info.Subtype[0]) out += std::string(" SUBTYPE=\"") + info.Subtype + "\"";
    if (def.DataType == TFieldType::ftBCD || def.DataType == TFieldType::ftFMTBcd) {
      out += " DECIMALS=\"" + std::to_string(BcdPlaces(def)) + "\" WIDTH=\"" +
             std::to_string(def.Precision > 0 ? def.Precision : 18) + "\"";
    } else if (info.FixedSize == 0) {
      // WIDTH counts bytes, so wide strings double their size and ReadXML halves it.
      int width = def.DataType == TFieldType::ftWideString ? def.Size * 2 : def.Size;
      out += " WIDTH=\"" + std::to_string(width) + "\"";
    }
    out += "/>";
  }
  out += "</FIELDS><PARAMS/></METADATA><ROWDATA>";
  for (const auto& row : packet.Rows) {
    out += "<ROW";
    for (int i = 0; i < packet.FieldDefs.Count() && i < static_cast<int>(row.size()); ++i) {
      // A null is written by leaving its attribute out, which RowValues reads back as null.
      if (IsNullish(row[i])) continue;
      const TFieldDef& def = packet.FieldDefs[i];
      out += " " + text(def.Name) + "=\"" + text(XmlValue(def, row[i])) + "\"";
    }
    out += "/>";
  }
  out += "</ROWDATA></DATAPACKET>\r\n";
  return out;
}

TDataPacket ReadXML(const std::string& bytes) {
  std::string text = bytes;
  bool utf8 = false;
  // A byte order mark settles the encoding and has to go, or the check for "<?xml" at position 0
  // would fail.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    text.erase(0, 3);
    utf8 = true;
  }
  size_t prolog = text.find("?>");
  if (text.compare(0, 5, "<?xml") == 0 && prolog != std::string::npos) {
    std::string head = UpperAscii(text.substr(0, prolog));
    if (head.find("UTF-8") != std::string::npos) utf8 = true;
  }
  TXmlReader reader(text, utf8);
  TXmlElement e;
  if (!reader.Next(e) || !SameText(e.Name, "DATAPACKET") || e.Closing) throw EDBClient("not a client dataset file (no DATAPACKET)");
  // Clears the root's flag, which would otherwise be taken for that of the next tag.
  reader.TakeSelfClosed();

  TDataPacket packet;
  // The field of each attribute name, so that a row costs its attributes, not fields x attributes.
  std::map<std::string, int> fieldOfName;
  bool inFields = false, inRows = false, sawRows = false;
  while (reader.Next(e)) {
    bool selfClosed = reader.TakeSelfClosed();
    if (e.Closing) {
      if (SameText(e.Name, "FIELDS")) inFields = false;
      if (SameText(e.Name, "ROWDATA")) inRows = false;
      // The normal way out; whatever follows the closing root tag is ignored.
      if (SameText(e.Name, "DATAPACKET")) return packet;
      continue;
    }
    if (SameText(e.Name, "FIELDS")) {
      // An empty <FIELDS/> has no closing tag to reset the flag, so the flag is not set for it.
      inFields = !selfClosed;
    } else if (SameText(e.Name, "ROWDATA")) {
      inRows = !selfClosed;
      sawRows = true;
    } else if (inFields && SameText(e.Name, "FIELD")) {
      std::string name = Attr(e, "attrname");
      std::string xmlType = Attr(e, "fieldtype");
      if (name.empty()) Damaged("field without a name");
      TFieldType type = TypeFor(Attr(e, "SUBTYPE"), [&](const TTypeInfo& t) { return SameText(t.Xml, xmlType); });
      if (type == TFieldType::ftUnknown) {
        // Types that kTypes lacks are read as a type that is listed: "ui4" becomes ftLargeint and
        // "r4" becomes ftFloat.
        if (SameText(xmlType, "i1") || SameText(xmlType, "ui1")) type = TFieldType::ftSmallint;
        else if (SameText(xmlType, "ui4") || SameText(xmlType, "ui8")) type = TFieldType::ftLargeint;
        else if (SameText(xmlType, "r4")) type = TFieldType::ftFloat;
        else Damaged("field '" + name + "' has the unknown type '" + xmlType + "'");
      }
      int width = StrToIntDef(Attr(e, "WIDTH"), 0);
      // Runs before Add, so Count is still the index the new field will get. emplace keeps the
      // first entry when two field names differ just by case.
      fieldOfName.emplace(UpperAscii(name), packet.FieldDefs.Count());
      TFieldDef& def = packet.FieldDefs.Add(name, type, 0, SameText(Attr(e, "required"), "true"));
      if (type == TFieldType::ftBCD || type == TFieldType::ftFMTBcd) {
        def.Size = StrToIntDef(Attr(e, "DECIMALS"), 4);
        def.Precision = width > 0 ? width : 18;
      } else if (type == TFieldType::ftWideString) {
        def.Size = width / 2;
      } else if (!IsBlobType(type)) {
        def.Size = width;
      }
      // A GUID in braces has 38 characters: 32 digits, 4 hyphens and 2 braces.
      if (type == TFieldType::ftGuid && def.Size == 0) def.Size = 38;
    } else if (inRows && SameText(e.Name, "ROW")) {
      int state = StrToIntDef(Attr(e, "RowState"), 0);
      if ((state & recDeleted) || state == recOriginal) continue;
      packet.Rows.push_back(RowValues(e, packet.FieldDefs, fieldOfName));
    }
  }
  // The text ended without the closing root tag. This just picks the message that says more, as
  // both cases are errors.
  if (!sawRows && packet.FieldDefs.Count() == 0) Damaged("no METADATA or ROWDATA");
  Damaged("missing </DATAPACKET>");
}

TDataPacket Read(const std::string& bytes) {
  if (IsBinaryPacket(bytes)) return ReadBinary(bytes);
  size_t i = 0;
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) <= ' ') ++i;
  // With a byte order mark the text is passed on whole, so that ReadXML sees the mark and reads
  // UTF-8; otherwise leading blanks are cut, because ReadXML looks for the prolog at position 0.
  if (i < bytes.size() && bytes[i] == '<') return ReadXML(bytes.substr(bytes[0] == '\xEF' ? 0 : i));
  throw EDBClient(bytes.empty() ? "the file is empty" : "not a client dataset file");
}

}  // namespace datapacket
