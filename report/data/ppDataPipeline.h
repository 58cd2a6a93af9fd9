/*
 * Fixes the interface through which report code walks the records of a source it does not know.
 * The plain methods, such as Open, First, Next and Eof, are the entry points for callers, while a
 * derived class supplies the source through the pure virtual ones, such as OpenData, MoveData and
 * GetDataEOF. Position, record flags and link caches are public fields, so code that moves the
 * data has to keep them in step with it. Fields and master links appear here only as pointers
 * handed out by the derived class.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Variant.h"
#include "platform/db/DB.h"
#include "platform/db/DBUtils.h"
#include "report/data/ppDataType.h"
#include "report/model/ppRelative.h"

// Forward declarations are enough, as these types are used here only through pointers and
// references. ppField.h does the same with TppDataPipeline, which keeps the two headers from
// including each other.
class TppField;
class TppMasterFieldLink;
class TppLinkRangeIndex;
class TppDataPipelineList;

PUBLISHED_ENUM(TppRangeBeginType, rbFirstRecord, rbLastRecord, rbCurrentRecord);
PUBLISHED_ENUM(TppRangeEndType, reFirstRecord, reLastRecord, reCurrentRecord, reCount);
// The values are flags of a set and not alternatives: FirstRecord and LastRecord can be present
// together.
PUBLISHED_ENUM(TppRecordStateType, FirstRecord, LastRecord, NoRecords);
using TppRecordState = TSet<TppRecordStateType>;

// A position in a pipeline's data: an opaque handle that fits an integer, 0 none.
using TppBookmark = int64_t;

using TppGUID = TGUID;

// The abstract data pipeline: traversal of a record range, record state,
// bookmarks, the open/close protocol, skipping of masters without detail
// records and the link state of a detail. Where records come from is left
// to TppCustomDataPipeline and TppDBPipeline.
class TppDataPipeline : public TppRelative {
  DECLARE_CLASSINFO()
public:
  explicit TppDataPipeline(TComponent* owner = nullptr);
  // Has to be defined where TppLinkRangeIndex is a complete type, because destroying FRangeIndex
  // deletes one.
  ~TppDataPipeline() override;

  // --- properties
  int32_t MoveBy() const { return FMoveBy; }
  void SetMoveBy(int32_t value);
  TppRangeBeginType RangeBegin() const { return FRangeBegin; }
  void SetRangeBegin(TppRangeBeginType value);
  TppRangeEndType RangeEnd() const { return FRangeEnd; }
  void SetRangeEnd(TppRangeEndType value);
  int32_t RangeEndCount() const { return FRangeEndCount; }
  void SetRangeEndCount(int32_t value);
  bool SkipWhenNoRecords() const { return FSkipWhenNoRecords; }
  void SetSkipWhenNoRecords(bool value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool value) { FVisible = value; }
  TppDataPipeline* MasterDataPipeline() const { return FMasterDataPipeline; }
  void SetMasterDataPipeline(TppDataPipeline* value);
  const std::string& MasterFieldLinks() const { return FMasterFieldLinks; }
  // Stores the text and nothing more; link objects are added by AddLink and dropped by FreeLinks.
  void SetMasterFieldLinks(const std::string& value) { FMasterFieldLinks = value; }

  TNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TNotifyEvent OnRecordPositionChange, OnMasterRecordPositionChange, OnTraversal, OnGotoBookmark;
  TNotifyEvent OnDataChange, OnFirst, OnNext, OnPrior, OnLast;

  // --- traversal state (the engine saves and restores positions through it)
  TppRecordState RecordState;
  int32_t TraversalCount = 0;
  bool DataTraversed = false;
  int32_t RecordNo = 0;
  TppBookmark StartBookmark = 0;
  // Starts at -1 while RecordNo starts at 0, so on a new pipeline the two do not match by
  // accident.
  int32_t EndRecordNo = -1;
  bool DetailCheckActive = false;
  bool Moving = false;
  // --- link state
  bool LinkStateReady = false;
  bool NoLinkMatch = false;
  // An absent value differs from an empty vector: the first means that no keys are held, the
  // second that a key list of length zero is.
  std::optional<std::vector<Variant>> DetailKeys;
  std::optional<std::vector<Variant>> MasterKeys;
  // Both cached record numbers start at -1, which the initial RecordNo of 0 does not equal.
  // CachedComparison starts at 0, an ordinary integer result, so it cannot show by itself whether
  // the cache is filled.
  int32_t CachedDetailRecordNo = -1;
  int32_t CachedMasterRecordNo = -1;
  int32_t CachedComparison = 0;
  std::string PendingMasterName;

  // Null until a list has been created, so test the pointer before looping; a list that exists may
  // still be empty.
  const std::vector<TppDataPipeline*>* DetailPipelines() const { return FDetailPipelines.get(); }
  TppLinkRangeIndex* RangeIndex() const { return FRangeIndex.get(); }

  // The three tests read the stored flags and do not ask the data source, so they are only as
  // fresh as the last change to RecordState.
  bool FirstRecord() const { return RecordState.Contains(TppRecordStateType::FirstRecord); }
  bool LastRecord() const { return RecordState.Contains(TppRecordStateType::LastRecord); }
  bool NoRecords() const { return RecordState.Contains(TppRecordStateType::NoRecords); }

  // --- operations
  void Open();
  void Close();
  void First();
  void Next();
  void Prior();
  void Last();
  // Range-aware start and end tests (BOF and EOF; EOF is a C library macro).
  bool Bof();
  bool Eof();
  void UpdateRecordState();
  // A set union that drops nothing: adding NoRecords to a state holding FirstRecord leaves both.
  // Call RemoveRecordState for flags that no longer apply.
  void AddRecordState(TppRecordState states) { RecordState = RecordState + states; }
  void RemoveRecordState(TppRecordState states) { RecordState = RecordState - states; }
  void SetRecordNo(int32_t value);
  void DataChange();
  void DataSetStateChanged();
  void DoTraversal();
  int GetFieldIndex(const std::string& fieldName);
  // Looks up by alias, whereas GetFieldIndex takes a field name; the two texts differ once a field
  // has an alias of its own.
  TppField* FieldObjects(const std::string& alias) { return GetFieldForAlias(alias); }
  // The value by alias; null becomes the data type's empty value.
  Variant FieldValues(const std::string& alias);
  TppRelative* GetDataView() const;
  void SetDataView(TppRelative* dataView);
  // A master read by component Name from a template, found in the list by that Name.
  void ResolveMasterDataPipeline(const TppDataPipelineList& pipelines);
  bool IsInMasterChain(const TppDataPipeline* pipeline) const;
  // Only the pair of current-record ends qualifies. A range from rbCurrentRecord to reCount with a
  // RangeEndCount of 1 gives false here.
  bool IsOneRecordRange() const {
    return FRangeBegin == TppRangeBeginType::rbCurrentRecord && FRangeEnd == TppRangeEndType::reCurrentRecord;
  }

  // --- virtual operations
  virtual void BuildDetailList(const std::vector<TppDataPipeline*>& pipelines);
  // The ends of the data itself. Bof and Eof are the tests that also take the range into account,
  // so traversal code should ask those.
  virtual bool GetDataBOF() = 0;
  virtual bool GetDataEOF() = 0;
  virtual void CloseData() = 0;
  virtual bool GetActive() = 0;
  virtual TObject* GetSQL() const;
  virtual void DoAfterClose();
  virtual void DoAfterOpen();
  virtual void DoBeforeClose();
  virtual void DoBeforeOpen();
  // The base versions move nothing and only report a position change. An override that moves the
  // data has to make that report itself, or call the base after the move so that handlers see the
  // new record.
  virtual void GotoFirst() { DoRecordPositionChange(); }
  virtual void GotoLast() { DoRecordPositionChange(); }
  virtual void OpenData() = 0;
  virtual int MoveData(int count) = 0;
  virtual bool GetAutoCreateFields() const = 0;
  virtual void SetAutoCreateFields(bool value) = 0;
  virtual TppField* GetCurrentField() const = 0;
  virtual bool IsBuildingFields() const = 0;
  virtual int GetFieldCount() = 0;
  virtual TppField* GetFields(int index) = 0;
  virtual int GetLinkCount() const = 0;
  virtual TppMasterFieldLink* GetLinks(int index) const = 0;
  virtual bool GetFieldIsNull(const std::string& fieldName) = 0;
  virtual void DoRecordPositionChange();
  virtual void DoMasterRecordPositionChange();
  virtual void InitTraversal(const std::vector<TppDataPipeline*>& pipelines);
  virtual void EndTraversal() {}
  virtual void FreeBookmark(TppBookmark bookmark) = 0;
  virtual TppBookmark GetBookmark() = 0;
  virtual std::string GetDataSetName() const = 0;
  virtual bool GetFieldNames(std::vector<std::string>& names) = 0;
  virtual TAlignment GetFieldAlignment(const std::string& fieldName) = 0;
  virtual double GetFieldAsDouble(const std::string& fieldName) = 0;
  virtual TppGUID GetFieldAsGUID(const std::string& fieldName) = 0;
  virtual TObject* GetFieldAsPicture(const std::string& fieldName) = 0;
  virtual std::string GetFieldAsString(const std::string& fieldName) = 0;
  virtual TppDataType GetFieldDataType(const std::string& fieldName) = 0;
  virtual int GetFieldDisplayWidth(const std::string& fieldName) = 0;
  virtual bool GetFieldIsCalculated(const std::string& fieldName) = 0;
  virtual int GetFieldSize(const std::string& fieldName) = 0;
  virtual Variant GetFieldValue(const std::string& fieldName) = 0;
  // Ignores the bookmark and only runs the notification; an override does the positioning.
  virtual void GotoBookmark(TppBookmark) { DoGotoBookmark(); }
  // Orders handles by their number: 5 against 9 gives -1, and equal handles give 0. A source whose
  // handles do not grow with the record position has to override this, or the order will not be
  // that of the records.
  virtual int CompareBookmarks(TppBookmark a, TppBookmark b) { return a == b ? 0 : (a < b ? -1 : 1); }
  // The editing calls do nothing by default, so on a pipeline that does not override them a write
  // is dropped without an error.
  virtual void Edit() {}
  virtual void Insert() {}
  virtual void Delete() {}
  virtual void Post() {}
  // Leaves the output string as the caller passed it, so clear it beforehand if old content would
  // matter.
  virtual void GetFieldAsStream(const std::string&, std::string&) {}
  // The default false looks the same as a search without a match; a caller cannot tell from it
  // that searching is not supported.
  virtual bool Locate(const std::string&, const Variant&, TLocateOptions) { return false; }
  virtual void SetFieldFromStream(const std::string&, const std::string&) {}
  virtual void SetFieldValue(const std::string&, const Variant&) {}
  virtual void AddField(TppField* field) = 0;
  virtual void CreateDefaultFields() = 0;
  virtual int CreateField(const std::string& fieldName, TppDataType dataType, int size) = 0;
  virtual void FreeFields() = 0;
  virtual void RemoveField(TppField* field) = 0;
  virtual std::string GetFieldAliasForName(const std::string& fieldName) = 0;
  virtual std::string GetFieldNameForAlias(const std::string& alias) = 0;
  virtual bool GetFieldAliases(std::vector<std::string>& aliases) = 0;
  virtual TppField* GetFieldForAlias(const std::string& alias) = 0;
  virtual TppField* GetFieldForName(const std::string& fieldName) = 0;
  virtual int IndexOfFieldName(const std::string& fieldName) = 0;
  virtual int IndexOfField(TppField* field) = 0;
  virtual bool SupportsDataType(TppDataType dataType) const = 0;
  virtual void InsertField(int index, TppField* field) = 0;
  virtual TppMasterFieldLink* AddLink(TppDataPipeline* master, const std::string& masterFieldAlias,
                                      const std::string& detailFieldAlias) = 0;
  virtual bool IsLinked() const = 0;
  virtual void FreeLinks() = 0;
  virtual int CompareWithMaster() = 0;
  virtual void GotoFirstLinked() = 0;
  virtual void GotoLastLinked() = 0;
  virtual void MoveByLinked(int count) = 0;

  void Notify(TppCommunicator* sender, TppOperationType operation) override;
  void EventNotify(TppCommunicator* sender, TppEventID eventID, TraParamList* params) override;
  bool IsTopLevel() const override { return true; }
  // The master by component Name, and the legacy OnClose/OnOpen handler names.
  void DefineProperties(TFiler& filer) override;
  // Keeps the name a legacy "MasterDataPipeline" gives, and joins the data view
  // the pipeline is read inside.
  void ReadState(TReader& reader) override;

protected:
  void MoveByStep(int count);
  void DoGotoBookmark();
  void InitLinkState();
  void ClearLinkState();
  bool HasDetailRecords();
  bool IsBeforeLinkRange();
  bool IsAfterLinkRange();
  // Reading, loading or destroying: setters only store, notifications stay quiet.
  bool IsStreamingOrDestroying() const;
  void Fire(const TNotifyEvent& event, TppEventID eventID);

private:
  void UpdateMoveDirection();
  void StepForward();
  void StepBackward();
  void SkipForwardToDetails();
  void SkipBackwardToDetails();
  // First's and Last's move to the first or last record of the range.
  void GotoRangeFirst();
  void GotoRangeLast();
  int CompareWithStart();

  // The initial values describe a range from first to last record, taken one record at a time.
  int32_t FMoveBy = 1;
  TppRangeBeginType FRangeBegin = TppRangeBeginType::rbFirstRecord;
  TppRangeEndType FRangeEnd = TppRangeEndType::reLastRecord;
  int32_t FRangeEndCount = 0;
  bool FSkipWhenNoRecords = true;
  bool FVisible = true;
  // A plain pointer: it does not keep the master alive, and it is not reset by itself when the
  // master is freed.
  TppDataPipeline* FMasterDataPipeline = nullptr;
  std::string FMasterFieldLinks;
  // Owns the vector but not the pipelines in it; freeing the list leaves the details alone.
  std::unique_ptr<std::vector<TppDataPipeline*>> FDetailPipelines;
  std::unique_ptr<TppLinkRangeIndex> FRangeIndex;

  // This class can reach the private fields and moves directly, so a change to them has to be
  // checked against it as well.
  friend class TppCustomDataPipeline;
};
