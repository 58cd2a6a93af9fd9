/*
 * Stores components with their properties and children as a binary stream, and rebuilds them from
 * it. TWriter and TReader share the layout: a tag byte before a value, and for a component an
 * optional prefix, class name, name, a property list and a child list, both closed by an end mark.
 * Both work through a buffer, so the stream's own position can differ from Position. While
 * reading, references to other components are kept as names; FixupReferences resolves them once
 * the whole tree exists and then calls Loaded.
 */
#include "platform/core/Filer.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "platform/core/CodePage.h"
#include "platform/core/Component.h"
#include "platform/core/Format.h"

// WriteFloat and ReadFloat copy the first 10 bytes of a long double as they lie in memory, which
// is right only for this format.
static_assert(LDBL_MANT_DIG == 64, "Extended values are stored as the x87 80-bit format");

namespace {

bool IsAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
}

[[noreturn]] void PropValueError() { throw EReadError(SInvalidPropertyValue); }

std::string Utf16ToUtf8(const std::u16string& text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A
    // surrogate without its partner is written as a three-byte sequence of its own.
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
    // Number of bytes that must follow the first one, or -1 when this byte cannot start a
    // character.
    const int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    uint32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    // Checked first so the loop does not read past the end of a text cut off inside a character.
    bool valid = extra >= 0 && i + static_cast<size_t>(extra) < text.size();
    for (int k = 1; valid && k <= extra; ++k) {
      const uint8_t t = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
      valid = (t & 0xC0) == 0x80;
      c = (c << 6) | (t & 0x3F);
    }
    if (!valid) {
      // Only one byte is given up, so reading resumes at the next byte and a good character after
      // a bad one is kept.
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

TNestingLevel::TNestingLevel(int& depth) : FDepth(depth) {
  // Checked before the increment: when a constructor throws, its destructor does not run, so
  // nothing would undo the count.
  if (FDepth >= kMaxStreamNesting) throw EReadError(Format(SNestingTooDeep, {kMaxStreamNesting}));
  ++FDepth;
}

// At least 16 bytes, so a zero or negative bufSize still gives a buffer that can make progress.
TFiler::TFiler(TStream& stream, int bufSize) : FStream(stream), FBuffer(static_cast<size_t>(std::max(bufSize, 16))) {}

// ---------------------------------------------------------------- TReader

TReader::TReader(TStream& stream, int bufSize) : TFiler(stream, bufSize) {}

TReader::~TReader() {
  // Gives back the bytes that were buffered but not used, so the next user of the stream starts
  // right after the last value read.
  if (FBufPos < FBufEnd) FStream.Seek(-static_cast<int64_t>(FBufEnd - FBufPos), TSeekOrigin::soCurrent);
}

// Replaces the whole buffer, so callers come here only when it is used up. The end of the stream
// is an error, not an empty result.
void TReader::ReadBuffer() {
  FBufEnd = static_cast<size_t>(FStream.Read(FBuffer.data(), static_cast<int64_t>(FBuffer.size())));
  FBufPos = 0;
  if (FBufEnd == 0) throw EReadError(SReadError);
}

// Delivers exactly count bytes or throws, refilling the buffer as often as needed.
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
  // The stream is ahead by the unread bytes: at 4096 with 100 unread, the position is 3996.
  return FStream.Seek(0, TSeekOrigin::soCurrent) - static_cast<int64_t>(FBufEnd - FBufPos);
}

void TReader::SetPosition(int64_t position) {
  FStream.SetPosition(position);
  FBufPos = FBufEnd = 0;
}

// Copies the bytes as they lie in memory, so T must be a plain type. memcpy also allows a value at
// an unaligned place in the buffer.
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

// Called before memory is set aside for a length taken from the stream, so a length larger than
// what is left raises EReadError instead of causing a huge allocation.
void TReader::CheckAvailable(uint64_t count) {
  if (count <= FBufEnd - FBufPos) return;
  const int64_t size = FStream.Size();
  if (size < 0) return;  // a stream that cannot tell (a pipe) finds out by reading
  const int64_t streamLeft = std::max<int64_t>(size - FStream.Position(), 0);
  if (count > FBufEnd - FBufPos + static_cast<uint64_t>(streamLeft)) throw EReadError(SReadError);
}

std::string TReader::ReadBytes(size_t count) {
  CheckAvailable(count);
  std::string result(count, '\0');
  Read(result.data(), count);
  return result;
}

TValueType TReader::ReadValue() { return static_cast<TValueType>(ReadRaw<uint8_t>()); }

// Looks at the tag without using it up, so a caller can choose a reading method and leave the tag
// to it. Throws at the end of the stream.
TValueType TReader::NextValue() {
  if (FBufPos == FBufEnd) ReadBuffer();
  return static_cast<TValueType>(FBuffer[FBufPos]);
}

// Leaves the vaNull in place; ReadListEnd must follow to use it up. In a property list the byte
// seen is the length of a name, so no name may have a length that equals vaNull.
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
  // A byte of 0xF0 or more is a prefix; a smaller one is the length byte of the class name and
  // stays unread. Class names must therefore be shorter than 240 bytes.
  if ((static_cast<uint8_t>(NextValue()) & 0xF0) != 0xF0) return;
  flags = ReadRaw<uint8_t>() & 0x0F;
  if (flags & ffChildPos) childPos = ReadInteger();
}

// Takes the three widths up to 32 bits; a vaInt64 value is an error here and needs ReadInt64.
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
      // Cleared first because only 10 bytes of the object are read.
      long double value = 0;
      Read(&value, 10);
      return value;
    }
    case TValueType::vaSingle: return ReadSingle();
    case TValueType::vaDate: return ReadDate();
    // Currency is stored in ten-thousandths: 12345 is 1.2345.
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
  // A plain integer is scaled to ten-thousandths, so 5 becomes 50000.
  if (NextValue() != TValueType::vaCurrency) return ReadInt64() * 10000;
  ReadValue();
  return ReadRaw<int64_t>();
}

double TReader::ReadDate() {
  if (NextValue() != TValueType::vaDate) return static_cast<double>(ReadInt64());
  ReadValue();
  return ReadRaw<double>();
}

// Wide forms go to ReadWideString, and narrow ones come from there to here. Each of the two uses
// up the tags it handles itself, so they do not call each other without end.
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
      const uint32_t length = ReadRaw<uint32_t>();
      // length counts 16-bit units; the 64-bit product cannot wrap.
      CheckAvailable(uint64_t{length} * 2);
      std::u16string text(length, u'\0');
      Read(text.data(), text.size() * 2);
      return text;
    }
    case TValueType::vaUTF8String: ReadValue(); return Utf8ToUtf16(ReadBytes(ReadRaw<uint32_t>()));
    default: return ToUTF16(ReadString());
  }
}

// WriteIdent stores a few words as bare tags; here they become text again, so a caller sees an
// identifier either way. ReadPropValue reads Booleans through this too.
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

// Moves past one value by its tag without keeping anything. ReadProperty and SkipComponent use it
// to stay in step with the stream, and the nesting guard limits how deep lists within lists may
// go.
void TReader::SkipValue() {
  auto skip = [this](size_t count) {
    while (count > 0) {
      if (FBufPos == FBufEnd) ReadBuffer();
      const size_t n = std::min(count, FBufEnd - FBufPos);
      FBufPos += n;
      count -= n;
    }
  };
  const TNestingLevel level(FNesting);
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
        // An item may start with an integer before its property list.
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

// DefineProperties of an object offers its extra properties here; only the one whose name
// ReadProperty has set is read, and the first match wins. FPropTaken is set after the callback, so
// one that throws does not count as read.
void TReader::DefineProperty(const std::string& name, const TReaderProc& readData, const TWriterProc&, bool) {
  if (FPropTaken || !readData || !SameIdent(name, FPropName)) return;
  readData(*this);
  FPropTaken = true;
}

void TReader::DefineBinaryProperty(const std::string& name, const TStreamProc& readData, const TStreamProc&, bool) {
  if (FPropTaken || !readData || !SameIdent(name, FPropName)) return;
  if (ReadValue() != TValueType::vaBinary) PropValueError();
  const uint32_t size = ReadRaw<uint32_t>();
  CheckAvailable(size);
  // The callback gets a copy of the block in memory, so it cannot read past its end, and the
  // reader is in the right place even if the callback uses only part of it.
  TMemoryStream data;
  data.SetSize(size);
  Read(data.Memory(), static_cast<size_t>(data.Size()));
  readData(data);
  FPropTaken = true;
}

// ---------------------------------------------------------------- TWriter

TWriter::TWriter(TStream& stream, int bufSize) : TFiler(stream, bufSize) {}

TWriter::~TWriter() {
  // An exception leaving a destructor would end the program, so a failed last write is silent
  // here. Call FlushBuffer first to learn of it.
  try {
    FlushBuffer();
  } catch (const EStreamError&) {
  }
}

void TWriter::FlushBuffer() {
  const size_t count = FBufPos;
  // Reset before the write, so a block that failed is not written again by the destructor.
  FBufPos = 0;
  FStream.WriteBuffer(FBuffer.data(), static_cast<int64_t>(count));
}

void TWriter::Write(const void* buffer, size_t count) {
  if (count == 0) return;  // an empty block may come without memory
  if (FBuffer.size() - FBufPos >= count) {
    std::memcpy(FBuffer.data() + FBufPos, buffer, count);
    FBufPos += count;
    return;
  }
  // What is buffered goes first to keep the order. A block at least as large as the buffer then
  // goes straight to the stream.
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

// With no flags nothing is written, and ReadPrefix finds the class name at once. Flags have to fit
// in the low four bits.
void TWriter::WritePrefix(uint8_t flags, int32_t childPos) {
  if (flags == 0) return;
  WriteRaw(static_cast<uint8_t>(0xF0 | flags));
  if (flags & ffChildPos) WriteInteger(childPos);
}

// Chooses the narrowest tag that holds the value: 127 takes vaInt8, 200 takes vaInt16.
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

// Text beyond ASCII is converted to Unicode, so the stored bytes do not depend on the code page;
// ReadString converts it back.
void TWriter::WriteString(const std::string& value) {
  if (IsAscii(value)) return WriteAnsiBytes(value);
  const std::u16string wide = ToUTF16(value);
  // Bytes the code page cannot map stay as they are rather than turning into "?".
  if (FromUTF16(wide) != value) return WriteAnsiBytes(value);
  WriteWideString(wide);
}

void TWriter::WriteWideString(const std::u16string& value) {
  const std::string utf8 = Utf16ToUtf8(value);
  // The sizes match only when the text is all ASCII, since other characters take more bytes than
  // units.
  if (utf8.size() == value.size()) return WriteAnsiBytes(utf8);
  // The shorter form wins, and UTF-16 on a tie: "aé" takes 3 bytes against 4 and goes out as
  // UTF-8, "é" alone takes 2 against 2.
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
  if (SameIdent(ident, "False")) return WriteValue(TValueType::vaFalse);
  if (SameIdent(ident, "True")) return WriteValue(TValueType::vaTrue);
  if (SameIdent(ident, "Null")) return WriteValue(TValueType::vaNull);
  if (SameIdent(ident, "nil")) return WriteValue(TValueType::vaNil);
  WriteValue(TValueType::vaIdent);
  WriteStr(ident);
}

void TWriter::WriteStr(const std::string& value) {
  // The length is one byte, so longer text is cut to 255 bytes; a wrapped length would put the
  // reader out of step.
  const size_t length = std::min<size_t>(value.size(), 255);
  WriteRaw(static_cast<uint8_t>(length));
  Write(value.data(), length);
}

void TWriter::WriteSet(const std::vector<std::string>& names) {
  WriteValue(TValueType::vaSet);
  for (const std::string& name : names) WriteStr(name);
  // The empty name marks the end, so names may not hold an empty entry.
  WriteStr("");
}

void TWriter::WriteBinary(const TStreamProc& writeData) {
  // Collected in memory first because the size is written before the data.
  TMemoryStream data;
  writeData(data);
  WriteValue(TValueType::vaBinary);
  WriteRaw(static_cast<uint32_t>(data.Size()));
  Write(data.Memory(), static_cast<size_t>(data.Size()));
}

void TWriter::DefineProperty(const std::string& name, const TReaderProc&, const TWriterProc& writeData, bool hasData) {
  if (!hasData || !writeData) return;
  // FPropPath holds the path to a nested object, such as "Font.", while its properties are
  // written. writeData must then write exactly one value, as the reader expects one after a name.
  WriteStr(FPropPath + name);
  writeData(*this);
}

void TWriter::DefineBinaryProperty(const std::string& name, const TStreamProc&, const TStreamProc& writeData,
                                   bool hasData) {
  if (!hasData || !writeData) return;
  WriteStr(FPropPath + name);
  WriteBinary(writeData);
}

// ---------------------------------------------------------------- components

TComponent* FindNestedComponent(TComponent* root, const std::string& namePath) {
  if (!root || namePath.empty()) return nullptr;
  TComponent* current = root;
  size_t start = 0;
  // Takes one name between dots in each pass and looks for it in the component found so far. After
  // the last part start is past the end and the loop stops.
  while (start <= namePath.size()) {
    const size_t dot = std::min(namePath.find('.', start), namePath.size());
    const std::string name = namePath.substr(start, dot - start);
    TComponent* found = current->FindComponent(name);
    // "Owner" stands for the current component itself, unless one of that name is found.
    // ReferenceName writes it for the root.
    if (!found && SameIdent(name, "Owner")) found = current;
    if (!found) return nullptr;
    current = found;
    start = dot + 1;
  }
  return current;
}

// Gives false without a hook, so the callers throw unless a hook marks the error as handled.
bool TReader::Error(const std::string& message) {
  bool handled = false;
  if (OnError) OnError(*this, message, handled);
  return handled;
}

void TReader::ReadComponents(TComponent* owner, TComponent* parent, const TReadComponentsProc& proc) {
  FRoot = owner;
  FOwner = owner;
  FParent = parent;
  // An earlier read that ended in an exception may have left entries behind.
  FFixups.clear();
  FLoaded.clear();
  while (!EndOfList()) {
    ReadSignature();
    TComponent* component = ReadComponent(nullptr);
    if (component && proc) proc(component);
  }
  ReadListEnd();
  // Done only now, because a reference may name a component that came later in the stream.
  FixupReferences();
}

// The classes of the root's own properties are tried before GetClass, so a class used by the root
// wins over another one of the same name. The static_cast at the end relies on the InheritsFrom
// test.
TComponent* TReader::CreateComponent(const std::string& className) {
  const TClassInfo* cls = nullptr;
  if (FRoot) {
    for (const TPropInfo* p : FRoot->ClassType().Properties()) {
      const TClassInfo* propClass = p->Kind == TTypeKind::tkClass ? p->PropClass() : nullptr;
      if (propClass && SameIdent(propClass->ClassName(), className)) {
        cls = propClass;
        break;
      }
    }
  }
  if (!cls) cls = GetClass(className);
  if (!cls || !cls->CanCreate() || !cls->InheritsFrom(TComponent::ClassInfo())) {
    throw EClassNotFound(Format(SClassNotFound, {className}));
  }
  return static_cast<TComponent*>(cls->Create(FOwner));
}

// Reads one component record. A component passed in is filled; otherwise an inherited one is
// looked up by name in FOwner, and any other is created. Returns nullptr when creating or naming
// failed and the error hook accepted that; the record has then been skipped.
TComponent* TReader::ReadComponent(TComponent* component) {
  const TNestingLevel level(FNesting);
  uint8_t flags;
  int32_t position;
  ReadPrefix(flags, position);
  const std::string className = ReadStr();
  std::string name = ReadStr();
  TComponent* const oldParent = FParent;
  TComponent* const oldOwner = FOwner;
  TComponent* result = component;
  bool created = false;
  // A failure to create or name the component: it goes, its record is skipped, and
  // the error hook decides whether reading goes on.
  auto recover = [&](const Exception& e) {
    if (created) delete result;
    result = nullptr;
    // Cleared so the outer catch does not delete the component a second time if skipping fails or
    // the error is thrown on.
    created = false;
    SkipComponent(false);
    // Rethrows the exception being handled, so recover may be called only inside a catch block.
    if (!Error(e.Message())) throw;
  };
  try {
    if (!result && (flags & ffInherited)) {
      result = FOwner ? FOwner->FindComponent(name) : nullptr;
      // Thrown outside the inner try blocks, so a missing ancestor leaves this method without the
      // hook being asked here.
      if (!result) throw EReadError(Format(SAncestorNotFound, {name}));
    } else if (!result) {
      try {
        result = CreateComponent(className);
        created = true;
      } catch (const Exception& e) {
        recover(e);
        return nullptr;
      }
    }
    result->SetState(TComponentStateItem::csLoading, true);
    // An inherited component was found by the name it already has, so only the others get a parent
    // and a name.
    if (!(flags & ffInherited)) {
      try {
        result->SetParentComponent(FParent);
        if (OnSetName) OnSetName(*this, result, name);
        result->SetName(name);
      } catch (const Exception& e) {
        recover(e);
        return nullptr;
      }
    }
    result->SetState(TComponentStateItem::csReading, true);
    result->ReadState(*this);
    result->SetState(TComponentStateItem::csReading, false);
    if ((flags & ffChildPos) && FParent) FParent->SetChildOrder(result, position);
    // Only a component that existed before can be in the list already.
    if (created || std::find(FLoaded.begin(), FLoaded.end(), result) == FLoaded.end()) FLoaded.push_back(result);
  } catch (...) {
    FParent = oldParent;
    FOwner = oldOwner;
    if (created) delete result;
    throw;
  }
  FParent = oldParent;
  FOwner = oldOwner;
  return result;
}

// Skips the properties and then the children of a record, each child with its own header.
// ReadComponent passes false because it has already read the header.
void TReader::SkipComponent(bool skipHeader) {
  const TNestingLevel level(FNesting);
  if (skipHeader) {
    uint8_t flags;
    int32_t position;
    ReadPrefix(flags, position);
    ReadStr();
    ReadStr();
  }
  while (!EndOfList()) {
    ReadStr();
    SkipValue();
  }
  ReadListEnd();
  while (!EndOfList()) SkipComponent(true);
  ReadListEnd();
}

void TReader::ReadData(TComponent* instance) {
  while (!EndOfList()) ReadProperty(instance);
  ReadListEnd();
  TComponent* const oldParent = FParent;
  TComponent* const oldOwner = FOwner;
  // While the children are read, this component decides their parent and owner, with the root as
  // owner when it names none. Both fields are put back on an exception too.
  FParent = instance->GetChildParent();
  FOwner = instance->GetChildOwner();
  if (!FOwner) FOwner = FRoot;
  try {
    while (!EndOfList()) ReadComponent(nullptr);
    ReadListEnd();
  } catch (...) {
    FParent = oldParent;
    FOwner = oldOwner;
    throw;
  }
  FParent = oldParent;
  FOwner = oldOwner;
}

void TReader::ReadProperty(TPersistent* instance) {
  const std::string path = ReadStr();
  // Kept for the catch block, which goes back here. This needs a stream that can seek.
  const int64_t valueStart = Position();
  try {
    TPersistent* target = instance;
    size_t start = 0;
    // Walks to the object that holds the property: "Font.Size" moves target to the object in Font
    // and leaves Size as the name.
    for (size_t dot = path.find('.'); dot != std::string::npos; dot = path.find('.', start)) {
      const std::string part = path.substr(start, dot - start);
      const TPropInfo* prop = target->ClassType().FindProperty(part);
      TObject* value = prop && prop->Kind == TTypeKind::tkClass && prop->GetObj ? prop->GetObj(target) : nullptr;
      if (!value || !value->Is<TPersistent>()) throw EReadError(SInvalidPropertyPath);
      target = static_cast<TPersistent*>(value);
      start = dot + 1;
    }
    const std::string name = path.substr(start);
    if (const TPropInfo* prop = target->ClassType().FindProperty(name)) {
      ReadPropValue(target, *prop);
    } else {
      // A name that is no declared property is offered to DefineProperties; FPropTaken tells
      // whether a handler there took it.
      SetPropName(name);
      target->DefineProperties(*this);
      if (!FPropTaken) throw EReadError(Format(SUnknownProperty, {name}));
    }
  } catch (const Exception& e) {
    const auto* component = dynamic_cast<const TComponent*>(instance);
    const std::string owner = component && !component->Name().empty() ? component->Name() : instance->ClassName();
    const std::string message = Format(SPropertyException, {owner, ".", path, e.Message()});
    // The value is skipped from its start, however far reading it got; a stream
    // too short for that is not recoverable and propagates.
    SetPosition(valueStart);
    SkipValue();
    // When the hook accepts the error, the stream already stands behind the value and the next
    // property can be read.
    if (!Error(message)) throw EReadError(message);
  }
}

void TReader::ReadPropValue(TPersistent* instance, const TPropInfo& prop) {
  // A property that cannot be written passes only when it holds a subcomponent.
  if (!prop.IsWritable()) {
    TObject* value = prop.Kind == TTypeKind::tkClass && prop.GetObj ? prop.GetObj(instance) : nullptr;
    const auto* sub = dynamic_cast<const TComponent*>(value);
    if (!sub || !sub->IsSubComponent()) throw EReadError(SReadOnlyProperty);
  }
  switch (prop.Kind) {
    case TTypeKind::tkInteger:
      if (NextValue() == TValueType::vaIdent) {
        int32_t value = 0;
        if (!prop.IdentToIntFn || !prop.IdentToIntFn(ReadIdent(), value)) PropValueError();
        prop.SetOrd(instance, value);
      } else {
        prop.SetOrd(instance, ReadInteger());
      }
      break;
    case TTypeKind::tkChar:
    // Goes through uint8_t so that, where char is signed, 0xE9 gives 233 and not -23.
    case TTypeKind::tkWChar: prop.SetOrd(instance, static_cast<uint8_t>(ReadChar())); break;
    case TTypeKind::tkEnumeration: {
      const int value = prop.EnumType ? prop.EnumType->ValueOf(ReadIdent()) : -1;
      if (value < 0) PropValueError();
      prop.SetOrd(instance, value);
      break;
    }
    case TTypeKind::tkSet: {
      uint64_t bits = 0;
      for (const std::string& name : ReadSet()) {
        const int element = prop.EnumType ? prop.EnumType->ValueOf(name) : -1;
        // Names that the type does not know are dropped. An element sets its own bit: elements 0
        // and 2 give 5.
        if (element >= 0 && element <= 31) bits |= uint64_t{1} << element;
      }
      prop.SetOrd(instance, static_cast<int64_t>(bits));
      break;
    }
    case TTypeKind::tkFloat: prop.SetFloat(instance, ReadFloat()); break;
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString: prop.SetStr(instance, ReadString()); break;
    case TTypeKind::tkInt64: prop.SetOrd(instance, ReadInt64()); break;
    case TTypeKind::tkVariant: prop.SetVariant(instance, ReadVariant()); break;
    case TTypeKind::tkClass:
      switch (NextValue()) {
        case TValueType::vaNil:
          ReadValue();
          if (prop.SetObj) prop.SetObj(instance, nullptr);
          break;
        // The component named here may not exist yet, so FixupReferences sets the property later.
        case TValueType::vaIdent: FFixups.push_back({instance, &prop, ReadIdent()}); break;
        default: PropValueError();
      }
      break;
    case TTypeKind::tkMethod: ReadMethod(instance, prop); break;
    default: PropValueError();
  }
}

void TReader::ReadMethod(TPersistent* instance, const TPropInfo& prop) {
  if (NextValue() == TValueType::vaNil) {
    ReadValue();
    prop.SetMethod(instance, TMethod{});
    return;
  }
  const std::string name = ReadIdent();
  TMethod method;
  // The name is looked up in the root's class, and Data ties the method found to the root object.
  const TMethodEntry* entry = FRoot ? FRoot->ClassType().FindMethod(name) : nullptr;
  if (entry) {
    method = entry->Method;
    method.Data = FRoot;
  }
  bool error = entry == nullptr;
  // The hook is asked even when the method was found; the method and the error flag are both read
  // after it. With no error and no method the property stays as it is.
  if (OnFindMethod) OnFindMethod(*this, name, method, error);
  if (error) PropValueError();
  if (method.Assigned()) prop.SetMethod(instance, method);
}

void TReader::FixupReferences() {
  for (TFixup& fixup : FFixups) {
    std::string name = fixup.Name;
    if (OnReferenceName) OnReferenceName(*this, name);
    TComponent* found = FindNestedComponent(FRoot, name);
    const TClassInfo* expected = fixup.Prop->PropClass();
    // A name that is not found, or a component of the wrong class, leaves the property unchanged
    // and raises no error.
    if (found && (!expected || found->InheritsFrom(*expected))) fixup.Prop->SetObj(fixup.Instance, found);
  }
  FFixups.clear();
  // Moved to a local list first, so that a Loaded method which uses this reader again does not
  // change the list being walked. References are set by then.
  const std::vector<TComponent*> loaded = std::move(FLoaded);
  FLoaded.clear();
  for (TComponent* component : loaded) component->Loaded();
}

// The tag alone decides the type, so integers up to 32 bits become one integer type whatever they
// were when written. vaNil is an empty variant and vaNull a Null one.
Variant TReader::ReadVariant() {
  switch (NextValue()) {
    case TValueType::vaNil: ReadValue(); return Variant();
    case TValueType::vaNull: ReadValue(); return Variant::Null();
    case TValueType::vaInt8:
    case TValueType::vaInt16:
    case TValueType::vaInt32: return Variant(ReadInteger());
    case TValueType::vaInt64: return Variant(ReadInt64());
    case TValueType::vaExtended: return Variant(static_cast<double>(ReadFloat()));
    case TValueType::vaSingle: return Variant(ReadSingle());
    case TValueType::vaCurrency: return Variant(Currency::FromRaw(ReadCurrency()));
    case TValueType::vaDate: return Variant::FromDateTime(ReadDate());
    case TValueType::vaFalse:
    case TValueType::vaTrue: return Variant(ReadBoolean());
    default: return Variant(ReadString());
  }
}

void TWriter::WriteVariant(const Variant& value) {
  switch (value.VarType()) {
    case varEmpty: return WriteValue(TValueType::vaNil);
    case varNull: return WriteValue(TValueType::vaNull);
    case varBoolean: return WriteBoolean(value.AsBoolean());
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: return WriteInteger(value.AsInt64());
    case varSingle: return WriteSingle(static_cast<float>(value.AsDouble()));
    // An extended holds a double exactly, so ReadVariant gets the same value back.
    case varDouble: return WriteFloat(value.AsDouble());
    case varCurrency: return WriteCurrency(value.AsCurrency().Raw());
    case varDate: return WriteDate(value.AsDateTime());
    case varString: return WriteString(value.AsString());
    default: throw EWriteError(SInvalidPropertyValue);
  }
}

void TWriter::WriteRootComponent(TComponent* root) {
  // Must be set before writing starts: ReferenceName, the lookup of method names and GetChildren
  // use it.
  FRoot = root;
  WriteSignature();
  WriteComponent(root);
}

void TWriter::WriteComponent(TComponent* component) {
  component->SetState(TComponentStateItem::csWriting, true);
  try {
    component->WriteState(*this);
  } catch (...) {
    component->SetState(TComponentStateItem::csWriting, false);
    throw;
  }
  component->SetState(TComponentStateItem::csWriting, false);
}

// Writes what ReadComponent and ReadData take back, in the same order: both names, properties, end
// mark, children, end mark. It writes no prefix, which would have to come before.
void TWriter::WriteData(TComponent* instance) {
  WriteStr(instance->ClassName());
  WriteStr(instance->Name());
  WriteProperties(instance);
  WriteListEnd();
  instance->GetChildren([this](TComponent* child) { WriteComponent(child); }, FRoot);
  WriteListEnd();
}

void TWriter::WriteProperties(TPersistent* instance) {
  for (const TPropInfo* prop : instance->ClassType().Properties()) {
    if (prop->IsStored(instance)) WriteProperty(instance, *prop);
  }
  instance->DefineProperties(*this);
}

// Gives a name FindNestedComponent can follow: "Edit1" for a component the root owns, "Owner" for
// the root, "Data1.Table1" for one with another owner. An empty result means the reference has no
// usable name, and WriteProperty leaves it out.
std::string TWriter::ReferenceName(TComponent* component) const {
  if (component->Name().empty()) return "";
  if (component->Owner() == FRoot) return component->Name();
  if (component == FRoot) return "Owner";
  if (component->Owner() && !component->Owner()->Name().empty()) return component->Owner()->Name() + "." + component->Name();
  return "";
}

void TWriter::WriteProperty(TPersistent* instance, const TPropInfo& prop) {
  // A reference to another component is stored as its name. A nested object or subcomponent has
  // its own properties written under the path of this one, with no value for the object itself.
  if (prop.Kind == TTypeKind::tkClass) {
    TObject* value = prop.GetObj ? prop.GetObj(instance) : nullptr;
    if (!value) return;
    auto* component = dynamic_cast<TComponent*>(value);
    if (component && !component->IsSubComponent()) {
      if (!prop.IsWritable()) return;
      const std::string name = ReferenceName(component);
      if (name.empty()) return;
      WritePropName(prop.Name);
      WriteIdent(name);
    } else if (value->Is<TPersistent>() && (prop.IsWritable() || component)) {
      const std::string saved = FPropPath;
      FPropPath += prop.Name + ".";
      WriteProperties(static_cast<TPersistent*>(value));
      // Put back so the next property does not carry this prefix.
      FPropPath = saved;
    }
    return;
  }
  if (!prop.IsWritable()) return;
  switch (prop.Kind) {
    case TTypeKind::tkInteger: {
      const auto value = static_cast<int32_t>(prop.GetOrd(instance));
      std::string ident;
      WritePropName(prop.Name);
      if (prop.IntToIdentFn && prop.IntToIdentFn(value, ident)) WriteIdent(ident);
      else WriteInteger(value);
      break;
    }
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar:
      WritePropName(prop.Name);
      WriteChar(static_cast<char>(prop.GetOrd(instance)));
      break;
    case TTypeKind::tkEnumeration: {
      const int64_t value = prop.GetOrd(instance);
      WritePropName(prop.Name);
      if (prop.EnumType == &BooleanEnumInfo()) WriteBoolean(value != 0);
      else WriteIdent(prop.EnumType->NameOf(static_cast<int>(value)));
      break;
    }
    case TTypeKind::tkSet: {
      const auto bits = static_cast<uint64_t>(prop.GetOrd(instance));
      std::vector<std::string> names;
      // Stays within the 32 elements that ReadPropValue accepts.
      for (int element = 0; element < 32 && element < prop.EnumType->Count(); ++element) {
        if (bits & (uint64_t{1} << element)) names.push_back(prop.EnumType->NameOf(element));
      }
      WritePropName(prop.Name);
      WriteSet(names);
      break;
    }
    case TTypeKind::tkInt64: {
      const int64_t value = prop.GetOrd(instance);
      // Zero is left out, as are an empty string and an empty variant below; on reading, the
      // property then keeps the value the object already has.
      if (value == 0) return;
      WritePropName(prop.Name);
      WriteInteger(value);
      break;
    }
    case TTypeKind::tkFloat: {
      const long double value = prop.GetFloat(instance);
      if (value == 0) return;
      WritePropName(prop.Name);
      WriteFloat(value);
      break;
    }
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString: {
      const std::string value = prop.GetStr(instance);
      if (value.empty()) return;
      WritePropName(prop.Name);
      WriteString(value);
      break;
    }
    case TTypeKind::tkVariant: {
      const Variant value = prop.GetVariant(instance);
      if (value.IsEmpty()) return;
      WritePropName(prop.Name);
      WriteVariant(value);
      break;
    }
    case TTypeKind::tkMethod: {
      const TMethod method = prop.GetMethod(instance);
      // Only a method that the root's class knows by name can be looked up again, so others are
      // left out.
      const std::string name = method.Assigned() && FRoot ? FRoot->ClassType().MethodName(method) : "";
      if (name.empty()) return;
      WritePropName(prop.Name);
      WriteIdent(name);
      break;
    }
    default: break;
  }
}

// Adapts two string callbacks to the stream form of DefineBinaryProperty. A reader runs the first
// and a writer the second, and each lambda keeps its own copy of its callback.
void DefineBytesProperty(TFiler& filer, const std::string& name, const std::function<void(const std::string&)>& read,
                         const std::function<std::string()>& write, bool hasData) {
  filer.DefineBinaryProperty(
      name,
      [read](TStream& stream) {
        std::string data(static_cast<size_t>(stream.Size() - stream.Position()), '\0');
        stream.ReadBuffer(data.data(), static_cast<int64_t>(data.size()));
        read(data);
      },
      [write](TStream& stream) {
        const std::string data = write();
        stream.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
      },
      hasData);
}
