/*
 * Keeps ini text in memory as sections of lines and converts typed values to and from their
 * strings. The typed readers and writers of the base go through the virtual ReadString and
 * WriteString, so a derived class supplies only the storage. Load parses text into FPreamble
 * (lines before the first section) and FSections, the Find methods search these, and Render turns
 * them back into text for UpdateFile. TIniFile adds a full rewrite of the file after each written
 * value, erased section or deleted key.
 */
#include "platform/core/IniFiles.h"

#include "platform/core/DateFormat.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/core/Format.h"
#include "platform/core/StringList.h"
#include "platform/core/SysUtils.h"

#include <filesystem>
#include <fstream>

// ---------------------------------------------------------------- TCustomIniFile

int32_t TCustomIniFile::ReadInteger(const std::string& section, const std::string& ident, int32_t defaultValue) {
  // A missing key and a text that is no integer both end in defaultValue, so a caller cannot tell
  // them apart.
  return StrToIntDef(ReadString(section, ident, ""), defaultValue);
}

void TCustomIniFile::WriteInteger(const std::string& section, const std::string& ident, int32_t value) {
  WriteString(section, ident, IntToStr(value));
}

bool TCustomIniFile::ReadBool(const std::string& section, const std::string& ident, bool defaultValue) {
  // The default travels as 1 or 0 through the integer reader: "2" reads as true, while a word such
  // as "yes" is no integer and gives the default.
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

double TCustomIniFile::ReadFloat(const std::string& section, const std::string& ident, double defaultValue) {
  double value;
  // Reads with the process's decimal separator, as WriteFloat writes. A value stored as "1,5"
  // under a comma separator gives the default once the separator is a point.
  return TryStrToFloat(ReadString(section, ident, ""), value) ? value : defaultValue;
}

void TCustomIniFile::WriteFloat(const std::string& section, const std::string& ident, double value) {
  WriteString(section, ident, FloatToStr(value));
}

namespace {
// Shared by the three date readers, which differ only in the parser passed as tryRead. The value
// is used only after the parser reports success; empty text skips the parser.
template <typename F>
TDateTime ReadDateValue(const std::string& text, TDateTime defaultValue, F tryRead) {
  TDateTime value;
  return !text.empty() && tryRead(text, value, FormatSettings()) ? value : defaultValue;
}
}  // namespace

TDateTime TCustomIniFile::ReadDate(const std::string& section, const std::string& ident, TDateTime defaultValue) {
  return ReadDateValue(ReadString(section, ident, ""), defaultValue, TryStrToDate);
}

TDateTime TCustomIniFile::ReadDateTime(const std::string& section, const std::string& ident, TDateTime defaultValue) {
  return ReadDateValue(ReadString(section, ident, ""), defaultValue, TryStrToDateTime);
}

TDateTime TCustomIniFile::ReadTime(const std::string& section, const std::string& ident, TDateTime defaultValue) {
  return ReadDateValue(ReadString(section, ident, ""), defaultValue, TryStrToTime);
}

void TCustomIniFile::WriteDate(const std::string& section, const std::string& ident, TDateTime value) {
  WriteString(section, ident, DateToStr(value));
}

void TCustomIniFile::WriteDateTime(const std::string& section, const std::string& ident, TDateTime value) {
  WriteString(section, ident, DateTimeToStr(value));
}

void TCustomIniFile::WriteTime(const std::string& section, const std::string& ident, TDateTime value) {
  WriteString(section, ident, TimeToStr(value));
}

// Counts keys, so a section without entries does not exist for this version; TMemIniFile overrides
// it to look for the section itself.
bool TCustomIniFile::SectionExists(const std::string& section) {
  TStringList keys;
  ReadSection(section, keys);
  return keys.Count() > 0;
}

bool TCustomIniFile::ValueExists(const std::string& section, const std::string& ident) {
  TStringList keys;
  ReadSection(section, keys);
  return keys.IndexOf(ident) >= 0;
}

// ---------------------------------------------------------------- TMemIniFile

TMemIniFile::TMemIniFile(std::string fileName) : TCustomIniFile(std::move(fileName)) {
  // A missing file is an empty one; a file that is there and cannot be read is
  // an error, never taken for an empty one.
  std::error_code error;
  // The error_code overload does not throw. Only not_found counts as missing, so a status query
  // that failed for another reason still goes on to ReadWholeFile.
  if (FileName().empty() || std::filesystem::status(FileName(), error).type() == std::filesystem::file_type::not_found)
    return;
  Load(ReadWholeFile(FileName()));
}

void TMemIniFile::Load(const std::string& text) {
  Clear();
  TStringList lines;
  lines.SetText(text);
  for (int i = 0; i < lines.Count(); ++i) {
    std::string line = lines[i];
    std::string trimmed = Trim(line);
    // Tested before the '=' split, so "[a=b]" is a section. "[ Main ]" is stored as "Main", and
    // Render writes it back without the inner blanks.
    if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
      FSections.push_back({Trim(trimmed.substr(1, trimmed.size() - 2)), {}});
      continue;
    }
    TIniLine entry;
    // The raw line is kept for entries too, so an untouched "a = 1" is rendered with its own
    // spacing.
    entry.Text = line;
    std::size_t eq = line.find('=');
    // Only the first '=' splits: "url=a=b" gives the key "url" and the value "a=b". Comments and
    // lines without '=' stay plain text.
    if (!trimmed.empty() && trimmed[0] != ';' && eq != std::string::npos) {
      entry.IsEntry = true;
      entry.Key = Trim(line.substr(0, eq));
      entry.Value = Trim(line.substr(eq + 1));
    }
    (FSections.empty() ? FPreamble : FSections.back().Lines).push_back(std::move(entry));
  }
}

std::string TMemIniFile::Render() const {
  std::string out;
  auto put = [&out](const TIniLine& line) {
    // An entry that was read has at least its '=' in Text, so an empty Text marks one that was
    // added or changed. IsEntry must be tested as well, or a blank line would come out as "=".
    out += line.IsEntry && line.Text.empty() ? line.Key + "=" + line.Value : line.Text;
    out += "\r\n";
  };
  for (const auto& line : FPreamble) put(line);
  for (const auto& section : FSections) {
    out += "[" + section.Name + "]\r\n";
    for (const auto& line : section.Lines) put(line);
  }
  return out;
}

// The first match wins when a name occurs twice. The pointer leads into FSections and is good only
// until that vector changes.
TMemIniFile::TIniSection* TMemIniFile::FindSection(const std::string& section) {
  for (auto& s : FSections)
    if (AnsiSameText(s.Name, section)) return &s;
  return nullptr;
}

TMemIniFile::TIniLine* TMemIniFile::FindEntry(const std::string& section, const std::string& ident) {
  TIniSection* s = FindSection(section);
  if (!s) return nullptr;
  for (auto& line : s->Lines)
    if (line.IsEntry && AnsiSameText(line.Key, ident)) return &line;
  return nullptr;
}

std::string TMemIniFile::ReadString(const std::string& section, const std::string& ident,
                                    const std::string& defaultValue) {
  const TIniLine* entry = FindEntry(section, ident);
  if (!entry) return defaultValue;
  const std::string& v = entry->Value;
  // The size test keeps a lone quote character from matching itself as both ends. One pair is
  // removed, so "'a'" within double quotes keeps its single quotes.
  if (FStripQuotes && v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

void TMemIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
  if (TIniLine* entry = FindEntry(section, ident)) {
    // The entry keeps its place and the spelling of its key; only the value changes.
    entry->Value = value;
    entry->Text.clear();  // rendered anew
    return;
  }
  TIniSection* s = FindSection(section);
  if (!s) {
    FSections.push_back({section, {}});
    // Taken anew from the vector, because s was null and push_back may have moved the sections.
    s = &FSections.back();
  }
  // After the section's last entry, so trailing comments and blank lines stay where they were.
  auto at = s->Lines.end();
  while (at != s->Lines.begin() && !(at - 1)->IsEntry && Trim((at - 1)->Text).empty()) --at;
  // A section with entries overrides the position found above: in "a=1", ";note", blank, the new
  // line goes in at index 1, right after "a=1". Without entries the position above stands, after
  // any comments and before the trailing blank lines.
  for (auto it = s->Lines.begin(); it != s->Lines.end(); ++it)
    if (it->IsEntry) at = it + 1;
  s->Lines.insert(at, TIniLine{"", true, ident, value});
}

void TMemIniFile::ReadSection(const std::string& section, TStrings& strings) {
  strings.BeginUpdate();
  strings.Clear();
  // An unknown section leaves the list cleared, not with its former contents.
  if (TIniSection* s = FindSection(section))
    for (const auto& line : s->Lines)
      if (line.IsEntry) strings.Add(line.Key);
  strings.EndUpdate();
}

void TMemIniFile::ReadSections(TStrings& strings) {
  strings.BeginUpdate();
  strings.Clear();
  for (const auto& s : FSections) strings.Add(s.Name);
  strings.EndUpdate();
}

// Gives the values as stored: quotes that ReadString would strip remain here.
void TMemIniFile::ReadSectionValues(const std::string& section, TStrings& strings) {
  strings.BeginUpdate();
  strings.Clear();
  if (TIniSection* s = FindSection(section))
    for (const auto& line : s->Lines)
      if (line.IsEntry) strings.Add(line.Key + "=" + line.Value);
  strings.EndUpdate();
}

void TMemIniFile::EraseSection(const std::string& section) {
  // Removes each section of that name, with its comments; otherwise a second one would become
  // visible to FindSection.
  std::erase_if(FSections, [&](const TIniSection& s) { return AnsiSameText(s.Name, section); });
}

void TMemIniFile::DeleteKey(const std::string& section, const std::string& ident) {
  // Duplicates of the key in the section go together, so that no later one takes over as its
  // value. Comment lines stay.
  if (TIniSection* s = FindSection(section))
    std::erase_if(s->Lines, [&](const TIniLine& line) { return line.IsEntry && AnsiSameText(line.Key, ident); });
}

void TMemIniFile::UpdateFile() {
  std::string text = Render();
  // Opening truncates the file, so the text is rendered beforehand. Binary mode keeps the "\r\n"
  // from Render from being translated again on Windows.
  std::ofstream out(FileName(), std::ios::binary | std::ios::trunc);
  if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // The flush brings buffered write errors out here, where they can be thrown; the stream's
  // destructor would not report them.
  if (!out || !out.flush()) throw EIniFileException(Format(SIniFileWriteError, {FileName()}));
}

// True for a section that holds no entries, unlike the base version.
bool TMemIniFile::SectionExists(const std::string& section) { return FindSection(section) != nullptr; }

bool TMemIniFile::ValueExists(const std::string& section, const std::string& ident) {
  return FindEntry(section, ident) != nullptr;
}

void TMemIniFile::Clear() {
  FPreamble.clear();
  FSections.clear();
}

void TMemIniFile::GetStrings(TStrings& strings) const { strings.SetText(Render()); }

// Replaces the contents in memory only, for TIniFile as well, since Load does not pass through
// WriteString; UpdateFile must follow to save them.
void TMemIniFile::SetStrings(const TStrings& strings) { Load(strings.Text()); }

// ---------------------------------------------------------------- TIniFile

TIniFile::TIniFile(std::string fileName) : TMemIniFile(std::move(fileName)) { SetStripQuotes(true); }

// The typed writers arrive here through the virtual call. The qualified call below is needed to
// avoid endless recursion. If UpdateFile throws, the new value is already in memory.
void TIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
  TMemIniFile::WriteString(section, ident, value);
  UpdateFile();
}

void TIniFile::EraseSection(const std::string& section) {
  TMemIniFile::EraseSection(section);
  // The file is rewritten even when no section matched.
  UpdateFile();
}

void TIniFile::DeleteKey(const std::string& section, const std::string& ident) {
  TMemIniFile::DeleteKey(section, ident);
  UpdateFile();
}
