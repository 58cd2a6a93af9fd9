#include "platform/core/Filer.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <strings.h>

#include "platform/core/CodePage.h"

static_assert(LDBL_MANT_DIG == 64, "Extended values are stored as the x87 80-bit format");

namespace {

bool IsAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

[[noreturn]] void PropValueError() { throw EReadError(SInvalidPropertyValue); }

std::string Utf16ToUtf8(const std::u16string& text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string Utf8ToUtf16(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    const int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    uint32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    bool valid = extra >= 0 && i + static_cast<size_t>(extra) < text.size();
    for (int k = 1; valid && k <= extra; ++k) {
      const uint8_t t = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
      valid = (t & 0xC0) == 0x80;
      c = (c << 6) | (t & 0x3F);
    }
    if (!valid) {
      out += u'\xFFFD';
      ++i;
      continue;
    }
    i += static_cast<size_t>(extra) + 1;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

}  // namespace

TFiler::TFiler(TStream& stream, int bufSize) : FStream(stream), FBuffer(static_cast<size_t>(std::max(bufSize, 16))) {}

// ---------------------------------------------------------------- TReader

TReader::TReader(TStream& stream, int bufSize) : TFiler(stream, bufSize) {}

TReader::~TReader() {
  if (FBufPos < FBufEnd) FStream.Seek(-static_cast<int64_t>(FBufEnd - FBufPos), TSeekOrigin::soCurrent);
}

void TReader::ReadBuffer() {
  FBufEnd = static_cast<size_t>(FStream.Read(FBuffer.data(), static_cast<int64_t>(FBuffer.size())));
  FBufPos = 0;
  if (FBufEnd == 0) throw EReadError(SReadError);
}

void TReader::Read(void* buffer, size_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    if (FBufPos == FBufEnd) ReadBuffer();
    const size_t n = std::min(count, FBufEnd - FBufPos);
    std::memcpy(out, FBuffer.data() + FBufPos, n);
    FBufPos += n;
    out += n;
    count -= n;
  }
}

int64_t TReader::Position() const {
  return FStream.Seek(0, TSeekOrigin::soCurrent) - static_cast<int64_t>(FBufEnd - FBufPos);
}

template <typename T> T TReader::ReadRaw() {
  T value;
  if (FBufEnd - FBufPos >= sizeof(T)) {
    std::memcpy(&value, FBuffer.data() + FBufPos, sizeof(T));
    FBufPos += sizeof(T);
  } else {
    Read(&value, sizeof(T));
  }
  return value;
}

std::string TReader::ReadBytes(size_t count) {
  std::string result(count, '\0');
  Read(result.data(), count);
  return result;
}

TValueType TReader::ReadValue() { return static_cast<TValueType>(ReadRaw<uint8_t>()); }

TValueType TReader::NextValue() {
  if (FBufPos == FBufEnd) ReadBuffer();
  return static_cast<TValueType>(FBuffer[FBufPos]);
}

bool TReader::EndOfList() { return NextValue() == TValueType::vaNull; }

void TReader::ReadListBegin() {
  if (ReadValue() != TValueType::vaList) PropValueError();
}

void TReader::ReadListEnd() {
  if (ReadValue() != TValueType::vaNull) PropValueError();
}

void TReader::ReadSignature() {
  char signature[4];
  Read(signature, 4);
  if (std::memcmp(signature, kFilerSignature, 4) != 0) throw EReadError(SInvalidImage);
}

void TReader::ReadPrefix(uint8_t& flags, int32_t& childPos) {
  flags = 0;
  childPos = 0;
  if ((static_cast<uint8_t>(NextValue()) & 0xF0) != 0xF0) return;
  flags = ReadRaw<uint8_t>() & 0x0F;
  if (flags & ffChildPos) childPos = ReadInteger();
}

int32_t TReader::ReadInteger() {
  switch (ReadValue()) {
    case TValueType::vaInt8: return ReadRaw<int8_t>();
    case TValueType::vaInt16: return ReadRaw<int16_t>();
    case TValueType::vaInt32: return ReadRaw<int32_t>();
    default: PropValueError();
  }
}

int64_t TReader::ReadInt64() {
  if (NextValue() != TValueType::vaInt64) return ReadInteger();
  ReadValue();
  return ReadRaw<int64_t>();
}

bool TReader::ReadBoolean() {
  switch (ReadValue()) {
    case TValueType::vaTrue: return true;
    case TValueType::vaFalse: return false;
    default: PropValueError();
  }
}

char TReader::ReadChar() {
  const std::string text = ReadString();
  if (text.size() > 1) PropValueError();
  return text.empty() ? '\0' : text[0];
}

long double TReader::ReadFloat() {
  switch (NextValue()) {
    case TValueType::vaExtended: {
      ReadValue();
      long double value = 0;
      Read(&value, 10);
      return value;
    }
    case TValueType::vaSingle: return ReadSingle();
    case TValueType::vaDate: return ReadDate();
    case TValueType::vaCurrency: return static_cast<long double>(ReadCurrency()) / 10000;
    default: return static_cast<long double>(ReadInt64());
  }
}

float TReader::ReadSingle() {
  if (NextValue() != TValueType::vaSingle) return static_cast<float>(ReadInt64());
  ReadValue();
  return ReadRaw<float>();
}

int64_t TReader::ReadCurrency() {
  if (NextValue() != TValueType::vaCurrency) return ReadInt64() * 10000;
  ReadValue();
  return ReadRaw<int64_t>();
}

double TReader::ReadDate() {
  if (NextValue() != TValueType::vaDate) return static_cast<double>(ReadInt64());
  ReadValue();
  return ReadRaw<double>();
}

std::string TReader::ReadString() {
  switch (NextValue()) {
    case TValueType::vaWString:
    case TValueType::vaUTF8String: return FromUTF16(ReadWideString());
    default: break;
  }
  switch (ReadValue()) {
    case TValueType::vaString: return ReadBytes(ReadRaw<uint8_t>());
    case TValueType::vaLString: return ReadBytes(ReadRaw<uint32_t>());
    default: PropValueError();
  }
}

std::u16string TReader::ReadWideString() {
  switch (NextValue()) {
    case TValueType::vaWString: {
      ReadValue();
      std::u16string text(ReadRaw<uint32_t>(), u'\0');
      Read(text.data(), text.size() * 2);
      return text;
    }
    case TValueType::vaUTF8String: ReadValue(); return Utf8ToUtf16(ReadBytes(ReadRaw<uint32_t>()));
    default: return ToUTF16(ReadString());
  }
}

std::string TReader::ReadIdent() {
  switch (ReadValue()) {
    case TValueType::vaIdent: return ReadStr();
    case TValueType::vaFalse: return "False";
    case TValueType::vaTrue: return "True";
    case TValueType::vaNil: return "nil";
    case TValueType::vaNull: return "Null";
    default: PropValueError();
  }
}

std::string TReader::ReadStr() { return ReadBytes(ReadRaw<uint8_t>()); }

std::vector<std::string> TReader::ReadSet() {
  if (ReadValue() != TValueType::vaSet) PropValueError();
  std::vector<std::string> names;
  for (std::string name = ReadStr(); !name.empty(); name = ReadStr()) names.push_back(std::move(name));
  return names;
}

void TReader::SkipValue() {
  auto skip = [this](size_t count) {
    while (count > 0) {
      if (FBufPos == FBufEnd) ReadBuffer();
      const size_t n = std::min(count, FBufEnd - FBufPos);
      FBufPos += n;
      count -= n;
    }
  };
  switch (ReadValue()) {
    case TValueType::vaNull:
    case TValueType::vaFalse:
    case TValueType::vaTrue:
    case TValueType::vaNil: break;
    case TValueType::vaList:
      while (!EndOfList()) SkipValue();
      ReadListEnd();
      break;
    case TValueType::vaInt8: skip(1); break;
    case TValueType::vaInt16: skip(2); break;
    case TValueType::vaInt32:
    case TValueType::vaSingle: skip(4); break;
    case TValueType::vaExtended: skip(10); break;
    case TValueType::vaString:
    case TValueType::vaIdent: skip(ReadRaw<uint8_t>()); break;
    case TValueType::vaBinary:
    case TValueType::vaLString:
    case TValueType::vaUTF8String: skip(ReadRaw<uint32_t>()); break;
    case TValueType::vaWString: skip(size_t{ReadRaw<uint32_t>()} * 2); break;
    case TValueType::vaSet:
      while (!ReadStr().empty()) {
      }
      break;
    case TValueType::vaCollection:
      while (!EndOfList()) {
        if (NextValue() != TValueType::vaList) ReadInteger();
        ReadListBegin();
        while (!EndOfList()) {
          ReadStr();
          SkipValue();
        }
        ReadListEnd();
      }
      ReadListEnd();
      break;
    case TValueType::vaCurrency:
    case TValueType::vaDate:
    case TValueType::vaInt64: skip(8); break;
    default: PropValueError();
  }
}

void TReader::DefineProperty(const std::string& name, const TReaderProc& readData, const TWriterProc&, bool) {
  if (FPropTaken || !readData || !SameName(name, FPropName)) return;
  readData(*this);
  FPropTaken = true;
}

void TReader::DefineBinaryProperty(const std::string& name, const TStreamProc& readData, const TStreamProc&, bool) {
  if (FPropTaken || !readData || !SameName(name, FPropName)) return;
  if (ReadValue() != TValueType::vaBinary) PropValueError();
  TMemoryStream data;
  data.SetSize(ReadRaw<uint32_t>());
  Read(data.Memory(), static_cast<size_t>(data.Size()));
  readData(data);
  FPropTaken = true;
}

// ---------------------------------------------------------------- TWriter

TWriter::TWriter(TStream& stream, int bufSize) : TFiler(stream, bufSize) {}

TWriter::~TWriter() {
  try {
    FlushBuffer();
  } catch (const EStreamError&) {
  }
}

void TWriter::FlushBuffer() {
  const size_t count = FBufPos;
  FBufPos = 0;
  FStream.WriteBuffer(FBuffer.data(), static_cast<int64_t>(count));
}

void TWriter::Write(const void* buffer, size_t count) {
  if (FBuffer.size() - FBufPos >= count) {
    std::memcpy(FBuffer.data() + FBufPos, buffer, count);
    FBufPos += count;
    return;
  }
  FlushBuffer();
  if (count >= FBuffer.size()) {
    FStream.WriteBuffer(buffer, static_cast<int64_t>(count));
    return;
  }
  std::memcpy(FBuffer.data(), buffer, count);
  FBufPos = count;
}

int64_t TWriter::Position() const { return FStream.Seek(0, TSeekOrigin::soCurrent) + static_cast<int64_t>(FBufPos); }

void TWriter::WriteValue(TValueType value) { WriteRaw(static_cast<uint8_t>(value)); }

void TWriter::WritePrefix(uint8_t flags, int32_t childPos) {
  if (flags == 0) return;
  WriteRaw(static_cast<uint8_t>(0xF0 | flags));
  if (flags & ffChildPos) WriteInteger(childPos);
}

void TWriter::WriteInteger(int64_t value) {
  if (value >= INT8_MIN && value <= INT8_MAX) {
    WriteValue(TValueType::vaInt8);
    WriteRaw(static_cast<int8_t>(value));
  } else if (value >= INT16_MIN && value <= INT16_MAX) {
    WriteValue(TValueType::vaInt16);
    WriteRaw(static_cast<int16_t>(value));
  } else if (value >= INT32_MIN && value <= INT32_MAX) {
    WriteValue(TValueType::vaInt32);
    WriteRaw(static_cast<int32_t>(value));
  } else {
    WriteValue(TValueType::vaInt64);
    WriteRaw(value);
  }
}

void TWriter::WriteBoolean(bool value) { WriteValue(value ? TValueType::vaTrue : TValueType::vaFalse); }

void TWriter::WriteChar(char value) { WriteString(std::string(1, value)); }

void TWriter::WriteFloat(long double value) {
  WriteValue(TValueType::vaExtended);
  Write(&value, 10);
}

void TWriter::WriteSingle(float value) {
  WriteValue(TValueType::vaSingle);
  WriteRaw(value);
}

void TWriter::WriteCurrency(int64_t value) {
  WriteValue(TValueType::vaCurrency);
  WriteRaw(value);
}

void TWriter::WriteDate(double value) {
  WriteValue(TValueType::vaDate);
  WriteRaw(value);
}

void TWriter::WriteAnsiBytes(const std::string& value) {
  if (value.size() <= 255) {
    WriteValue(TValueType::vaString);
    WriteRaw(static_cast<uint8_t>(value.size()));
  } else {
    WriteValue(TValueType::vaLString);
    WriteRaw(static_cast<uint32_t>(value.size()));
  }
  Write(value.data(), value.size());
}

void TWriter::WriteString(const std::string& value) {
  if (IsAscii(value)) return WriteAnsiBytes(value);
  const std::u16string wide = ToUTF16(value);
  // Bytes the code page cannot map stay as they are rather than turning into "?".
  if (FromUTF16(wide) != value) return WriteAnsiBytes(value);
  WriteWideString(wide);
}

void TWriter::WriteWideString(const std::u16string& value) {
  const std::string utf8 = Utf16ToUtf8(value);
  if (utf8.size() == value.size()) return WriteAnsiBytes(utf8);
  if (utf8.size() < value.size() * 2) {
    WriteValue(TValueType::vaUTF8String);
    WriteRaw(static_cast<uint32_t>(utf8.size()));
    Write(utf8.data(), utf8.size());
    return;
  }
  WriteValue(TValueType::vaWString);
  WriteRaw(static_cast<uint32_t>(value.size()));
  Write(value.data(), value.size() * 2);
}

void TWriter::WriteIdent(const std::string& ident) {
  if (SameName(ident, "False")) return WriteValue(TValueType::vaFalse);
  if (SameName(ident, "True")) return WriteValue(TValueType::vaTrue);
  if (SameName(ident, "Null")) return WriteValue(TValueType::vaNull);
  if (SameName(ident, "nil")) return WriteValue(TValueType::vaNil);
  WriteValue(TValueType::vaIdent);
  WriteStr(ident);
}

void TWriter::WriteStr(const std::string& value) {
  const size_t length = std::min<size_t>(value.size(), 255);
  WriteRaw(static_cast<uint8_t>(length));
  Write(value.data(), length);
}

void TWriter::WriteSet(const std::vector<std::string>& names) {
  WriteValue(TValueType::vaSet);
  for (const std::string& name : names) WriteStr(name);
  WriteStr("");
}

void TWriter::WriteBinary(const TStreamProc& writeData) {
  TMemoryStream data;
  writeData(data);
  WriteValue(TValueType::vaBinary);
  WriteRaw(static_cast<uint32_t>(data.Size()));
  Write(data.Memory(), static_cast<size_t>(data.Size()));
}

void TWriter::DefineProperty(const std::string& name, const TReaderProc&, const TWriterProc& writeData, bool hasData) {
  if (!hasData || !writeData) return;
  WriteStr(FPropPath + name);
  writeData(*this);
}

void TWriter::DefineBinaryProperty(const std::string& name, const TStreamProc&, const TStreamProc& writeData,
                                   bool hasData) {
  if (!hasData || !writeData) return;
  WriteStr(FPropPath + name);
  WriteBinary(writeData);
}
