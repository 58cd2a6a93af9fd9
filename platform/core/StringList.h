#pragma once
#include "platform/core/Method.h"
#include "platform/core/Persistent.h"

#include <string>
#include <string_view>
#include <vector>

class TStream;

// The class library's abstract list of strings with an object each. Indexes are
// 0-based; the text forms (Text, CommaText, DelimitedText, Names/Values) and file
// I/O are built on the few virtual operations a descendant supplies. Streams
// keep the lines as the defined property "Strings".
class TStrings : public TPersistent {
  DECLARE_CLASSINFO()
public:
  ~TStrings() override = default;

  virtual int Add(const std::string& s);
  virtual int AddObject(const std::string& s, TObject* object);
  void Append(const std::string& s) { Add(s); }
  virtual void AddStrings(const TStrings& strings);
  void Assign(const TPersistent* source) override;
  virtual void Clear() = 0;
  virtual void Delete(int index) = 0;
  virtual void Exchange(int index1, int index2);
  virtual void Move(int curIndex, int newIndex);
  virtual void Insert(int index, const std::string& s) = 0;
  virtual void InsertObject(int index, const std::string& s, TObject* object);
  // Compared as CompareStrings compares (case-insensitively here).
  virtual int IndexOf(const std::string& s) const;
  int IndexOfName(const std::string& name) const;
  int IndexOfObject(const TObject* object) const;
  // Same count and the same strings, byte for byte.
  bool Equals(const TStrings& strings) const;

  virtual int Count() const = 0;
  virtual std::string Get(int index) const = 0;
  virtual void Put(int index, const std::string& s);
  virtual TObject* GetObject(int index) const;
  virtual void PutObject(int index, TObject* object);
  std::string operator[](int index) const { return Get(index); }
  std::string Strings(int index) const { return Get(index); }
  TObject* Objects(int index) const { return GetObject(index); }

  // Names/Values: "name=value" lines. Names(i) is "" for a line without separator;
  // setting a value to "" deletes its line.
  std::string Names(int index) const;
  std::string ValueFromIndex(int index) const;
  std::string Values(const std::string& name) const;
  void SetValue(const std::string& name, const std::string& value);
  char NameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(char c) { FNameValueSeparator = c; }

  // Text: every line followed by CR LF; reading splits at CR LF, CR or LF.
  virtual std::string Text() const;
  virtual void SetText(std::string_view text);
  // CommaText/DelimitedText: items quoted with QuoteChar when they hold a blank,
  // a control character, the quote or the delimiter; reading also splits at blanks.
  std::string CommaText() const;
  void SetCommaText(std::string_view text);
  std::string DelimitedText() const;
  void SetDelimitedText(std::string_view text);
  char Delimiter() const { return FDelimiter; }
  void SetDelimiter(char c) { FDelimiter = c; }
  char QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(char c) { FQuoteChar = c; }

  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  virtual void LoadFromStream(TStream& stream);
  virtual void SaveToStream(TStream& stream) const;
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName) const;

  void DefineProperties(TFiler& filer) override;

protected:
  // Called when BeginUpdate starts (updating true) and EndUpdate ends an update.
  virtual void SetUpdateState(bool updating);
  virtual int CompareStrings(const std::string& s1, const std::string& s2) const;
  [[noreturn]] void Error(const char* message, int data) const;

private:
  std::string ExtractName(const std::string& s) const;
  std::string DelimitedTextWith(char delimiter, char quote) const;
  void SetDelimitedTextWith(std::string_view text, char delimiter, char quote);

  int FUpdateCount = 0;
  char FDelimiter = ',';
  char FQuoteChar = '"';
  char FNameValueSeparator = '=';
};

PUBLISHED_ENUM(TDuplicates, dupIgnore, dupAccept, dupError);

// The class library's string list: optionally sorted (with Duplicates deciding
// what Add does with an equal string), case-insensitive unless CaseSensitive, with
// OnChanging/OnChange around every change outside BeginUpdate/EndUpdate. The list
// does not own its objects.
class TStringList : public TStrings {
  DECLARE_CLASSINFO()
public:
  using TStringListSortCompare = int (*)(const TStringList& list, int index1, int index2);

  TStringList() = default;

  int Add(const std::string& s) override;
  int AddObject(const std::string& s, TObject* object) override;
  void Clear() override;
  void Delete(int index) override;
  void Exchange(int index1, int index2) override;
  void Insert(int index, const std::string& s) override;
  void InsertObject(int index, const std::string& s, TObject* object) override;
  int IndexOf(const std::string& s) const override;
  // Binary search of a sorted list: true when found; index is where s is or would go.
  virtual bool Find(const std::string& s, int& index) const;
  // Sorts an unsorted list once (a sorted list keeps itself in order).
  virtual void Sort();
  virtual void CustomSort(TStringListSortCompare compare);

  int Count() const override { return static_cast<int>(FItems.size()); }
  std::string Get(int index) const override;
  void Put(int index, const std::string& s) override;
  TObject* GetObject(int index) const override;
  void PutObject(int index, TObject* object) override;
  int Capacity() const { return static_cast<int>(FItems.capacity()); }
  void SetCapacity(int capacity);

  bool Sorted() const { return FSorted; }
  void SetSorted(bool sorted);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates duplicates) { FDuplicates = duplicates; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool caseSensitive);

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

protected:
  virtual void Changed();
  virtual void Changing();
  void SetUpdateState(bool updating) override;
  int CompareStrings(const std::string& s1, const std::string& s2) const override;
  virtual void InsertItem(int index, const std::string& s, TObject* object);

private:
  struct TStringItem {
    std::string FString;
    TObject* FObject = nullptr;
  };
  void CheckIndex(int index) const;
  void SortItems();

  std::vector<TStringItem> FItems;
  TDuplicates FDuplicates = TDuplicates::dupIgnore;
  bool FSorted = false;
  bool FCaseSensitive = false;
};
