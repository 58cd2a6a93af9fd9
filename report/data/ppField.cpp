#include "report/data/ppField.h"

#include "report/data/ppDataPipeline.h"
#include "report/model/ppExceptions.h"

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

// Streams create fields and links by class name.
const bool kRegistered = (RegisterClass(TppField::ClassInfo()), RegisterClass(TppMasterFieldLink::ClassInfo()), true);

}  // namespace

TppField::TppField(TComponent* owner) : TppRelative(owner) { (void)kRegistered; }

void TppField::SetFieldName(const std::string& value) {
  if (FFieldName == FFieldAlias) FFieldAlias = value;
  FFieldName = value;
  PropertyChanged();
}

void TppField::SetDataType(TppDataType value) {
  TppDataPipeline* pipeline = DataPipeline();
  if (pipeline && !pipeline->SupportsDataType(value))
    throw EInvalidPropertyError("DataType not supported by " + pipeline->ClassName());
  FDataType = value;
}

void TppField::SetMandatory(bool value) {
  FMandatory = value;
  if (value) FShowAllValues = false;
}

void TppField::SetShowAllValues(bool value) {
  FShowAllValues = value;
  if (value) FMandatory = false;
}

void TppField::SetSearchExpression(const std::string& value) {
  FSearchExpression = value;
  PropertyChanged();
}

TppDataPipeline* TppField::DataPipeline() const { return dynamic_cast<TppDataPipeline*>(Parent()); }

double TppField::AsDouble() const {
  TppDataPipeline* p = DataPipeline();
  return p ? p->GetFieldAsDouble(FFieldName) : 0.0;
}

TObject* TppField::AsPicture() const {
  TppDataPipeline* p = DataPipeline();
  return p ? p->GetFieldAsPicture(FFieldName) : nullptr;
}

std::string TppField::AsString() const {
  TppDataPipeline* p = DataPipeline();
  return p ? p->GetFieldAsString(FFieldName) : std::string();
}

bool TppField::IsNull() const {
  TppDataPipeline* p = DataPipeline();
  return p ? p->GetFieldIsNull(FFieldName) : true;
}

Variant TppField::Value() const {
  TppDataPipeline* p = DataPipeline();
  return p ? p->GetFieldValue(FFieldName) : Variant::Null();
}

void TppField::Assign(const TPersistent* source) {
  auto* other = dynamic_cast<const TppField*>(source);
  if (!other) {
    TppRelative::Assign(source);
    return;
  }
  // Every published property, Position included, without the setters' side effects.
  FFieldName = other->FFieldName;
  FFieldAlias = other->FFieldAlias;
  FDataType = other->FDataType;
  FFieldLength = other->FFieldLength;
  FDisplayWidth = other->FDisplayWidth;
  FDisplayFormat = other->FDisplayFormat;
  FAlignment = other->FAlignment;
  FIsDetail = other->FIsDetail;
  FLinkable = other->FLinkable;
  FGroupOrder = other->FGroupOrder;
  FMandatory = other->FMandatory;
  FShowAllValues = other->FShowAllValues;
  FSelectable = other->FSelectable;
  FSelectOrder = other->FSelectOrder;
  FSearchable = other->FSearchable;
  FSearch = other->FSearch;
  FSearchExpression = other->FSearchExpression;
  FSearchOrder = other->FSearchOrder;
  FSortable = other->FSortable;
  FSort = other->FSort;
  FSortOrder = other->FSortOrder;
  FSortType = other->FSortType;
  FSortExpression = other->FSortExpression;
  FTableAlias = other->FTableAlias;
  FTableName = other->FTableName;
  if (other->Position() >= 0 && Parent()) SetPosition(other->Position());
}

bool TppField::IsEqual(const TppField* o) const {
  return o && FFieldName == o->FFieldName && FFieldAlias == o->FFieldAlias && FDataType == o->FDataType &&
         FFieldLength == o->FFieldLength && FDisplayWidth == o->FDisplayWidth &&
         FDisplayFormat == o->FDisplayFormat && FAlignment == o->FAlignment && FIsDetail == o->FIsDetail &&
         FLinkable == o->FLinkable && FGroupOrder == o->FGroupOrder && FMandatory == o->FMandatory &&
         FShowAllValues == o->FShowAllValues && FSelectable == o->FSelectable && FSelectOrder == o->FSelectOrder &&
         FSearchable == o->FSearchable && FSearch == o->FSearch && FSearchExpression == o->FSearchExpression &&
         FSearchOrder == o->FSearchOrder && FSortable == o->FSortable && FSort == o->FSort &&
         FSortOrder == o->FSortOrder && FSortType == o->FSortType && FSortExpression == o->FSortExpression &&
         FTableAlias == o->FTableAlias && FTableName == o->FTableName && Position() == o->Position();
}

TppMasterFieldLink::TppMasterFieldLink(TComponent* owner) : TppRelative(owner) { (void)kRegistered; }
