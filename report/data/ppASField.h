/*
 * Declares a report's search criteria and the groups in which a dialog shows them. A criterion
 * combines field attributes, an operator and a value text, and gives out typed values, a
 * describing sentence and change notices. TppAutoSearchGroups owns the groups as children and
 * fills them from a flat list of criteria; GetFields turns them into a flat list again. A dialog
 * can work on copies made with Assign and bring the values back with UpdateFrom.
 */
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Variant.h"
#include "platform/db/DB.h"
#include "report/data/ppDataType.h"
#include "report/data/ppField.h"
#include "report/model/ppRelative.h"

// The ordinals pick the operator's texts for GetDescription, so a value may be added or moved only
// together with that table.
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

  TAlignment Alignment() const { return FA.Alignment; }
  void SetAlignment(TAlignment v) { FA.Alignment = v; }
  const std::string& FieldAlias() const { return FA.FieldAlias; }
  void SetFieldAlias(const std::string& v) { FA.FieldAlias = v; }
  const std::string& FieldName() const { return FA.FieldName; }
  void SetFieldName(const std::string& v);
  int32_t FieldLength() const { return FA.FieldLength; }
  void SetFieldLength(int32_t v) { FA.FieldLength = v; }
  bool IsDetail() const { return FA.IsDetail; }
  void SetIsDetail(bool v) { FA.IsDetail = v; }
  bool Linkable() const { return FA.Linkable; }
  void SetLinkable(bool v) { FA.Linkable = v; }
  int32_t GroupOrder() const { return FA.GroupOrder; }
  void SetGroupOrder(int32_t v) { FA.GroupOrder = v; }
  TppDataType DataType() const { return FA.DataType; }
  // Values are converted when asked for, so a new type changes what Value returns for the same
  // text, without a call of OnChange.
  void SetDataType(TppDataType v) { FA.DataType = v; }
  const std::string& DisplayFormat() const { return FA.DisplayFormat; }
  void SetDisplayFormat(const std::string& v) { FA.DisplayFormat = v; }
  int32_t DisplayWidth() const { return FA.DisplayWidth; }
  void SetDisplayWidth(int32_t v) { FA.DisplayWidth = v; }
  bool Mandatory() const { return FA.Mandatory; }
  void SetMandatory(bool v);
  int GetPosition() const { return Position(); }
  void PutPosition(int v) { SetPosition(v); }
  bool Selectable() const { return FA.Selectable; }
  void SetSelectable(bool v) { FA.Selectable = v; }
  int32_t SelectOrder() const { return FA.SelectOrder; }
  void SetSelectOrder(int32_t v) { FA.SelectOrder = v; }
  bool Searchable() const { return FA.Searchable; }
  void SetSearchable(bool v) { FA.Searchable = v; }
  bool Search() const { return FA.Search; }
  void SetSearch(bool v) { FA.Search = v; }
  const std::string& SearchExpression() const { return FA.SearchExpression; }
  // Runs OnChange even when the text is the same, so a listener that calls it must guard against
  // endless recursion.
  void SetSearchExpression(const std::string& v);
  int32_t SearchOrder() const { return FA.SearchOrder; }
  void SetSearchOrder(int32_t v) { FA.SearchOrder = v; }
  bool ShowAllValues() const { return FA.ShowAllValues; }
  void SetShowAllValues(bool v);
  bool Sortable() const { return FA.Sortable; }
  void SetSortable(bool v) { FA.Sortable = v; }
  bool Sort() const { return FA.Sort; }
  void SetSort(bool v) { FA.Sort = v; }
  int32_t SortOrder() const { return FA.SortOrder; }
  void SetSortOrder(int32_t v) { FA.SortOrder = v; }
  TppSortOrderType SortType() const { return FA.SortType; }
  void SetSortType(TppSortOrderType v) { FA.SortType = v; }
  const std::string& SortExpression() const { return FA.SortExpression; }
  void SetSortExpression(const std::string& v) { FA.SortExpression = v; }
  const std::string& TableAlias() const { return FA.TableAlias; }
  void SetTableAlias(const std::string& v) { FA.TableAlias = v; }
  const std::string& TableName() const { return FA.TableName; }
  void SetTableName(const std::string& v) { FA.TableName = v; }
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
  // One way only: no method of the class sets the flag to true again.
  void DisableCriteria();

  // The value, converted by DataType; list operators give their first item.
  Variant Value() const;
  // Item `index` of the list, the empty text beyond its end.
  Variant Values(int index) const;
  // Splits the text whatever the operator is, so the count has a meaning for list operators only.
  int ValueCount() const;
  // The criterion as a sentence, for instance "Show all data where the
  // Name is equal to Smith".
  std::string GetDescription() const;
  // Takes over the other criterion's value text and show-all flag; true when either differed.
  virtual bool UpdateFrom(const TppAutoSearchField* other);

  void Assign(const TPersistent* source) override;
  void Notification(TComponent* component, TOperation operation) override;

  // Set by the search dialog; runs on changes outside reading and loading.
  std::function<void(TppAutoSearchField*)> OnChange;

private:
  void Changed();
  Variant ConvertValue(const std::string& text) const;
  // Splits anew on each call, so the result fits the current text, but a loop over Values splits
  // it once per item.
  std::vector<std::string> Items() const;

  // The field attributes and the value text in one struct, which Assign copies in a single step.
  TppFieldAttributes FA;

  // The members from here on lie outside FA, so one that a copy should carry needs its own line in
  // Assign.
  std::string FDelimiter;
  TppSearchOperatorType FSearchOperator = TppSearchOperatorType::soEqual;
  // While empty, text values are passed on without an addition.
  std::string FWildCard;
  std::string FDataPipelineName;
  // Not owned; set to null when the view is freed.
  TComponent* FDataView = nullptr;
  bool FCriteriaEnabled = true;
  // Selects the opening words of GetDescription: string 54 when true, 55 when false.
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
  // Throws std::out_of_range for a bad index, while TppAutoSearchGroups::GetGroups answers null.
  TppAutoSearchField* Fields(int index) const { return FFields.at(index); }

  // Lists a criterion that keeps its own parent.
  virtual void AddField(TppAutoSearchField* field);
  // Copies the other group with copies of its criteria, which this group owns.
  virtual void AssignGroup(const TppAutoSearchGroup* group);
  // Empties the list and deletes only the criteria whose parent is this group.
  virtual void ReleaseFields();
  void Assign(const TPersistent* source) override;
  void Notify(TppCommunicator* sender, TppOperationType operation) override;

private:
  std::string FDescription;
  // Taken from the view's AutoSearchTabOrder property by BuildGroups and written back by the
  // destructor.
  int32_t FTabOrder = 0;
  // Listed criteria: the owned copies are also children.
  std::vector<TppAutoSearchField*> FFields;
};

// The search dialog's pages: one group per data view description.
class TppAutoSearchGroups : public TppRelative {
  DECLARE_CLASSINFO()
public:
  explicit TppAutoSearchGroups(TComponent* owner = nullptr);

  // Replaces all present groups, so pointers to them are invalid afterwards.
  virtual void BuildGroups(const std::vector<TppAutoSearchField*>& fields);
  TppAutoSearchGroup* GetGroups(int index) const;
  int GroupCount() const { return ChildCount(); }
  // Compares exactly, case included, and gives -1 when nothing matches.
  int IndexOfGroup(const std::string& description) const;
  // Creates the group when it is missing, so the result is not null.
  TppAutoSearchGroup* GetGroup(const std::string& description);
  // Empties the vector before filling it.
  void GetFields(std::vector<TppAutoSearchField*>& fields) const;
  void FreeGroups();
  void Assign(const TPersistent* source) override;
};
