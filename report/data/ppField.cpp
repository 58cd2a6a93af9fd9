/*
 * Publishes fields and master links to the streaming system and implements the field operations
 * that do more than store a value. Attributes live in the single struct FA, which lets Assign and
 * IsEqual treat them as a whole. Values are not kept in the field: each read finds the parent
 * pipeline and asks it by FieldName, and a field without a pipeline answers with a neutral value.
 */
#include "report/data/ppField.h"

#include "platform/core/Filer.h"
#include "report/data/ppDataPipeline.h"
#include "report/model/ppExceptions.h"

// Each Default for an attribute repeats its initial value in TppFieldAttributes, for example -1
// for SortOrder and true for Linkable. The two have to stay equal: a value that matches the
// default is left out of the stream, so on reading the initial value stands in for it.
IMPLEMENT_CLASSINFO(TppField,
                    (TClassInfo::Define<TppField, TppRelative>("TppField")
                         .Property("FieldName", &TppField::FieldName, &TppField::SetFieldName)
                         .Property("FieldAlias", &TppField::FieldAlias, &TppField::SetFieldAlias)
                         .Property("DataType", &TppField::DataType, &TppField::SetDataType)
                         .NoDefault()
                         .Property("FieldLength", &TppField::FieldLength, &TppField::SetFieldLength)
                         .NoDefault()
                         .Property("DisplayWidth", &TppField::DisplayWidth, &TppField::SetDisplayWidth)
                         .NoDefault()
                         .Property("DisplayFormat", &TppField::DisplayFormat, &TppField::SetDisplayFormat)
                         .Property("Alignment", &TppField::Alignment, &TppField::SetAlignment)
                         .Default(TAlignment::taLeftJustify)
                         .Property("Position", &TppField::GetPosition, &TppField::PutPosition)
                         .Default(-1)
                         .Property("IsDetail", &TppField::IsDetail, &TppField::SetIsDetail)
                         .Default(false)
                         .Property("Linkable", &TppField::Linkable, &TppField::SetLinkable)
                         .Default(true)
                         .Property("GroupOrder", &TppField::GroupOrder, &TppField::SetGroupOrder)
                         .Default(-1)
                         .Property("Mandatory", &TppField::Mandatory, &TppField::SetMandatory)
                         .Default(false)
                         .Property("ShowAllValues", &TppField::ShowAllValues, &TppField::SetShowAllValues)
                         .Default(false)
                         .Property("Selectable", &TppField::Selectable, &TppField::SetSelectable)
                         .Default(true)
                         .Property("SelectOrder", &TppField::SelectOrder, &TppField::SetSelectOrder)
                         .Default(-1)
                         .Property("Searchable", &TppField::Searchable, &TppField::SetSearchable)
                         .Default(true)
                         .Property("Search", &TppField::Search, &TppField::SetSearch)
                         .Default(false)
                         .Property("SearchExpression", &TppField::SearchExpression, &TppField::SetSearchExpression)
                         .Property("SearchOrder", &TppField::SearchOrder, &TppField::SetSearchOrder)
                         .Default(-1)
                         .Property("Sortable", &TppField::Sortable, &TppField::SetSortable)
                         .Default(true)
                         .Property("Sort", &TppField::Sort, &TppField::SetSort)
                         .Default(false)
                         .Property("SortOrder", &TppField::SortOrder, &TppField::SetSortOrder)
                         .Default(-1)
                         .Property("SortType", &TppField::SortType, &TppField::SetSortType)
                         .Default(TppSortOrderType::soAscending)
                         .Property("SortExpression", &TppField::SortExpression, &TppField::SetSortExpression)
                         .Property("TableAlias", &TppField::TableAlias, &TppField::SetTableAlias)
                         .Property("TableName", &TppField::TableName, &TppField::SetTableName)))

IMPLEMENT_CLASSINFO(TppMasterFieldLink,
                    (TClassInfo::Define<TppMasterFieldLink, TppRelative>("TppMasterFieldLink")
                         .Property("MasterFieldName", &TppMasterFieldLink::MasterFieldName,
                                   &TppMasterFieldLink::SetMasterFieldName)
                         .Property("DetailFieldName", &TppMasterFieldLink::DetailFieldName,
                                   &TppMasterFieldLink::SetDetailFieldName)
                         .Property("DetailSortOrder", &TppMasterFieldLink::DetailSortOrder,
                                   &TppMasterFieldLink::SetDetailSortOrder)
                         .NoDefault()
                         .Property("IsCaseSensitive", &TppMasterFieldLink::IsCaseSensitive,
                                   &TppMasterFieldLink::SetIsCaseSensitive)
                         .Default(false)
                         .Property("CollationType", &TppMasterFieldLink::CollationType,
                                   &TppMasterFieldLink::SetCollationType)
                         .Default(TppCollationType::ctANSI)
                         .Property("GuidCollationType", &TppMasterFieldLink::GuidCollationType,
                                   &TppMasterFieldLink::SetGuidCollationType)
                         .NoDefault()))

namespace {

}  // namespace

TppField::TppField(TComponent* owner) : TppRelative(owner) {}

// The alias follows the name for as long as the two are equal. On a new field both are empty, so
// setting "City" gives name and alias "City"; after the alias is set to "Town", renaming the field
// to "CityId" leaves "Town" alone.
void TppField::SetFieldName(const std::string& value) {
  // Has to come before the name is overwritten, since the comparison needs the old name.
  if (FA.FieldName == FA.FieldAlias) FA.FieldAlias = value;
  FA.FieldName = value;
  PropertyChanged();
}

// The check precedes the store, so a refused type leaves the old one in place. A field without a
// pipeline takes any type, and this method does not look at it again when the field joins one
// later.
void TppField::SetDataType(TppDataType value) {
  TppDataPipeline* pipeline = DataPipeline();
  if (pipeline && !pipeline->SupportsDataType(value))
    throw EInvalidPropertyError("DataType not supported by " + pipeline->ClassName());
  FA.DataType = value;
}

// Mandatory and ShowAllValues exclude each other: setting one to true clears the other, while
// setting one to false leaves the other as it is, so both may be false. The other flag is written
// in FA directly, so an override of its virtual setter is not run.
void TppField::SetMandatory(bool value) {
  FA.Mandatory = value;
  if (value) FA.ShowAllValues = false;
}

void TppField::SetShowAllValues(bool value) {
  FA.ShowAllValues = value;
  if (value) FA.Mandatory = false;
}

// Announces the change after the store, so that whoever reacts reads the new expression; the
// setters written inline in the header only store.
void TppField::SetSearchExpression(const std::string& value) {
  FA.SearchExpression = value;
  PropertyChanged();
}

// Null both when there is no parent and when the parent is another kind of object, which is why
// the value readers below test it.
TppDataPipeline* TppField::DataPipeline() const { return dynamic_cast<TppDataPipeline*>(Parent()); }

// Without a pipeline the result is 0.0, which looks like a real zero; IsNull tells the two apart.
double TppField::AsDouble() const {
  TppDataPipeline* p = DataPipeline();
  return p ? p->GetFieldAsDouble(FA.FieldName) : 0.0;
}

TObject* TppField::AsPicture() const {
  TppDataPipeline* p = DataPipeline();
  return p ? p->GetFieldAsPicture(FA.FieldName) : nullptr;
}

std::string TppField::AsString() const {
  TppDataPipeline* p = DataPipeline();
  return p ? p->GetFieldAsString(FA.FieldName) : std::string();
}

// True without a pipeline, in agreement with Value, which then returns a null Variant.
bool TppField::IsNull() const {
  TppDataPipeline* p = DataPipeline();
  return p ? p->GetFieldIsNull(FA.FieldName) : true;
}

Variant TppField::Value() const {
  TppDataPipeline* p = DataPipeline();
  return p ? p->GetFieldValue(FA.FieldName) : Variant::Null();
}

// A source that is not a field, null included, goes to the inherited Assign and FA stays
// untouched.
void TppField::Assign(const TPersistent* source) {
  auto* other = dynamic_cast<const TppField*>(source);
  if (!other) {
    TppRelative::Assign(source);
    return;
  }
  // Every published property, Position included, without the setters' side effects.
  FA = other->FA;
  // Position is not part of FA and is taken over only if the source has one and this field has a
  // parent to be placed in; otherwise this field keeps its own.
  if (other->Position() >= 0 && Parent()) SetPosition(other->Position());
}

// Compares every attribute, with names and expressions matched exactly by case, as well as the
// position; the parent does not count. A null argument gives false.
bool TppField::IsEqual(const TppField* o) const { return o && FA == o->FA && Position() == o->Position(); }

void TppField::DefineProperties(TFiler& filer) {
  TppRelative::DefineProperties(filer);
  // The Boolean has to be consumed even though it is not kept, or the reader would stand in the
  // middle of the property. The empty writer and the false flag keep it out of new streams.
  filer.DefineProperty("Visible", [](TReader& reader) { reader.ReadBoolean(); }, {}, false);
}

TppMasterFieldLink::TppMasterFieldLink(TComponent* owner) : TppRelative(owner) {}
