/*
 * Checks the string list: sorting and duplicates, delimited and line-based text, name=value
 * lookup, change events, attached objects, files and streaming. The tests fill a list through one
 * interface and read it through another, often with the Lines helper, which copies the items into
 * a vector. Strings are treated as bytes, so Big5 text whose second byte looks like ASCII has to
 * pass through unchanged.
 */
#include "platform/core/StringList.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/Streams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

std::vector<std::string> Lines(const TStrings& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list[i]);
  return out;
}

TEST(TStringList, SortedWithDuplicates) {
  TStringList list;
  list.SetSorted(true);
  list.Add("b");
  list.Add("A");
  list.Add("c");
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"A", "b", "c"}));
  // Case is ignored by default, so "B" equals the "b" at index 1.
  EXPECT_EQ(list.Add("B"), 1);  // dupIgnore: the existing index
  EXPECT_EQ(list.Count(), 3);
  list.SetDuplicates(TDuplicates::dupAccept);
  list.Add("B");
  EXPECT_EQ(list.Count(), 4);
  list.SetDuplicates(TDuplicates::dupError);
  try {
    list.Add("a");
    FAIL();
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), "String list does not allow duplicates");
  }
  // The list is now A, then b and B, then c, so c has moved to index 3. The refused "a" left
  // nothing behind.
  EXPECT_EQ(list.IndexOf("C"), 3);
  int index;
  EXPECT_FALSE(list.Find("bb", index));
  // On a miss, index is the place where the string would be inserted: "bb" belongs after both b's
  // and before c.
  EXPECT_EQ(index, 3);
  try {
    list.Insert(0, "x");
    FAIL();
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), "Operation not allowed on sorted string list");
  }
}

TEST(TStringList, CaseSensitivityReordersASortedList) {
  TStringList list;
  list.SetCommaText("b,B,a,A");
  list.SetSorted(true);
  list.SetCaseSensitive(true);
  // The order is not that of the byte values, which would put both capitals first; letters stay
  // together, lower case leading. The list is already sorted when the setting changes, so the
  // change itself must reorder it, or the search for "B" could miss.
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"a", "A", "b", "B"}));
  EXPECT_EQ(list.IndexOf("B"), 3);
  EXPECT_EQ(list.IndexOf("c"), -1);
  TStringList plain;
  plain.SetCommaText("x,Y");
  EXPECT_EQ(plain.IndexOf("y"), 1);
  plain.SetCaseSensitive(true);
  EXPECT_EQ(plain.IndexOf("y"), -1);
}

TEST(TStringList, CommaText) {
  // Written is what CommaText must produce from Items, which can differ from Text: "a b, c" comes
  // back as "a,b,c". A trailing comma yields a final empty item. One empty string is written as a
  // pair of quotes, to tell it from a list without items.
  struct {
    const char* Text;
    std::vector<std::string> Items;
    const char* Written;
  } cases[] = {
      {"a,b,c", {"a", "b", "c"}, "a,b,c"},
      {"a,,b,", {"a", "", "b", ""}, "a,,b,"},
      {"a b, c", {"a", "b", "c"}, "a,b,c"},  // blanks separate too
      {"\"a b\",\"say \"\"hi\"\"\"", {"a b", "say \"hi\""}, "\"a b\",\"say \"\"hi\"\"\""},
      {"\"x,y\"", {"x,y"}, "\"x,y\""},
      {"\"\"", {""}, "\"\""},
      {"", {}, ""},
      {"\xA5\x5C,\xA6\x7E", {"\xA5\x5C", "\xA6\x7E"}, "\xA5\x5C,\xA6\x7E"},  // 功,年
  };
  for (const auto& c : cases) {
    TStringList list;
    list.SetCommaText(c.Text);
    EXPECT_EQ(Lines(list), c.Items) << c.Text;
    EXPECT_EQ(list.CommaText(), c.Written) << c.Text;
  }
  TStringList list;
  list.SetDelimiter(';');
  list.SetQuoteChar('\'');
  list.SetDelimitedText("a;'b;c'");
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"a", "b;c"}));
  // The item "b;c" needs quotes because it contains the current delimiter, and they are the chosen
  // single quotes.
  EXPECT_EQ(list.DelimitedText(), "a;'b;c'");
}

TEST(TStringList, TextSplitsAtAnyLineBreakAndWritesCrLf) {
  TStringList list;
  list.SetText("one\r\ntwo\nthree\rfour\r\n\r\n");
  // CRLF counts as one break, and a break ends a line without starting another. The second CRLF
  // after "four" therefore gives one empty line, not two.
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"one", "two", "three", "four", ""}));
  EXPECT_EQ(list.Text(), "one\r\ntwo\r\nthree\r\nfour\r\n\r\n");
  list.SetText("last");
  EXPECT_EQ(list.Text(), "last\r\n");
  list.SetText("");
  EXPECT_EQ(list.Count(), 0);
}

TEST(TStringList, NamesAndValues) {
  TStringList list;
  list.SetText("Database=/data/orvane.fdb\nUser_Name=sysdba\nplain\nEmpty=");
  EXPECT_EQ(list.Values("user_name"), "sysdba");
  EXPECT_EQ(list.Names(0), "Database");
  // An item without "=" has no name, so Names returns an empty string for it.
  EXPECT_EQ(list.Names(2), "");
  EXPECT_EQ(list.ValueFromIndex(0), "/data/orvane.fdb");
  EXPECT_EQ(list.IndexOfName("EMPTY"), 3);
  EXPECT_EQ(list.Values("missing"), "");
  list.SetValue("User_Name", "admin");
  list.SetValue("New", "1");
  // Setting an empty value deletes the item. "Empty=" stays in the list because it came from the
  // text and was not set.
  list.SetValue("Database", "");
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"User_Name=admin", "plain", "Empty=", "New=1"}));
}

TEST(TStringList, ChangeEventsOutsideUpdates) {
  struct TCounter : TObject {
    int Changes = 0, Changings = 0;
    void Changed(TObject*) { ++Changes; }
    void Changing(TObject*) { ++Changings; }
  } counter;
  TStringList list;
  list.OnChange = TNotifyEvent(&counter, &TCounter::Changed);
  list.OnChanging = TNotifyEvent(&counter, &TCounter::Changing);
  list.Add("a");
  list.Add("b");
  list.Delete(0);
  EXPECT_EQ(counter.Changes, 3);
  EXPECT_EQ(counter.Changings, 3);
  list.BeginUpdate();
  list.Add("c");
  list.Add("d");
  list.BeginUpdate();
  list.Clear();
  // Ends just the inner update; updates nest, so the event waits for the outer EndUpdate.
  list.EndUpdate();
  EXPECT_EQ(counter.Changes, 3);
  list.EndUpdate();
  EXPECT_EQ(counter.Changes, 4);  // once for the whole update
  list.Clear();                   // an empty list does not change
  EXPECT_EQ(counter.Changes, 4);
}

TEST(TStringList, ObjectsAssignAndErrors) {
  TStringList a, b;
  TObject o1, o2;
  a.AddObject("one", &o1);
  a.AddObject("two", &o2);
  EXPECT_EQ(a.IndexOfObject(&o2), 1);
  b.Assign(&a);
  EXPECT_TRUE(b.Equals(a));
  // Assign carries over the attached pointers along with the strings. The objects are locals of
  // this test, so the lists must not delete them.
  EXPECT_EQ(b.Objects(1), &o2);
  b.Move(0, 1);
  EXPECT_EQ(Lines(b), (std::vector<std::string>{"two", "one"}));
  EXPECT_EQ(b.Objects(1), &o1);
  EXPECT_FALSE(b.Equals(a));
  try {
    a.Get(2);
    FAIL();
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (2)");
  }
  TPersistent other;
  // A plain TPersistent offers nothing that a string list could take over.
  EXPECT_THROW(a.Assign(&other), EConvertError);
}

TEST(TStringList, FilesKeepTheBytes) {
  auto path = std::filesystem::temp_directory_path() / ("strings_" + std::to_string(::getpid()) + ".txt");
  TStringList list;
  list.Add("\xA5\x5C\xB3\x5C");  // 功許
  list.Add("x");
  list.SaveToFile(path.string());
  TStringList back;
  back.LoadFromFile(path.string());
  EXPECT_TRUE(back.Equals(list));
  // Four bytes for the two characters, one for x and a CRLF after each line: 4 + 2 + 1 + 2 = 9.
  EXPECT_EQ(std::filesystem::file_size(path), 9u);
  std::filesystem::remove(path);
  EXPECT_THROW(back.LoadFromFile(path.string()), EFOpenError);
}

// Keeps what a list declares as its defined property.
class TCaptureFiler : public TFiler {
public:
  explicit TCaptureFiler(TStream& stream) : TFiler(stream, 16) {}
  // Stores the callbacks instead of running them, so the test can call them later with a writer or
  // reader of its own.
  void DefineProperty(const std::string& name, const TReaderProc& readData, const TWriterProc& writeData,
                      bool hasData) override {
    Name = name;
    Read = readData;
    Write = writeData;
    HasData = hasData;
  }
  void DefineBinaryProperty(const std::string&, const TStreamProc&, const TStreamProc&, bool) override {}
  std::string Name;
  TReaderProc Read;
  TWriterProc Write;
  bool HasData = false;
};

TEST(TStringList, StreamsItsLinesAsStringsProperty) {
  TMemoryStream stream;
  TStringList list;
  TCaptureFiler empty(stream);
  list.DefineProperties(empty);
  EXPECT_EQ(empty.Name, "Strings");
  // An empty list still declares the property but reports that there is nothing to store.
  EXPECT_FALSE(empty.HasData);

  list.SetText("a\n\xA5\x5C");
  TCaptureFiler filer(stream);
  list.DefineProperties(filer);
  EXPECT_TRUE(filer.HasData);
  {
    // The writer has to be destroyed before the stream is read, since nothing else here flushes
    // what it holds back.
    TWriter writer(stream, 64);
    filer.Write(writer);
  }
  stream.SetPosition(0);
  TStringList back;
  // Reading must replace this line; if it appended, the comparison at the end would fail.
  back.Add("old");
  TCaptureFiler readFiler(stream);
  back.DefineProperties(readFiler);
  {
    TReader reader(stream, 64);
    readFiler.Read(reader);
  }
  EXPECT_TRUE(back.Equals(list)) << back.CommaText();
}

}  // namespace
