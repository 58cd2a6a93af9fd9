/*
 * Walks a report through a range of data records and tells listeners about each stage. First,
 * Next, Prior and Last work on a logical range whose ends and direction come from the range
 * settings. They use the plain cursor methods for an unlinked pipeline and the Linked variants for
 * one tied to a master. Bof and Eof then decide the record state that UpdateRecordState stores.
 * InitTraversal resets the counters and link state that these tests read, and builds the detail
 * list used to skip records without details.
 */
#include "report/data/ppDataPipeline.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/Filer.h"
#include "platform/core/SysUtils.h"
#include "report/data/ppCustomDataPipeline.h"
#include "report/model/ppHReaderUtils.h"
#include "report/model/ppUtils.h"

IMPLEMENT_CLASSINFO(TppDataPipeline, (TClassInfo::Define<TppDataPipeline, TppRelative>("TppDataPipeline")))

TppDataPipeline::TppDataPipeline(TComponent* owner) : TppRelative(owner) {
  EventMask().Include(TppEventID::evOnRecordPositionChange);
}

TppDataPipeline::~TppDataPipeline() { Destroying(); }

bool TppDataPipeline::IsStreamingOrDestroying() const {
  return InState(TComponentStateItem::csReading) || InState(TComponentStateItem::csLoading) ||
         InState(TComponentStateItem::csDestroying);
}

// The pipeline's own handler runs before the event goes out to the registered listeners.
void TppDataPipeline::Fire(const TNotifyEvent& event, TppEventID eventID) {
  if (event) event(this);
  SendEventNotify(this, eventID, nullptr);
}

// ------------------------------------------------------------------ setters

void TppDataPipeline::SetMoveBy(int32_t value) {
  FMoveBy = value;
  DataChange();
}

// While the component is being read or loaded the direction is not derived, because
// UpdateMoveDirection would overwrite a stored step size.
void TppDataPipeline::SetRangeBegin(TppRangeBeginType value) {
  FRangeBegin = value;
  if (!InState(TComponentStateItem::csReading) && !InState(TComponentStateItem::csLoading)) UpdateMoveDirection();
}

void TppDataPipeline::SetRangeEnd(TppRangeEndType value) {
  FRangeEnd = value;
  if (!InState(TComponentStateItem::csReading) && !InState(TComponentStateItem::csLoading)) UpdateMoveDirection();
}

void TppDataPipeline::UpdateMoveDirection() {
  // A range runs backward when it ends at the first record, or starts at the last and does not
  // also end there. Last record with a count gives -1, while last record to last record gives 1. A
  // larger step set earlier through SetMoveBy, such as 5, is replaced.
  bool backward = FRangeEnd == TppRangeEndType::reFirstRecord ||
                  (FRangeBegin == TppRangeBeginType::rbLastRecord && FRangeEnd != TppRangeEndType::reLastRecord);
  FMoveBy = backward ? -1 : 1;
  DataChange();
}

void TppDataPipeline::SetRangeEndCount(int32_t value) {
  FRangeEndCount = value;
  DataChange();
}

void TppDataPipeline::SetSkipWhenNoRecords(bool value) {
  FSkipWhenNoRecords = value;
  DataChange();
}

// The walk starts at this pipeline's master, so the pipeline itself is not tested.
// SetMasterDataPipeline relies on this to keep the chain free of loops.
bool TppDataPipeline::IsInMasterChain(const TppDataPipeline* pipeline) const {
  // A chain that loops back on itself is never built, but stay finite anyway.
  int guard = 0;
  for (const TppDataPipeline* p = FMasterDataPipeline; p && guard < 10000; p = p->FMasterDataPipeline, ++guard)
    if (p == pipeline) return true;
  return false;
}

void TppDataPipeline::SetMasterDataPipeline(TppDataPipeline* value) {
  if (value == this || value == FMasterDataPipeline) return;
  // If A is already the master of B, making B the master of A is silently ignored.
  if (value && value->IsInMasterChain(this)) return;
  if (FMasterDataPipeline) {
    // The links go before the master changes, since they were made for the old one.
    FreeLinks();
    FMasterDataPipeline->RemoveEventNotify(this);
  }
  FMasterDataPipeline = value;
  if (FMasterDataPipeline) FMasterDataPipeline->AddEventNotify(this);
}

// The name read from the stream is looked up only here, when the list of pipelines is at hand. A
// master that is already set wins over the pending name.
void TppDataPipeline::ResolveMasterDataPipeline(const TppDataPipelineList& pipelines) {
  if (!FMasterDataPipeline && !PendingMasterName.empty())
    SetMasterDataPipeline(pipelines.GetDataPipelineForName(PendingMasterName));
}

// ---------------------------------------------------------------- streaming

void TppDataPipeline::ReadState(TReader& reader) {
  const std::string master = TppHReaderUtils::ReadIdentProperty(reader, "MasterDataPipeline");
  if (!master.empty()) PendingMasterName = master;
  SetDataView(dynamic_cast<TppRelative*>(reader.Parent()));
  TppRelative::ReadState(reader);
}

void TppDataPipeline::DefineProperties(TFiler& filer) {
  TppRelative::DefineProperties(filer);
  // Only the master's name is stored. The writer may dereference the master because the last
  // argument enables writing only when there is one.
  filer.DefineProperty(
      "MasterDataPipelineName", [this](TReader& reader) { PendingMasterName = reader.ReadString(); },
      [this](TWriter& writer) { writer.WriteString(FMasterDataPipeline->Name()); }, FMasterDataPipeline != nullptr);
  // Old templates named their close and open handlers; they become AfterClose and AfterOpen.
  auto legacyHandler = [](TNotifyEvent& target) {
    return [&target](TReader& reader) {
      std::string name = reader.ReadIdent();
      TMethod method;
      // The root's own method table is tried first, then the reader's OnFindMethod hook. If
      // neither knows the name, the target handler keeps its value.
      if (TComponent* root = reader.Root()) {
        if (const TMethodEntry* entry = root->ClassType().FindMethod(name)) {
          method = entry->Method;
          method.Data = root;
        }
      }
      bool error = false;
      if (!method.Assigned() && reader.OnFindMethod) reader.OnFindMethod(reader, name, method, error);
      if (method.Assigned()) target = TNotifyEvent::FromMethod(method);
    };
  };
  // These two have no writer and are flagged as not to be stored, so they are read but not written
  // back.
  filer.DefineProperty("OnClose", legacyHandler(AfterClose), {}, false);
  filer.DefineProperty("OnOpen", legacyHandler(AfterOpen), {}, false);
}

// ------------------------------------------------------------ open and close

void TppDataPipeline::Open() {
  DoBeforeOpen();
  OpenData();
  // The state is taken from the cursor, so it must follow OpenData and come before the AfterOpen
  // handlers that may look at it.
  UpdateRecordState();
  DoAfterOpen();
}

void TppDataPipeline::Close() {
  DoBeforeClose();
  CloseData();
  // The old record flags are dropped even if DataChange returns early. Listeners hear of the
  // change before AfterClose fires.
  RecordState = TppRecordState();
  DataChange();
  DoAfterClose();
}

void TppDataPipeline::DoBeforeOpen() { Fire(BeforeOpen, TppEventID::evBeforeOpen); }
void TppDataPipeline::DoAfterOpen() { Fire(AfterOpen, TppEventID::evAfterOpen); }
void TppDataPipeline::DoBeforeClose() { Fire(BeforeClose, TppEventID::evBeforeClose); }
void TppDataPipeline::DoAfterClose() { Fire(AfterClose, TppEventID::evAfterClose); }

TObject* TppDataPipeline::GetSQL() const {
  TppRelative* view = GetDataView();
  if (!view || !ppHasProperty(view, "SQL")) return nullptr;
  return ppGetObjectPropValue(view, "SQL");
}

// The class is looked up by its registered name, so this code needs no link to it. If it is not
// registered, or the parent is of another kind, the result is null.
TppRelative* TppDataPipeline::GetDataView() const {
  const TClassInfo* viewClass = GetClass("TdaDataView");
  TppRelative* parent = Parent();
  return viewClass && parent && parent->InheritsFrom(*viewClass) ? parent : nullptr;
}

// Null or a parent of another class is ignored, so this method cannot detach a pipeline from its
// view.
void TppDataPipeline::SetDataView(TppRelative* dataView) {
  const TClassInfo* viewClass = GetClass("TdaDataView");
  if (dataView && viewClass && dataView->InheritsFrom(*viewClass)) SetParent(dataView);
}

// ------------------------------------------------------------------ moving

void TppDataPipeline::MoveByStep(int count) {
  // While Moving is set, DataChange does nothing, so listeners get one notice for the whole step
  // instead of one for each cursor movement.
  Moving = true;
  auto finish = [this] {
    Moving = false;
    DataChange();
    DoRecordPositionChange();
  };
  try {
    if (count == 0 && RecordNo == 0) GotoFirst();
    int moved = std::abs(MoveData(count));
    bool forward = count > 0;
    // RecordNo counts along the range, not along the data. With a step of -1, Next passes -1 and
    // one record moved raises RecordNo by 1, while Prior passes 1 and lowers it by 1.
    if (FMoveBy < 0) forward = !forward;
    RecordNo += forward ? moved : -moved;
  } catch (...) {
    // Moving must be reset on failure too, or later data changes would stay silent.
    finish();
    throw;
  }
  finish();
}

// Moves like Next but leaves TraversalCount alone and fires no OnNext, so skipped records do not
// use up a counted range.
void TppDataPipeline::StepForward() {
  if (!IsOneRecordRange()) {
    if (IsLinked()) {
      MoveByLinked(FMoveBy);
    } else {
      MoveByStep(FMoveBy);
    }
  }
  UpdateRecordState();
}

void TppDataPipeline::StepBackward() {
  if (!IsOneRecordRange()) {
    if (IsLinked()) {
      MoveByLinked(-FMoveBy);
    } else {
      MoveByStep(-FMoveBy);
    }
  }
  UpdateRecordState();
}

// Passes over records whose details are all empty, stopping at the end of the range. Without an
// active detail list HasDetailRecords is true at once and nothing moves.
void TppDataPipeline::SkipForwardToDetails() {
  while (!HasDetailRecords()) {
    if (Eof()) return;
    StepForward();
    // Eof reads this flag for a range that ends at the current record. Where StepForward does not
    // move the cursor, it is what ends the loop.
    DataTraversed = true;
  }
}

void TppDataPipeline::SkipBackwardToDetails() {
  while (!HasDetailRecords()) {
    if (Bof()) return;
    StepBackward();
  }
}

// Goes to the first record in data order, whatever the direction. Last also comes here when the
// range ends at the first record.
void TppDataPipeline::GotoRangeFirst() {
  if (IsLinked()) {
    GotoFirstLinked();
  } else {
    GotoFirst();
  }
  SkipForwardToDetails();
}

void TppDataPipeline::GotoRangeLast() {
  if (IsLinked()) {
    GotoLastLinked();
  } else {
    GotoLast();
  }
  SkipBackwardToDetails();
}

void TppDataPipeline::First() {
  DataTraversed = false;
  TraversalCount = 0;
  // A linked pipeline keeps its RecordNo, because the range index compares it with the record
  // numbers at the ends of the master's group.
  if (!IsLinked()) RecordNo = 0;
  if (NoRecords()) return;
  switch (FRangeBegin) {
    case TppRangeBeginType::rbFirstRecord:
      GotoRangeFirst();
      break;
    case TppRangeBeginType::rbLastRecord:
      GotoRangeLast();
      break;
    case TppRangeBeginType::rbCurrentRecord:
      // A range from the current record starts where the bookmark was taken. Without a bookmark
      // the cursor stays where it is.
      if (StartBookmark) GotoBookmark(StartBookmark);
      break;
  }
  if (!IsLinked()) {
    // Being at the end straight after positioning means there is no data or that skipping found no
    // record with details.
    if (Eof()) {
      RecordState.Include(TppRecordStateType::NoRecords);
    } else {
      UpdateRecordState();
      // Added by hand because Bof may be false here: if skipping stopped at the third record, that
      // one is still the first of the traversal.
      RecordState.Include(TppRecordStateType::FirstRecord);
    }
  } else if (!NoRecords()) {
    RecordState.Include(HasDetailRecords() ? TppRecordStateType::FirstRecord : TppRecordStateType::NoRecords);
  }
  Fire(OnFirst, TppEventID::evOnFirst);
}

void TppDataPipeline::Next() {
  // At the end of the range the cursor stays put, but the count still rises and OnNext still
  // fires.
  if (!Eof() && !IsOneRecordRange()) {
    if (IsLinked()) {
      MoveByLinked(FMoveBy);
    } else {
      MoveByStep(FMoveBy);
    }
  }
  // The flag and the count must change before the calls below, since Eof reads both. With a count
  // of 3, records are visited at counts 0, 1 and 2, and the third Next makes Eof true.
  DataTraversed = true;
  ++TraversalCount;
  SkipForwardToDetails();
  UpdateRecordState();
  Fire(OnNext, TppEventID::evOnNext);
}

void TppDataPipeline::Prior() {
  if (!Bof() && !IsOneRecordRange()) {
    if (IsLinked()) {
      MoveByLinked(-FMoveBy);
    } else {
      MoveByStep(-FMoveBy);
    }
  }
  // The count drops even when the cursor could not move back.
  --TraversalCount;
  SkipBackwardToDetails();
  UpdateRecordState();
  Fire(OnPrior, TppEventID::evOnPrior);
}

void TppDataPipeline::Last() {
  // Restores the number that Eof saved when the range end was first reached, as jumping to the end
  // does not count the records passed.
  if (!IsLinked() && EndRecordNo > 0) RecordNo = EndRecordNo;
  if (NoRecords()) return;
  switch (FRangeEnd) {
    case TppRangeEndType::reFirstRecord:
      GotoRangeFirst();
      break;
    case TppRangeEndType::reLastRecord:
      GotoRangeLast();
      break;
    case TppRangeEndType::reCurrentRecord:
      if (StartBookmark) GotoBookmark(StartBookmark);
      break;
    case TppRangeEndType::reCount:
      // A counted end has no fixed position, so it is reached by walking: a count of 3 takes three
      // Next calls, which fire OnFirst and OnNext on the way. The loop ends even if data runs out,
      // because Next raises the count regardless.
      First();
      while (TraversalCount < FRangeEndCount) Next();
      break;
  }
  UpdateRecordState();
  RecordState.Include(TppRecordStateType::LastRecord);
  Fire(OnLast, TppEventID::evOnLast);
}

// --------------------------------------------------------------- range ends

int TppDataPipeline::CompareWithStart() {
  // The result is negative before the start bookmark, zero on it and positive after it, in data
  // order. The temporary bookmark has to be freed here.
  TppBookmark current = GetBookmark();
  int result = CompareBookmarks(current, StartBookmark);
  FreeBookmark(current);
  return result;
}

// Tests the start of the range, not of the data: for a range that begins at the last record, the
// data's end is the start.
bool TppDataPipeline::Bof() {
  if (IsLinked()) {
    if (NoLinkMatch) return true;
    switch (FRangeBegin) {
      case TppRangeBeginType::rbFirstRecord: return IsBeforeLinkRange();
      case TppRangeBeginType::rbLastRecord: return IsAfterLinkRange();
      case TppRangeBeginType::rbCurrentRecord: return !DataTraversed;
    }
    return false;
  }
  switch (FRangeBegin) {
    case TppRangeBeginType::rbFirstRecord: return GetDataBOF();
    case TppRangeBeginType::rbLastRecord: return GetDataEOF();
    case TppRangeBeginType::rbCurrentRecord: {
      if (DataTraversed) return false;
      // A one-record range is at its start until it has been traversed. Otherwise the position is
      // compared with the bookmark in the direction of movement.
      if (FRangeEnd == TppRangeEndType::reCurrentRecord || GetDataBOF()) return true;
      int cmp = CompareWithStart();
      return FMoveBy > 0 ? cmp <= 0 : cmp >= 0;
    }
  }
  return false;
}

bool TppDataPipeline::Eof() {
  bool result = false;
  bool linked = IsLinked();
  if (linked) {
    if (NoLinkMatch) return true;
    switch (FRangeEnd) {
      case TppRangeEndType::reFirstRecord: result = IsBeforeLinkRange(); break;
      case TppRangeEndType::reLastRecord: result = IsAfterLinkRange(); break;
      // One Next uses up a linked range that ends at the current record.
      case TppRangeEndType::reCurrentRecord: result = TraversalCount == 1; break;
      case TppRangeEndType::reCount:
        result = TraversalCount >= FRangeEndCount || (FMoveBy > 0 && IsAfterLinkRange()) ||
                 (FMoveBy < 0 && IsBeforeLinkRange());
        break;
    }
    return result;
  }
  switch (FRangeEnd) {
    case TppRangeEndType::reFirstRecord: result = GetDataBOF(); break;
    case TppRangeEndType::reLastRecord: result = GetDataEOF(); break;
    case TppRangeEndType::reCurrentRecord: {
      bool dataEOF = GetDataEOF();
      // Both ends at once means an empty dataset, which is finished from the outset. Otherwise the
      // current record is done once it has been traversed.
      result = dataEOF && GetDataBOF() ? true : DataTraversed;
      // A range that starts elsewhere and ends at the current record must still include that
      // record. Going forward with the bookmark on record 4, the comparison gives 0 there and the
      // range ends only at record 5.
      if (DataTraversed && FRangeBegin != TppRangeBeginType::rbCurrentRecord && !dataEOF) {
        int cmp = CompareWithStart();
        result = FMoveBy > 0 ? cmp > 0 : cmp < 0;
      }
      break;
    }
    case TppRangeEndType::reCount:
      result = TraversalCount >= FRangeEndCount || (FMoveBy > 0 && GetDataEOF()) || (FMoveBy < 0 && GetDataBOF());
      break;
  }
  // Only the first arrival at the end is remembered, for Last to use. InitTraversal sets it back
  // to -1, and linked pipelines have returned earlier.
  if (result && EndRecordNo < 0) EndRecordNo = RecordNo;
  return result;
}

bool TppDataPipeline::IsBeforeLinkRange() {
  TppDataPipeline* master = FMasterDataPipeline;
  // With no master record, both this and IsAfterLinkRange are true, so the detail counts as empty.
  if (!master || master->NoRecords()) return true;
  int32_t begin;
  // A known range start is compared by record number, so with a start of 5, record 4 lies before
  // the range. Otherwise the link keys are compared with the master's.
  if (FRangeIndex && FRangeIndex->GetRangeBegin(master->RecordNo, begin))
    return GetDataBOF() || NoLinkMatch || RecordNo < begin;
  return GetDataBOF() || NoLinkMatch || CompareWithMaster() < 0;
}

bool TppDataPipeline::IsAfterLinkRange() {
  TppDataPipeline* master = FMasterDataPipeline;
  if (!master || master->NoRecords()) return true;
  int32_t end;
  if (FRangeIndex && FRangeIndex->GetRangeEnd(master->RecordNo, end))
    return GetDataEOF() || NoLinkMatch || RecordNo > end;
  return GetDataEOF() || NoLinkMatch || CompareWithMaster() > 0;
}

// Both ends at once means no records, and a record in the middle carries no flag. A closed
// pipeline ends up with no flags at all, not with NoRecords.
void TppDataPipeline::UpdateRecordState() {
  RecordState = TppRecordState();
  if (InState(TComponentStateItem::csDestroying) || !GetActive()) return;
  bool b = Bof();
  bool e = Eof();
  if (b && e) {
    RecordState.Include(TppRecordStateType::NoRecords);
  } else if (b) {
    RecordState.Include(TppRecordStateType::FirstRecord);
  } else if (e) {
    RecordState.Include(TppRecordStateType::LastRecord);
  }
}

void TppDataPipeline::SetRecordNo(int32_t value) {
  // A linked pipeline on its last record keeps its number.
  if (IsLinked() && LastRecord()) return;
  RecordNo = value;
}

// ------------------------------------------------------------ notifications

void TppDataPipeline::DataChange() {
  if (IsStreamingOrDestroying() || FreeingChildren() || IsBuildingFields() || Moving) return;
  // The state is refreshed first so that listeners and the handler, which runs last, see current
  // flags.
  UpdateRecordState();
  SendNotify(this, TppOperationType::opDataChanged);
  SendEventNotify(this, TppEventID::evOnDataChange, nullptr);
  if (OnDataChange) OnDataChange(this);
}

void TppDataPipeline::DataSetStateChanged() {
  // Unlike DataChange, this is not held back by Moving and does not touch the record state.
  if (IsStreamingOrDestroying() || FreeingChildren() || IsBuildingFields()) return;
  SendNotify(this, TppOperationType::opDataSetStateChanged);
  SendEventNotify(this, TppEventID::evDataSetStateChange, nullptr);
}

void TppDataPipeline::DoTraversal() { Fire(OnTraversal, TppEventID::evOnTraversal); }

void TppDataPipeline::DoGotoBookmark() {
  Fire(OnGotoBookmark, TppEventID::evOnGotoBookmark);
  DoRecordPositionChange();
}

void TppDataPipeline::DoRecordPositionChange() {
  // InitLinkState moves the cursor before the link data is ready, so position events of a linked
  // pipeline are held back until then.
  if (IsLinked() && !LinkStateReady) return;
  Fire(OnRecordPositionChange, TppEventID::evOnRecordPositionChange);
}

void TppDataPipeline::DoMasterRecordPositionChange() {
  Fire(OnMasterRecordPositionChange, TppEventID::evOnMasterRecordPositionChange);
}

void TppDataPipeline::Notify(TppCommunicator* sender, TppOperationType operation) {
  TppRelative::Notify(sender, operation);
  if (operation != TppOperationType::opDestroyed) return;
  if (sender == FMasterDataPipeline) {
    // The pointer is cleared first, as the master is going away and must not be called again.
    FMasterDataPipeline = nullptr;
    FreeLinks();
  }
  if (FDetailPipelines) {
    auto& list = *FDetailPipelines;
    // A destroyed detail must leave the list, which HasDetailRecords would otherwise follow to a
    // dead object.
    list.erase(std::remove(list.begin(), list.end(), sender), list.end());
  }
}

void TppDataPipeline::EventNotify(TppCommunicator* sender, TppEventID eventID, TraParamList* params) {
  TppRelative::EventNotify(sender, eventID, params);
  // The last test keeps a null sender from matching a missing master.
  if (eventID == TppEventID::evOnRecordPositionChange && sender == FMasterDataPipeline && sender)
    DoMasterRecordPositionChange();
}

// ------------------------------------------------------ traversal and details

void TppDataPipeline::InitTraversal(const std::vector<TppDataPipeline*>& pipelines) {
  InitLinkState();
  DataTraversed = false;
  EndRecordNo = -1;
  DetailCheckActive = false;
  if (FDetailPipelines) {
    FDetailPipelines->clear();
  } else {
    FDetailPipelines = std::make_unique<std::vector<TppDataPipeline*>>();
  }
  BuildDetailList(pipelines);
  auto& details = *FDetailPipelines;
  // One detail that does not ask for skipping turns it off for all: with two details and one such,
  // master records without details are kept.
  if (std::any_of(details.begin(), details.end(), [](TppDataPipeline* d) { return !d->SkipWhenNoRecords(); }))
    details.clear();
  if (details.empty()) {
    FDetailPipelines.reset();
  } else {
    DetailCheckActive = true;
  }
}

void TppDataPipeline::BuildDetailList(const std::vector<TppDataPipeline*>& pipelines) {
  if (!FDetailPipelines) FDetailPipelines = std::make_unique<std::vector<TppDataPipeline*>>();
  FDetailPipelines->clear();
  for (TppDataPipeline* p : pipelines) {
    // Only direct details are listed; a detail of a detail is left out.
    if (p == this || p->MasterDataPipeline() != this) continue;
    AddReference(p);
    FDetailPipelines->push_back(p);
  }
}

bool TppDataPipeline::HasDetailRecords() {
  if (!FDetailPipelines || !DetailCheckActive) return true;
  // An unlinked detail only needs records. A linked one must also have its current record match
  // this pipeline's link keys.
  for (TppDataPipeline* detail : *FDetailPipelines)
    if (!detail->NoRecords() && (!detail->IsLinked() || detail->CompareWithMaster() == 0)) return true;
  return false;
}

void TppDataPipeline::InitLinkState() {
  LinkStateReady = false;
  if (IsLinked()) {
    // The cursor must be on the first record for RecordNo 0 to be true.
    if (GetActive()) GotoFirst();
    RecordNo = 0;
    NoLinkMatch = false;
    // -1 matches no real record number, so keys cached for an earlier pass are not reused.
    CachedDetailRecordNo = CachedMasterRecordNo = -1;
    DetailKeys = std::vector<Variant>(GetLinkCount());
    MasterKeys = std::vector<Variant>(GetLinkCount());
    if (FRangeIndex) {
      FRangeIndex->Clear();
    } else {
      FRangeIndex = std::make_unique<TppLinkRangeIndex>();
    }
  }
  LinkStateReady = true;
}

void TppDataPipeline::ClearLinkState() {
  // The number is reset for unlinked pipelines too, while the key and range data exist only for
  // linked ones.
  RecordNo = -1;
  LinkStateReady = false;
  if (IsLinked()) {
    NoLinkMatch = false;
    CachedDetailRecordNo = CachedMasterRecordNo = -1;
    DetailKeys.reset();
    MasterKeys.reset();
    FRangeIndex.reset();
  }
}

// ------------------------------------------------------------------ fields

int TppDataPipeline::GetFieldIndex(const std::string& fieldName) {
  // Names are compared without regard to case. The result is -1 when the names cannot be read or
  // none matches.
  std::vector<std::string> names;
  if (!GetFieldNames(names)) return -1;
  for (size_t i = 0; i < names.size(); ++i)
    if (SameText(names[i], fieldName)) return static_cast<int>(i);
  return -1;
}

Variant TppDataPipeline::FieldValues(const std::string& alias) {
  std::string name = GetFieldNameForAlias(alias);
  Variant value = GetFieldValue(name);
  // A null or empty value is replaced by a zero, false or empty string to suit the field type. A
  // null date comes back as integer 0, while types not listed below return the null or empty value
  // itself.
  if (!value.IsNull() && !value.IsEmpty()) return value;
  switch (GetFieldDataType(name)) {
    case TppDataType::dtBoolean:
      return Variant(false);
    case TppDataType::dtDate:
    case TppDataType::dtTime:
    case TppDataType::dtDateTime:
    case TppDataType::dtInteger:
    case TppDataType::dtSingle:
    case TppDataType::dtDouble:
    case TppDataType::dtExtended:
    case TppDataType::dtCurrency:
    case TppDataType::dtLongint:
      return Variant(int32_t{0});
    case TppDataType::dtChar:
    case TppDataType::dtString:
    case TppDataType::dtMemo:
      return Variant(std::string());
    default:
      return value;
  }
}
