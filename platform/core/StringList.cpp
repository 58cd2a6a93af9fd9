/*
 * Builds the text, name/value, delimited and stream forms of a string list on a few virtual
 * operations, and supplies a concrete list that keeps strings and object pointers in a vector.
 * Loading goes through SetText, which clears the list and adds line by line, so a sorted list
 * files each line in its place. Lookup by string uses the virtual CompareStrings; when the list is
 * sorted, Find needs the items to be in that same order. BeginUpdate and EndUpdate nest through a
 * counter and must be paired, hence the catch blocks that rethrow; OnChange stays silent until the
 * counter is back at zero.
 */
#include "platform/core/StringList.h"

#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/Format.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

#include <algorithm>

IMPLEMENT_CLASSINFO(TStrings, (TClassInfo::Define<TStrings, TPersistent>("TStrings")))
IMPLEMENT_CLASSINFO(TStringList, (TClassInfo::Define<TStringList, TStrings>("TStringList")))

// ---------------------------------------------------------------- TStrings

void TStrings::Error(const char* message, int data) const { throw EStringListError(Format(message, {data})); }

int TStrings::Add(const std::string& s) {
  int index = Count();
  Insert(index, s);
  return index;
}

// Works in two steps, so a descendant's Add must return the index where the string really ended
// up, or the object lands on another line.
int TStrings::AddObject(const std::string& s, TObject* object) {
  int index = Add(s);
  PutObject(index, object);
  return index;
}

void TStrings::AddStrings(const TStrings& strings) {
  BeginUpdate();
  try {
    for (int i = 0; i < strings.Count(); ++i) AddObject(strings.Get(i), strings.GetObject(i));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Assign(const TPersistent* source) {
  if (const auto* strings = dynamic_cast<const TStrings*>(source)) {
    // Clear would empty the source as well if a list were assigned to itself.
    if (strings == this) return;
    BeginUpdate();
    try {
      Clear();
      FDelimiter = strings->FDelimiter;
      FQuoteChar = strings->FQuoteChar;
      // The separators travel with the strings; the sort, duplicate and case settings of a
      // TStringList do not, so the target applies its own in AddStrings.
      FNameValueSeparator = strings->FNameValueSeparator;
      AddStrings(*strings);
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
    return;
  }
  TPersistent::Assign(source);
}

void TStrings::Exchange(int index1, int index2) {
  BeginUpdate();
  try {
    std::string s = Get(index1);
    TObject* object = GetObject(index1);
    Put(index1, Get(index2));
    PutObject(index1, GetObject(index2));
    Put(index2, s);
    PutObject(index2, object);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// newIndex is the position after the item has been taken out: Move(0, 2) on A, B, C deletes A,
// leaving B, C, then inserts at 2 to give B, C, A.
void TStrings::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  BeginUpdate();
  try {
    std::string s = Get(curIndex);
    TObject* object = GetObject(curIndex);
    Delete(curIndex);
    InsertObject(newIndex, s, object);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::InsertObject(int index, const std::string& s, TObject* object) {
  Insert(index, s);
  PutObject(index, object);
}

int TStrings::IndexOf(const std::string& s) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

int TStrings::IndexOfName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i) {
    std::string line = Get(i);
    int p = AnsiPos(std::string(1, FNameValueSeparator), line);
    // AnsiPos is 1-based and 0 means no separator, so the name is the p - 1 bytes before it. In
    // "a=b" p is 2 and the name is "a". Lines without a separator never match, even for an empty
    // name.
    if (p > 0 && CompareStrings(line.substr(0, p - 1), name) == 0) return i;
  }
  return -1;
}

int TStrings::IndexOfObject(const TObject* object) const {
  for (int i = 0; i < Count(); ++i)
    if (GetObject(i) == object) return i;
  return -1;
}

// Compares bytes and not through CompareStrings, so lists differing in case alone are unequal
// whatever the case setting. Objects are ignored.
bool TStrings::Equals(const TStrings& strings) const {
  if (Count() != strings.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (Get(i) != strings.Get(i)) return false;
  return true;
}

// Replaces by delete and insert for descendants without a direct way; the object is fetched first
// because Delete drops it together with the string.
void TStrings::Put(int index, const std::string& s) {
  TObject* object = GetObject(index);
  Delete(index);
  InsertObject(index, s, object);
}

TObject* TStrings::GetObject(int) const { return nullptr; }
void TStrings::PutObject(int, TObject*) {}

std::string TStrings::ExtractName(const std::string& s) const {
  int p = AnsiPos(std::string(1, FNameValueSeparator), s);
  return p > 0 ? s.substr(0, p - 1) : std::string();
}

std::string TStrings::Names(int index) const { return ExtractName(Get(index)); }

std::string TStrings::ValueFromIndex(int index) const {
  std::string line = Get(index);
  int p = AnsiPos(std::string(1, FNameValueSeparator), line);
  // The 1-based position of the separator is also the 0-based offset of the byte after it: "a=b"
  // has p = 2, and substr(2) is "b". A separator at the very end yields an empty value.
  return p > 0 ? line.substr(p) : std::string();
}

std::string TStrings::Values(const std::string& name) const {
  int index = IndexOfName(name);
  return index >= 0 ? ValueFromIndex(index) : std::string();
}

void TStrings::SetValue(const std::string& name, const std::string& value) {
  int index = IndexOfName(name);
  if (!value.empty()) {
    std::string line = name + FNameValueSeparator + value;
    if (index < 0) Add(line);
    else Put(index, line);
  } else if (index >= 0) {
    Delete(index);
  }
}

std::string TStrings::Text() const {
  std::string text;
  for (int i = 0; i < Count(); ++i) {
    text += Get(i);
    text += "\r\n";
  }
  return text;
}

void TStrings::SetText(std::string_view text) {
  BeginUpdate();
  try {
    Clear();
    std::size_t i = 0;
    while (i < text.size()) {
      std::size_t start = i;
      while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
      // An empty line between two breaks becomes an empty item, but a break at the end of the text
      // adds nothing. "a\r\n\r\nb\r\n" gives "a", "" and "b", which is what Text needs for a round
      // trip. A string that itself contains a break comes back as several items.
      Add(std::string(text.substr(start, i - start)));
      // CR and then LF are skipped in this order so that the pair counts as one break, while
      // either one alone still ends a line.
      if (i < text.size() && text[i] == '\r') ++i;
      if (i < text.size() && text[i] == '\n') ++i;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

std::string TStrings::DelimitedTextWith(char delimiter, char quote) const {
  // A single empty string would otherwise be written as empty text, which reads back as a list
  // with no items.
  if (Count() == 1 && Get(0).empty()) return std::string(2, quote);
  std::string out;
  for (int i = 0; i < Count(); ++i) {
    std::string s = Get(i);
    bool needsQuotes = false;
    for (std::size_t j = 0; j < s.size(); j = NextCharIndex(s, j)) {
      char c = s[j];
      // Only single-byte characters are tested, because a byte inside a multi-byte character may
      // have the value of the quote or delimiter without being one.
      if (CharLength(s, j) == 1 && (static_cast<unsigned char>(c) <= ' ' || c == quote || c == delimiter)) {
        needsQuotes = true;
        break;
      }
    }
    if (i > 0) out.push_back(delimiter);
    out += needsQuotes ? AnsiQuotedStr(s, quote) : s;
  }
  return out;
}

void TStrings::SetDelimitedTextWith(std::string_view text, char delimiter, char quote) {
  auto isBlank = [](char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; };
  BeginUpdate();
  try {
    Clear();
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    while (i < text.size()) {
      std::string item;
      if (text[i] == quote) {
        std::string_view rest = text.substr(i);
        item = AnsiExtractQuotedStr(rest, quote);
        // AnsiExtractQuotedStr shortens rest past the closing quote, so the difference in sizes is
        // the next offset. For "a b",c with its quotes, rest ends as ",c": 7 - 2 = 5, the offset
        // of the comma.
        i = text.size() - rest.size();
      } else {
        std::size_t start = i;
        while (i < text.size() && static_cast<unsigned char>(text[i]) > ' ' && text[i] != delimiter)
          i = NextCharIndex(text, i);
        item = std::string(text.substr(start, i - start));
      }
      Add(item);
      while (i < text.size() && isBlank(text[i])) ++i;
      if (i < text.size() && text[i] == delimiter) {
        // A delimiter at the very end stands for one more, empty item: "a," reads as "a" and "".
        // The loop would stop before adding it.
        if (i + 1 == text.size()) Add(std::string());
        do ++i;
        while (i < text.size() && isBlank(text[i]));
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

std::string TStrings::CommaText() const { return DelimitedTextWith(',', '"'); }
void TStrings::SetCommaText(std::string_view text) { SetDelimitedTextWith(text, ',', '"'); }
std::string TStrings::DelimitedText() const { return DelimitedTextWith(FDelimiter, FQuoteChar); }
void TStrings::SetDelimitedText(std::string_view text) { SetDelimitedTextWith(text, FDelimiter, FQuoteChar); }

void TStrings::BeginUpdate() {
  if (FUpdateCount++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
  // The count drops before the call, so Changed sees zero and can fire OnChange. An EndUpdate
  // without a matching BeginUpdate is ignored.
  if (FUpdateCount > 0 && --FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

int TStrings::CompareStrings(const std::string& s1, const std::string& s2) const { return AnsiCompareText(s1, s2); }

void TStrings::LoadFromStream(TStream& stream) {
  // Reads from the current position to the end, not the whole stream; a position beyond the end
  // counts as nothing left and leaves the list empty.
  int64_t size = stream.Size() - stream.Position();
  std::string text(static_cast<std::size_t>(std::max<int64_t>(size, 0)), '\0');
  if (!text.empty()) stream.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
  SetText(text);
}

void TStrings::SaveToStream(TStream& stream) const {
  std::string text = Text();
  if (!text.empty()) stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

void TStrings::LoadFromFile(const std::string& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

void TStrings::SaveToFile(const std::string& fileName) const {
  TFileStream stream(fileName, fmCreate);
  SaveToStream(stream);
}

// The reader must consume the list markers and strings in the order the writer emits them. Objects
// and separator settings are not stored. Strings come back through Add, so a sorted list applies
// its order and duplicate rule.
void TStrings::DefineProperties(TFiler& filer) {
  filer.DefineProperty(
      "Strings",
      [this](TReader& reader) {
        reader.ReadListBegin();
        BeginUpdate();
        try {
          Clear();
          while (!reader.EndOfList()) Add(reader.ReadString());
        } catch (...) {
          EndUpdate();
          throw;
        }
        EndUpdate();
        reader.ReadListEnd();
      },
      [this](TWriter& writer) {
        writer.WriteListBegin();
        for (int i = 0; i < Count(); ++i) writer.WriteString(Get(i));
        writer.WriteListEnd();
      },
      Count() > 0);
}

// ---------------------------------------------------------------- TStringList

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) Error(SListIndexError, index);
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::SetUpdateState(bool updating) {
  if (updating) Changing();
  else Changed();
}

int TStringList::Add(const std::string& s) { return AddObject(s, nullptr); }

// An unsorted list appends and does not look for duplicates. In a sorted one Find gives the
// insertion point, and FDuplicates matters only if an equal string exists.
int TStringList::AddObject(const std::string& s, TObject* object) {
  int index;
  if (!FSorted) {
    index = Count();
  } else if (Find(s, index)) {
    switch (FDuplicates) {
      // The new object is dropped too: the caller gets the index of the existing item, which keeps
      // its own object.
      case TDuplicates::dupIgnore: return index;
      // Error throws and does not return, so control cannot fall into the next case.
      case TDuplicates::dupError: Error(SDuplicateString, 0);
      case TDuplicates::dupAccept: break;
    }
  }
  InsertItem(index, s, object);
  return index;
}

void TStringList::Clear() {
  // Clearing an empty list raises no events.
  if (FItems.empty()) return;
  Changing();
  FItems.clear();
  FItems.shrink_to_fit();
  Changed();
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  Changing();
  FItems.erase(FItems.begin() + index);
  Changed();
}

void TStringList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  Changing();
  std::swap(FItems[index1], FItems[index2]);
  Changed();
}

void TStringList::Insert(int index, const std::string& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const std::string& s, TObject* object) {
  // A caller-chosen position could break the order that Find's binary search depends on.
  if (FSorted) Error(SSortedListError, 0);
  // An index equal to Count is allowed and appends.
  if (index < 0 || index > Count()) Error(SListIndexError, index);
  InsertItem(index, s, object);
}

// Checks neither index nor order: AddObject and InsertObject have settled both before calling.
void TStringList::InsertItem(int index, const std::string& s, TObject* object) {
  Changing();
  FItems.insert(FItems.begin() + index, TStringItem{s, object});
  Changed();
}

int TStringList::IndexOf(const std::string& s) const {
  if (!FSorted) return TStrings::IndexOf(s);
  int index;
  return Find(s, index) ? index : -1;
}

// Meaningful only if the items are in CompareStrings order. An empty list gives index 0 and false.
bool TStringList::Find(const std::string& s, int& index) const {
  bool found = false;
  int low = 0, high = Count() - 1;
  while (low <= high) {
    int mid = (low + high) / 2;
    int c = CompareStrings(FItems[mid].FString, s);
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
      if (c == 0) {
        found = true;
        // Without accepted duplicates one hit is enough: low = mid with high = mid - 1 ends the
        // loop at the hit. With dupAccept the search goes on to the left. For "b" in a, b, b, c it
        // hits 1, then tests 0, and ends with index 1, the first of the equals.
        if (FDuplicates != TDuplicates::dupAccept) low = mid;
      }
    }
  }
  index = low;
  return found;
}

void TStringList::Sort() {
  if (!FSorted) SortItems();
}

void TStringList::SortItems() {
  if (Count() < 2) return;
  Changing();
  // Stable, so strings that compare equal keep their relative order. Duplicates already present
  // stay in the list, whatever FDuplicates says.
  std::stable_sort(FItems.begin(), FItems.end(),
                   [this](const TStringItem& a, const TStringItem& b) { return CompareStrings(a.FString, b.FString) < 0; });
  Changed();
}

void TStringList::CustomSort(TStringListSortCompare compare) {
  if (FSorted || Count() < 2) return;
  // The comparison works on indexes, so sort a permutation and apply it.
  std::vector<int> order(Count());
  for (int i = 0; i < Count(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
  Changing();
  std::vector<TStringItem> sorted;
  sorted.reserve(FItems.size());
  // The callback reads the list by index, so items move only after the sort is done. Each index
  // occurs once in order, so no item is moved from twice; order 2, 0, 1 puts old item 2 first.
  for (int i : order) sorted.push_back(std::move(FItems[i]));
  FItems = std::move(sorted);
  Changed();
}

std::string TStringList::Get(int index) const {
  CheckIndex(index);
  return FItems[index].FString;
}

void TStringList::Put(int index, const std::string& s) {
  if (FSorted) Error(SSortedListError, 0);
  CheckIndex(index);
  Changing();
  FItems[index].FString = s;
  Changed();
}

TObject* TStringList::GetObject(int index) const {
  CheckIndex(index);
  return FItems[index].FObject;
}

void TStringList::PutObject(int index, TObject* object) {
  CheckIndex(index);
  Changing();
  FItems[index].FObject = object;
  Changed();
}

void TStringList::SetCapacity(int capacity) {
  if (capacity < Count()) Error(SListCapacityError, capacity);
  // Reserving never shrinks, so a value between Count and the current capacity changes nothing.
  FItems.reserve(capacity);
}

void TStringList::SetSorted(bool sorted) {
  if (FSorted == sorted) return;
  // Sort before setting the flag, since the flag promises Find and IndexOf that the order already
  // holds.
  if (sorted) SortItems();
  FSorted = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
  if (FCaseSensitive == caseSensitive) return;
  // Must be set before sorting, because SortItems compares through CompareStrings, which reads it.
  FCaseSensitive = caseSensitive;
  // A sorted list must be put in the new order, or Find would miss.
  if (FSorted) SortItems();
}

int TStringList::CompareStrings(const std::string& s1, const std::string& s2) const {
  return FCaseSensitive ? AnsiCompareStr(s1, s2) : AnsiCompareText(s1, s2);
}
