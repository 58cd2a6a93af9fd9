#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Method.h"
#include "platform/core/NameIndex.h"
#include "platform/core/Variant.h"
#include "platform/db/RecordValues.h"

// The data-access layer: datasets with their fields, data sources and the
// links through which controls and report pipelines follow a dataset.

DECLARE_EXCEPTION(EDatabaseError, Exception);

PUBLISHED_ENUM(TFieldType, ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency,
               ftBCD, ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
               ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString,
               ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant,
               ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd);

PUBLISHED_ENUM(TDataSetState, dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter,
               dsNewValue, dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening);

PUBLISHED_ENUM(TDataEvent, deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange,
               deUpdateRecord, deUpdateState, deCheckBrowseMode);

PUBLISHED_ENUM(TLocateOption, loCaseInsensitive, loPartialKey);
using TLocateOptions = TSet<TLocateOption>;

PUBLISHED_ENUM(TFieldKind, fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate);

PUBLISHED_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter);

// A position in a dataset: an opaque handle that fits an integer, 0 is none.
using TBookmark = int64_t;

class TDataSet;
class TDataSource;
class TDataLink;
class TField;

// Description of one field of a dataset's records.
struct TFieldDef {
  std::string Name;
  TFieldType DataType = TFieldType::ftUnknown;
  int32_t Size = 0;
  bool Required = false;
  int32_t Precision = 0;
};

class TFieldDefs {
public:
  TFieldDef& Add(const std::string& name, TFieldType type, int32_t size = 0, bool required = false);
  int Count() const { return static_cast<int>(FItems.size()); }
  const TFieldDef& operator[](int index) const { return FItems.at(index); }
  TFieldDef& operator[](int index) { return FItems.at(index); }
  // Index of the definition of that name (case-insensitive), -1 when none.
  int IndexOf(const std::string& name) const;
  void Clear() { FItems.clear(); }

private:
  std::vector<TFieldDef> FItems;
};

using TDataSetNotifyEvent = TEvent<void(TDataSet* DataSet)>;
using TFieldNotifyEvent = TEvent<void(TField* Sender)>;
using TDataChangeEvent = TEvent<void(TObject* Sender, TField* Field)>;

// One column of a dataset. The value lives in the dataset's current record
// (or its edit buffer); a field converts what it is given to its own type.
class TField : public TComponent {
  DECLARE_CLASSINFO()
public:
  explicit TField(TComponent* owner);
  ~TField() override;

  TDataSet* DataSet() const { return FDataSet; }
  // Joins `dataset`'s field list (leaving any earlier one); nullptr leaves it.
  void SetDataSet(TDataSet* dataset);
  const std::string& FieldName() const { return FFieldName; }
  void SetFieldName(const std::string& name) { FFieldName = name; }
  TFieldType DataType() const { return FDataType; }
  int32_t Size() const { return FSize; }
  virtual void SetSize(int32_t size) { FSize = size; }
  // 1-based position in the record; 0 while not bound.
  int FieldNo() const { return FFieldNo; }
  int Index() const;
  TFieldKind FieldKind() const { return FFieldKind; }
  void SetFieldKind(TFieldKind kind) { FFieldKind = kind; }
  bool Calculated() const { return FFieldKind == TFieldKind::fkCalculated; }
  bool Required() const { return FRequired; }
  void SetRequired(bool value) { FRequired = value; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value) { FReadOnly = value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool value) { FVisible = value; }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value) { FAlignment = value; }
  int32_t DisplayWidth() const;
  void SetDisplayWidth(int32_t value) { FDisplayWidth = value; }
  const std::string& DisplayLabel() const { return FDisplayLabel.empty() ? FFieldName : FDisplayLabel; }
  void SetDisplayLabel(const std::string& value) { FDisplayLabel = value; }
  bool IsBlob() const;

  bool IsNull() const;
  void Clear();
  const Variant& Value() const;

  virtual std::string GetAsString() const;
  virtual int32_t GetAsInteger() const;
  virtual int64_t GetAsLargeInt() const;
  virtual double GetAsFloat() const;
  virtual int64_t GetAsCurrency() const;  // ten-thousandths
  virtual double GetAsDateTime() const;
  virtual bool GetAsBoolean() const;
  virtual Variant GetAsVariant() const;
  virtual void SetAsString(const std::string& value);
  virtual void SetAsInteger(int32_t value);
  virtual void SetAsLargeInt(int64_t value);
  virtual void SetAsFloat(double value);
  virtual void SetAsCurrency(int64_t value);
  virtual void SetAsDateTime(double value);
  virtual void SetAsBoolean(bool value);
  // Null or empty clears the field; anything else converts to its type.
  virtual void SetAsVariant(const Variant& value);

  std::string AsString() const { return GetAsString(); }
  int32_t AsInteger() const { return GetAsInteger(); }
  double AsFloat() const { return GetAsFloat(); }
  int64_t AsCurrency() const { return GetAsCurrency(); }
  int64_t AsLargeInt() const { return GetAsLargeInt(); }
  double AsDateTime() const { return GetAsDateTime(); }
  bool AsBoolean() const { return GetAsBoolean(); }
  Variant AsVariant() const { return GetAsVariant(); }

  // The text for display (DisplayFormat applied) and for editing.
  std::string DisplayText() const;
  std::string Text() const;
  const std::string& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const std::string& value) { FDisplayFormat = value; }

  TFieldNotifyEvent OnChange;

protected:
  friend class TDataSet;
  friend TField* CreateFieldForType(TFieldType type, TComponent* owner);
  void SetDataType(TFieldType type) { FDataType = type; }
  // The text of a non-null value; empty text for null is handled by the caller.
  virtual std::string GetText(bool display) const;
  // Converts a non-null value to the variant this field stores.
  virtual Variant Convert(const Variant& value) const;
  void StoreValue(const Variant& value);
  [[noreturn]] void ConvertError(const char* typeName) const;

private:
  TDataSet* FDataSet = nullptr;
  std::string FFieldName;
  TFieldType FDataType = TFieldType::ftUnknown;
  int32_t FSize = 0;
  int FFieldNo = 0;
  TFieldKind FFieldKind = TFieldKind::fkData;
  bool FRequired = false;
  bool FReadOnly = false;
  bool FVisible = true;
  TAlignment FAlignment = TAlignment::taLeftJustify;
  int32_t FDisplayWidth = 0;
  std::string FDisplayLabel;
  std::string FDisplayFormat;
};

// Text of fixed maximum size, in bytes of the active code page.
class TStringField : public TField {
  DECLARE_CLASSINFO()
public:
  explicit TStringField(TComponent* owner);
  std::string GetAsString() const override;
  int32_t GetAsInteger() const override;
  double GetAsFloat() const override;
  double GetAsDateTime() const override;
  bool GetAsBoolean() const override;
  Variant GetAsVariant() const override;

protected:
  Variant Convert(const Variant& value) const override;
};

class TWideStringField : public TStringField {
  DECLARE_CLASSINFO()
public:
  explicit TWideStringField(TComponent* owner);
};

// A GUID as its 38-character text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
class TGuidField : public TStringField {
  DECLARE_CLASSINFO()
public:
  explicit TGuidField(TComponent* owner);

protected:
  Variant Convert(const Variant& value) const override;
};

class TNumericField : public TField {
  DECLARE_CLASSINFO()
public:
  explicit TNumericField(TComponent* owner);
};

class TIntegerField : public TNumericField {
  DECLARE_CLASSINFO()
public:
  explicit TIntegerField(TComponent* owner);
  int32_t GetAsInteger() const override;
  int64_t GetAsLargeInt() const override;
  double GetAsFloat() const override;
  std::string GetAsString() const override;

protected:
  TIntegerField(TComponent* owner, TFieldType type, int64_t minValue, int64_t maxValue);
  Variant Convert(const Variant& value) const override;
  std::string GetText(bool display) const override;

private:
  int64_t FMinRange;
  int64_t FMaxRange;
};

class TSmallintField : public TIntegerField {
  DECLARE_CLASSINFO()
public:
  explicit TSmallintField(TComponent* owner);
};

class TWordField : public TIntegerField {
  DECLARE_CLASSINFO()
public:
  explicit TWordField(TComponent* owner);
};

class TAutoIncField : public TIntegerField {
  DECLARE_CLASSINFO()
public:
  explicit TAutoIncField(TComponent* owner);
};

class TLargeintField : public TNumericField {
  DECLARE_CLASSINFO()
public:
  explicit TLargeintField(TComponent* owner);
  int64_t GetAsLargeInt() const override;
  int32_t GetAsInteger() const override;
  double GetAsFloat() const override;
  std::string GetAsString() const override;

protected:
  Variant Convert(const Variant& value) const override;
  std::string GetText(bool display) const override;
};

class TFloatField : public TNumericField {
  DECLARE_CLASSINFO()
public:
  explicit TFloatField(TComponent* owner);
  double GetAsFloat() const override;
  int32_t GetAsInteger() const override;
  std::string GetAsString() const override;
  // Shown as money when set (TCurrencyField sets it).
  bool Currency() const { return FCurrency; }
  void SetCurrency(bool value) { FCurrency = value; }
  int32_t Precision() const { return FPrecision; }
  void SetPrecision(int32_t value) { FPrecision = value; }

protected:
  Variant Convert(const Variant& value) const override;
  std::string GetText(bool display) const override;

private:
  bool FCurrency = false;
  int32_t FPrecision = 15;
};

class TCurrencyField : public TFloatField {
  DECLARE_CLASSINFO()
public:
  explicit TCurrencyField(TComponent* owner);
};

// Fixed-point decimal held as a currency value (four decimals).
class TBCDField : public TNumericField {
  DECLARE_CLASSINFO()
public:
  explicit TBCDField(TComponent* owner);
  int64_t GetAsCurrency() const override;
  double GetAsFloat() const override;
  int32_t GetAsInteger() const override;
  std::string GetAsString() const override;
  int32_t Precision() const { return FPrecision; }
  void SetPrecision(int32_t value) { FPrecision = value; }

protected:
  Variant Convert(const Variant& value) const override;
  std::string GetText(bool display) const override;

private:
  int32_t FPrecision = 0;
};

class TDateTimeField : public TField {
  DECLARE_CLASSINFO()
public:
  explicit TDateTimeField(TComponent* owner);
  double GetAsDateTime() const override;
  double GetAsFloat() const override;
  std::string GetAsString() const override;

protected:
  TDateTimeField(TComponent* owner, TFieldType type);
  Variant Convert(const Variant& value) const override;
  std::string GetText(bool display) const override;
};

class TDateField : public TDateTimeField {
  DECLARE_CLASSINFO()
public:
  explicit TDateField(TComponent* owner);
};

class TTimeField : public TDateTimeField {
  DECLARE_CLASSINFO()
public:
  explicit TTimeField(TComponent* owner);
};

class TBooleanField : public TField {
  DECLARE_CLASSINFO()
public:
  explicit TBooleanField(TComponent* owner);
  bool GetAsBoolean() const override;
  int32_t GetAsInteger() const override;
  std::string GetAsString() const override;
  // "True;False" by default: the texts shown and accepted for the two values.
  const std::string& DisplayValues() const { return FDisplayValues; }
  void SetDisplayValues(const std::string& value);
  // Whether display values other than the default pair were set.
  bool HasDisplayValues() const { return FDisplayValuesSet; }

protected:
  Variant Convert(const Variant& value) const override;
  std::string GetText(bool display) const override;

private:
  std::string FDisplayValues = "True;False";
  std::string FTrueText = "True";
  std::string FFalseText = "False";
  bool FDisplayValuesSet = false;
};

// Binary and long-text data, held as bytes.
class TBlobField : public TField {
  DECLARE_CLASSINFO()
public:
  explicit TBlobField(TComponent* owner);
  std::string GetAsString() const override;
  Variant GetAsVariant() const override;
  int32_t BlobSize() const;

protected:
  TBlobField(TComponent* owner, TFieldType type);
  Variant Convert(const Variant& value) const override;
  std::string GetText(bool display) const override;
};

class TMemoField : public TBlobField {
  DECLARE_CLASSINFO()
public:
  explicit TMemoField(TComponent* owner);

protected:
  std::string GetText(bool display) const override;
};

class TGraphicField : public TBlobField {
  DECLARE_CLASSINFO()
public:
  explicit TGraphicField(TComponent* owner);
};

// The field class a dataset makes for a field type (nullptr for none).
TField* CreateFieldForType(TFieldType type, TComponent* owner);

// A set of records with a current position, in memory. Subclasses fill the
// field definitions and the records when opened (InternalOpen).
class TDataSet : public TComponent {
  DECLARE_CLASSINFO()
public:
  explicit TDataSet(TComponent* owner);
  ~TDataSet() override;

  bool Active() const { return FState != TDataSetState::dsInactive; }
  void SetActive(bool value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TDataSetState State() const { return FState; }

  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  // Moves up to `distance` records (negative backwards); the number moved, signed.
  int MoveBy(int distance);
  bool Bof() const { return FBof; }
  bool Eof() const { return FEof; }
  bool IsEmpty() const { return RecordCount() == 0; }
  int RecordCount() const;
  // 1-based number of the current record, 0 when none.
  int RecNo() const;
  void SetRecNo(int value);

  TBookmark GetBookmark() const;
  bool BookmarkValid(TBookmark bookmark) const;
  void GotoBookmark(TBookmark bookmark);
  void FreeBookmark(TBookmark) const {}
  // 0 equal, -1 when a lies before b, 1 after; none lies before any record.
  int CompareBookmarks(TBookmark a, TBookmark b) const;

  TFieldDefs& FieldDefs() { return FFieldDefs; }
  const TFieldDefs& FieldDefs() const { return FFieldDefs; }
  int FieldCount() const { return static_cast<int>(FFields.size()); }
  // EListError "List index out of bounds (n)" for an index beyond the fields.
  TField* Fields(int index) const;
  TField* FindField(const std::string& name) const;
  // Raises EDatabaseError "Field 'X' not found" for an unknown name.
  TField* FieldByName(const std::string& name) const;
  void GetFieldNames(std::vector<std::string>& names) const;

  // Keys are field names separated by ";", values one per key.
  bool Locate(const std::string& keyFields, const Variant& keyValue, TLocateOptions options);
  bool Locate(const std::string& keyFields, const std::vector<Variant>& keyValues, TLocateOptions options);

  void Append();
  void Insert();
  // On an empty dataset Edit inserts the first record.
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  void Refresh();
  void CheckBrowseMode();
  // Appends and posts one record, the values converted by the fields in order;
  // missing trailing values are left null.
  void AppendRecord(const std::vector<Variant>& values);
  // True when reading every record would tell nobody: no data source, no scroll
  // handler, and the fields are the dataset's own, one per stored column.
  bool CanHandOverRecords() const;
  // Hands the stored records over, in their present order, and keeps none: for a
  // reader that closes the dataset afterwards and would otherwise hold them twice.
  std::vector<TRecordValues> HandOverRecords();

  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return FDisableCount > 0; }

  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent OnNewRecord;

  void Notification(TComponent* component, TOperation operation) override;

protected:
  friend class TField;
  friend class TDataSource;

  // Fills FieldDefs (when the subclass knows them) and the records.
  virtual void InternalOpen() = 0;
  virtual void InternalClose() {}
  // Called after a record was posted, deleted or the records replaced.
  virtual void DataChanged() {}

  // Record storage for subclasses.
  void ClearRecords();
  void AddRecord(std::vector<Variant> values);
  void AddRecord(TRecordValues values);
  void ReserveRecords(size_t count) { FRecords.reserve(count); }
  // After the records were replaced while open: back to the first record,
  // and the data sources are told.
  void RecordsReplaced();
  int RecordIndex() const { return FCurrent; }
  const TRecordValues& RecordValues(int index) const { return FRecords.at(index).Values; }
  // The records in their present order.
  int StoredRecordCount() const { return static_cast<int>(FRecords.size()); }
  // Builds one field per definition unless fields were added beforehand.
  void CreateFields();
  void CheckActive() const;
  void CheckInactive() const;
  [[noreturn]] void DatabaseError(const std::string& message) const;
  void DataEvent(TDataEvent event, TField* field = nullptr);

private:
  struct TRecord {
    TBookmark Id;
    TRecordValues Values;
  };

  void SetState(TDataSetState state);
  void OpenCursor();
  void CloseCursor();
  void AddField(TField* field);
  void RemoveField(TField* field);
  void AddDataSource(TDataSource* source);
  void RemoveDataSource(TDataSource* source);
  const Variant& FieldValue(const TField* field) const;
  void SetFieldValue(TField* field, const Variant& value);
  void BeginNewRecord(bool append);
  int IndexOfBookmark(TBookmark bookmark) const;
  void DoScroll(const TDataSetNotifyEvent& event);
  void Fire(const TDataSetNotifyEvent& event) {
    if (event) event(this);
  }
  bool MatchesKeys(int record, const std::vector<TField*>& fields, const std::vector<Variant>& values,
                   TLocateOptions options) const;

  TDataSetState FState = TDataSetState::dsInactive;
  TFieldDefs FFieldDefs;
  std::vector<TField*> FFields;
  mutable TNameIndex<TField> FFieldIndex;
  bool FDefaultFields = false;
  std::vector<TDataSource*> FDataSources;
  std::vector<TRecord> FRecords;
  TBookmark FNextId = 1;
  mutable std::map<TBookmark, int> FBookmarkIndex;
  mutable bool FBookmarkIndexValid = false;
  // While records are only appended or deleted their bookmarks stay in ascending order.
  bool FBookmarksAscending = true;
  int FCurrent = -1;
  bool FBof = true;
  bool FEof = true;
  // Edit buffer while editing or inserting; FInsertAt is where an insert goes.
  std::vector<Variant> FBuffer;
  int FInsertAt = -1;
  bool FModified = false;
  int FDisableCount = 0;
  bool FStateChangedWhileDisabled = false;
  bool FDataChangedWhileDisabled = false;
};

// Connects data-aware objects to a dataset.
class TDataSource : public TComponent {
  DECLARE_CLASSINFO()
public:
  explicit TDataSource(TComponent* owner);
  ~TDataSource() override;

  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* dataset);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  TDataSetState State() const { return FState; }
  int LinkCount() const { return static_cast<int>(FLinks.size()); }

  TNotifyEvent OnStateChange;
  TDataChangeEvent OnDataChange;

  void Notification(TComponent* component, TOperation operation) override;

private:
  friend class TDataSet;
  friend class TDataLink;
  void AddLink(TDataLink* link);
  void RemoveLink(TDataLink* link);
  void DataEvent(TDataEvent event, TField* field);
  void NotifyLinks(TDataEvent event, TField* field);

  TDataSet* FDataSet = nullptr;
  bool FEnabled = true;
  TDataSetState FState = TDataSetState::dsInactive;
  std::vector<TDataLink*> FLinks;
};

// Follows a data source: told when its dataset opens or closes, scrolls,
// changes data or checks browse mode.
class TDataLink : public TPersistent {
  DECLARE_CLASSINFO()
public:
  TDataLink();
  ~TDataLink() override;
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;

  TDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* source);
  TDataSet* DataSet() const;
  bool Active() const { return FActive; }
  bool Editing() const { return FEditing; }

protected:
  friend class TDataSource;
  virtual void ActiveChanged() {}
  virtual void DataSetChanged() {}
  virtual void DataSetScrolled(int) { DataSetChanged(); }
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField*) {}
  virtual void EditingChanged() {}
  virtual void CheckBrowseMode() {}
  virtual void DataEvent(TDataEvent event, TField* field);

private:
  void UpdateState();
  TDataSource* FDataSource = nullptr;
  bool FActive = false;
  bool FEditing = false;
};

// A link to one field of the data source's dataset, chosen by name.
class TFieldDataLink : public TDataLink {
  DECLARE_CLASSINFO()
public:
  const std::string& FieldName() const { return FFieldName; }
  // Raises EDatabaseError when the dataset is open and has no such field.
  void SetFieldName(const std::string& name);
  TField* Field() const { return FField; }

  TNotifyEvent OnDataChange;

protected:
  void ActiveChanged() override { UpdateField(); }
  void LayoutChanged() override;
  void RecordChanged(TField* field) override;

private:
  void UpdateField();
  std::string FFieldName;
  TField* FField = nullptr;
};
