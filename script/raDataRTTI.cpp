/*
 * Opens data pipelines, their fields, parameter lists and autosearch fields to scripts. Each
 * Table() fills a static table on its first call with properties, indexed properties, methods and
 * events, whose lambdas pass the script's arguments on to the C++ object. The database pipeline
 * adapter extends the general pipeline adapter; the others descend directly from
 * TraTppRelativeRTTI. Two of the tables also name a default member, which has to be one of their
 * own indexed properties.
 */
#include "script/raDataRTTI.h"

#include "platform/core/Component.h"
#include "platform/graphics/Picture.h"

IMPLEMENT_ADAPTER(TraTppDataPipelineRTTI, TraTppRelativeRTTI)
IMPLEMENT_ADAPTER(TraTppFieldRTTI, TraTppRelativeRTTI)
IMPLEMENT_ADAPTER(TraTppDBPipelineRTTI, TraTppDataPipelineRTTI)
IMPLEMENT_ADAPTER(TraTppParameterListRTTI, TraTppRelativeRTTI)
IMPLEMENT_ADAPTER(TraTppAutoSearchFieldRTTI, TraTppRelativeRTTI)

namespace {
using E = TppEventID;
}  // namespace

const TraAdapterTable& TraTppDataPipelineRTTI::Table() {
  using C = TppDataPipeline;
  using S = const std::string&;
  // DataTraversed and TraversalCount are data members and have no setter, so scripts can only
  // follow the traversal here. The indexed entries also have readers alone: FieldValues with the
  // index "City" ends in p->FieldValues("City"), and Fields with index 0 in GetFields(0), with the
  // index passed on as given. DataView gets its class info explicitly, as a TComponent. Names in
  // the second list and in DefaultMember repeat entries above and must be renamed together with
  // them.
  static const TraAdapterTable table =
      TraAdapterTable(
          {
              raProp<C>("Active", [](C* p) { return p->GetActive(); }),
              raProp<C>("BOF", [](C* p) { return p->Bof(); }),
              raProp<C>("DataTraversed", [](C* p) { return p->DataTraversed; }),
              raClassProp<C>("DataView", TComponent::ClassInfo(), [](C* p) { return p->GetDataView(); }),
              raProp<C>("EOF", [](C* p) { return p->Eof(); }),
              raProp<C>("SkipWhenNoRecords", &C::SkipWhenNoRecords, &C::SetSkipWhenNoRecords),
              raProp<C>("TraversalCount", [](C* p) { return p->TraversalCount; }),
              raProp<C>("Visible", &C::Visible, &C::SetVisible),
              raProp<C>("CurrentField", &C::GetCurrentField),
              raProp<C>("FieldCount", &C::GetFieldCount),
              raProp<C>("MasterDataPipeline", &C::MasterDataPipeline, &C::SetMasterDataPipeline),
              raProp<C>("LinkCount", &C::GetLinkCount),
              raProp<C>("FirstRecord", &C::FirstRecord),
              raProp<C>("LastRecord", &C::LastRecord),
              raProp<C>("NoRecords", &C::NoRecords),
              raIndexed<C>("FieldValues", "FieldName", [](C* p, std::string f) { return p->FieldValues(f); }),
              raIndexed<C>("FieldObjects", "FieldName", [](C* p, std::string f) { return p->FieldObjects(f); }),
              raIndexed<C>("Fields", "Index", [](C* p, int32_t i) { return p->GetFields(i); }),
              raIndexed<C>("Links", "Index", [](C* p, int32_t i) { return p->GetLinks(i); }),
              raMethod<C>("AddLink", {"MasterPipeline", "MasterFieldAlias", "DetailFieldAlias"},
                          [](C* p, TppDataPipeline* master, S masterAlias, S detailAlias) {
                            // The script's arguments arrive in the order of the name list: the
                            // master pipeline, its field alias, then the alias on the detail side.
                            // The result of AddLink is handed back to the script, whereas
                            // FreeLinks returns nothing.
                            return p->AddLink(master, masterAlias, detailAlias);
                          }),
              raMethod<C>("IsLinked", {}, [](C* p) { return p->IsLinked(); }),
              raMethod<C>("FreeLinks", {}, [](C* p) { p->FreeLinks(); }),
              raMethod<C>("GetFieldValue", {"FieldName"}, [](C* p, S f) { return p->GetFieldValue(f); }),
              raEvent("AfterClose", E::evAfterClose),
              raEvent("AfterOpen", E::evAfterOpen),
              raEvent("BeforeClose", E::evBeforeClose),
              raEvent("BeforeOpen", E::evBeforeOpen),
              raEvent("OnRecordPositionChange", E::evOnRecordPositionChange),
              raEvent("OnMasterRecordPositionChange", E::evOnMasterRecordPositionChange),
              raEvent("OnTraversal", E::evOnTraversal),
              raEvent("OnGotoBookmark", E::evOnGotoBookmark),
              raEvent("OnDataChange", E::evOnDataChange),
              raEvent("OnFirst", E::evOnFirst),
              raEvent("OnNext", E::evOnNext),
              raEvent("OnPrior", E::evOnPrior),
              raEvent("OnLast", E::evOnLast),
          },
          {"FieldObjects", "FieldValues", "GetFieldValue", "FirstRecord", "LastRecord", "NoRecords", "IsLinked",
           "AddLink", "FreeLinks"})
          .DefaultMember("FieldValues");
  return table;
}

const TraAdapterTable& TraTppFieldRTTI::Table() {
  using C = TppField;
  // A field is read-only through this table, since no entry has a setter. AsDouble, AsString and
  // AsPicture offer it in a fixed type, while Value leaves the type to the field. AsPicture needs
  // raClassProp to state the class of the object returned. All six names appear again in the
  // second list, so a new entry of this kind should be considered for both.
  static const TraAdapterTable table(
      {
          raProp<C>("AsDouble", &C::AsDouble),
          raClassProp<C>("AsPicture", TPicture::ClassInfo(), &C::AsPicture),
          raProp<C>("AsString", &C::AsString),
          raProp<C>("IsNull", &C::IsNull),
          raProp<C>("DataPipeline", &C::DataPipeline),
          raProp<C>("Value", &C::Value),
      },
      {"AsDouble", "AsPicture", "AsString", "IsNull", "DataPipeline", "Value"});
  return table;
}

const TraAdapterTable& TraTppDBPipelineRTTI::Table() {
  using C = TppDBPipeline;
  // SQL is the one entry without a setter and the one name in the second list. The range, movement
  // and data source settings can be read and written, and entries such as FieldValues or AddLink
  // come from the parent table, so they are not repeated.
  static const TraAdapterTable table(
      {
          raProp<C>("MoveBy", &C::MoveBy, &C::SetMoveBy),
          raProp<C>("RangeEnd", &C::RangeEnd, &C::SetRangeEnd),
          raProp<C>("RangeEndCount", &C::RangeEndCount, &C::SetRangeEndCount),
          raProp<C>("RangeBegin", &C::RangeBegin, &C::SetRangeBegin),
          raProp<C>("DataSource", &C::DataSource, &C::SetDataSource),
          raProp<C>("CloseDataSource", &C::CloseDataSource, &C::SetCloseDataSource),
          raProp<C>("OpenDataSource", &C::OpenDataSource, &C::SetOpenDataSource),
          raProp<C>("RefreshAfterPost", &C::RefreshAfterPost, &C::SetRefreshAfterPost),
          raProp<C>("SQL", &C::GetSQL),
          raProp<C>("AutoCreateFields", &C::GetAutoCreateFields, &C::SetAutoCreateFields),
      },
      {"SQL"});
  return table;
}

const TraAdapterTable& TraTppParameterListRTTI::Table() {
  using C = TppParameterList;
  using S = const std::string&;
  // Items and Values take a parameter name, while ItemsByIndex takes a number; the three have no
  // writer here, so changes go through methods such as Add, Assign and Remove. Values is the
  // default member. EqualTo has a body that ignores both arguments, so its false is not the
  // outcome of a comparison; WithoutInvoke has to stay with it. The lambda parameters must keep
  // the order of the name lists: for Add that is name, data type, value.
  static const TraAdapterTable table =
      TraAdapterTable(
          {
              raProp<C>("Count", &C::Count),
              raProp<C>("InsertMode", &C::InsertMode, &C::SetInsertMode),
              raIndexed<C>("Items", "Name", [](C* l, std::string n) { return l->GetItems(n); }),
              raIndexed<C>("ItemsByIndex", "Index", [](C* l, int32_t i) { return l->ItemsByIndex(i); }),
              raIndexed<C>("Values", "Name", [](C* l, std::string n) { return l->GetValues(n); }),
              raMethod<C>("Assign", {"Source"},
                          [](C* l, TppParameterList* source) { l->Assign(source); }),
              // Described and listed; no adapter performs it.
              raMethod<C>("EqualTo", {"Source"}, [](C*, TppParameterList*) { return false; }).WithoutInvoke(),
              raMethod<C>("AddName", {"Name"}, [](C* l, S n) { return l->AddName(n); }),
              raMethod<C>("Add", {"Name", "DataType", "Value"},
                          [](C* l, S n, TppDataType t, const Variant& v) { return l->Add(n, t, v); }),
              raMethod<C>("Clear", {}, [](C* l) { l->Clear(); }),
              raMethod<C>("InList", {"Name"}, [](C* l, S n) { return l->InList(n); }),
              raMethod<C>("Remove", {"Name"}, [](C* l, S n) { l->Remove(n); }),
          },
          {"Assign", "EqualTo", "AddName", "Add", "Clear", "InList", "Remove", "Count", "InsertMode", "Items",
           "ItemsByIndex", "Values"})
          .DefaultMember("Values");
  return table;
}

const TraAdapterTable& TraTppAutoSearchFieldRTTI::Table() {
  using C = TppAutoSearchField;
  // Value gives a single value, and Values gives one by its index, with ValueCount as the
  // companion count. The index is passed to the field unchanged. No entry has a setter, so
  // DisableCriteria is the only one here that acts on the field instead of reading from it. Each
  // of the five names is repeated in the second list.
  static const TraAdapterTable table(
      {
          raProp<C>("DataView", &C::DataView),
          raProp<C>("Value", &C::Value),
          raProp<C>("ValueCount", &C::ValueCount),
          raIndexed<C>("Values", "Index", [](C* f, int32_t i) { return f->Values(i); }),
          raMethod<C>("DisableCriteria", {}, [](C* f) { f->DisableCriteria(); }),
      },
      {"DisableCriteria", "DataView", "Value", "Values", "ValueCount"});
  return table;
}
