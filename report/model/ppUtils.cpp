/*
 * Helpers for report code: unique component names, text handling, link key comparisons, system
 * variable and page-list texts, published properties reached by name, temporary files and the
 * main-thread test. The state kept here is the main thread's id, two work counters and the counter
 * behind temporary file names; the counters are atomic so that threads can share them. Begin and
 * End calls have to be paired, because ppInMainThread answers from the dialog counter.
 */
#include "report/model/ppUtils.h"

#include "platform/core/CodePage.h"
#include "platform/core/Component.h"
#include "platform/core/DateFormat.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/StringList.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "report/model/ppResourceManager.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <cstdio>
#include <set>
#include <thread>
#include <unistd.h>

namespace {

// The positive number aName carries after aBaseName, 0 when it carries none.
int64_t NumberAfterBase(const std::string& aName, const std::string& aBaseName) {
  // At least one character must follow the base, which also makes reading *first below valid. The
  // base is compared without regard to case, so "Label12" after "label" gives 12.
  if (aName.size() <= aBaseName.size() || !ppEqualText(std::string_view(aName).substr(0, aBaseName.size()), aBaseName))
    return 0;
  const char* first = aName.data() + aBaseName.size();
  const char* last = aName.data() + aName.size();
  int64_t number = 0;
  auto [end, error] = std::from_chars(first, last, number);
  // The whole rest must be digits: "12a" stops short of last, a number too large for int64_t sets
  // error, and a minus sign, which from_chars would accept, is refused. Leading zeros pass, so
  // "007" counts as 7.
  if (error != std::errc() || end != last || *first == '-' || *first == '+') return 0;
  return number > 0 ? number : 0;
}

// Taken during static initialization, so the thread that runs it is the one treated as main.
const std::thread::id MainThread = std::this_thread::get_id();
std::atomic<int> BackgroundWork{0};
std::atomic<int> DialogWork{0};

// Counts down but stops at 0, so an End without its Begin has no effect. A failed exchange reloads
// value, and the loop tests it again before retrying.
void Lower(std::atomic<int>& aCounter) {
  int value = aCounter.load();
  while (value > 0 && !aCounter.compare_exchange_weak(value, value - 1)) {
  }
}

// The owner's index knows the numbers after stems that end in no digit; for
// any other base every name is read.
int64_t ScanFreeNumber(const TComponent* aOwner, const std::string& aBaseName, const TComponent* aComponent) {
  std::set<int64_t> taken;
  for (int i = 0; i < aOwner->ComponentCount(); ++i) {
    const TComponent* other = aOwner->Components(i);
    // The component being named does not block its own number. Without a component, every class
    // counts.
    if (other == aComponent || (aComponent && !other->InheritsFrom(aComponent->ClassType()))) continue;
    if (int64_t number = NumberAfterBase(other->Name(), aBaseName)) taken.insert(number);
  }
  // Finds the first gap: with 1, 2 and 4 taken the answer is 3.
  int64_t free = 1;
  while (taken.count(free)) ++free;
  return free;
}

}  // namespace

std::string ppGetUniqueName(const TComponent* aOwner, const std::string& aBaseName, const TComponent* aComponent) {
  if (!aOwner) return aBaseName;
  // A base such as "Label1" must be scanned: "Label12" carries 2 after it, but 12 after the stem
  // "Label". An empty base is scanned too.
  const bool indexed = !aBaseName.empty() && (aBaseName.back() < '0' || aBaseName.back() > '9');
  int64_t free = indexed ? aOwner->FirstFreeNameNumber(aBaseName, aComponent)
                         : ScanFreeNumber(aOwner, aBaseName, aComponent);
  return aBaseName + std::to_string(free);
}

std::string ppClassNameWithoutT(const TObject* aObject) {
  const std::string& name = aObject->ClassName();
  return name.size() > 1 ? name.substr(1) : std::string();
}

std::string ppClassNameWithoutTpp(const TObject* aObject) {
  // Drops the first three characters whatever they are; a name of three or fewer gives an empty
  // string.
  const std::string& name = aObject->ClassName();
  return name.size() > 3 ? name.substr(3) : std::string();
}

bool ppEqualText(std::string_view a, std::string_view b) { return SameText(a, b); }

std::string ppPadString(const std::string& aText, int aWidth, int aAlignment) {
  std::size_t width = aWidth > 0 ? static_cast<std::size_t>(aWidth) : 0;
  if (aText.size() == width) return aText;
  if (aText.size() > width) {
    // Advances by whole characters while the next one still fits. Two double-byte characters cut
    // to width 3 stop at byte 2, and one blank fills the last byte.
    std::size_t end = 0;
    while (end < width && end + CharLength(aText, end) <= width) end += CharLength(aText, end);
    return aText.substr(0, end) + std::string(width - end, ' ');
  }
  std::size_t blanks = width - aText.size();
  switch (aAlignment) {
    case 0:
      return aText + std::string(blanks, ' ');
    case 1:
      return std::string(blanks, ' ') + aText;
    case 2:
      // An odd blank goes to the right: 5 blanks become 2 before and 3 after.
      return std::string(blanks / 2, ' ') + aText + std::string(blanks - blanks / 2, ' ');
    // An unknown alignment gives an empty string, but only when padding is needed; text that fills
    // or exceeds the width has returned above.
    default:
      return std::string();
  }
}

std::string ppProperCase(const std::string& aText) {
  // Everything is lowered first, then the first character and each one after a blank or underscore
  // is raised: "SALES_BY region" becomes "Sales_By Region". Double-byte characters are passed over
  // and end the word start.
  std::string result = LowerCase(aText);
  bool upper = true;
  for (std::size_t pos = 0; pos < result.size();) {
    std::size_t length = CharLength(result, pos);
    if (length == 1 && upper) result[pos] = UpperCase(result.substr(pos, 1))[0];
    upper = length == 1 && (result[pos] == ' ' || result[pos] == '_');
    pos += length;
  }
  return result;
}

std::string ppRemoveChar(char aChar, const std::string& aText) {
  std::string result;
  result.reserve(aText.size());
  for (std::size_t pos = 0; pos < aText.size();) {
    std::size_t length = CharLength(aText, pos);
    // Only single-byte characters are compared, so the second byte of a double-byte character
    // survives even when it equals aChar.
    if (length > 1 || aText[pos] != aChar) result.append(aText, pos, length);
    pos += length;
  }
  return result;
}

std::string ppExtractPath(const std::string& aFileName) {
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < aFileName.size();) {
    std::size_t length = CharLength(aFileName, pos);
    // The length test matters because in some double-byte code pages the second byte can have the
    // value of "\". Without any delimiter, end stays 0 and the result is empty.
    if (length == 1 && (aFileName[pos] == '\\' || aFileName[pos] == '/')) end = pos + 1;
    pos += length;
  }
  return aFileName.substr(0, end);
}

void ppCommaTextToList(const std::string& aText, TStrings& aList) {
  aList.BeginUpdate();
  aList.Clear();
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < aText.size(); pos = NextCharIndex(aText, pos)) {
    if (aText[pos] != ',') continue;
    aList.Add(aText.substr(start, pos - start));
    start = pos + 1;
  }
  // After a trailing comma start equals the size, so nothing is added: "a,,b," gives "a", "" and
  // "b".
  if (start < aText.size()) aList.Add(aText.substr(start));
  aList.EndUpdate();
}

void ppSetDecimalSeparator(TStrings& aLines) {
  char separator = FormatSettings().DecimalSeparator;
  for (int i = 0; i < aLines.Count(); ++i) {
    std::string line = aLines[i];
    std::size_t point = line.find('.');
    if (point == std::string::npos) continue;
    line[point] = separator;
    aLines.Put(i, line);
  }
}

void ppStringsToStream(const TStrings* aLines, TMemoryStream* aStream) {
  if (!aLines || !aStream) return;
  aStream->Clear();
  std::string text = aLines->Text();
  aStream->Write(text.data(), static_cast<int64_t>(text.size()));
}

// Drops the point and pads with zeros to three digits after it; as point counts from 1, that is
// point + 2 digits in all. "10.09" gives "1009" with point 3, padded to "10090"; "7" gives "7000".
int32_t ppVersionToInt(const std::string& aText) {
  // The leading run of digits and one "."; a second "." ends the version.
  std::string digits;
  std::size_t point = 0;  // position of the point among the characters, from 1
  for (std::size_t i = 0; i < aText.size() && i < 20; ++i) {
    char c = aText[i];
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if (c == '.' && point == 0) {
      point = i + 1;
    } else {
      break;
    }
  }
  // Without a point the whole number is the major version.
  if (point == 0) point = digits.size() + 1;
  while (digits.size() < point + 2) digits += '0';
  int64_t value = 0;
  for (char c : digits) {
    value = value * 10 + (c - '0');
    // Checked after each digit, so a long text ends at INT32_MAX before the 64-bit value can
    // overflow.
    if (value > INT32_MAX) return INT32_MAX;
  }
  return static_cast<int32_t>(value);
}

TDateTime ppStrToDateTime(const std::string& aText) { return StrToDateTime(aText); }

namespace {

// Takes a 64-bit difference so that subtracting the smaller operands passed here cannot overflow.
int Sign(int64_t aDifference) { return aDifference > 0 ? 1 : (aDifference < 0 ? -1 : 0); }

// Assembles the word from its bytes, lowest first, so the result does not depend on the machine's
// byte order. The cast keeps the top byte from being shifted into the sign of an int.
uint32_t Word32(const TppGUIDBytes& aGuid, int aIndex) {
  const uint8_t* p = aGuid.data() + 4 * aIndex;
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

// Not a plain byte comparison: within each word the last byte weighs most, so byte 3 decides
// before byte 0.
int ppCompareGUIDs(const TppGUIDBytes& a, const TppGUIDBytes& b) {
  for (int i = 0; i < 4; ++i) {
    if (Word32(a, i) != Word32(b, i)) return Word32(a, i) > Word32(b, i) ? 1 : -1;
  }
  return 0;
}

// GUIDs that differ only in their first ten bytes count as equal here.
int ppCompareGUIDNodes(const TppGUIDBytes& a, const TppGUIDBytes& b) {
  for (int i = 10; i < 16; ++i) {
    if (a[i] != b[i]) return Sign(int64_t{a[i]} - b[i]);
  }
  return 0;
}

int ppCompareVariants(const Variant& a, const Variant& b) {
  // Settles nulls before VarCompareValue sees them: null against a value gives 0 - 1, so -1, and
  // two nulls give 0.
  if (a.IsNull() || b.IsNull()) return Sign(int64_t{!a.IsNull()} - int64_t{!b.IsNull()});
  switch (VarCompareValue(a, b)) {
    case TVariantRelationship::vrLessThan: return -1;
    case TVariantRelationship::vrGreaterThan: return 1;
    default: return 0;
  }
}

std::string ppFormatSystemVariable(TppVarType aVarType, int aPageNo, int aPageCount, bool aPrinting,
                                   TDateTime aPrintDateTime) {
  if (!aPrinting) {
    aPageNo = 1;
    aPageCount = 1;
    aPrintDateTime = Now();
  }
  std::string pageSet = IntToStr(aPageNo) + " " + ppLoadStr(16) + " " + IntToStr(aPageCount);
  switch (aVarType) {
    // The date, time and date-time kinds read the clock at the call, printing or not; only
    // vtPrintDateTime uses the argument.
    case TppVarType::vtDate: return DateTimeToStr(Date());
    case TppVarType::vtDateTime: return DateTimeToStr(Now());
    case TppVarType::vtPrintDateTime: return DateTimeToStr(aPrintDateTime);
    case TppVarType::vtPageCount: return IntToStr(aPageCount);
    case TppVarType::vtPageSet: return pageSet;
    case TppVarType::vtPageSetDesc: return ppLoadStr(18) + " " + pageSet;
    case TppVarType::vtPageNo: return IntToStr(aPageNo);
    case TppVarType::vtPageNoDesc: return ppLoadStr(18) + " " + IntToStr(aPageNo);
    case TppVarType::vtTime: return TimeToStr(Time());
    case TppVarType::vtDocumentName: break;
  }
  return std::string();
}

std::string ppGetSystemVariableText(TppVarType aVarType, int aPageNo, int aPageCount, bool aPrinting,
                                    TDateTime aPrintDateTime) {
  return ppFormatSystemVariable(aVarType, aPageNo, aPageCount, aPrinting, aPrintDateTime);
}

namespace {

// The pages of a page-list text, sorted and each once.
std::set<int32_t> PagesOfText(const std::string& aText) {
  std::set<int32_t> pages;
  int32_t rangeStart = 0;
  bool afterNumber = false;  // a "-" now opens a range from rangeStart
  bool inRange = false;
  for (std::size_t pos = 0; pos < aText.size();) {
    char c = aText[pos];
    if (c >= '0' && c <= '9') {
      int64_t number = 0;
      for (; pos < aText.size() && aText[pos] >= '0' && aText[pos] <= '9'; ++pos) {
        // Clamping at each digit keeps the number within int32_t while the remaining digits are
        // still consumed.
        number = std::min<int64_t>(number * 10 + (aText[pos] - '0'), INT32_MAX);
      }
      int32_t page = static_cast<int32_t>(number);
      if (inRange) {
        // The 64-bit loop variable lets a range that ends at INT32_MAX terminate. Taking min and
        // max makes "7-5" the same as "5-7"; the start page is already in the set, which ignores
        // the repeat.
        for (int64_t p = std::min(rangeStart, page); p <= std::max(rangeStart, page); ++p) {
          pages.insert(static_cast<int32_t>(p));
        }
      } else {
        pages.insert(page);
      }
      rangeStart = page;
      // A number that closes a range cannot open another: "1-3-5" gives 1, 2, 3 and then 5 alone.
      afterNumber = !inRange;
      inRange = false;
      continue;
    }
    // Blanks may surround the dash, so "5 - 7" is a range. Any other character cancels an open
    // one: "5-,7" gives just 5 and 7.
    if (c == '-' && afterNumber) {
      inRange = true;
    } else if (c != ' ') {
      inRange = false;
    }
    afterNumber = afterNumber && c == ' ';
    pos = NextCharIndex(aText, pos);
  }
  return pages;
}

}  // namespace

void ppTextToPageList(const std::string& aText, TStrings& aList, bool aTrim) {
  aList.BeginUpdate();
  aList.Clear();
  for (int32_t page : PagesOfText(aText)) {
    char line[16];
    // Pages are never negative and have at most 10 digits, so the line fits the buffer in both
    // formats.
    std::snprintf(line, sizeof line, aTrim ? "%d" : "%8d", page);
    aList.Add(line);
  }
  aList.EndUpdate();
}

int ppVarEventToEventId(TppVarEventType aEventType) {
  switch (aEventType) {
    case TppVarEventType::veTraversal: return 35;
    case TppVarEventType::veDataPipelineTraversal: return 39;
    case TppVarEventType::vePageStart: return 21;
    case TppVarEventType::vePageEnd: return 17;
    case TppVarEventType::veColumnStart: return 19;
    case TppVarEventType::veColumnEnd: return 15;
    case TppVarEventType::veReportStart: return 13;
    case TppVarEventType::veReportEnd: return 14;
    case TppVarEventType::veGroupStart: return 28;
    case TppVarEventType::veGroupEnd: return 27;
    case TppVarEventType::veGroupBeforeHeader: return 29;
    case TppVarEventType::veGroupBeforeFooter: return 30;
  }
  // A value outside the enumeration is treated like veTraversal.
  return 35;
}

TppVarType ppCalcTypeToVarType(TppCalcType aCalcType) {
  switch (aCalcType) {
    case TppCalcType::ctDate: return TppVarType::vtDate;
    case TppCalcType::ctDateTime: return TppVarType::vtDateTime;
    case TppCalcType::ctPrintDateTime: return TppVarType::vtPrintDateTime;
    case TppCalcType::ctPageCount: return TppVarType::vtPageCount;
    case TppCalcType::ctPageSet: return TppVarType::vtPageSet;
    case TppCalcType::ctPageSetDesc: return TppVarType::vtPageSetDesc;
    case TppCalcType::ctPageNo: return TppVarType::vtPageNo;
    case TppCalcType::ctPageNoDesc: return TppVarType::vtPageNoDesc;
    case TppCalcType::ctTime: return TppVarType::vtTime;
    // ctCustom has no matching system variable and falls back to vtDate.
    case TppCalcType::ctCustom: break;
  }
  return TppVarType::vtDate;
}

bool ppHasProperty(const TObject* aObject, std::string_view aName) { return IsPublishedProp(aObject, aName); }

// A property that exists but has no ordinal getter also reads as 0, so 0 does not prove absence;
// ppHasProperty answers that. The object and string readers below follow the same pattern.
int64_t ppGetOrdPropValue(const TObject* aObject, std::string_view aName) {
  const TPropInfo* prop = GetPropInfo(aObject, aName);
  return prop && prop->GetOrd ? prop->GetOrd(aObject) : 0;
}

TObject* ppGetObjectPropValue(const TObject* aObject, std::string_view aName) {
  const TPropInfo* prop = GetPropInfo(aObject, aName);
  return prop && prop->GetObj ? prop->GetObj(aObject) : nullptr;
}

std::string ppGetStrPropValue(const TObject* aObject, std::string_view aName) {
  const TPropInfo* prop = GetPropInfo(aObject, aName);
  return prop && prop->GetStr ? prop->GetStr(aObject) : std::string();
}

// Without a matching setter the write is silently skipped, and the caller is not told. The other
// two setters behave alike.
void ppSetOrdPropValue(TObject* aObject, std::string_view aName, int64_t aValue) {
  const TPropInfo* prop = GetPropInfo(aObject, aName);
  if (prop && prop->SetOrd) prop->SetOrd(aObject, aValue);
}

void ppSetObjectPropValue(TObject* aObject, std::string_view aName, TObject* aValue) {
  const TPropInfo* prop = GetPropInfo(aObject, aName);
  if (prop && prop->SetObj) prop->SetObj(aObject, aValue);
}

void ppSetMethodPropValue(TObject* aObject, std::string_view aName, const TMethod& aMethod) {
  const TPropInfo* prop = GetPropInfo(aObject, aName);
  if (prop && prop->SetMethod) prop->SetMethod(aObject, aMethod);
}

TMethod ppMethodForName(TObject* aObject, std::string_view aName) {
  const TMethodEntry* entry = aObject ? aObject->ClassType().FindMethod(aName) : nullptr;
  if (!entry) return TMethod();
  // Works on a copy, so binding Data to this object leaves the class's own entry unchanged.
  TMethod method = entry->Method;
  method.Data = aObject;
  return method;
}

void ppGetEnumNames(const TEnumInfo& aType, TStrings& aList) {
  aList.BeginUpdate();
  aList.Clear();
  for (const std::string& name : aType.Names()) aList.Add(name);
  aList.EndUpdate();
}

std::string ppGetEnumName(const TEnumInfo& aType, int aOrdinal) { return aType.NameOf(aOrdinal); }

int ppGetEnumValue(const TEnumInfo& aType, std::string_view aName) {
  int value = aType.ValueOf(aName);
  return value < 0 ? 255 : value;
}

std::string ppGetTempPath() {
  std::error_code error;
  std::string path = std::filesystem::temp_directory_path(error).string();
  // Covers a failed lookup as well, and guarantees that path.back() below has a character to read.
  if (error || path.empty()) path = "/tmp";
  if (path.back() != '/') path += '/';
  return path;
}

std::string ppGetTempFileName(const std::string& aFolder, const std::string& aPrefix) {
  // The random start makes processes unlikely to try the same names, and the atomic step gives
  // each thread its own number. Only the low 16 bits are used, so 0x10000 attempts can cover every
  // suffix once.
  static std::atomic<uint32_t> counter{std::random_device()()};
  std::filesystem::path folder(aFolder);
  std::string prefix = aPrefix.substr(0, 3);
  for (int attempt = 0; attempt < 0x10000; ++attempt) {
    char hex[9];
    std::snprintf(hex, sizeof hex, "%X", counter.fetch_add(1) & 0xFFFF);
    std::string name = (folder / (prefix + hex + ".tmp")).string();
    // Exclusive creation: an existing file, or a link planted there, is never reused.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      ::close(fd);
      // The file stays on disk, closed and empty; removing it is up to the caller.
      return name;
    }
    // Only a taken name is worth another number. Other errors, such as a missing folder, end the
    // search at once.
    if (errno != EEXIST) return std::string();
  }
  return std::string();
}

bool ppInMainThread() {
  // A background print counts its work but runs on a thread of its own: it is never the main thread.
  return DialogWork.load() > 0 || std::this_thread::get_id() == MainThread;
}

void ppBeginBackgroundWork() { ++BackgroundWork; }
void ppEndBackgroundWork() { Lower(BackgroundWork); }
// Calls nest, and each needs its ppEndDialogWork; while one is outstanding, ppInMainThread is True
// on every thread.
void ppBeginDialogWork() { ++DialogWork; }
void ppEndDialogWork() { Lower(DialogWork); }
