/*
 * Defines the description of one data field and of one master-detail tie, both as streamable
 * objects. A field keeps its attributes in one plain struct, which is copied and compared as a
 * unit, while its position comes from TppRelative and its values from the pipeline that is its
 * parent. A link holds field names and comparison options only; the code that compares records has
 * to look the fields up.
 */
#pragma once
#include <string>

#include "platform/core/Variant.h"
#include "platform/db/DB.h"
#include "report/data/ppDataType.h"
#include "report/model/ppRelative.h"

// Needed only as a pointer type here; ppField.cpp includes the full definition to call it.
class TppDataPipeline;

PUBLISHED_ENUM(TppCollationType, ctANSI, ctASCII, ctVariant);
PUBLISHED_ENUM(TppGuidCollationType, gcMSSQLServer, gcMSAccess, gcGuid, gcString);

// The attributes a search or query builder uses, shared by pipeline fields
// and search criteria.
struct TppFieldAttributes {
  std::string FieldName;
  std::string FieldAlias;
  TppDataType DataType = TppDataType::dtString;
  int32_t FieldLength = 10;
  int32_t DisplayWidth = 10;
  std::string DisplayFormat;
  TAlignment Alignment = TAlignment::taLeftJustify;
  bool IsDetail = false;
  bool Linkable = true;
  int32_t GroupOrder = -1;
  // The setters of TppField keep this and ShowAllValues from both being true. The struct does not
  // enforce it, so other code that holds these attributes has to keep the rule itself.
  bool Mandatory = false;
  bool ShowAllValues = false;
  bool Selectable = true;
  int32_t SelectOrder = -1;
  bool Searchable = true;
  bool Search = false;
  std::string SearchExpression;
  int32_t SearchOrder = -1;
  bool Sortable = true;
  bool Sort = false;
  int32_t SortOrder = -1;
  TppSortOrderType SortType = TppSortOrderType::soAscending;
  std::string SortExpression;
  std::string TableAlias;
  std::string TableName;
  // Compares the members one by one, so an attribute added to the struct joins the comparison, and
  // TppField's IsEqual, without further code.
  bool operator==(const TppFieldAttributes&) const = default;
};

// One field of a pipeline's data definition: name, alias shown to users,
// type and sizes, and the attributes a search or query builder uses.
class TppField : public TppRelative {
  DECLARE_CLASSINFO()
public:
  explicit TppField(TComponent* owner = nullptr);

  const std::string& FieldName() const { return FA.FieldName; }
  // Virtual, unlike the setters that only store, so a derived field can react to a new name; it
  // may change the alias too.
  virtual void SetFieldName(const std::string& value);
  const std::string& FieldAlias() const { return FA.FieldAlias; }
  // Setting an alias equal to the current name ties the two together again: the next SetFieldName
  // then changes both.
  void SetFieldAlias(const std::string& value) { FA.FieldAlias = value; }
  TppDataType DataType() const { return FA.DataType; }
  // Raises EInvalidPropertyError when the field's pipeline does not support the type.
  void SetDataType(TppDataType value);
  int32_t FieldLength() const { return FA.FieldLength; }
  void SetFieldLength(int32_t value) { FA.FieldLength = value; }
  int32_t DisplayWidth() const { return FA.DisplayWidth; }
  void SetDisplayWidth(int32_t value) { FA.DisplayWidth = value; }
  const std::string& DisplayFormat() const { return FA.DisplayFormat; }
  void SetDisplayFormat(const std::string& value) { FA.DisplayFormat = value; }
  TAlignment Alignment() const { return FA.Alignment; }
  void SetAlignment(TAlignment value) { FA.Alignment = value; }
  // These two wrap the inherited accessors so that the property table can name them as members of
  // TppField. The value stays outside FA, so copying FA alone does not carry it.
  int GetPosition() const { return Position(); }
  void PutPosition(int value) { SetPosition(value); }
  bool IsDetail() const { return FA.IsDetail; }
  void SetIsDetail(bool value) { FA.IsDetail = value; }
  bool Linkable() const { return FA.Linkable; }
  void SetLinkable(bool value) { FA.Linkable = value; }
  int32_t GroupOrder() const { return FA.GroupOrder; }
  void SetGroupOrder(int32_t value) { FA.GroupOrder = value; }
  bool Mandatory() const { return FA.Mandatory; }
  // Can also clear ShowAllValues, so the order matters when both are set: the last one set to true
  // wins.
  virtual void SetMandatory(bool value);
  bool ShowAllValues() const { return FA.ShowAllValues; }
  virtual void SetShowAllValues(bool value);
  bool Selectable() const { return FA.Selectable; }
  void SetSelectable(bool value) { FA.Selectable = value; }
  int32_t SelectOrder() const { return FA.SelectOrder; }
  void SetSelectOrder(int32_t value) { FA.SelectOrder = value; }
  bool Searchable() const { return FA.Searchable; }
  void SetSearchable(bool value) { FA.Searchable = value; }
  bool Search() const { return FA.Search; }
  // Flag and order are independent: turning Search on leaves SearchOrder at -1 until it is set,
  // and Searchable is not consulted. Sort, SortOrder and Sortable behave the same way.
  void SetSearch(bool value) { FA.Search = value; }
  const std::string& SearchExpression() const { return FA.SearchExpression; }
  virtual void SetSearchExpression(const std::string& value);
  int32_t SearchOrder() const { return FA.SearchOrder; }
  void SetSearchOrder(int32_t value) { FA.SearchOrder = value; }
  bool Sortable() const { return FA.Sortable; }
  void SetSortable(bool value) { FA.Sortable = value; }
  bool Sort() const { return FA.Sort; }
  void SetSort(bool value) { FA.Sort = value; }
  int32_t SortOrder() const { return FA.SortOrder; }
  void SetSortOrder(int32_t value) { FA.SortOrder = value; }
  TppSortOrderType SortType() const { return FA.SortType; }
  void SetSortType(TppSortOrderType value) { FA.SortType = value; }
  const std::string& SortExpression() const { return FA.SortExpression; }
  void SetSortExpression(const std::string& value) { FA.SortExpression = value; }
  const std::string& TableAlias() const { return FA.TableAlias; }
  void SetTableAlias(const std::string& value) { FA.TableAlias = value; }
  const std::string& TableName() const { return FA.TableName; }
  void SetTableName(const std::string& value) { FA.TableName = value; }

  // The parent when it is a pipeline.
  TppDataPipeline* DataPipeline() const;
  // Values read through the pipeline by FieldName.
  double AsDouble() const;
  TObject* AsPicture() const;
  std::string AsString() const;
  bool IsNull() const;
  Variant Value() const;

  void Assign(const TPersistent* source) override;
  // Takes a pointer so that null is a legal argument. An override that adds attributes should
  // combine its test with this one.
  virtual bool IsEqual(const TppField* other) const;
  // Reads and drops the legacy Visible property.
  void DefineProperties(TFiler& filer) override;

private:
  // The one store behind the attribute accessors. A new attribute needs a member there, accessors
  // here and an entry in the property table, or it is not streamed.
  TppFieldAttributes FA;
};

// Ties a field of a detail pipeline to a field of its master.
class TppMasterFieldLink : public TppRelative {
  DECLARE_CLASSINFO()
public:
  explicit TppMasterFieldLink(TComponent* owner = nullptr);

  const std::string& MasterFieldName() const { return FMasterFieldName; }
  // Stores the name unchecked; whether the master has such a field is not tested here.
  void SetMasterFieldName(const std::string& value) { FMasterFieldName = value; }
  const std::string& DetailFieldName() const { return FDetailFieldName; }
  void SetDetailFieldName(const std::string& value) { FDetailFieldName = value; }
  TppSortOrderType DetailSortOrder() const { return FDetailSortOrder; }
  void SetDetailSortOrder(TppSortOrderType value) { FDetailSortOrder = value; }
  bool IsCaseSensitive() const { return FIsCaseSensitive; }
  void SetIsCaseSensitive(bool value) { FIsCaseSensitive = value; }
  TppCollationType CollationType() const { return FCollationType; }
  void SetCollationType(TppCollationType value) { FCollationType = value; }
  TppGuidCollationType GuidCollationType() const { return FGuidCollationType; }
  void SetGuidCollationType(TppGuidCollationType value) { FGuidCollationType = value; }

private:
  // Names and not field pointers, so the link does not depend on the lifetime of the field
  // objects.
  std::string FMasterFieldName;
  std::string FDetailFieldName;
  // Published without a default, as is FGuidCollationType, while the case and collation options
  // declare defaults equal to their initial values here. Change those initial values only together
  // with the table in ppField.cpp.
  TppSortOrderType FDetailSortOrder = TppSortOrderType::soAscending;
  bool FIsCaseSensitive = false;
  TppCollationType FCollationType = TppCollationType::ctANSI;
  TppGuidCollationType FGuidCollationType = TppGuidCollationType::gcString;
};
