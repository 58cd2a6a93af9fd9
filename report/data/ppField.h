#pragma once
#include <string>

#include "platform/core/Variant.h"
#include "platform/db/DB.h"
#include "report/data/ppDataType.h"
#include "report/model/ppRelative.h"

class TppDataPipeline;

PUBLISHED_ENUM(TppCollationType, ctANSI, ctASCII, ctVariant);
PUBLISHED_ENUM(TppGuidCollationType, gcMSSQLServer, gcMSAccess, gcGuid, gcString);

// One field of a pipeline's data definition: name, alias shown to users,
// type and sizes, and the attributes a search or query builder uses.
class TppField : public TppRelative {
  DECLARE_CLASSINFO()
public:
  explicit TppField(TComponent* owner = nullptr);

  const std::string& FieldName() const { return FFieldName; }
  virtual void SetFieldName(const std::string& value);
  const std::string& FieldAlias() const { return FFieldAlias; }
  void SetFieldAlias(const std::string& value) { FFieldAlias = value; }
  TppDataType DataType() const { return FDataType; }
  // Raises EInvalidPropertyError when the field's pipeline does not support the type.
  void SetDataType(TppDataType value);
  int32_t FieldLength() const { return FFieldLength; }
  void SetFieldLength(int32_t value) { FFieldLength = value; }
  int32_t DisplayWidth() const { return FDisplayWidth; }
  void SetDisplayWidth(int32_t value) { FDisplayWidth = value; }
  const std::string& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const std::string& value) { FDisplayFormat = value; }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value) { FAlignment = value; }
  int GetPosition() const { return Position(); }
  void PutPosition(int value) { SetPosition(value); }
  bool IsDetail() const { return FIsDetail; }
  void SetIsDetail(bool value) { FIsDetail = value; }
  bool Linkable() const { return FLinkable; }
  void SetLinkable(bool value) { FLinkable = value; }
  int32_t GroupOrder() const { return FGroupOrder; }
  void SetGroupOrder(int32_t value) { FGroupOrder = value; }
  bool Mandatory() const { return FMandatory; }
  virtual void SetMandatory(bool value);
  bool ShowAllValues() const { return FShowAllValues; }
  virtual void SetShowAllValues(bool value);
  bool Selectable() const { return FSelectable; }
  void SetSelectable(bool value) { FSelectable = value; }
  int32_t SelectOrder() const { return FSelectOrder; }
  void SetSelectOrder(int32_t value) { FSelectOrder = value; }
  bool Searchable() const { return FSearchable; }
  void SetSearchable(bool value) { FSearchable = value; }
  bool Search() const { return FSearch; }
  void SetSearch(bool value) { FSearch = value; }
  const std::string& SearchExpression() const { return FSearchExpression; }
  virtual void SetSearchExpression(const std::string& value);
  int32_t SearchOrder() const { return FSearchOrder; }
  void SetSearchOrder(int32_t value) { FSearchOrder = value; }
  bool Sortable() const { return FSortable; }
  void SetSortable(bool value) { FSortable = value; }
  bool Sort() const { return FSort; }
  void SetSort(bool value) { FSort = value; }
  int32_t SortOrder() const { return FSortOrder; }
  void SetSortOrder(int32_t value) { FSortOrder = value; }
  TppSortOrderType SortType() const { return FSortType; }
  void SetSortType(TppSortOrderType value) { FSortType = value; }
  const std::string& SortExpression() const { return FSortExpression; }
  void SetSortExpression(const std::string& value) { FSortExpression = value; }
  const std::string& TableAlias() const { return FTableAlias; }
  void SetTableAlias(const std::string& value) { FTableAlias = value; }
  const std::string& TableName() const { return FTableName; }
  void SetTableName(const std::string& value) { FTableName = value; }

  // The parent when it is a pipeline.
  TppDataPipeline* DataPipeline() const;
  // Values read through the pipeline by FieldName.
  double AsDouble() const;
  TObject* AsPicture() const;
  std::string AsString() const;
  bool IsNull() const;
  Variant Value() const;

  void Assign(const TPersistent* source) override;
  virtual bool IsEqual(const TppField* other) const;

private:
  std::string FFieldName;
  std::string FFieldAlias;
  TppDataType FDataType = TppDataType::dtString;
  int32_t FFieldLength = 10;
  int32_t FDisplayWidth = 10;
  std::string FDisplayFormat;
  TAlignment FAlignment = TAlignment::taLeftJustify;
  bool FIsDetail = false;
  bool FLinkable = true;
  int32_t FGroupOrder = -1;
  bool FMandatory = false;
  bool FShowAllValues = false;
  bool FSelectable = true;
  int32_t FSelectOrder = -1;
  bool FSearchable = true;
  bool FSearch = false;
  std::string FSearchExpression;
  int32_t FSearchOrder = -1;
  bool FSortable = true;
  bool FSort = false;
  int32_t FSortOrder = -1;
  TppSortOrderType FSortType = TppSortOrderType::soAscending;
  std::string FSortExpression;
  std::string FTableAlias;
  std::string FTableName;
};

// Ties a field of a detail pipeline to a field of its master.
class TppMasterFieldLink : public TppRelative {
  DECLARE_CLASSINFO()
public:
  explicit TppMasterFieldLink(TComponent* owner = nullptr);

  const std::string& MasterFieldName() const { return FMasterFieldName; }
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
  std::string FMasterFieldName;
  std::string FDetailFieldName;
  TppSortOrderType FDetailSortOrder = TppSortOrderType::soAscending;
  bool FIsCaseSensitive = false;
  TppCollationType FCollationType = TppCollationType::ctANSI;
  TppGuidCollationType FGuidCollationType = TppGuidCollationType::gcString;
};
