/*
 * Feeds reports from a database dataset reached through a TDataSource, by giving the pipeline
 * calls for opening, moving, bookmarks, fields and editing a dataset behind them. Two links share
 * the source: FDataLink reports open, close and data changes, while FFieldDataLink holds the one
 * field selected by name for most field calls. OpenData records the dataset it finds in
 * FOpenedDataSet, so that its closing or destruction is noticed later. ActiveChanged then closes
 * the pipeline or passes the change on, and drops or renews the fields. Calls made without a
 * dataset do nothing or return a neutral value.
 */
#include "report/data/ppDBPipe.h"

#include "platform/core/CodePage.h"
#include "platform/core/SysUtils.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppUtils.h"

namespace {

// Published views of members declared by the base pipeline classes.
template <class R, class B>
auto Get(R (B::*getter)() const) {
  // A pointer to a base member converts to one of the derived class without changing what it
  // calls. The cast gives these getters the same class type as those declared in TppDBPipeline
  // itself.
  return static_cast<R (TppDBPipeline::*)() const>(getter);
}
template <class B>
auto Event(TNotifyEvent B::*field) {
  // The same conversion for event fields, which the base classes declare as plain data members.
  return static_cast<TNotifyEvent TppDBPipeline::*>(field);
}

}  // namespace

IMPLEMENT_CLASSINFO(
    TppDBPipeline,
    (TClassInfo::Define<TppDBPipeline, TppCustomDataPipeline>("TppDBPipeline")
         .Property("DataSource", &TppDBPipeline::DataSource, &TppDBPipeline::SetDataSource)
         .Property("CloseDataSource", &TppDBPipeline::CloseDataSource, &TppDBPipeline::SetCloseDataSource)
         .Default(false)
         .Property("OpenDataSource", &TppDBPipeline::OpenDataSource, &TppDBPipeline::SetOpenDataSource)
         .Default(true)
         .Property("RefreshAfterPost", &TppDBPipeline::RefreshAfterPost, &TppDBPipeline::SetRefreshAfterPost)
         .Default(false)
         .Property("AutoCreateFields", Get(&TppCustomDataPipeline::GetAutoCreateFields),
                   &TppCustomDataPipeline::SetAutoCreateFields)
         .Default(true)
         .Property("MasterDataPipeline", Get(&TppDataPipeline::MasterDataPipeline),
                   &TppDataPipeline::SetMasterDataPipeline)
         .Stored(false)
         .Property("MasterFieldLinks", Get(&TppDataPipeline::MasterFieldLinks), &TppDataPipeline::SetMasterFieldLinks)
         .Stored(false)
         .Property("MoveBy", Get(&TppDataPipeline::MoveBy), &TppDataPipeline::SetMoveBy)
         .Default(1)
         .Property("RangeEnd", Get(&TppDataPipeline::RangeEnd), &TppDataPipeline::SetRangeEnd)
         .Default(TppRangeEndType::reLastRecord)
         .Property("RangeEndCount", Get(&TppDataPipeline::RangeEndCount), &TppDataPipeline::SetRangeEndCount)
         .Default(0)
         .Property("RangeBegin", Get(&TppDataPipeline::RangeBegin), &TppDataPipeline::SetRangeBegin)
         .Default(TppRangeBeginType::rbFirstRecord)
         .Property("SkipWhenNoRecords", Get(&TppDataPipeline::SkipWhenNoRecords),
                   &TppDataPipeline::SetSkipWhenNoRecords)
         .Default(true)
         .Property("UserName", Get(&TppCommunicator::GetUserName), &TppCommunicator::SetUserName)
         .Property("Visible", Get(&TppDataPipeline::Visible), &TppDataPipeline::SetVisible)
         .Default(true)
         .Event("AfterClose", Event(&TppDataPipeline::AfterClose))
         .Event("AfterOpen", Event(&TppDataPipeline::AfterOpen))
         .Event("BeforeClose", Event(&TppDataPipeline::BeforeClose))
         .Event("BeforeOpen", Event(&TppDataPipeline::BeforeOpen))
         .Event("OnDataChange", Event(&TppDataPipeline::OnDataChange))
         .Event("OnFirst", Event(&TppDataPipeline::OnFirst))
         .Event("OnGotoBookmark", Event(&TppDataPipeline::OnGotoBookmark))
         .Event("OnLast", Event(&TppDataPipeline::OnLast))
         .Event("OnMasterRecordPositionChange", Event(&TppDataPipeline::OnMasterRecordPositionChange))
         .Event("OnNext", Event(&TppDataPipeline::OnNext))
         .Event("OnPrior", Event(&TppDataPipeline::OnPrior))
         .Event("OnRecordPositionChange", Event(&TppDataPipeline::OnRecordPositionChange))
         .Event("OnTraversal", Event(&TppDataPipeline::OnTraversal))))

IMPLEMENT_CLASSINFO(TppChildDBPipeline, (TClassInfo::Define<TppChildDBPipeline, TppDBPipeline>("TppChildDBPipeline")))
IMPLEMENT_CLASSINFO(TppChildDataSource, (TClassInfo::Define<TppChildDataSource, TDataSource>("TppChildDataSource")))

namespace {

}  // namespace

// Decides how GetFieldValue later reads a column when no field definition gives a type. An ftBCD
// column becomes dtDouble, for example, and is read with AsFloat. The mapping loses detail, so a
// database type cannot be recovered from its result.
TppDataType ppFieldTypeToDataType(TFieldType type) {
  using F = TFieldType;
  using D = TppDataType;
  switch (type) {
    case F::ftSmallint:
    case F::ftInteger:
      return D::dtInteger;
    case F::ftWord:
    case F::ftAutoInc:
      return D::dtLongint;
    case F::ftBoolean:
      return D::dtBoolean;
    case F::ftFloat:
    case F::ftBCD:
    case F::ftFMTBcd:
      return D::dtDouble;
    case F::ftCurrency:
      return D::dtCurrency;
    case F::ftDate:
      return D::dtDate;
    case F::ftTime:
      return D::dtTime;
    case F::ftDateTime:
    case F::ftTimeStamp:
      return D::dtDateTime;
    // GetFieldValue has no case for dtBLOB or dtGraphic and returns Null for them. Their content
    // is reached through GetFieldAsPicture or GetFieldAsStream.
    case F::ftBytes:
    case F::ftVarBytes:
    case F::ftBlob:
    case F::ftFmtMemo:
    case F::ftParadoxOle:
    case F::ftDBaseOle:
    case F::ftTypedBinary:
    case F::ftOraBlob:
    case F::ftOraClob:
      return D::dtBLOB;
    case F::ftMemo:
      return D::dtMemo;
    case F::ftGraphic:
      return D::dtGraphic;
    case F::ftLargeint:
      return D::dtLargeInt;
    case F::ftGuid:
      return D::dtGUID;
    // A type without a case of its own is treated as text, so its values are read with AsString.
    default:
      return D::dtString;
  }
}

TppDBPipeline::TppDBPipeline(TComponent* owner) : TppCustomDataPipeline(owner) {
  // Both callbacks capture this, so the link must not fire once the pipeline is gone. The
  // destructor detaches it for that reason.
  FDataLink.OnActiveChange = [this] { ActiveChanged(); };
  FDataLink.OnDataChange = [this] { DataChange(); };
}

TppDBPipeline::~TppDBPipeline() {
  // Marks the pipeline as going before Close, so that a change reported during the close makes
  // ActiveChanged stop before it touches the fields.
  Destroying();
  try {
    // Closing has to happen here: in a base destructor the calls would no longer reach this
    // class's CloseData, DoBeforeClose and DoAfterClose.
    Close();
  } catch (...) {
    // Handlers failing while the pipeline goes away must not stop the cleanup.
  }
  FDataLink.SetDataSource(nullptr);
  FFieldDataLink.SetDataSource(nullptr);
}

// Moves the free notification from the old source to the new one, which lets Notification clear
// the pointer when the source is destroyed first. FFieldDataLink is not switched here;
// SelectDataField does that on its next call.
void TppDBPipeline::SetDataSource(TDataSource* value) {
  if (value == FDataSource) return;
  if (FDataSource) RemoveFreeNotification(FDataSource);
  FDataSource = value;
  FDataLink.SetDataSource(value);
  if (value) FreeNotification(value);
  MarkFieldsChanged();
}

// Keeps exactly one dataset under free notification, apart from the data source. The source may be
// pointed at another dataset later, and the one opened earlier must still be known then.
void TppDBPipeline::WatchOpenedDataSet(TDataSet* dataset) {
  if (dataset == FOpenedDataSet) return;
  if (FOpenedDataSet) RemoveFreeNotification(FOpenedDataSet);
  FOpenedDataSet = dataset;
  if (dataset) FreeNotification(dataset);
}

// ------------------------------------------------------------------- data

bool TppDBPipeline::GetDataBOF() {
  TDataSet* ds = CurrentDataSet();
  // Without a dataset both GetDataBOF and GetDataEOF are true, so the pipeline looks like an empty
  // one and loops over it end at once.
  return !ds || ds->Bof();
}

bool TppDBPipeline::GetDataEOF() {
  TDataSet* ds = CurrentDataSet();
  return !ds || ds->Eof();
}

void TppDBPipeline::OpenData() {
  if (FOpenedDataSet && FOpenedDataSet->InState(TComponentStateItem::csDestroying)) return;
  TDataSet* ds = CurrentDataSet();
  // Recorded even when OpenDataSource is off, because ActiveChanged must also notice the closing
  // of a dataset that somebody else opened.
  WatchOpenedDataSet(ds);
  if (!FOpenDataSource || !ds) return;
  try {
    ds->Open();
  } catch (const Exception& e) {
    // Callers get one exception type for a failed open, with the original message kept. Exceptions
    // not derived from Exception pass through unchanged.
    throw EDataError(e.Message());
  }
}

void TppDBPipeline::CloseData() {
  TDataSet* ds = CurrentDataSet();
  // With CloseDataSource off the dataset stays open after the pipeline closes, for other users of
  // it.
  if (FCloseDataSource && ds) ds->Close();
}

void TppDBPipeline::GotoFirst() {
  if (TDataSet* ds = CurrentDataSet()) ds->First();
  TppCustomDataPipeline::GotoFirst();
}

void TppDBPipeline::GotoLast() {
  if (TDataSet* ds = CurrentDataSet()) ds->Last();
  TppCustomDataPipeline::GotoLast();
}

int TppDBPipeline::MoveData(int count) {
  TDataSet* ds = CurrentDataSet();
  // The result is the distance really moved, which is smaller than asked for when the dataset hits
  // its first or last record.
  return ds ? ds->MoveBy(count) : 0;
}

TppBookmark TppDBPipeline::GetBookmark() {
  TDataSet* ds = CurrentDataSet();
  return ds ? ds->GetBookmark() : 0;
}

void TppDBPipeline::FreeBookmark(TppBookmark bookmark) {
  // A bookmark belongs to the dataset that made it, so the opened dataset is preferred over the
  // one the source shows now.
  TDataSet* ds = FOpenedDataSet ? FOpenedDataSet : CurrentDataSet();
  if (ds) ds->FreeBookmark(bookmark);
}

bool TppDBPipeline::IsBookmarkValid(TppBookmark bookmark) {
  TDataSet* ds = CurrentDataSet();
  if (!ds) return false;
  if (ds->BookmarkValid(bookmark)) return true;
  // Descendants of this class are accepted with any nonzero bookmark, even if BookmarkValid denies
  // it. The class is looked up by name, so this code needs no link to its library; if it is not
  // registered, the denial stands.
  const TClassInfo* ib = GetClass("TIBCustomDataSet");
  return bookmark != 0 && ib && ds->InheritsFrom(*ib);
}

// Returns to a saved record or, failing that, to the same place counted in steps. With no usable
// bookmark and a TraversalCount of 0 the dataset stays where it is, but the base call and
// DoTraversal still run.
void TppDBPipeline::GotoBookmark(TppBookmark bookmark) {
  TDataSet* ds = CurrentDataSet();
  if (!ds) return;
  if (bookmark && IsBookmarkValid(bookmark)) {
    ds->GotoBookmark(bookmark);
  } else if (TraversalCount > 0) {
    // The bookmark is gone (the data was refreshed): count the traversal's
    // steps again from where the range starts, in its direction.
    switch (RangeBegin()) {
      case TppRangeBeginType::rbFirstRecord:
        ds->First();
        break;
      case TppRangeBeginType::rbLastRecord:
        ds->Last();
        break;
      case TppRangeBeginType::rbCurrentRecord:
        // The start bookmark can be lost in the same refresh; counting then begins at the first
        // record.
        if (StartBookmark && ds->BookmarkValid(StartBookmark)) {
          ds->GotoBookmark(StartBookmark);
        } else {
          ds->First();
        }
        break;
    }
    // With rbFirstRecord, a TraversalCount of 5 and a MoveBy of 2, this moves 10 records on from
    // the first, to the eleventh. A negative MoveBy counts backwards, as from the last record.
    ds->MoveBy(TraversalCount * MoveBy());
  }
  TppCustomDataPipeline::GotoBookmark(bookmark);
  DoTraversal();
}

int TppDBPipeline::CompareBookmarks(TppBookmark a, TppBookmark b) {
  TDataSet* ds = CurrentDataSet();
  return ds ? ds->CompareBookmarks(a, b) : TppCustomDataPipeline::CompareBookmarks(a, b);
}

std::string TppDBPipeline::GetDataSetName() const {
  TDataSet* ds = CurrentDataSet();
  return ds ? ds->Name() : std::string();
}

bool TppDBPipeline::GetFieldNames(std::vector<std::string>& names) {
  bool result = false;
  if (GetFieldCount() > 0) {
    result = true;
  } else if (TDataSet* ds = CurrentDataSet()) {
    try {
      // Lists the columns straight from the dataset, which is what the building of default fields
      // needs while no fields exist yet. A database error counts as no names and a false result,
      // not as a failure of the call.
      ds->GetFieldNames(names);
      result = true;
    } catch (const EDatabaseError&) {
      names.clear();
    }
  } else {
    names.clear();
  }
  // While fields are being built, the names read above are the answer. Otherwise the base class
  // decides both the list and the result.
  if (IsBuildingFields()) return result;
  return TppCustomDataPipeline::GetFieldNames(names);
}

// ----------------------------------------------------------------- fields

bool TppDBPipeline::SelectDataField(const std::string& fieldName) {
  // Catches up with a source changed by SetDataSource since the last selection.
  if (FFieldDataLink.DataSource() != FDataSource) FFieldDataLink.SetDataSource(FDataSource);
  // Repeated calls for one field, in any case, skip the lookup. This relies on ActiveChanged
  // clearing the name, since the field found earlier may not outlive an open or close.
  if (!SameText(FFieldDataLink.FieldName(), fieldName)) {
    try {
      FFieldDataLink.SetFieldName(fieldName);
    } catch (const EDatabaseError&) {
      // Without this reset the failed name would count as selected on the next call.
      FFieldDataLink.SetFieldName("");
      return false;
    }
  }
  return FFieldDataLink.Field() != nullptr;
}

// The common gate of the typed getters: null means no such field or no records. They turn it into
// an empty string, 0.0, an empty GUID, no picture or "is null".
TField* TppDBPipeline::ReadableField(const std::string& fieldName) {
  if (!SelectDataField(fieldName) || NoRecords()) return nullptr;
  return SelectedField();
}

// Asks the pipeline's own field definition first, then the base class if fields are not created
// automatically, and the dataset's column last. A type given in a definition therefore overrides
// the database type.
TppDataType TppDBPipeline::GetFieldDataType(const std::string& fieldName) {
  TppDataType result = TppDataType::dtNotKnown;
  if (SelectField(fieldName)) {
    result = GetCurrentField()->DataType();
  } else if (!GetAutoCreateFields()) {
    result = TppCustomDataPipeline::GetFieldDataType(fieldName);
  }
  if (result != TppDataType::dtNotKnown) return result;
  // The column may be known only once the dataset is open, so asking for a type can open it,
  // subject to OpenDataSource.
  if (!GetActive()) {
    try {
      OpenData();
    } catch (...) {
      // The type is then not known; opening is the engine's to report.
    }
  }
  if (SelectDataField(fieldName)) result = ppFieldTypeToDataType(SelectedField()->DataType());
  return result;
}

// The pipeline's type picks the accessor, not the column's own type: a numeric column defined as
// dtString comes back as text. Null columns, unknown names and an empty dataset all give Null.
Variant TppDBPipeline::GetFieldValue(const std::string& fieldName) {
  TDataSet* ds = CurrentDataSet();
  TField* f = ds ? ds->FindField(fieldName) : nullptr;
  if (!f || NoRecords() || f->IsNull()) return Variant::Null();
  switch (GetFieldDataType(fieldName)) {
    case TppDataType::dtBoolean: {
      // A column with display values yields its display text instead of true or false. The cast
      // can fail, because a definition may say dtBoolean for a column of another class.
      auto* b = dynamic_cast<TBooleanField*>(f);
      if (b && b->HasDisplayValues()) return Variant(b->AsString());
      return Variant(f->AsBoolean());
    }
    case TppDataType::dtDate:
    case TppDataType::dtTime:
    case TppDataType::dtDateTime:
      return Variant::FromDateTime(f->AsDateTime());
    case TppDataType::dtInteger:
    case TppDataType::dtLongint:
      return Variant(f->AsInteger());
    case TppDataType::dtSingle:
    case TppDataType::dtDouble:
    case TppDataType::dtExtended:
      return Variant(f->AsFloat());
    case TppDataType::dtCurrency:
      return Variant(Currency::FromRaw(f->AsCurrency()));
    case TppDataType::dtChar:
    case TppDataType::dtString:
    case TppDataType::dtMemo:
    case TppDataType::dtGUID:
      return Variant(f->AsString());
    case TppDataType::dtLargeInt:
      return Variant(f->AsLargeInt());
    default:
      return Variant::Null();
  }
}

std::string TppDBPipeline::GetFieldAsString(const std::string& fieldName) {
  TField* f = ReadableField(fieldName);
  return f ? f->AsString() : std::string();
}

double TppDBPipeline::GetFieldAsDouble(const std::string& fieldName) {
  TField* f = ReadableField(fieldName);
  return f ? f->AsFloat() : 0.0;
}

TppGUID TppDBPipeline::GetFieldAsGUID(const std::string& fieldName) {
  TField* f = ReadableField(fieldName);
  // A null column has no GUID text to parse, so it is answered before the conversion.
  if (!f || f->IsNull()) return TppGUID();
  return StringToGUID(f->AsString());
}

TObject* TppDBPipeline::GetFieldAsPicture(const std::string& fieldName) {
  TField* f = ReadableField(fieldName);
  // Hands out the dataset's own field object, not a copy, so its content follows the current
  // record.
  return f && f->IsBlob() ? f : nullptr;
}

bool TppDBPipeline::GetFieldIsNull(const std::string& fieldName) {
  TField* f = ReadableField(fieldName);
  return !f || f->IsNull();
}

TAlignment TppDBPipeline::GetFieldAlignment(const std::string& fieldName) {
  if (SelectDataField(fieldName)) return SelectedField()->Alignment();
  return TppCustomDataPipeline::GetFieldAlignment(fieldName);
}

int TppDBPipeline::GetFieldDisplayWidth(const std::string& fieldName) {
  // A width of 0 means unknown. With automatic fields the dataset is asked directly; otherwise a
  // defined width such as 30 wins and only 0 falls through to the column. GetFieldSize works the
  // same way.
  int width = GetAutoCreateFields() ? 0 : TppCustomDataPipeline::GetFieldDisplayWidth(fieldName);
  if (width == 0 && SelectDataField(fieldName)) width = SelectedField()->DisplayWidth();
  return width;
}

int TppDBPipeline::GetFieldSize(const std::string& fieldName) {
  int size = GetAutoCreateFields() ? 0 : TppCustomDataPipeline::GetFieldSize(fieldName);
  if (size == 0 && SelectDataField(fieldName)) size = SelectedField()->Size();
  return size;
}

bool TppDBPipeline::GetFieldIsCalculated(const std::string& fieldName) {
  return SelectDataField(fieldName) && SelectedField()->Calculated();
}

void TppDBPipeline::GetFieldAsStream(const std::string& fieldName, std::string& bytes) {
  // Appends to what the caller's buffer already holds.
  if (SelectDataField(fieldName)) bytes += SelectedField()->AsString();
}

void TppDBPipeline::SetFieldFromStream(const std::string& fieldName, const std::string& bytes) {
  if (SelectDataField(fieldName)) SelectedField()->SetAsString(bytes);
}

void TppDBPipeline::SetFieldValue(const std::string& fieldName, const Variant& value) {
  // The dataset must be in edit or insert state, so Edit or Insert comes before this and Post
  // after it.
  if (SelectDataField(fieldName)) SelectedField()->SetAsVariant(value);
}

void TppDBPipeline::Edit() {
  if (TDataSet* ds = CurrentDataSet()) ds->Edit();
}

void TppDBPipeline::Insert() {
  if (TDataSet* ds = CurrentDataSet()) ds->Insert();
}

void TppDBPipeline::Delete() {
  if (TDataSet* ds = CurrentDataSet()) ds->Delete();
}

void TppDBPipeline::Post() {
  TDataSet* ds = CurrentDataSet();
  if (!ds) return;
  ds->Post();
  // The refresh reads the records again and can invalidate saved bookmarks, the case GotoBookmark
  // handles by counting steps.
  if (FRefreshAfterPost) ds->Refresh();
}

// Opens the dataset itself if needed, regardless of OpenDataSource. False can mean no dataset, an
// unknown field for a text key, or no match.
bool TppDBPipeline::Locate(const std::string& fieldName, const Variant& value, TLocateOptions options) {
  TDataSet* ds = CurrentDataSet();
  if (!ds) return false;
  if (!ds->Active()) ds->Open();
  Variant key = value;
  if (VarIsText(value)) {
    if (!SelectDataField(fieldName)) return false;
    int size = SelectedField()->Size();
    // A column of size 10 cannot hold a 12-byte key, so the whole key would never match; at most
    // its first 10 bytes are searched. A size of 0 or less leaves the key uncut.
    std::string text = value.AsString();
    // Cut to the field's size, never through a double-byte character.
    if (size > 0 && static_cast<size_t>(size) < text.size()) key = Variant(std::string(TruncateChars(text, size)));
  }
  ds->First();
  // The product is a set intersection, so only these two options get through to the dataset.
  return ds->Locate(fieldName, key, options * TLocateOptions{TLocateOption::loCaseInsensitive, TLocateOption::loPartialKey});
}

// ---------------------------------------------------------------- details

TDataSource* TppDBPipeline::GetDetailDataSource() const {
  TDataSet* ds = CurrentDataSet();
  if (!ds) return nullptr;
  // Queries usually publish their master as DataSource and tables as MasterSource. The first name
  // that exists decides, so an empty DataSource gives null without trying MasterSource.
  for (const char* name : {"DataSource", "MasterSource"})
    if (ppHasProperty(ds, name)) return dynamic_cast<TDataSource*>(ppGetObjectPropValue(ds, name));
  return nullptr;
}

// Adds to the base class's details those pipelines whose dataset is tied to this data source in
// the database layer. Such a detail gets a master but no field links, so IsLinked stays false for
// it unless links were added; its dataset selects the matching rows itself.
void TppDBPipeline::BuildDetailList(const std::vector<TppDataPipeline*>& pipelines) {
  TppCustomDataPipeline::BuildDetailList(pipelines);
  // Needed because GetDetailDataSource returns null for an independent dataset. A null source here
  // would match every one of them.
  if (!FDataSource) return;
  auto& details = *const_cast<std::vector<TppDataPipeline*>*>(DetailPipelines());
  for (TppDataPipeline* p : pipelines) {
    auto* db = dynamic_cast<TppDBPipeline*>(p);
    // The base call may have listed a pipeline already, and a detail must appear only once.
    if (!db || db == this || std::find(details.begin(), details.end(), p) != details.end()) continue;
    if (db->GetDetailDataSource() != FDataSource) continue;
    db->SetMasterDataPipeline(this);
    AddReference(db);
    details.push_back(db);
  }
}

// ------------------------------------------------------------ notifications

void TppDBPipeline::DoBeforeClose() {
  // Set before the base class runs and cleared in DoAfterClose, so a dataset closed in between
  // does not make ActiveChanged call Close again.
  FClosing = true;
  TppCustomDataPipeline::DoBeforeClose();
}

void TppDBPipeline::DoAfterClose() {
  FClosing = false;
  TppCustomDataPipeline::DoAfterClose();
}

// Runs when the dataset opens or closes. The pipeline closes itself if its source or opened
// dataset is going away or was closed from outside; otherwise the change counts as a data change.
void TppDBPipeline::ActiveChanged() {
  bool sourceGoing = FDataSource && FDataSource->InState(TComponentStateItem::csDestroying);
  bool openedGoing = FOpenedDataSet && FOpenedDataSet->InState(TComponentStateItem::csDestroying);
  bool openedClosed = !InState(TComponentStateItem::csDestroying) && FOpenedDataSet && !FOpenedDataSet->Active();
  // A close of our own (CloseDataSource) reaches here too: it is closing already.
  if ((sourceGoing || openedGoing || openedClosed) && !FClosing) {
    Close();
  } else {
    DataChange();
  }
  if (InState(TComponentStateItem::csDestroying)) return;
  // Drops the selected field, which may no longer exist after the change, and forces a new lookup.
  FFieldDataLink.SetFieldName("");
  // Only automatic fields follow the dataset: marked for rebuilding while the pipeline is active,
  // freed when it is not. Fields defined by hand stay.
  if (GetAutoCreateFields()) {
    if (GetActive()) {
      MarkFieldsChanged();
    } else {
      FreeFields();
    }
  }
  DataSetStateChanged();
}

void TppDBPipeline::Notification(TComponent* component, TOperation operation) {
  TppCustomDataPipeline::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  if (component == FDataSource) {
    // Close comes before the pointers are cleared, since CloseData still has to find the dataset.
    if (GetActive()) Close();
    FDataSource = nullptr;
    FDataLink.SetDataSource(nullptr);
    FFieldDataLink.SetDataSource(nullptr);
    FOpenedDataSet = nullptr;
  } else if (component == FOpenedDataSet) {
    if (GetActive()) Close();
    FOpenedDataSet = nullptr;
  }
}

void TppDBPipeline::Notify(TppCommunicator* sender, TppOperationType operation) {
  TppCustomDataPipeline::Notify(sender, operation);
  // Stale fields are rebuilt only for the pipeline's own data change; those of other senders leave
  // them alone.
  if (operation == TppOperationType::opDataChanged && sender == this) RebuildWhenStale();
}
