#pragma once
#include "platform/core/DateTime.h"
#include "platform/core/Object.h"

#include <cstdint>
#include <string>
#include <vector>

class TStrings;

// The class library's ini files: sections of "key=value" lines, names compared
// case-insensitively, numbers and dates in the process's format settings. The
// lines the program does not touch (comments, blank lines, order) are written
// back as they were read. Bytes are kept as the file holds them.
class TCustomIniFile : public TObject {
public:
  explicit TCustomIniFile(std::string fileName) : FFileName(std::move(fileName)) {}
  const std::string& FileName() const { return FFileName; }

  virtual std::string ReadString(const std::string& section, const std::string& ident,
                                 const std::string& defaultValue) = 0;
  virtual void WriteString(const std::string& section, const std::string& ident, const std::string& value) = 0;
  // Decimal or hexadecimal ("0x1F", "$1F"); the default when the text is no integer.
  int32_t ReadInteger(const std::string& section, const std::string& ident, int32_t defaultValue);
  void WriteInteger(const std::string& section, const std::string& ident, int32_t value);
  // An integer other than 0 is True; written as "1" / "0".
  bool ReadBool(const std::string& section, const std::string& ident, bool defaultValue);
  void WriteBool(const std::string& section, const std::string& ident, bool value);
  double ReadFloat(const std::string& section, const std::string& ident, double defaultValue);
  void WriteFloat(const std::string& section, const std::string& ident, double value);
  TDateTime ReadDate(const std::string& section, const std::string& ident, TDateTime defaultValue);
  TDateTime ReadDateTime(const std::string& section, const std::string& ident, TDateTime defaultValue);
  TDateTime ReadTime(const std::string& section, const std::string& ident, TDateTime defaultValue);
  void WriteDate(const std::string& section, const std::string& ident, TDateTime value);
  void WriteDateTime(const std::string& section, const std::string& ident, TDateTime value);
  void WriteTime(const std::string& section, const std::string& ident, TDateTime value);

  // The keys of a section / the section names / "key=value" lines of a section, into a cleared list.
  virtual void ReadSection(const std::string& section, TStrings& strings) = 0;
  virtual void ReadSections(TStrings& strings) = 0;
  virtual void ReadSectionValues(const std::string& section, TStrings& strings) = 0;
  virtual void EraseSection(const std::string& section) = 0;
  virtual void DeleteKey(const std::string& section, const std::string& ident) = 0;
  // Writes the changes to the file; failure raises EIniFileException "Unable to write to %s".
  virtual void UpdateFile() = 0;
  virtual bool SectionExists(const std::string& section);
  virtual bool ValueExists(const std::string& section, const std::string& ident);

private:
  std::string FFileName;
};

// An ini file read once into memory; changes reach the file on UpdateFile.
class TMemIniFile : public TCustomIniFile {
public:
  explicit TMemIniFile(std::string fileName);

  std::string ReadString(const std::string& section, const std::string& ident,
                         const std::string& defaultValue) override;
  void WriteString(const std::string& section, const std::string& ident, const std::string& value) override;
  void ReadSection(const std::string& section, TStrings& strings) override;
  void ReadSections(TStrings& strings) override;
  void ReadSectionValues(const std::string& section, TStrings& strings) override;
  void EraseSection(const std::string& section) override;
  void DeleteKey(const std::string& section, const std::string& ident) override;
  void UpdateFile() override;
  bool SectionExists(const std::string& section) override;
  bool ValueExists(const std::string& section, const std::string& ident) override;

  void Clear();
  // The file's lines as they would be written / replaces the contents with lines.
  void GetStrings(TStrings& strings) const;
  void SetStrings(const TStrings& strings);

protected:
  // The profile functions' reading: a value in matching quotes loses them.
  void SetStripQuotes(bool strip) { FStripQuotes = strip; }

private:
  struct TIniLine {
    std::string Text;  // the line as read, kept for lines that are not entries
    bool IsEntry = false;
    std::string Key;
    std::string Value;
  };
  struct TIniSection {
    std::string Name;
    std::vector<TIniLine> Lines;
  };

  void Load(const std::string& text);
  std::string Render() const;
  TIniSection* FindSection(const std::string& section);
  TIniLine* FindEntry(const std::string& section, const std::string& ident);

  std::vector<TIniLine> FPreamble;
  std::vector<TIniSection> FSections;
  bool FStripQuotes = false;
};

// An ini file whose every change is written at once, as the profile functions do.
class TIniFile : public TMemIniFile {
public:
  explicit TIniFile(std::string fileName);

  void WriteString(const std::string& section, const std::string& ident, const std::string& value) override;
  void EraseSection(const std::string& section) override;
  void DeleteKey(const std::string& section, const std::string& ident) override;
};
