#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Method.h"
#include "platform/core/Streams.h"
#include "platform/core/Variant.h"

class TComponent;
class TPersistent;
struct TPropInfo;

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
inline constexpr const char* SClassNotFound = "Class %s not found";
inline constexpr const char* SUnknownProperty = "Property %s does not exist";
inline constexpr const char* SInvalidPropertyPath = "Invalid property path";
inline constexpr const char* SReadOnlyProperty = "Property is read-only";
inline constexpr const char* SPropertyException = "Error reading %s%s%s: %s";
inline constexpr const char* SAncestorNotFound = "Ancestor for '%s' not found";
inline constexpr const char* SNestingTooDeep = "Stream nesting deeper than %d levels";

// How deep components, lists and collections may nest in a stream: far beyond
// any real template, well within the stack of the recursive readers.
inline constexpr int kMaxStreamNesting = 256;

// One level of a recursive reader, for as long as it lives; a level beyond
// kMaxStreamNesting is a read error.
class TNestingLevel {
public:
  explicit TNestingLevel(int& depth);
  ~TNestingLevel() { --FDepth; }
  TNestingLevel(const TNestingLevel&) = delete;
  TNestingLevel& operator=(const TNestingLevel&) = delete;

private:
  int& FDepth;
};

// The component a dotted name reaches from root ("Owner" is the component itself), or nullptr.
TComponent* FindNestedComponent(TComponent* root, const std::string& namePath);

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

// A defined binary property whose data is one block of bytes, read whole and written whole.
void DefineBytesProperty(TFiler& filer, const std::string& name, const std::function<void(const std::string&)>& read,
                         const std::function<std::string()>& write, bool hasData);

// Reads binary component streams: values, and components with their properties.
class TReader : public TFiler {
public:
  using TErrorEvent = std::function<void(TReader& reader, const std::string& message, bool& handled)>;
  using TSetNameEvent = std::function<void(TReader& reader, TComponent* component, std::string& name)>;
  using TFindMethodEvent = std::function<void(TReader& reader, const std::string& methodName, TMethod& method, bool& error)>;
  using TReferenceNameEvent = std::function<void(TReader& reader, std::string& name)>;
  using TReadComponentsProc = std::function<void(TComponent* component)>;

  TReader(TStream& stream, int bufSize = 4096);
  // Gives back to the stream what was buffered and not read.
  ~TReader() override;

  void Read(void* buffer, size_t count);
  // Stream position of the next unread byte; setting it drops the buffer.
  int64_t Position() const;
  void SetPosition(int64_t position);

  // Offered each error of reading a property or creating a component; handled
  // skips the property or the component and reading goes on.
  TErrorEvent OnError;
  // May change the name a component read gets.
  TSetNameEvent OnSetName;
  // May supply the method of a name the root does not publish (clear error to accept).
  TFindMethodEvent OnFindMethod;
  // May change a component name before a reference to it is resolved.
  TReferenceNameEvent OnReferenceName;

  TComponent* Owner() const { return FOwner; }
  void SetOwner(TComponent* owner) { FOwner = owner; }
  TComponent* Parent() const { return FParent; }
  void SetParent(TComponent* parent) { FParent = parent; }
  TComponent* Root() const { return FRoot; }
  void SetRoot(TComponent* root) { FRoot = root; }

  // Reads signatures and components until the end of the list, each created with
  // owner, handed to proc, then resolves references and tells every component read
  // that loading is over.
  void ReadComponents(TComponent* owner, TComponent* parent, const TReadComponentsProc& proc);
  // Reads one record: into component, or into a new instance of the record's class.
  // nullptr when creating or naming failed and the error hook handled it.
  TComponent* ReadComponent(TComponent* component);
  // The properties and children of a component's record (TComponent::ReadState).
  void ReadData(TComponent* instance);
  void ReadProperty(TPersistent* instance);
  Variant ReadVariant();
  // Offers a message to the error hook; True when it was handled.
  bool Error(const std::string& message);

  // The name of a property that is not published, offered to DefineProperties;
  // PropTaken tells whether one of the defined properties read its value.
  void SetPropName(std::string name) {
    FPropName = std::move(name);
    FPropTaken = false;
  }
  bool PropTaken() const { return FPropTaken; }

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
  // count bytes, which the stream must still hold: a length read from the stream
  // allocates no more than the stream's own size.
  std::string ReadBytes(size_t count);
  void SkipValue();

  void DefineProperty(const std::string& name, const TReaderProc& readData, const TWriterProc& writeData,
                      bool hasData) override;
  void DefineBinaryProperty(const std::string& name, const TStreamProc& readData, const TStreamProc& writeData,
                            bool hasData) override;

private:
  struct TFixup {
    TPersistent* Instance;
    const TPropInfo* Prop;
    std::string Name;
  };

  void ReadBuffer();
  template <typename T> T ReadRaw();
  // Raises a read error unless count bytes are left to read.
  void CheckAvailable(uint64_t count);
  void ReadPropValue(TPersistent* instance, const TPropInfo& prop);
  void ReadMethod(TPersistent* instance, const TPropInfo& prop);
  TComponent* CreateComponent(const std::string& className);
  void SkipComponent(bool skipHeader);
  void FixupReferences();

  TComponent* FOwner = nullptr;
  TComponent* FParent = nullptr;
  TComponent* FRoot = nullptr;
  std::string FPropName;
  bool FPropTaken = false;
  std::vector<TFixup> FFixups;
  std::vector<TComponent*> FLoaded;
  int FNesting = 0;
};

// Writes binary component streams: values, and components with their properties.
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

  void WriteVariant(const Variant& value);

  // The component whose published methods events name and whose owned
  // components references name without owner.
  TComponent* Root() const { return FRoot; }
  void SetRoot(TComponent* root) { FRoot = root; }
  // Signature and the component's record, root being the component itself.
  void WriteRootComponent(TComponent* root);
  // A component's record (TComponent::WriteState does the work).
  void WriteComponent(TComponent* component);
  // Class name, name, properties and children (TComponent::WriteState).
  void WriteData(TComponent* instance);
  // Published properties that are stored, then the defined properties.
  void WriteProperties(TPersistent* instance);

private:
  void WriteAnsiBytes(const std::string& value);
  void WriteProperty(TPersistent* instance, const TPropInfo& prop);
  void WritePropName(const std::string& name) { WriteStr(FPropPath + name); }
  std::string ReferenceName(TComponent* component) const;

  TComponent* FRoot = nullptr;
  std::string FPropPath;  // prefix of the names written now: the path into a nested persistent ("Font.")
  template <typename T> void WriteRaw(T value) { Write(&value, sizeof(T)); }
};
