#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Variant.h"
#include "platform/db/DB.h"
#include "report/data/ppDataType.h"
#include "report/model/ppRelative.h"

PUBLISHED_ENUM(TppSearchOperatorType, soEqual, soNotEqual, soLessThan, soLessThanOrEqualTo, soGreaterThan,
               soGreaterThanOrEqualTo, soLike, soNotLike, soBetween, soNotBetween, soInList, soNotInList, soBlank,
               soNotBlank);

// The operators whose expression holds several values.
bool ppIsListOperator(TppSearchOperatorType op);

// One search criterion of a report: a field, an operator and the value text.
class TppAutoSearchField : public TppRelative {
  DECLARE_CLASSINFO()
public:
  explicit TppAutoSearchField(TComponent* owner = nullptr);
  ~TppAutoSearchField() override;

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment v) { FAlignment = v; }
  const std::string& FieldAlias() const { return FFieldAlias; }
  void SetFieldAlias(const std::string& v) { FFieldAlias = v; }
  const std::string& FieldName() const { return FFieldName; }
  void SetFieldName(const std::string& v);
  int32_t FieldLength() const { return FFieldLength; }
  void SetFieldLength(int32_t v) { FFieldLength = v; }
  bool IsDetail() const { return FIsDetail; }
  void SetIsDetail(bool v) { FIsDetail = v; }
  bool Linkable() const { return FLinkable; }
  void SetLinkable(bool v) { FLinkable = v; }
  int32_t GroupOrder() const { return FGroupOrder; }
  void SetGroupOrder(int32_t v) { FGroupOrder = v; }
  TppDataType DataType() const { return FDataType; }
  void SetDataType(TppDataType v) { FDataType = v; }
  const std::string& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const std::string& v) { FDisplayFormat = v; }
  int32_t DisplayWidth() const { return FDisplayWidth; }
  void SetDisplayWidth(int32_t v) { FDisplayWidth = v; }
  bool Mandatory() const { return FMandatory; }
  void SetMandatory(bool v);
  int GetPosition() const { return Position(); }
  void PutPosition(int v) { SetPosition(v); }
  bool Selectable() const { return FSelectable; }
  void SetSelectable(bool v) { FSelectable = v; }
  int32_t SelectOrder() const { return FSelectOrder; }
  void SetSelectOrder(int32_t v) { FSelectOrder = v; }
  bool Searchable() const { return FSearchable; }
  void SetSearchable(bool v) { FSearchable = v; }
  bool Search() const { return FSearch; }
  void SetSearch(bool v) { FSearch = v; }
  const std::string& SearchExpression() const { return FSearchExpression; }
  void SetSearchExpression(const std::string& v);
  int32_t SearchOrder() const { return FSearchOrder; }
  void SetSearchOrder(int32_t v) { FSearchOrder = v; }
  bool ShowAllValues() const { return FShowAllValues; }
  void SetShowAllValues(bool v);
  bool Sortable() const { return FSortable; }
  void SetSortable(bool v) { FSortable = v; }
  bool Sort() const { return FSort; }
  void SetSort(bool v) { FSort = v; }
  int32_t SortOrder() const { return FSortOrder; }
  void SetSortOrder(int32_t v) { FSortOrder = v; }
  TppSortOrderType SortType() const { return FSortType; }
  void SetSortType(TppSortOrderType v) { FSortType = v; }
  const std::string& SortExpression() const { return FSortExpression; }
  void SetSortExpression(const std::string& v) { FSortExpression = v; }
  const std::string& TableAlias() const { return FTableAlias; }
  void SetTableAlias(const std::string& v) { FTableAlias = v; }
  const std::string& TableName() const { return FTableName; }
  void SetTableName(const std::string& v) { FTableName = v; }
  const std::string& Delimiter() const { return FDelimiter; }
  void SetDelimiter(const std::string& v) { FDelimiter = v; }
  TppSearchOperatorType SearchOperator() const { return FSearchOperator; }
  void SetSearchOperator(TppSearchOperatorType v);
  const std::string& WildCard() const { return FWildCard; }
  void SetWildCard(const std::string& v) { FWildCard = v; }

  const std::string& DataPipelineName() const { return FDataPipelineName; }
  void SetDataPipelineName(const std::string& v);
  TComponent* DataView() const { return FDataView; }
  void SetDataView(TComponent* view);
  bool CriteriaEnabled() const { return FCriteriaEnabled; }
  bool FirstInDescription() const { return FFirstInDescription; }
  void SetFirstInDescription(bool v) { FFirstInDescription = v; }
  void DisableCriteria();

  // The value, converted by DataType; list operators give their first item.
  Variant Value() const;
  // Item `index` of the list, the empty text beyond its end.
  Variant Values(int index) const;
  int ValueCount() const;
  // The criterion as a sentence, for instance "Show all data where the
  // Name is equal to Smith".
  std::string GetDescription() const;
  virtual bool UpdateFrom(const TppAutoSearchField* other);

  void Assign(const TPersistent* source) override;
  void Notification(TComponent* component, TOperation operation) override;

  // Set by the search dialog; runs on changes outside reading and loading.
  std::function<void(TppAutoSearchField*)> OnChange;

private:
  void Changed();
  Variant ConvertValue(const std::string& text) const;
  std::vector<std::string> Items() const;

  TAlignment FAlignment = TAlignment::taLeftJustify;
  std::string FFieldAlias;
  std::string FFieldName;
  int32_t FFieldLength = 10;
  bool FIsDetail = false;
  bool FLinkable = true;
  int32_t FGroupOrder = -1;
  TppDataType FDataType = TppDataType::dtString;
  std::string FDisplayFormat;
  int32_t FDisplayWidth = 10;
  bool FMandatory = false;
  bool FSelectable = true;
  int32_t FSelectOrder = -1;
  bool FSearchable = true;
  bool FSearch = false;
  std::string FSearchExpression;
  int32_t FSearchOrder = -1;
  bool FShowAllValues = false;
  bool FSortable = true;
  bool FSort = false;
  int32_t FSortOrder = -1;
  TppSortOrderType FSortType = TppSortOrderType::soAscending;
  std::string FSortExpression;
  std::string FTableAlias;
  std::string FTableName;
  std::string FDelimiter;
  TppSearchOperatorType FSearchOperator = TppSearchOperatorType::soEqual;
  std::string FWildCard;
  std::string FDataPipelineName;
  TComponent* FDataView = nullptr;
  bool FCriteriaEnabled = true;
  bool FFirstInDescription = false;
};

// The criteria of one data view description, for one page of the search dialog.
class TppAutoSearchGroup : public TppRelative {
  DECLARE_CLASSINFO()
public:
  explicit TppAutoSearchGroup(TComponent* owner = nullptr);
  ~TppAutoSearchGroup() override;

  const std::string& Description() const { return FDescription; }
  void SetDescription(const std::string& v) { FDescription = v; }
  int32_t TabOrder() const { return FTabOrder; }
  void SetTabOrder(int32_t v) { FTabOrder = v; }
  int FieldCount() const { return static_cast<int>(FFields.size()); }
  TppAutoSearchField* Fields(int index) const { return FFields.at(index); }

  // Lists a criterion that keeps its own parent.
  virtual void AddField(TppAutoSearchField* field);
  // Copies the other group with copies of its criteria, which this group owns.
  virtual void AssignGroup(const TppAutoSearchGroup* group);
  virtual void ReleaseFields();
  void Assign(const TPersistent* source) override;
  void Notify(TppCommunicator* sender, TppOperationType operation) override;

private:
  std::string FDescription;
  int32_t FTabOrder = 0;
  // Listed criteria: the owned copies are also children.
  std::vector<TppAutoSearchField*> FFields;
};

// The search dialog's pages: one group per data view description.
class TppAutoSearchGroups : public TppRelative {
  DECLARE_CLASSINFO()
public:
  explicit TppAutoSearchGroups(TComponent* owner = nullptr);

  virtual void BuildGroups(const std::vector<TppAutoSearchField*>& fields);
  TppAutoSearchGroup* GetGroups(int index) const;
  int GroupCount() const { return ChildCount(); }
  int IndexOfGroup(const std::string& description) const;
  TppAutoSearchGroup* GetGroup(const std::string& description);
  void GetFields(std::vector<TppAutoSearchField*>& fields) const;
  void FreeGroups();
  void Assign(const TPersistent* source) override;
};
