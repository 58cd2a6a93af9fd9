/*
 * Tests how component trees are written to and read from the binary stream format and its text
 * form. BuildTree() fills a root with items, WriteList() turns them into bytes, ToText() and
 * ToBinary() convert between the forms, and ReadList() loads bytes into a fresh root. The test
 * classes offer published properties of many types, two hand-defined properties, nested children
 * and references between items. Further tests feed hand-written text or raw bytes to cover value
 * codes, error messages, skipped components and broken input. The reader finds classes by name, so
 * the fixture registers TStreamItem around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "platform/core/StringList.h"

namespace {

PUBLISHED_ENUM(TStreamKind, skPlain, skFancy, skOther);
using TStreamKinds = TSet<TStreamKind>;

const TIdentMapEntry kColors[] = {{0x0000FF, "clRed"}, {0xFFFFFF, "clWhite"}};
// Returns false for a value outside the table, and the writer then falls back to the number:
// 0x0000FF is written as clRed, 0x123456 as 1193046.
bool ColorToIdent(int32_t value, std::string& ident) { return IntToIdent(value, ident, kColors, 2); }
bool IdentToColor(const std::string& ident, int32_t& value) { return IdentToInt(ident, value, kColors, 2); }

// A nested persistent, streamed as "Font.Name" and so on.
class TStreamFont : public TPersistent {
  DECLARE_CLASSINFO()
public:
  std::string Name = "Arial";
  int32_t Size = 10;
  int32_t Color = 0;
  TStreamKinds Styles;
  void Assign(const TPersistent* source) override {
    const auto* f = static_cast<const TStreamFont*>(source);
    Name = f->Name;
    Size = f->Size;
    Color = f->Color;
    Styles = f->Styles;
  }
};

// An item has two separate ties: its owner, the root, which frees it, and its parent, another item
// or none, which decides where it stands in the stream.
class TStreamItem : public TComponent {
  DECLARE_CLASSINFO()
public:
  explicit TStreamItem(TComponent* owner) : TComponent(owner) {}
  ~TStreamItem() override {
    SetParent(nullptr);
    // The children are only cut loose, not deleted, since their owner frees them. Their field is
    // cleared directly because SetParent() would erase from the list being walked.
    for (TStreamItem* child : Children) child->FParent = nullptr;
  }
  std::string Caption;
  int32_t Width = 10;
  double Ratio = 0;
  double When = 0;
  int64_t Big = 0;
  char Initial = 'a';
  TStreamKind Kind = TStreamKind::skPlain;
  bool Visible = true;
  TStreamKinds Kinds;
  Variant Value;
  TStreamItem* Buddy = nullptr;
  TNotifyEvent OnClick;
  // Hands out the member itself, so that a path such as "Font.Color" writes straight into this
  // item.
  TStreamFont* GetFont() const { return const_cast<TStreamFont*>(&FFont); }
  // Copies the contents; the item keeps its own font object whatever is passed in.
  void SetFont(TStreamFont* font) { FFont.Assign(font); }
  TStrings* GetLines() const { return const_cast<TStringList*>(&FLines); }
  void SetLines(TStrings* lines) { FLines.Assign(lines); }
  // Defined properties: a list of texts and a block of bytes.
  std::vector<std::string> Notes;
  std::string Blob;
  std::vector<TStreamItem*> Children;
  // Not published, so it is never streamed. ReadList() sets it on each item as the item gets its
  // name, before Loaded() can run.
  std::vector<std::string>* LoadLog = nullptr;

  // Keeps both sides in step: an item has FParent set exactly while it stands in that parent's
  // Children. New children go to the end, so the order of attachment is the order in the stream.
  // Null detaches.
  void SetParent(TStreamItem* parent) {
    if (FParent) FParent->Children.erase(std::find(FParent->Children.begin(), FParent->Children.end(), this));
    FParent = parent;
    if (parent) parent->Children.push_back(this);
  }
  TStreamItem* Parent() const { return FParent; }
  bool HasParent() const override { return true; }
  // The root is not a TStreamItem, so the cast gives null for it and items at the top level end up
  // without a parent.
  void SetParentComponent(TComponent* parent) override { SetParent(dynamic_cast<TStreamItem*>(parent)); }
  void GetChildren(const TGetChildProc& proc, TComponent*) override {
    for (TStreamItem* child : Children) proc(child);
  }
  // Notes and Blob have no published property; they pass through these callbacks. The last
  // argument of each says whether there is anything to write, so empty ones leave no trace in the
  // stream.
  void DefineProperties(TFiler& filer) override {
    TComponent::DefineProperties(filer);
    filer.DefineProperty(
        "Notes",
        [this](TReader& r) {
          // Reading replaces the old contents instead of adding to them.
          Notes.clear();
          r.ReadListBegin();
          while (!r.EndOfList()) Notes.push_back(r.ReadString());
          // Consumes the end marker, so that the reader stands at the next property.
          r.ReadListEnd();
        },
        [this](TWriter& w) {
          w.WriteListBegin();
          for (const std::string& n : Notes) w.WriteString(n);
          w.WriteListEnd();
        },
        !Notes.empty());
    // The block arrives as a stream of its own, whose size gives the length of Blob. Zero bytes
    // are ordinary data here.
    filer.DefineBinaryProperty(
        "Blob", [this](TStream& s) { Blob.resize(static_cast<size_t>(s.Size())); s.ReadBuffer(Blob.data(), s.Size()); },
        [this](TStream& s) { s.WriteBuffer(Blob.data(), static_cast<int64_t>(Blob.size())); }, !Blob.empty());
  }
  void Loaded() override {
    TComponent::Loaded();
    // Records the order in which items are finished, which the round-trip test compares.
    if (LoadLog) LoadLog->push_back(Name());
  }
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    // Buddy is a plain reference; clearing it keeps it from pointing to a destroyed item.
    if (op == TOperation::opRemove && c == Buddy) Buddy = nullptr;
  }

private:
  TStreamItem* FParent = nullptr;
  TStreamFont FFont;
  TStringList FLines;
};

// Never registered: found through the root's published property of its class.
class TStreamExtra : public TStreamItem {
  DECLARE_CLASSINFO()
public:
  explicit TStreamExtra(TComponent* owner) : TStreamItem(owner) {}
};

// The root: owns every item; the items without parent are its children in the stream.
class TStreamRoot : public TComponent {
  DECLARE_CLASSINFO()
public:
  explicit TStreamRoot(TComponent* owner) : TComponent(owner) {}
  void ItemClick(TObject*) {}
  // Passes on only the items without a parent. The others are reached through their parent's
  // GetChildren(), so none is written twice.
  void GetChildren(const TGetChildProc& proc, TComponent*) override {
    for (int i = 0; i < ComponentCount(); ++i) {
      auto* item = dynamic_cast<TStreamItem*>(Components(i));
      if (item && !item->Parent()) proc(item);
    }
  }
  // Gives null for an unknown name and for a component of another class.
  TStreamItem* Item(const std::string& name) const { return dynamic_cast<TStreamItem*>(FindComponent(name)); }
  // Stays null in these tests. What counts is the declared type: publishing it lets the reader
  // find TStreamExtra by name.
  TStreamExtra* Extra = nullptr;
};

}  // namespace

// Name has no default, so "Arial" is written even for an untouched font, while Size, Color and
// Styles are left out at their initial values.
IMPLEMENT_CLASSINFO(TStreamFont, (TClassInfo::Define<TStreamFont, TPersistent>("TStreamFont")
                                      .Property("Name", &TStreamFont::Name)
                                      .Property("Size", &TStreamFont::Size)
                                      .Default(10)
                                      .Property("Color", &TStreamFont::Color)
                                      .Idents(ColorToIdent, IdentToColor)
                                      .Default(0)
                                      .Property("Styles", &TStreamFont::Styles)
                                      .Default(TStreamKinds{})))

IMPLEMENT_CLASSINFO(TStreamItem, (TClassInfo::Define<TStreamItem, TComponent>("TStreamItem")
                                      .Property("Caption", &TStreamItem::Caption)
                                      .Property("Width", &TStreamItem::Width)
                                      .Default(10)
                                      .Property("Ratio", &TStreamItem::Ratio)
                                      .Property("When", &TStreamItem::When)
                                      .Property("Big", &TStreamItem::Big)
                                      .Property("Initial", &TStreamItem::Initial)
                                      .Default('a')
                                      .Property("Kind", &TStreamItem::Kind)
                                      .Default(TStreamKind::skPlain)
                                      .Property("Visible", &TStreamItem::Visible)
                                      .Default(true)
                                      .Property("Kinds", &TStreamItem::Kinds)
                                      .Default(TStreamKinds{})
                                      .Property("Value", &TStreamItem::Value)
                                      .Property("Font", &TStreamItem::GetFont, &TStreamItem::SetFont)
                                      .Property("Lines", &TStreamItem::GetLines, &TStreamItem::SetLines)
                                      .Property("Buddy", &TStreamItem::Buddy)
                                      .Event("OnClick", &TStreamItem::OnClick)))

IMPLEMENT_CLASSINFO(TStreamExtra, (TClassInfo::Define<TStreamExtra, TStreamItem>("TStreamExtra")))

IMPLEMENT_CLASSINFO(TStreamRoot, (TClassInfo::Define<TStreamRoot, TComponent>("TStreamRoot")
                                      .Property("Extra", &TStreamRoot::Extra)
                                      .Handler("ItemClick", &TStreamRoot::ItemClick)))

namespace {

const std::string kBig5 = "\xB3\x5C\xA5\x5C\xBB\x5C\xA4\x40\xA4\x41\xA4\x7E";  // trail bytes 0x5C, 0x40-0x7E

class ComponentStream : public ::testing::Test {
protected:
  // TStreamExtra is left out on purpose; one test depends on its not being registered.
  void SetUp() override { RegisterClass(TStreamItem::ClassInfo()); }
  void TearDown() override { UnRegisterClass(TStreamItem::ClassInfo()); }

  // Root with items A (children A1, A2) and B, using every kind of property.
  static void BuildTree(TStreamRoot& root) {
    auto* a = new TStreamItem(&root);
    a->SetName("A");
    a->Caption = kBig5;
    a->Width = 128;
    a->Ratio = 0.25;
    // Needs more than 32 bits, so it checks the 64-bit integer form.
    a->Big = 5000000000;
    a->Initial = 'Z';
    a->Kind = TStreamKind::skFancy;
    a->Visible = false;
    a->Kinds = {TStreamKind::skPlain, TStreamKind::skOther};
    a->Value = Variant(int32_t{7});
    a->GetFont()->Name = "\xB2\xD3\xA9\xFA\xC5\xE9";  // 細明體
    a->GetFont()->Color = 0x0000FF;
    a->GetFont()->Styles = {TStreamKind::skFancy};
    // The empty entry in the middle checks that an empty string does not end the list.
    a->Notes = {"line 1", "", "ab" + kBig5.substr(0, 2)};
    a->Blob = std::string("\x00\x01\xFF", 3);
    a->GetLines()->Add(kBig5);
    a->GetLines()->Add("SELECT * FROM bill");
    // Two 16-bit halves: the low one, 0x0010, appears in the text as Left = 16 and the high one,
    // 0x0020, as Top = 32.
    a->SetDesignInfo(0x00200010);
    for (const char* name : {"A1", "A2"}) {
      auto* child = new TStreamItem(&root);
      child->SetName(name);
      child->SetParent(a);
      child->Caption = std::string("Child ") + name;
    }
    auto* b = new TStreamItem(&root);
    b->SetName("B");
    b->Buddy = a;
    // The stream holds only the method's name, so on reading it has to be found again on the new
    // root.
    b->OnClick = TNotifyEvent(&root, &TStreamRoot::ItemClick);
    b->GetFont()->Color = 0x123456;
    b->Value = Variant(std::string("text"));
    // Set last because A2 has to exist first. In the stream A comes before its child A2, so the
    // reader meets the name before the component and must resolve it later.
    a->Buddy = root.Item("A2");
  }

  // Writes each item without a parent as a record with its own signature; children follow inside
  // their parent's record. One end marker closes the whole list.
  static std::string WriteList(TStreamRoot& root) {
    TMemoryStream stream;
    {
      TWriter writer(stream);
      writer.SetRoot(&root);
      for (int i = 0; i < root.ComponentCount(); ++i) {
        auto* item = dynamic_cast<TStreamItem*>(root.Components(i));
        if (item->Parent()) continue;
        writer.WriteSignature();
        writer.WriteComponent(item);
      }
      writer.WriteListEnd();
      // The writer buffers, so its bytes must be flushed before the memory stream is read below.
      writer.FlushBuffer();
    }
    // Built with an explicit length because the data contains zero bytes.
    return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
  }

  // Loads a whole list with the root as owner. Without onError the first error is thrown; with it
  // the callback can mark an error as handled and reading goes on.
  static void ReadList(const std::string& bytes, TStreamRoot& root, const TReader::TErrorEvent& onError = nullptr,
                       std::vector<std::string>* log = nullptr) {
    TStringStream stream(bytes);
    TReader reader(stream);
    reader.OnError = onError;
    reader.OnSetName = [log](TReader&, TComponent* c, std::string&) {
      if (auto* item = dynamic_cast<TStreamItem*>(c)) item->LoadLog = log;
    };
    reader.ReadComponents(&root, nullptr, nullptr);
  }

  // Converts record after record and stops one byte before the end: that byte is the list's end
  // marker, which has no text form.
  static std::string ToText(const std::string& binary) {
    TStringStream input(binary);
    TStringStream output;
    while (input.Position() < input.Size() - 1) ObjectBinaryToText(input, output);
    return output.DataString();
  }

  // The reverse of ToText(). It adds the zero byte that closes the list, without which the result
  // could not equal the output of WriteList().
  static std::string ToBinary(const std::string& text) {
    TStringStream input(text);
    TStringStream output;
    while (input.Position() < input.Size()) ObjectTextToBinary(input, output);
    output.WriteString(std::string(1, '\0'));
    return output.DataString();
  }
};

}  // namespace

TEST_F(ComponentStream, ATreeRoundTripsThroughBothForms) {
  TStreamRoot original(nullptr);
  BuildTree(original);
  const std::string binary = WriteList(original);
  const std::string text = ToText(binary);
  // Compares every byte, so a value that came back equal but in a different encoding would also
  // fail.
  EXPECT_EQ(ToBinary(text), binary) << text;

  for (const std::string& bytes : {binary, ToBinary(text)}) {
    TStreamRoot copy(nullptr);
    std::vector<std::string> loaded;
    ReadList(bytes, copy, nullptr, &loaded);
    // Writing the copy again covers every streamed property at once; the checks below show which
    // one differs.
    EXPECT_EQ(WriteList(copy), binary);
    // Children are told before their parent; everything after the whole list is read.
    EXPECT_EQ(loaded, (std::vector<std::string>{"A1", "A2", "A", "B"}));

    TStreamItem* a = copy.Item("A");
    TStreamItem* b = copy.Item("B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Caption, kBig5);
    EXPECT_EQ(a->GetFont()->Name, "\xB2\xD3\xA9\xFA\xC5\xE9");
    EXPECT_EQ(a->Notes, original.Item("A")->Notes);
    EXPECT_EQ(a->Blob, std::string("\x00\x01\xFF", 3));
    ASSERT_EQ(a->GetLines()->Count(), 2);
    EXPECT_EQ(a->GetLines()->Get(0), kBig5);
    EXPECT_EQ(a->DesignInfo(), 0x00200010);
    EXPECT_FALSE(a->Visible);
    EXPECT_EQ(a->Big, 5000000000);
    EXPECT_EQ(a->Value.AsInteger(), 7);
    EXPECT_EQ(b->Value.AsString(), "text");
    ASSERT_EQ(a->Children.size(), 2u);
    EXPECT_EQ(a->Children[1]->Name(), "A2");
    EXPECT_EQ(a->Buddy, a->Children[1]);  // a reference forward in the stream
    EXPECT_EQ(b->Buddy, a);
    // The handler must be bound to the copy's root, not to the original one.
    EXPECT_EQ(b->OnClick.Data(), &copy);
    // The loading state has to be gone once the whole list is read.
    EXPECT_FALSE(a->InState(TComponentStateItem::csLoading));
  }
  // Colours with a name are identifiers; others stay numbers.
  EXPECT_NE(text.find("Font.Color = clRed\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Font.Color = 1193046\r\n"), std::string::npos);
  EXPECT_NE(text.find("OnClick = ItemClick\r\n"), std::string::npos);
  // 35377 is 0x8A31, the Unicode value of the first character of kBig5 (B3 5C): the text form
  // writes such characters as decimal Unicode numbers.
  EXPECT_NE(text.find("  Lines.Strings = (\r\n    #35377"), std::string::npos);
  EXPECT_NE(text.find("  Left = 16\r\n  Top = 32\r\n"), std::string::npos);
}

// Ratio, When and Big have no declared default, yet their zeros are left out, as are empty strings
// and lists. Font.Name remains because it is neither empty nor given a default.
TEST_F(ComponentStream, DefaultsAndEmptyValuesAreNotWritten) {
  TStreamRoot root(nullptr);
  auto* item = new TStreamItem(&root);
  item->SetName("Plain");
  const std::string plain = ToText(WriteList(root));
  EXPECT_EQ(plain, "object Plain: TStreamItem\r\n  Font.Name = 'Arial'\r\nend\r\n");
  item->Visible = false;
  item->Ratio = 0.5;
  EXPECT_EQ(ToText(WriteList(root)),
            "object Plain: TStreamItem\r\n  Ratio = 0.500000000000000000\r\n  Visible = False\r\n"
            "  Font.Name = 'Arial'\r\nend\r\n");
}

// Every value code, each read into a property that accepts it.
TEST_F(ComponentStream, AHandMadeStreamWithEveryValueCodeReads) {
  const std::string text =
      "object X: TStreamItem\r\n"
      "  Width = 300\r\n"
      "  Tag = -70000\r\n"
      "  Big = 5000000000\r\n"
      "  Ratio = 2.5\r\n"
      "  When = 45000.5d\r\n"
      "  Caption = 'plain'\r\n"
      "  Initial = 'q'\r\n"
      "  Kind = skOther\r\n"
      "  Visible = False\r\n"
      "  Kinds = [skFancy, skUnknown]\r\n"
      "  Value = Null\r\n"
      "  Buddy = nil\r\n"
      "  OnClick = nil\r\n"
      "  Font.Color = CLWHITE\r\n"
      "  Notes = (\r\n    #35377#21151\r\n    'ab'#35377)\r\n"
      "  Blob = {0102}\r\n"
      "end\r\n";
  TStreamRoot root(nullptr);
  // The text goes through ToBinary() first, so this checks the text parser and the binary reader
  // together.
  ReadList(ToBinary(text), root);
  TStreamItem* x = root.Item("X");
  ASSERT_TRUE(x);
  EXPECT_EQ(x->Width, 300);
  EXPECT_EQ(x->Tag(), -70000);
  EXPECT_EQ(x->Big, 5000000000);
  EXPECT_EQ(x->Ratio, 2.5);
  EXPECT_EQ(x->When, 45000.5);
  EXPECT_EQ(x->Caption, "plain");
  EXPECT_EQ(x->Initial, 'q');
  EXPECT_EQ(x->Kind, TStreamKind::skOther);
  EXPECT_FALSE(x->Visible);
  // The unknown name in the set is dropped without an error, unlike an unknown name for a plain
  // enum property.
  EXPECT_EQ(x->Kinds, TStreamKinds{TStreamKind::skFancy});
  EXPECT_TRUE(x->Value.IsNull());
  // Identifiers match without regard to case: CLWHITE is found as clWhite.
  EXPECT_EQ(x->GetFont()->Color, 0xFFFFFF);
  EXPECT_EQ(x->Notes, (std::vector<std::string>{"\xB3\x5C\xA5\x5C", "ab\xB3\x5C"}));
  EXPECT_EQ(x->Blob, "\x01\x02");

  // The codes the text reader never makes, and a collection under a name the class does not know.
  auto record = [](const std::string& name, const std::string& value) {
    // A property is a length byte, its name and then the value, whose first byte is the code of
    // its type.
    return std::string(1, static_cast<char>(name.size())) + name + value;
  };
  // The signature, then class and component name, each after its length byte: 4 + 1 + 11 + 1 + 1
  // makes 18 bytes.
  std::string values = std::string("TPF0\x0BTStreamItem\x01Y", 18);
  // A string with a four-byte length, here 3. The literal is split before "abc" because those
  // letters are hex digits and would be drawn into the escape.
  values += record("Caption", std::string("\x0C\x03\x00\x00\x00" "abc", 8));
  // A collection with one item whose Width is 5; the two zeros end the item and the collection.
  // The reader has to step over all of it to find Ratio.
  values += record("Items", std::string("\x0E\x01\x05Width\x02\x05\x00\x00", 12));
  // Currency is a 64-bit integer counting ten-thousandths: 0x2710 is 10000, which makes 1.
  values += record("Ratio", std::string("\x10\x10\x27\x00\x00\x00\x00\x00\x00", 9));  // Currency 1
  // A wide string of one UTF-16 unit, 0x8A31, which becomes the Big5 bytes B3 5C.
  values += record("Font.Name", std::string("\x12\x01\x00\x00\x00\x31\x8A", 7));
  values += record("Font.Size", std::string("\x02\x0C", 2));
  values += record("Visible", std::string("\x09", 1));
  // The bytes are 0x3F000000 with the low byte first, the single-precision form of 0.5.
  values += record("Value", std::string("\x0F\x00\x00\x00\x3F", 5));  // Single 0.5
  // Three end markers: for the properties, for the children and for the list.
  values += std::string("\x00\x00\x00", 3);
  TStreamRoot other(nullptr);
  std::vector<std::string> messages;
  ReadList(values, other, [&](TReader&, const std::string& m, bool& handled) {
    messages.push_back(m);
    handled = true;
  });
  TStreamItem* y = other.Item("Y");
  ASSERT_TRUE(y);
  // Exactly one message means that every value after the unknown collection was still found and
  // read.
  EXPECT_EQ(messages, std::vector<std::string>{"Error reading Y.Items: Property Items does not exist"});
  EXPECT_EQ(y->Caption, "abc");
  EXPECT_EQ(y->Ratio, 1.0);
  EXPECT_EQ(y->GetFont()->Name, "\xB3\x5C");
  EXPECT_EQ(y->GetFont()->Size, 12);
  EXPECT_TRUE(y->Visible);
  EXPECT_EQ(y->Value.AsDouble(), 0.5);
}

TEST_F(ComponentStream, ReadErrorsNameTheObjectAndProperty) {
  // Each case puts one bad line into object X ahead of a valid Width. A path whose first part is
  // unknown is reported as an invalid path, not as a missing property.
  const struct {
    const char* property;
    const char* message;
  } cases[] = {
      {"Missing = 1", "Error reading X.Missing: Property Missing does not exist"},
      {"Width = 'wide'", "Error reading X.Width: Invalid property value"},
      {"Caption.Size = 1", "Error reading X.Caption.Size: Invalid property path"},
      {"Nothing.Size = 1", "Error reading X.Nothing.Size: Invalid property path"},
      {"Kind = skPurple", "Error reading X.Kind: Invalid property value"},
      {"OnClick = NoSuchMethod", "Error reading X.OnClick: Invalid property value"},
      {"Initial = 'two'", "Error reading X.Initial: Invalid property value"},
  };
  for (const auto& c : cases) {
    const std::string text = std::string("object X: TStreamItem\r\n  ") + c.property + "\r\n  Width = 42\r\nend\r\n";
    TStreamRoot root(nullptr);
    try {
      ReadList(ToBinary(text), root);
      // ADD_FAILURE notes the failure and lets the remaining cases run; FAIL would leave the test.
      ADD_FAILURE() << "accepted " << c.property;
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // With the error hook handling it, the property is skipped and the next one is read.
    TStreamRoot lenient(nullptr);
    std::vector<std::string> messages;
    ReadList(ToBinary(text), lenient, [&](TReader&, const std::string& m, bool& handled) {
      messages.push_back(m);
      handled = true;
    });
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
    ASSERT_TRUE(lenient.Item("X"));
    // Reaching 42 shows that the bad value was skipped to its exact end. In the "wide" case it
    // also shows that the same property can still be set afterwards.
    EXPECT_EQ(lenient.Item("X")->Width, 42);
  }
}

TEST_F(ComponentStream, AComponentThatCannotBeMadeIsSkippedWhenTheHookHandlesIt) {
  const std::string text =
      "object A: TStreamItem\r\n"
      "  object Bad: TNoSuchClass\r\n    Width = 1\r\n    object Inner: TStreamItem\r\n    end\r\n  end\r\n"
      "  object A: TStreamItem\r\n  end\r\n"
      "  object C: TStreamItem\r\n    Width = 3\r\n  end\r\n"
      "end\r\n";
  // Without a hook the original exception arrives with its own type and message, without the
  // "Error reading" prefix that property errors carry.
  TStreamRoot strict(nullptr);
  try {
    ReadList(ToBinary(text), strict);
    FAIL() << "unknown class accepted";
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.Message(), "Class TNoSuchClass not found");
  }
  TStreamRoot root(nullptr);
  std::vector<std::string> messages;
  ReadList(ToBinary(text), root, [&](TReader&, const std::string& m, bool& handled) {
    messages.push_back(m);
    handled = true;
  });
  // Two errors only: Inner goes with its unreadable parent and is not reported. The second A is
  // refused because names are unique within the root, even though it is nested inside the first.
  EXPECT_EQ(messages, (std::vector<std::string>{"Class TNoSuchClass not found", "A component named A already exists"}));
  EXPECT_EQ(root.ComponentCount(), 2);
  ASSERT_TRUE(root.Item("C"));
  EXPECT_EQ(root.Item("C")->Width, 3);
  // C follows both skipped records, so its place under A shows that the reader kept its level in
  // the tree.
  EXPECT_EQ(root.Item("C")->Parent(), root.Item("A"));
}

TEST_F(ComponentStream, BrokenStreamsAlwaysPropagate) {
  TStreamRoot original(nullptr);
  BuildTree(original);
  const std::string binary = WriteList(original);
  bool asked = false;
  // The hook would accept any error, so an exception that still gets out was not offered to it or
  // not subject to its answer.
  auto hook = [&](TReader&, const std::string&, bool& handled) { handled = asked = true; };
  TStreamRoot truncated(nullptr);
  try {
    ReadList(binary.substr(0, binary.size() / 2), truncated, hook);
    FAIL() << "truncated stream accepted";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Stream read error");
  }
  // A stream that ends too early is no property error, so the hook was not even called.
  EXPECT_FALSE(asked);
  TStreamRoot badSignature(nullptr);
  // Only the four signature bytes are changed; the rest is the valid stream.
  EXPECT_THROW(ReadList("TPF1" + binary.substr(4), badSignature, hook), EReadError);
  TStreamRoot inherited(nullptr);
  try {
    // "inherited" refers to a component that already exists in the root, and this root is empty.
    ReadList(ToBinary("inherited Lost: TStreamItem\r\nend\r\n"), inherited);
    FAIL() << "inherited without ancestor accepted";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Ancestor for 'Lost' not found");
  }
}

TEST_F(ComponentStream, ClassesOfTheRootsPublishedPropertiesNeedNoRegistration) {
  TStreamRoot root(nullptr);
  // The class name is in capitals, so the lookup through the root's property also ignores case.
  ReadList(ToBinary("object E: TSTREAMEXTRA\r\n  Width = 5\r\nend\r\n"), root);
  auto* extra = dynamic_cast<TStreamExtra*>(root.FindComponent("E"));
  ASSERT_TRUE(extra);
  EXPECT_EQ(extra->Width, 5);
}

TEST_F(ComponentStream, ComponentsNestedBeyondTheLimitAreAReadError) {
  // Records written by hand: a component inside each one before it.
  const auto nested = [](int depth) {
    std::string b = "TPF0";
    for (int i = 0; i < depth; ++i) {
      const std::string name = "N" + std::to_string(i);
      // The zero ends the empty property list, so the next record begins where the children of
      // this one are expected.
      b += "\x0BTStreamItem" + std::string(1, static_cast<char>(name.size())) + name + '\0';
    }
    // One zero closes the child list of each level and one more closes the whole list: 201 zeros
    // for a depth of 200.
    return b + std::string(static_cast<size_t>(depth) + 1, '\0');
  };
  TStreamRoot shallow(nullptr);
  ReadList(nested(200), shallow);
  // All 200 belong to the root, however deeply they are nested, because ownership does not follow
  // the parent chain.
  EXPECT_EQ(shallow.ComponentCount(), 200);
  // The limit holds whatever the hook answers: the error comes out whether or not the hook claims
  // to have handled it.
  for (bool handled : {false, true}) {
    TStreamRoot deep(nullptr);
    try {
      ReadList(nested(100'000), deep, [&](TReader&, const std::string&, bool& h) { h = handled; });
      FAIL() << "accepted";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), "Stream nesting deeper than 256 levels");
    }
  }
}
