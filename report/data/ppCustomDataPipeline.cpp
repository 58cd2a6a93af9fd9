/*
 * Builds a pipeline's fields on demand and keeps a detail pipeline on the records of its master. A
 * change marks the fields stale, and the next query rebuilds them through CreateDefaultFields.
 * Links are kept apart from the fields in FLinks, and keys are compared in their order.
 * GotoFirstLinked and GotoLastLinked walk by the sign of CompareWithMaster, so the detail must be
 * sorted by the link fields; the bounds they find are stored by master record number when a range
 * index exists, and later visits jump to them.
 */
#include "report/data/ppCustomDataPipeline.h"

#include <algorithm>

#include "platform/core/SysUtils.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppUtils.h"

IMPLEMENT_CLASSINFO(TppCustomDataPipeline,
                    (TClassInfo::Define<TppCustomDataPipeline, TppDataPipeline>("TppCustomDataPipeline")))

namespace {

// Comparison functions may return any negative or positive number; the link comparison works with
// -1, 0 and 1 only.
int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Byte-wise, with ASCII letters of single-byte characters folded to capitals
// when asked; CompareText steps by characters already.
int CompareAscii(const std::string& a, const std::string& b, bool caseSensitive) {
  return Sign(caseSensitive ? CompareStr(a, b) : CompareText(a, b));
}

// Restores a value when the scope ends, also when it ends by an exception.
template <class T>
class TRestore {
public:
  // Pass a copy of the target to get its old value back, or a fixed value to end on, as is done
  // for the flags here.
  TRestore(T& target, T value) : FTarget(target), FValue(std::move(value)) {}
  ~TRestore() { FTarget = std::move(FValue); }
  TRestore(const TRestore&) = delete;
  TRestore& operator=(const TRestore&) = delete;

private:
  T& FTarget;
  T FValue;
};

}  // namespace

// Goes by the sort order of SQL Server's uniqueidentifier, where the last six bytes weigh most: a
// difference in byte 15 decides before one in byte 0. The detail must be sorted the same way.
int ppCompareGUIDsServerOrder(const TppGUID& a, const TppGUID& b) {
  static const int kOrder[16] = {10, 11, 12, 13, 14, 15, 8, 9, 6, 7, 4, 5, 0, 1, 2, 3};
  for (int i : kOrder)
    if (a.Bytes[i] != b.Bytes[i]) return a.Bytes[i] < b.Bytes[i] ? -1 : 1;
  return 0;
}

// Compares four unsigned 32-bit words, each with its low byte first. Bytes 00 01 00 00 make 256
// and 01 00 00 00 make 1, so the second is smaller, although a bytewise comparison would say the
// opposite.
int ppCompareGUIDWords(const TppGUID& a, const TppGUID& b) {
  for (int w = 0; w < 4; ++w) {
    uint32_t x = 0, y = 0;
    for (int k = 3; k >= 0; --k) {
      x = (x << 8) | a.Bytes[w * 4 + k];
      y = (y << 8) | b.Bytes[w * 4 + k];
    }
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// ------------------------------------------------------------- range index

int TppLinkRangeIndex::Find(int32_t master) const {
  // A result of -1 means the master has no entry; an entry that is found can still lack a bound.
  auto it = FIndex.find(master);
  return it == FIndex.end() ? -1 : it->second;
}

TppLinkRange& TppLinkRangeIndex::FindOrAdd(int32_t master) {
  int i = Find(master);
  if (i >= 0) return FRanges[i];
  // The size before the push is the index of the new entry, so this line must come first. FMasters
  // and FRanges have to grow in step.
  FIndex.emplace(master, static_cast<int>(FMasters.size()));
  FMasters.push_back(master);
  return FRanges.emplace_back();
}

void TppLinkRangeIndex::Clear() {
  FMasters.clear();
  FRanges.clear();
  FIndex.clear();
}

bool TppLinkRangeIndex::GetRangeBegin(int32_t master, int32_t& begin) const {
  int i = Find(master);
  // A negative First is no usable position, so the caller has to search or ask IsEmpty.
  if (i < 0 || FRanges[i].First < 0) return false;
  begin = FRanges[i].First;
  return true;
}

bool TppLinkRangeIndex::GetRangeEnd(int32_t master, int32_t& end) const {
  int i = Find(master);
  if (i < 0 || FRanges[i].Last < 0) return false;
  end = FRanges[i].Last;
  return true;
}

// Sets one bound and leaves the other, because begin and end are found by separate moves.
void TppLinkRangeIndex::SetRangeBegin(int32_t master, int32_t begin) {
  TppLinkRange& r = FindOrAdd(master);
  if (master >= 0) r.First = begin;
}

void TppLinkRangeIndex::SetRangeEnd(int32_t master, int32_t end) {
  TppLinkRange& r = FindOrAdd(master);
  if (master >= 0) r.Last = end;
}

void TppLinkRangeIndex::SetEmpty(int32_t master) {
  TppLinkRange& r = FindOrAdd(master);
  // IsEmpty wants the mark in both bounds, so storing a real bound later ends the empty state.
  if (master >= 0) r.First = r.Last = kEmpty;
}

bool TppLinkRangeIndex::IsEmpty(int32_t master) const {
  int i = Find(master);
  return i >= 0 && FRanges[i].First == kEmpty && FRanges[i].Last == kEmpty;
}

// ----------------------------------------------------------- pipeline list

TppDataPipelineList::TppDataPipelineList(TComponent* component) : FComponent(component) { Refresh(); }

void TppDataPipelineList::Add(TComponent* component) {
  auto* pipeline = ClassCast<TppDataPipeline>(component);
  if (!pipeline || !pipeline->Visible()) return;
  for (const auto& entry : FEntries)
    if (entry.second == pipeline) return;
  // The user name is stored as it is now. After a rename, GetDataPipelineForUserName goes by the
  // old one until Refresh, while GetDataPipelineForName reads the live name.
  FEntries.emplace_back(pipeline->GetUserName(), pipeline);
}

void TppDataPipelineList::Refresh() {
  FEntries.clear();
  if (!FComponent) return;
  auto* communicator = dynamic_cast<TppCommunicator*>(FComponent);
  if (TppFormDesigner* designer = communicator ? communicator->GetFormDesigner() : nullptr) {
    designer->GetComponents(TppDataPipeline::ClassInfo(), [this](TComponent* c) { Add(c); });
    return;
  }
  // Outside a designer the candidates are the owner's components, or the component's own when it
  // has no owner.
  TComponent* owner = FComponent->Owner() ? FComponent->Owner() : FComponent;
  for (int i = 0; i < owner->ComponentCount(); ++i) Add(owner->Components(i));
}

TppDataPipeline* TppDataPipelineList::GetDataPipelineForName(const std::string& name) const {
  for (const auto& entry : FEntries)
    if (SameText(entry.second->Name(), name)) return entry.second;
  return nullptr;
}

TppDataPipeline* TppDataPipelineList::GetDataPipelineForUserName(const std::string& userName) const {
  for (const auto& entry : FEntries)
    if (SameText(entry.first, userName)) return entry.second;
  return nullptr;
}

std::vector<TppDataPipeline*> TppDataPipelineList::Pipelines() const {
  std::vector<TppDataPipeline*> result;
  for (const auto& entry : FEntries) result.push_back(entry.second);
  return result;
}

// ----------------------------------------------------------------- pipeline

TppCustomDataPipeline::TppCustomDataPipeline(TComponent* owner) : TppDataPipeline(owner) {
  SetOrderedChildren(true);
}

// Destroying comes first, so that no field rebuild starts on the way down. The loop relies on each
// link leaving FLinks through RemoveChild as it is deleted.
TppCustomDataPipeline::~TppCustomDataPipeline() {
  Destroying();
  while (!FLinks.empty()) delete FLinks.back();
  FCurrentField = nullptr;
}

void TppCustomDataPipeline::SetAutoCreateFields(bool value) {
  if (value == FAutoCreateFields) return;
  FAutoCreateFields = value;
  // Switching the option off keeps the present fields: they are marked stale, but
  // CreateDefaultFields does nothing without the option.
  MarkFieldsChanged();
  if (value) CreateDefaultFields();
}

void TppCustomDataPipeline::MarkFieldsChanged() {
  // The index is dropped even while streaming, but the stale mark is not set then, so fields read
  // from a stream are not rebuilt.
  ClearFieldIndex();
  if (IsStreamingOrDestroying()) return;
  FFieldsChanged = true;
  FCurrentField = nullptr;
}

void TppCustomDataPipeline::RebuildWhenStale() {
  if (FFieldsChanged) CreateDefaultFields();
}

int TppCustomDataPipeline::GetFieldCount() {
  RebuildWhenStale();
  return ChildCount();
}

TppField* TppCustomDataPipeline::GetFields(int index) {
  RebuildWhenStale();
  return dynamic_cast<TppField*>(ChildAt(index));
}

// CreateDefaultFields asks for the names after it has freed the fields. With no children left this
// version returns false, and the build ends there.
bool TppCustomDataPipeline::GetFieldNames(std::vector<std::string>& names) {
  RebuildWhenStale();
  names.clear();
  for (TppRelative* child : ChildList())
    if (auto* f = dynamic_cast<TppField*>(child)) names.push_back(f->FieldName());
  return !names.empty();
}

bool TppCustomDataPipeline::GetFieldAliases(std::vector<std::string>& aliases) {
  RebuildWhenStale();
  aliases.clear();
  for (TppRelative* child : ChildList())
    if (auto* f = dynamic_cast<TppField*>(child)) aliases.push_back(f->FieldAlias());
  return !aliases.empty();
}

bool TppCustomDataPipeline::SelectField(const std::string& fieldName) {
  // Keeps the last field found, so asking for the type, width and alignment of one field costs a
  // single lookup. A renamed field fails the comparison and is looked up again.
  if (!FCurrentField || FCurrentField->FieldName() != fieldName) FCurrentField = GetFieldForName(fieldName);
  return FCurrentField != nullptr;
}

TAlignment TppCustomDataPipeline::GetFieldAlignment(const std::string& fieldName) {
  return SelectField(fieldName) ? FCurrentField->Alignment() : TAlignment::taLeftJustify;
}

TppDataType TppCustomDataPipeline::GetFieldDataType(const std::string& fieldName) {
  return SelectField(fieldName) ? FCurrentField->DataType() : TppDataType::dtNotKnown;
}

int TppCustomDataPipeline::GetFieldDisplayWidth(const std::string& fieldName) {
  return SelectField(fieldName) ? FCurrentField->DisplayWidth() : 0;
}

int TppCustomDataPipeline::GetFieldSize(const std::string& fieldName) {
  return SelectField(fieldName) ? FCurrentField->FieldLength() : 0;
}

TppField* TppCustomDataPipeline::GetFieldForName(const std::string& fieldName) {
  // During a rebuild the children are incomplete, so no field is found and the getters above give
  // their defaults.
  if (FBuildingFields) return nullptr;
  RebuildWhenStale();
  return FFieldsByName.Find(fieldName, ChildList(), [](const TppField* f) -> const std::string& {
    return f->FieldName();
  });
}

TppField* TppCustomDataPipeline::GetFieldForAlias(const std::string& alias) {
  RebuildWhenStale();
  return FFieldsByAlias.Find(alias, ChildList(), [](const TppField* f) -> const std::string& {
    return f->FieldAlias();
  });
}

std::string TppCustomDataPipeline::GetFieldAliasForName(const std::string& fieldName) {
  // While the pipeline is closed and creates its own fields, the name is returned without a
  // lookup, which could start a rebuild.
  if (GetActive() || !FAutoCreateFields)
    if (TppField* f = GetFieldForName(fieldName)) return f->FieldAlias();
  return fieldName;
}

std::string TppCustomDataPipeline::GetFieldNameForAlias(const std::string& alias) {
  TppField* f = GetFieldForAlias(alias);
  // An unknown alias gives an empty text, while GetFieldAliasForName returns an unknown name
  // unchanged.
  return f ? f->FieldName() : std::string();
}

int TppCustomDataPipeline::IndexOfField(TppField* field) {
  RebuildWhenStale();
  return IndexOfChild(field);
}

int TppCustomDataPipeline::IndexOfFieldName(const std::string& fieldName) {
  TppField* f = GetFieldForName(fieldName);
  return f ? IndexOfChild(f) : -1;
}

int TppCustomDataPipeline::CreateField(const std::string& fieldName, TppDataType dataType, int size) {
  // Checked before anything is allocated, so a refused type leaves the pipeline as it was.
  if (!SupportsDataType(dataType)) throw EInvalidPropertyError("DataType not supported by " + ClassName());
  auto* f = new TppField(ChildOwner());
  std::string name;
  GetUniqueChildName(f, name);
  f->SetName(name);
  f->SetParent(this);
  f->SetFieldName(fieldName);
  f->SetDataType(dataType);
  f->SetFieldLength(size);
  f->SetDisplayWidth(size);
  bool right = dataType == TppDataType::dtInteger || dataType == TppDataType::dtDouble ||
               dataType == TppDataType::dtLongint;
  f->SetAlignment(right ? TAlignment::taRightJustify : TAlignment::taLeftJustify);
  return IndexOfChild(f);
}

void TppCustomDataPipeline::FreeFields() {
  // The current field and the index point into the children, so both are cleared before these are
  // freed.
  FCurrentField = nullptr;
  ClearFieldIndex();
  FreeChildren();
  MarkFieldsChanged();
}

void TppCustomDataPipeline::CreateDefaultFields() {
  // FBuildingFields stops re-entry: the queries below can call RebuildWhenStale, which would
  // otherwise start this method again without end.
  if (FBuildingFields || !FAutoCreateFields || !FFieldsChanged || IsStreamingOrDestroying()) return;
  FBuildingFields = true;
  // Resets the flag on the early return and on an exception. The fields are still marked stale
  // then, so the next query tries again.
  TRestore<bool> building(FBuildingFields, false);
  FreeFields();
  std::vector<std::string> names;
  if (!GetFieldNames(names)) return;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& fieldName = names[i];
    TppDataType type = GetFieldDataType(fieldName);
    if (!SupportsDataType(type)) throw EInvalidPropertyError("DataType not supported by " + ClassName());
    auto* f = new TppField(ChildOwner());
    std::string name;
    GetUniqueChildName(f, name);
    f->SetName(name);
    f->SetFieldName(fieldName);
    f->SetFieldLength(GetFieldSize(fieldName));
    f->SetDisplayWidth(GetFieldDisplayWidth(fieldName));
    f->SetDataType(type);
    if (type == TppDataType::dtInteger || type == TppDataType::dtDouble || type == TppDataType::dtLongint)
      f->SetAlignment(TAlignment::taRightJustify);
    f->SetParent(this);
    f->SetFieldAlias(fieldName);
    // Blobs, memos, graphics and unknown types are offered neither for searching nor for sorting.
    bool plain = type != TppDataType::dtBLOB && type != TppDataType::dtMemo && type != TppDataType::dtGraphic &&
                 type != TppDataType::dtNotKnown;
    f->SetSearchable(plain);
    f->SetSortable(plain);
  }
  FFieldsChanged = false;
  // Reset before DataChange, because GetFieldForName answers null while the flag is set and a
  // listener may ask for fields.
  FBuildingFields = false;
  DataChange();
}

// --------------------------------------------------------------- children

void TppCustomDataPipeline::ClearFieldIndex() {
  FFieldsByName.Clear();
  FFieldsByAlias.Clear();
}

void TppCustomDataPipeline::Adopt(TppRelative* child) {
  TComponent* owner = ChildOwner();
  // Without a ChildOwner the child keeps the owner it has.
  if (owner && owner != child->Owner()) child->ChangeOwner(owner);
}

void TppCustomDataPipeline::AddChild(TppRelative* child) {
  Adopt(child);
  // Links stay out of the base list, so field counts and indexes do not include them. A new link
  // changes the set of keys, so the link state is cleared with it.
  if (auto* link = dynamic_cast<TppMasterFieldLink*>(child)) {
    FLinks.push_back(link);
    ClearLinkState();
  } else {
    TppDataPipeline::AddChild(child);
    ClearFieldIndex();
  }
  DataChange();
}

void TppCustomDataPipeline::InsertChild(int index, TppRelative* child) {
  Adopt(child);
  if (auto* link = dynamic_cast<TppMasterFieldLink*>(child)) {
    // An index out of range goes to the nearest end: with two links, 9 appends and -1 inserts at
    // the front.
    FLinks.insert(FLinks.begin() + std::clamp<int>(index, 0, static_cast<int>(FLinks.size())), link);
    ClearLinkState();
  } else {
    TppDataPipeline::InsertChild(index, child);
    ClearFieldIndex();
  }
  DataChange();
}

int TppCustomDataPipeline::IndexOfChild(const TppRelative* child) const {
  // A link's index counts within FLinks and a field's within the child list, so one of each can
  // have index 0.
  auto it = std::find(FLinks.begin(), FLinks.end(), child);
  if (it != FLinks.end()) return static_cast<int>(it - FLinks.begin());
  return TppDataPipeline::IndexOfChild(child);
}

int TppCustomDataPipeline::RemoveChild(TppRelative* child) {
  int index;
  // Found by address and not by dynamic_cast, which would fail for a link whose derived part is
  // already destroyed.
  auto it = std::find(FLinks.begin(), FLinks.end(), child);
  if (it != FLinks.end()) {
    index = static_cast<int>(it - FLinks.begin());
    FLinks.erase(it);
    ClearLinkState();
  } else {
    index = TppDataPipeline::RemoveChild(child);
    if (index < 0) return -1;
    // Otherwise SelectField would read the name of a field that may be deleted by then.
    if (child == FCurrentField) FCurrentField = nullptr;
    ClearFieldIndex();
  }
  DataChange();
  return index;
}

void TppCustomDataPipeline::GetStreamedChildren(const TGetChildProc& proc, TComponent*) {
  // Only the links are handed out here, not the fields.
  for (TppMasterFieldLink* link : FLinks) proc(link);
}

void TppCustomDataPipeline::GetUniqueChildName(const TComponent* child, std::string& name) const {
  // For a TppField in plOrders the base is plOrdersField, which is then made unique within the
  // owner, or within the pipeline when it has none.
  std::string base = Name() + ppClassNameWithoutTpp(child);
  name = ppGetUniqueName(Owner() ? Owner() : this, base, child);
}

// -------------------------------------------------------------------- links

TppMasterFieldLink* TppCustomDataPipeline::AddLink(TppDataPipeline* master, const std::string& masterFieldAlias,
                                                   const std::string& detailFieldAlias) {
  static const char* kNoMaster = "TppCustomDataPipeline.AddLink: Unable to create link, MasterDataPipeline is nil";
  if (!master) throw EDataError(kNoMaster);
  SetMasterDataPipeline(master);
  // The setter may not have accepted the master, so the result is checked before a link is
  // created.
  if (!MasterDataPipeline()) throw EDataError(kNoMaster);
  auto* link = new TppMasterFieldLink(nullptr);
  std::string name;
  GetUniqueChildName(link, name);
  link->SetName(name);
  link->SetParent(this);
  // Callers give aliases, but links keep field names, which CompareWithMaster passes to
  // GetFieldValue.
  link->SetDetailFieldName(GetFieldNameForAlias(detailFieldAlias));
  link->SetMasterFieldName(MasterDataPipeline()->GetFieldNameForAlias(masterFieldAlias));
  return link;
}

void TppCustomDataPipeline::FreeLinks() {
  // Links that are just being loaded must stay.
  if (InState(TComponentStateItem::csReading) || InState(TComponentStateItem::csLoading)) return;
  while (!FLinks.empty()) delete FLinks.back();
  ClearLinkState();
}

// Negative means the detail record lies before the master's key, positive beyond it, and 0 is a
// match. The answer is also 0 when nothing can be compared, for instance when one side is closed
// or the key arrays do not hold one entry per link.
int TppCustomDataPipeline::CompareWithMaster() {
  TppDataPipeline* master = MasterDataPipeline();
  if (!master || !GetActive() || !master->GetActive() || !DetailKeys || !MasterKeys || master->RecordNo == -1)
    return 0;
  const size_t links = FLinks.size();
  if (DetailKeys->size() != links || MasterKeys->size() != links) return 0;
  bool read = false;
  // Keys are read again only after the record number has changed; record number 0 is read every
  // time.
  if (RecordNo != CachedDetailRecordNo || RecordNo == 0) {
    CachedDetailRecordNo = RecordNo;
    // A pipeline with no records answers Null: read past the state.
    TRestore<TppRecordState> state(RecordState, RecordState);
    RecordState = TppRecordState();
    for (size_t i = 0; i < links; ++i) (*DetailKeys)[i] = GetFieldValue(FLinks[i]->DetailFieldName());
    read = true;
  }
  if (master->RecordNo != CachedMasterRecordNo || master->RecordNo == 0) {
    CachedMasterRecordNo = master->RecordNo;
    TRestore<TppRecordState> state(master->RecordState, master->RecordState);
    master->RecordState = TppRecordState();
    for (size_t i = 0; i < links; ++i) (*MasterKeys)[i] = master->GetFieldValue(FLinks[i]->MasterFieldName());
    read = true;
  }
  // While neither side has moved the last result holds, which keeps the repeated calls in the
  // walking loops cheap.
  if (read) CachedComparison = CompareLinkKeys();
  return CachedComparison;
}

int TppCustomDataPipeline::CompareKeyPair(int index, const Variant& d, const Variant& m) {
  const TppMasterFieldLink* link = FLinks[index];
  bool dNull = VarIsNullish(d), mNull = VarIsNullish(m);
  // Null comes before any value, and two nulls match.
  if (dNull || mNull) return dNull && mNull ? 0 : (dNull ? -1 : 1);
  TppGuidCollationType guids = link->GuidCollationType();
  // The GUID orders apply only when the detail field is a dtGUID; otherwise the keys go on to the
  // text or variant comparison.
  if ((guids == TppGuidCollationType::gcMSSQLServer || guids == TppGuidCollationType::gcGuid) &&
      GetFieldDataType(link->DetailFieldName()) == TppDataType::dtGUID) {
    TppGUID a = StringToGUID(VarToStr(d)), b = StringToGUID(VarToStr(m));
    return guids == TppGuidCollationType::gcMSSQLServer ? ppCompareGUIDsServerOrder(a, b) : ppCompareGUIDWords(a, b);
  }
  if (VarIsText(d) && VarIsText(m)) {
    const std::string a = d.AsString(), b = m.AsString();
    switch (link->CollationType()) {
      case TppCollationType::ctANSI:
        return Sign(link->IsCaseSensitive() ? AnsiCompareStr(a, b) : AnsiCompareText(a, b));
      case TppCollationType::ctASCII:
        return CompareAscii(a, b, link->IsCaseSensitive());
      // Falls to the variant comparison below, which does not look at IsCaseSensitive.
      case TppCollationType::ctVariant:
        break;
    }
    TVariantRelationship r = VarCompareValue(d, m);
    return r == TVariantRelationship::vrLessThan ? -1 : (r == TVariantRelationship::vrGreaterThan ? 1 : 0);
  }
  TVariantRelationship r = VarCompareValue(d, m);
  if (r == TVariantRelationship::vrEqual) return 0;
  // Values that differ but have no order count as greater, so they do not pass for a match.
  return r == TVariantRelationship::vrLessThan ? -1 : 1;
}

int TppCustomDataPipeline::CompareLinkKeys() {
  TppDataPipeline* master = MasterDataPipeline();
  if (!master || !GetActive() || !master->GetActive() || !DetailKeys || !MasterKeys) return 0;
  int result = 0;
  // The first link that differs decides, as in a sort by several columns.
  for (size_t i = 0; i < FLinks.size() && result == 0; ++i) {
    result = CompareKeyPair(static_cast<int>(i), (*DetailKeys)[i], (*MasterKeys)[i]);
    // In a descending sort the larger key comes first, so the sign is turned: detail 7 against
    // master 5 gives 1, then -1, and the walk goes forward to the 5.
    if (result != 0 && FLinks[i]->DetailSortOrder() == TppSortOrderType::soDescending) result = -result;
  }
  return result;
}

void TppCustomDataPipeline::GotoFirstLinked() {
  // Not ready also means that a move is under way, so a nested call does nothing.
  if (!LinkStateReady) return;
  LinkStateReady = false;
  // A failing move must not leave the link state stuck: it is ready again
  // whichever way this ends.
  TRestore<bool> ready(LinkStateReady, true);
  TppDataPipeline* master = MasterDataPipeline();
  int32_t m = master->RecordNo;
  if (!master->NoRecords()) {
    int32_t begin;
    if (RangeIndex() && RangeIndex()->GetRangeBegin(m, begin)) {
      // Moves are relative: a begin of 12 seen from record 40 is a step of -28.
      MoveByStep(begin - RecordNo);
    } else if (!(RangeIndex() && RangeIndex()->IsEmpty(m))) {
      // Before the key, walk forward until it is reached. Otherwise walk back past it and step
      // forward once: with detail keys 3, 5, 5, 7, master 5 and a start on the second 5, the walk
      // stops on 3 and the step lands on the first 5.
      if (CompareWithMaster() < 0) {
        while (!GetDataEOF() && CompareWithMaster() < 0) MoveByStep(1);
      } else {
        while (!GetDataBOF() && CompareWithMaster() >= 0) MoveByStep(-1);
        if (CompareWithMaster() < 0) MoveByStep(1);
        // Still beyond the key means no match: with keys 3 and 7 and master 5, the step before
        // lands on 7 and this one returns to 3.
        if (CompareWithMaster() > 0) MoveByStep(-1);
      }
      if (RangeIndex()) {
        if (CompareWithMaster() != 0) {
          // Remembers the failed search, so the next visit to this master does not walk again.
          RangeIndex()->SetEmpty(m);
        } else {
          RangeIndex()->SetRangeBegin(m, RecordNo);
        }
      }
    }
  }
  // The ways through the range index have compared nothing yet, so the match is tested here for
  // all of them.
  NoLinkMatch = CompareWithMaster() != 0 || master->NoRecords();
  if (NoLinkMatch) UpdateRecordState();
  // Ready again before the notice goes out, so a receiver does not meet a locked pipeline.
  LinkStateReady = true;
  DoRecordPositionChange();
}

void TppCustomDataPipeline::GotoLastLinked() {
  LinkStateReady = false;
  TRestore<bool> ready(LinkStateReady, true);
  TppDataPipeline* master = MasterDataPipeline();
  int32_t m = master->RecordNo;
  if (!master->NoRecords()) {
    int32_t end;
    if (RangeIndex() && RangeIndex()->GetRangeEnd(m, end)) {
      MoveByStep(end - RecordNo);
    } else if (!(RangeIndex() && RangeIndex()->IsEmpty(m))) {
      // The mirror of the search for the first record: with keys 3, 5, 5, 7 and master 5, a start
      // on 3 walks to 7 and steps back to the second 5. With only 3 and 7 it goes 7, 3, 7 and the
      // range is stored as empty.
      if (CompareWithMaster() > 0) {
        while (!GetDataBOF() && CompareWithMaster() > 0) MoveByStep(-1);
      } else {
        while (!GetDataEOF() && CompareWithMaster() <= 0) MoveByStep(1);
        if (CompareWithMaster() > 0) MoveByStep(-1);
        if (CompareWithMaster() < 0) MoveByStep(1);
      }
      if (RangeIndex()) {
        if (CompareWithMaster() != 0) {
          RangeIndex()->SetEmpty(m);
        } else {
          RangeIndex()->SetRangeEnd(m, RecordNo);
        }
      }
    }
  }
  NoLinkMatch = CompareWithMaster() != 0 || master->NoRecords();
  if (NoLinkMatch) UpdateRecordState();
  LinkStateReady = true;
  // Without a match no position change is reported, whereas GotoFirstLinked reports in both cases.
  if (!NoLinkMatch) DoRecordPositionChange();
}

void TppCustomDataPipeline::MoveByLinked(int count) {
  TppDataPipeline* master = MasterDataPipeline();
  // The sign of count selects the loop, so at most one of the two runs.
  for (int i = 0; i < count && !Eof(); ++i) {
    MoveByStep(1);
    // When the data itself has ended, the current record is the last of the range; otherwise the
    // step has gone one record too far. Moving from 15 to a foreign record 16 stores 15 as the
    // end.
    if (RangeIndex() && Eof()) RangeIndex()->SetRangeEnd(master->RecordNo, GetDataEOF() ? RecordNo : RecordNo - 1);
  }
  for (int i = 0; i > count && !Bof(); --i) {
    MoveByStep(-1);
    if (RangeIndex() && Bof())
      RangeIndex()->SetRangeBegin(master->RecordNo, GetDataBOF() ? RecordNo : RecordNo + 1);
  }
}

void TppCustomDataPipeline::DoMasterRecordPositionChange() {
  TppDataPipeline::DoMasterRecordPositionChange();
  if (IsLinked() && GetActive()) {
    // The state left by the previous master must go before First runs, or it would carry over to
    // the new one.
    RecordState = TppRecordState();
    NoLinkMatch = false;
    First();
  } else if (MasterDataPipeline() && GetActive()) {
    // With a master but no active linking the position stays, and only the record state is brought
    // up to date.
    UpdateRecordState();
  }
}
