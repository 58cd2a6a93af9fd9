/*
 * Maps enumeration type names to their value names for scripts, and value names back to a type and
 * ordinal. The type table is a function-local static that enters the built-in types on first
 * access, so a registration made during start-up finds them already there. The reverse direction
 * uses a separate hash index, taken from the table on the first raFindEnumValue call, so
 * registrations have to come before that call. The table holds pointers to the type information,
 * not copies, so whoever registers a type must keep its information alive.
 */
#include "script/raEnumTypes.h"

#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/core/SysUtils.h"
#include "platform/richedit/RichEditAttributes.h"
#include "report/model/ppResourceManager.h"
#include "report/model/ppUnits.h"
#include "report/model/ppUtils.h"
#include "report/model/ppVarTypes.h"

namespace {

// The types this unit registers at start-up, in registration order. The
// registry needs only their value names in ordinal order; types whose owners
// have not defined them yet are named here.
// A type whose C++ enumeration exists already is named by its own info.
struct TBuiltInType {
  const char* Name;
  // Comma-separated, and position is the ordinal: in "psSolid, psDash, psDot" psDash is 1.
  // Reordering or inserting a name shifts the ordinals after it. May be null just when Info is
  // set, as TypeList reads one or the other.
  const char* Values;
  const TEnumInfo& (*Info)() = nullptr;
};
// The E{} argument is passed for its type, to pick the matching EnumInfoOf. Wrapping it in a plain
// function lets the constexpr table hold a pointer and delays the call until TypeList runs.
template <class E>
const TEnumInfo& InfoOf() {
  return EnumInfoOf(E{});
}
constexpr TBuiltInType kBuiltInTypes[] = {
    {"TBrushStyle", "bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross"},
    {"TPenStyle", "psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame"},
    {"TAlignment", "taLeftJustify, taRightJustify, taCenter"},
    {"TppBarCodeType", "bcUPC_A, bcUPC_E, bcEAN_13, bcEAN_8, bcInt2of5, bcCode128, bcCode39, bcPostnet, bcFIM, bcCodabar, bcMSI"},
    {"TppBarCodeOrientation", "orLeftToRight, orRightToLeft, orTopToBottom, orBottomToTop"},
    {"Tpp2DBarCodeType", "bcPDF417, bcMaxicode"},
    {"TppBreakType", "btDataField, btCustomField"},
    {"TppCalcType", nullptr, InfoOf<TppCalcType>},
    {"TppDataType", "dtBoolean, dtDate, dtTime, dtDateTime, dtInteger, dtSingle, dtDouble, dtExtended, dtCurrency, dtChar, dtString, dtVariant, dtLongint, dtBLOB, dtMemo, dtGraphic, dtNotKnown, dtLargeInt, dtGUID"},
    {"TppDatabaseType", "dtAdvantage, dtInterBase, dtMSAccess, dtMSSQLServer, dtSybaseASE, dtSybaseASA, dtOracle, dtParadox, dtElevateDB, dtDBISAM, dtFlashFiler, dtMySQL, dtApollo, dtPostgreSQL, dtNexusDB, dtOther"},
    {"TppDBCalcType", "dcCount, dcSum, dcMinimum, dcMaximum, dcAverage"},
    {"TppDuplexType", "dpNone, dpVertical, dpHorizontal"},
    {"TppFileType", "ftComma, ftTab, ftFixedLength, ftCustom"},
    {"TppFormatType", "ftBinary, ftASCII"},
    {"TppLanguageType", nullptr, InfoOf<TppLanguageType>},
    {"TppLinePositionType", "lpTop, lpBottom, lpLeft, lpRight"},
    {"TppLineStyleType", "lsSingle, lsDouble"},
    {"TppOutlineNodeType", "ntRoot, ntReport, ntSubReport, ntGroup, ntPage, ntNoOutline, ntOther"},
    {"TppPassSettingType", "psOnePass, psTwoPass"},
    {"TppPrintBehaviorType", "pbChild, pbSection, pbFixed"},
    {"TppPrintHeightType", "phStatic, phDynamic"},
    {"TppRangeBeginType", "rbFirstRecord, rbLastRecord, rbCurrentRecord"},
    {"TppRangeEndType", "reFirstRecord, reLastRecord, reCurrentRecord, reCount"},
    {"TppSaveToType", "stDatabase, stFile"},
    {"TppSearchOperatorType", "soEqual, soNotEqual, soLessThan, soLessThanOrEqualTo, soGreaterThan, soGreaterThanOrEqualTo, soLike, soNotLike, soBetween, soNotBetween, soInList, soNotInList, soBlank, soNotBlank"},
    {"TShapeType", "stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle"},
    {"TppSortOrderType", "soAscending, soDescending"},
    {"TppTextAlignment", "taLeftJustified, taRightJustified, taCentered, taFullJustified"},
    {"TppUnitType", nullptr, InfoOf<TppUnitType>},
    {"TppVarEventType", nullptr, InfoOf<TppVarEventType>},
    {"TppVarType", nullptr, InfoOf<TppVarType>},
    {"TPrinterOrientation", "poPortrait, poLandscape"},
    {"TNumberingStyle", nullptr, InfoOf<TNumberingStyle>},
};

// Created on first use with the built-in types in it.
TraEnumTypeList& TypeList() {
  static TraEnumTypeList list = [] {
    // Owns the descriptions built from strings. The list keeps raw pointers to them, so they sit
    // behind unique_ptr, where growth of the vector cannot move them. Being static, and complete
    // before the list is, the vector is also destroyed after it.
    static std::vector<std::unique_ptr<TEnumInfo>> infos;
    TraEnumTypeList l;
    l.Add("Boolean", BooleanEnumInfo());
    for (const TBuiltInType& t : kBuiltInTypes) {
      if (t.Info) {
        l.Add(t.Name, t.Info());
        continue;
      }
      infos.push_back(std::make_unique<TEnumInfo>(t.Name, t.Values));
      l.Add(t.Name, *infos.back());
    }
    return l;
  }();
  return list;
}

struct TValueEntry {
  // A copy of the name, so an index entry does not depend on the type staying in the list.
  std::string TypeName;
  int Ordinal;
};

// Every value of every type registered when the index was built, keyed by the
// upper-cased value name; the first type that has a name keeps it.
const std::unordered_map<std::string, TValueEntry>& ValueIndex() {
  static std::unordered_map<std::string, TValueEntry> index;
  static std::once_flag built;
  // Runs once even when several threads ask first. try_emplace leaves an existing key alone, which
  // gives the earlier registered type precedence. With the built-in table, PSDASH leads to
  // TPenStyle and ordinal 1.
  std::call_once(built, [] {
    const TraEnumTypeList& types = raEnumTypeList();
    for (int t = 0; t < types.Count(); ++t) {
      const TEnumInfo& info = *types.Types(t);
      for (int v = 0; v < info.Count(); ++v) index.try_emplace(UpperCase(info.NameOf(v)), TValueEntry{types.Names(t), v});
    }
  });
  return index;
}

}  // namespace

int TraEnumTypeList::IndexOf(std::string_view name) const {
  for (int i = 0; i < Count(); ++i)
    if (ppEqualText(FTypes[i].first, name)) return i;
  return -1;
}

const TEnumInfo* TraEnumTypeList::Find(std::string_view name) const {
  int i = IndexOf(name);
  return i < 0 ? nullptr : FTypes[i].second;
}

// Replacing keeps the type's position, and with it its precedence when the value index is built.
void TraEnumTypeList::Add(std::string_view name, const TEnumInfo& info) {
  int i = IndexOf(name);
  if (i >= 0)
    FTypes[i].second = &info;
  else
    FTypes.emplace_back(std::string(name), &info);
}

// Later entries move down by one, so positions obtained from IndexOf before the call no longer
// hold. An unknown name changes nothing.
void TraEnumTypeList::Remove(std::string_view name) {
  int i = IndexOf(name);
  if (i >= 0) FTypes.erase(FTypes.begin() + i);
}

const TraEnumTypeList& raEnumTypeList() { return TypeList(); }

void raAddEnumType(std::string_view name, const TEnumInfo& info) { TypeList().Add(name, info); }

void raRemoveEnumType(std::string_view name) { TypeList().Remove(name); }

void raGetEnumValueName(std::string_view typeName, int ordinal, std::string& text) {
  if (const TEnumInfo* info = raEnumTypeList().Find(typeName)) text = info->NameOf(ordinal);
}

bool raFindEnumValue(std::string_view valueName, std::string& typeName, int& ordinal) {
  // Both results are reset before the search, so a failed call leaves an empty name and 0. As 0 is
  // also a real ordinal, callers must test the return value. valueName must not be a view of
  // typeName, which is cleared before valueName is read.
  typeName.clear();
  ordinal = 0;
  const auto& index = ValueIndex();
  auto it = index.find(UpperCase(valueName));
  if (it == index.end()) return false;
  typeName = it->second.TypeName;
  ordinal = it->second.Ordinal;
  return true;
}
