#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Streams.h"

// Value codes of the binary component stream.
enum class TValueType : uint8_t {
  vaNull, vaList, vaInt8, vaInt16, vaInt32, vaExtended, vaString, vaIdent, vaFalse, vaTrue, vaBinary,
  vaSet, vaLString, vaNil, vaCollection, vaSingle, vaCurrency, vaDate, vaWString, vaInt64, vaUTF8String
};

// Flags of the optional component prefix.
enum TFilerFlag : uint8_t { ffInherited = 1, ffChildPos = 2, ffInline = 4 };

inline constexpr char kFilerSignature[4] = {'T', 'P', 'F', '0'};

inline constexpr const char* SInvalidImage = "Invalid stream format";
inline constexpr const char* SInvalidPropertyValue = "Invalid property value";

class TReader;
class TWriter;

// Readers and writers of a defined property: its data is one value (DefineProperty)
// or a block of bytes (DefineBinaryProperty).
using TReaderProc = std::function<void(TReader&)>;
using TWriterProc = std::function<void(TWriter&)>;
using TStreamProc = std::function<void(TStream&)>;

// Common base of TReader and TWriter: the stream and a buffer in front of it.
class TFiler {
public:
  TFiler(TStream& stream, int bufSize);
  virtual ~TFiler() = default;
  TFiler(const TFiler&) = delete;
  TFiler& operator=(const TFiler&) = delete;

  virtual void DefineProperty(const std::string& name, const TReaderProc& readData, const TWriterProc& writeData,
                              bool hasData) = 0;
  virtual void DefineBinaryProperty(const std::string& name, const TStreamProc& readData,
                                    const TStreamProc& writeData, bool hasData) = 0;

protected:
  TStream& FStream;
  std::vector<uint8_t> FBuffer;
  size_t FBufPos = 0;
  size_t FBufEnd = 0;
};

// Reads values of a binary component stream.
class TReader : public TFiler {
public:
  TReader(TStream& stream, int bufSize = 4096);
  // Gives back to the stream what was buffered and not read.
  ~TReader() override;

  void Read(void* buffer, size_t count);
  // Stream position of the next unread byte.
  int64_t Position() const;

  TValueType ReadValue();
  TValueType NextValue();
  bool EndOfList();
  void ReadListBegin();
  void ReadListEnd();
  void ReadSignature();
  // Reads the optional prefix; childPos is read when flag ffChildPos is set.
  void ReadPrefix(uint8_t& flags, int32_t& childPos);

  int32_t ReadInteger();
  int64_t ReadInt64();
  bool ReadBoolean();
  char ReadChar();
  long double ReadFloat();
  float ReadSingle();
  int64_t ReadCurrency();  // the value times 10,000
  double ReadDate();
  // Any string value, as code-page text.
  std::string ReadString();
  std::u16string ReadWideString();
  // An identifier value; False, True, nil and Null give their words.
  std::string ReadIdent();
  // Short string without value code: one length byte, then the bytes.
  std::string ReadStr();
  std::vector<std::string> ReadSet();
  void SkipValue();

  void DefineProperty(const std::string& name, const TReaderProc& readData, const TWriterProc& writeData,
                      bool hasData) override;
  void DefineBinaryProperty(const std::string& name, const TStreamProc& readData, const TStreamProc& writeData,
                            bool hasData) override;

  // The property name being offered to DefineProperties, and whether one of them took it.
  const std::string& PropName() const { return FPropName; }
  void SetPropName(std::string name) { FPropName = std::move(name); FPropTaken = false; }
  bool PropTaken() const { return FPropTaken; }

private:
  void ReadBuffer();
  template <typename T> T ReadRaw();
  std::string ReadBytes(size_t count);

  std::string FPropName;
  bool FPropTaken = false;
};

// Writes values of a binary component stream.
class TWriter : public TFiler {
public:
  TWriter(TStream& stream, int bufSize = 4096);
  // Flushes what is still buffered; a failure there is lost, so call FlushBuffer first.
  ~TWriter() override;

  void Write(const void* buffer, size_t count);
  void FlushBuffer();
  // Stream position after the bytes written so far.
  int64_t Position() const;

  void WriteValue(TValueType value);
  void WriteListBegin() { WriteValue(TValueType::vaList); }
  void WriteListEnd() { WriteValue(TValueType::vaNull); }
  void WriteSignature() { Write(kFilerSignature, 4); }
  void WritePrefix(uint8_t flags, int32_t childPos);

  // The smallest of Int8, Int16, Int32 that holds the value, else Int64.
  void WriteInteger(int64_t value);
  void WriteBoolean(bool value);
  void WriteChar(char value);
  void WriteFloat(long double value);
  void WriteSingle(float value);
  void WriteCurrency(int64_t value);  // the value times 10,000
  void WriteDate(double value);
  // Code-page text: string or long string when pure ASCII, else the Unicode rule of WriteWideString.
  void WriteString(const std::string& value);
  // UTF-8 string when its UTF-8 form is shorter than its UTF-16 form, else wide string
  // (string or long string when that UTF-8 form is pure ASCII).
  void WriteWideString(const std::u16string& value);
  // An identifier value; the words False, True, nil and Null (any case) get their own codes.
  void WriteIdent(const std::string& ident);
  void WriteStr(const std::string& value);
  void WriteSet(const std::vector<std::string>& names);
  void WriteBinary(const TStreamProc& writeData);

  void DefineProperty(const std::string& name, const TReaderProc& readData, const TWriterProc& writeData,
                      bool hasData) override;
  void DefineBinaryProperty(const std::string& name, const TStreamProc& readData, const TStreamProc& writeData,
                            bool hasData) override;

  // Prefix of the property names written now: the path into a nested persistent ("Font.").
  const std::string& PropPath() const { return FPropPath; }
  void SetPropPath(std::string path) { FPropPath = std::move(path); }

private:
  void WriteAnsiBytes(const std::string& value);

  std::string FPropPath;
  template <typename T> void WriteRaw(T value) { Write(&value, sizeof(T)); }
};
