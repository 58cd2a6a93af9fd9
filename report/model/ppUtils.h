#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/DateTime.h"
#include "platform/core/Method.h"
#include "platform/core/TypInfo.h"
#include "platform/core/Variant.h"
#include "platform/graphics/Graphics.h"
#include "report/model/ppVarTypes.h"

class TObject;
class TComponent;
class TMemoryStream;
class TStrings;

// Names and text. Texts are bytes of the active code page; nothing here
// splits a double-byte character.

// aBaseName followed by the smallest positive number that no other component
// of aComponent's class (descendants included) owned by aOwner carries after
// that base name; without an owner, aBaseName alone.
std::string ppGetUniqueName(const TComponent* aOwner, const std::string& aBaseName, const TComponent* aComponent);
std::string ppClassNameWithoutT(const TObject* aObject);    // TppLabel -> "ppLabel"
std::string ppClassNameWithoutTpp(const TObject* aObject);  // TppLabel -> "Label"
bool ppEqualText(std::string_view a, std::string_view b);
// aText made exactly aWidth bytes long: cut, or padded with blanks after it
// (alignment 0), before it (1) or around it (2). A cut that would split a
// double-byte character ends before it and pads one blank instead.
std::string ppPadString(const std::string& aText, int aWidth, int aAlignment);
std::string ppProperCase(const std::string& aText);
std::string ppRemoveChar(char aChar, const std::string& aText);
// Everything up to and including the last path delimiter ("\" or "/").
std::string ppExtractPath(const std::string& aFileName);
// The list receives the pieces between commas, untrimmed; empty pieces in
// the middle are kept, a trailing one is not.
void ppCommaTextToList(const std::string& aText, TStrings& aList);
// In every line, the first "." becomes the process's decimal separator.
void ppSetDecimalSeparator(TStrings& aLines);
// The stream is cleared and receives the lines, each ended by CR LF; nothing
// happens when either is missing.
void ppStringsToStream(const TStrings* aLines, TMemoryStream* aStream);
// "10.09" -> 10090, "5.6" -> 5600: the leading digits and the first "." of a
// version text, as thousandths of the major version.
int32_t ppVersionToInt(const std::string& aText);

// The locale's conversion of a date and time text; raises EConvertError.
TDateTime ppStrToDateTime(const std::string& aText);

// Comparisons of master-detail link keys: 1 when a is greater, -1 when
// smaller, 0 when equal.
// A GUID in its memory layout (data1 and the two 16-bit words little-endian).
using TppGUIDBytes = std::array<uint8_t, 16>;
// Four unsigned 32-bit words in order.
int ppCompareGUIDs(const TppGUIDBytes& a, const TppGUIDBytes& b);
// Bytes 10 to 15 (the node part), as servers that sort identifiers by it.
int ppCompareGUIDNodes(const TppGUIDBytes& a, const TppGUIDBytes& b);
// Null is smaller than any value; values that are not ordered count as equal.
int ppCompareVariants(const Variant& a, const Variant& b);

// System variable texts. When not printing, page number and count are 1 and
// the print date is now; vtDocumentName gives nothing (the caller has it).
std::string ppFormatSystemVariable(TppVarType aVarType, int aPageNo, int aPageCount, bool aPrinting,
                                   TDateTime aPrintDateTime);
std::string ppGetSystemVariableText(TppVarType aVarType, int aPageNo, int aPageCount, bool aPrinting,
                                    TDateTime aPrintDateTime);

// Page lists: the list receives each page of a text such as "1,3,5-12" once,
// as its number right-aligned in 8 characters, in page order (left-trimmed
// with aTrim). A range runs between its two numbers in either order.
void ppTextToPageList(const std::string& aText, TStrings& aList, bool aTrim);

// Event and type mappings.
int ppVarEventToEventId(TppVarEventType aEventType);
TppVarType ppCalcTypeToVarType(TppCalcType aCalcType);

// Published properties by name on any object; absent ones read as 0 or empty
// and are not written.
bool ppHasProperty(const TObject* aObject, std::string_view aName);
int64_t ppGetOrdPropValue(const TObject* aObject, std::string_view aName);
TObject* ppGetObjectPropValue(const TObject* aObject, std::string_view aName);
std::string ppGetStrPropValue(const TObject* aObject, std::string_view aName);
void ppSetOrdPropValue(TObject* aObject, std::string_view aName, int64_t aValue);
void ppSetObjectPropValue(TObject* aObject, std::string_view aName, TObject* aValue);
void ppSetMethodPropValue(TObject* aObject, std::string_view aName, const TMethod& aMethod);
// The object's published handler of that name bound to it; unassigned when absent.
TMethod ppMethodForName(TObject* aObject, std::string_view aName);
void ppGetEnumNames(const TEnumInfo& aType, TStrings& aList);
std::string ppGetEnumName(const TEnumInfo& aType, int aOrdinal);
// The ordinal of a value name (case-insensitive), 255 when unknown.
int ppGetEnumValue(const TEnumInfo& aType, std::string_view aName);

// Files and threads.

// The folder for temporary files, with a trailing delimiter.
std::string ppGetTempPath();
// Creates a new, empty file in aFolder, readable and writable by the user
// only, named by the first three characters of aPrefix, a unique hexadecimal
// number and ".tmp"; its name, or "" when no file could be created.
std::string ppGetTempFileName(const std::string& aFolder, const std::string& aPrefix);
// True on the main thread, and on any thread while a dialog routine counts as
// main-thread work. Background printing is counted but changes nothing here.
bool ppInMainThread();
void ppBeginBackgroundWork();
void ppEndBackgroundWork();
void ppBeginDialogWork();
void ppEndDialogWork();

inline TRect ppRect(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom) {
  return Rect(aLeft, aTop, aRight, aBottom);
}
