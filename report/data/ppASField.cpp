/*
 * Keeps search criteria as text and files them into groups by data view. A criterion stores what
 * was typed; Value and Values split and convert that text on each call, so no converted value is
 * kept. Several setters end in Changed, which runs OnChange. A group only lists criteria and
 * learns through references when one is destroyed, except for the copies made by AssignGroup,
 * which it owns as children. Rebuilding or copying the groups frees the old ones first, so
 * pointers to groups do not survive it.
 */
#include "report/data/ppASField.h"

#include "platform/core/Format.h"
#include "platform/core/StringList.h"
#include "platform/core/SysUtils.h"
#include "report/model/ppResourceManager.h"
#include "report/model/ppUtils.h"

using F = TppAutoSearchField;

IMPLEMENT_CLASSINFO(TppAutoSearchField,
                    (TClassInfo::Define<F, TppRelative>("TppAutoSearchField")
                         .Property("Alignment", &F::Alignment, &F::SetAlignment)
                         .Default(TAlignment::taLeftJustify)
                         .Property("FieldAlias", &F::FieldAlias, &F::SetFieldAlias)
                         .Property("FieldName", &F::FieldName, &F::SetFieldName)
                         .Property("FieldLength", &F::FieldLength, &F::SetFieldLength)
                         .NoDefault()
                         .Property("IsDetail", &F::IsDetail, &F::SetIsDetail)
                         .Default(false)
                         .Property("Linkable", &F::Linkable, &F::SetLinkable)
                         .Default(true)
                         .Property("GroupOrder", &F::GroupOrder, &F::SetGroupOrder)
                         .Default(-1)
                         .Property("DataType", &F::DataType, &F::SetDataType)
                         .Default(TppDataType::dtString)
                         .Property("DisplayFormat", &F::DisplayFormat, &F::SetDisplayFormat)
                         .Property("DisplayWidth", &F::DisplayWidth, &F::SetDisplayWidth)
                         .NoDefault()
                         .Property("Mandatory", &F::Mandatory, &F::SetMandatory)
                         .Default(false)
                         .Property("Position", &F::GetPosition, &F::PutPosition)
                         .Default(-1)
                         .Property("Selectable", &F::Selectable, &F::SetSelectable)
                         .Default(true)
                         .Property("SelectOrder", &F::SelectOrder, &F::SetSelectOrder)
                         .Default(-1)
                         .Property("Searchable", &F::Searchable, &F::SetSearchable)
                         .Default(true)
                         .Property("Search", &F::Search, &F::SetSearch)
                         .Default(false)
                         .Property("SearchExpression", &F::SearchExpression, &F::SetSearchExpression)
                         .Property("SearchOrder", &F::SearchOrder, &F::SetSearchOrder)
                         .Default(-1)
                         .Property("ShowAllValues", &F::ShowAllValues, &F::SetShowAllValues)
                         .Default(false)
                         .Property("Sortable", &F::Sortable, &F::SetSortable)
                         .Default(true)
                         .Property("Sort", &F::Sort, &F::SetSort)
                         .Default(false)
                         .Property("SortOrder", &F::SortOrder, &F::SetSortOrder)
                         .Default(-1)
                         .Property("SortType", &F::SortType, &F::SetSortType)
                         .Default(TppSortOrderType::soAscending)
                         .Property("SortExpression", &F::SortExpression, &F::SetSortExpression)
                         .Property("TableAlias", &F::TableAlias, &F::SetTableAlias)
                         .Property("TableName", &F::TableName, &F::SetTableName)
                         .Property("Delimiter", &F::Delimiter, &F::SetDelimiter)
                         .Property("SearchOperator", &F::SearchOperator, &F::SetSearchOperator)
                         .Default(TppSearchOperatorType::soEqual)
                         .Property("WildCard", &F::WildCard, &F::SetWildCard)))
IMPLEMENT_CLASSINFO(TppAutoSearchGroup,
                    (TClassInfo::Define<TppAutoSearchGroup, TppRelative>("TppAutoSearchGroup")
                         .Property("Description", &TppAutoSearchGroup::Description, &TppAutoSearchGroup::SetDescription)
                         .Property("TabOrder", &TppAutoSearchGroup::TabOrder, &TppAutoSearchGroup::SetTabOrder)))
IMPLEMENT_CLASSINFO(TppAutoSearchGroups, (TClassInfo::Define<TppAutoSearchGroups, TppRelative>("TppAutoSearchGroups")))

namespace {

// Language strings of each operator: the date wording, then the other one.
struct TOperatorText {
  int Date;
  int Other;
};
// Read by the ordinal of TppSearchOperatorType, so the 14 rows must follow the order of that enum:
// soBetween is 8 and takes the row {1005, 1005}.
constexpr TOperatorText kOperatorTexts[] = {
    {92, 93},     {94, 95},     {96, 97},     {98, 99},     {100, 1000},  {1001, 1002}, {1003, 1003},
    {1004, 1004}, {1005, 1005}, {1006, 1006}, {1007, 1007}, {1027, 1027}, {1008, 1008}, {1009, 1009},
};

}  // namespace

bool ppIsListOperator(TppSearchOperatorType op) {
  using O = TppSearchOperatorType;
  return op == O::soBetween || op == O::soNotBetween || op == O::soInList || op == O::soNotInList;
}

// ----------------------------------------------------------------- criterion

TppAutoSearchField::TppAutoSearchField(TComponent* owner) : TppRelative(owner) {}

TppAutoSearchField::~TppAutoSearchField() { Destroying(); }

void TppAutoSearchField::Changed() {
  if (InState(TComponentStateItem::csReading) || InState(TComponentStateItem::csLoading)) return;
  if (OnChange) OnChange(this);
}

void TppAutoSearchField::SetFieldName(const std::string& v) {
  // The alias follows the name only while the two are equal, so this test must come before the
  // name is overwritten. A name and alias CustNo both become City, but an alias Customer stays.
  if (FA.FieldName == FA.FieldAlias) FA.FieldAlias = v;
  FA.FieldName = v;
  PropertyChanged();
  Changed();
}

void TppAutoSearchField::SetMandatory(bool v) {
  FA.Mandatory = v;
  // Mandatory and ShowAllValues exclude each other. The other flag is cleared directly and not
  // through its setter, so OnChange runs once.
  if (v) FA.ShowAllValues = false;
  Changed();
}

void TppAutoSearchField::SetShowAllValues(bool v) {
  FA.ShowAllValues = v;
  if (v) FA.Mandatory = false;
  Changed();
}

// The stored text is not quoted again here. For a list with blanks, set the operator before the
// expression, because SetSearchExpression goes by the operator in force.
void TppAutoSearchField::SetSearchOperator(TppSearchOperatorType v) {
  FSearchOperator = v;
  Changed();
}

void TppAutoSearchField::SetDataPipelineName(const std::string& v) {
  FDataPipelineName = v;
  Changed();
}

void TppAutoSearchField::DisableCriteria() {
  FCriteriaEnabled = false;
  Changed();
}

void TppAutoSearchField::SetDataView(TComponent* view) {
  if (view == FDataView) return;
  // The free notification has to move with the pointer, or Notification would not hear of the new
  // view's end and FDataView would be left pointing at a freed object.
  if (FDataView) RemoveFreeNotification(FDataView);
  FDataView = view;
  if (view) FreeNotification(view);
}

void TppAutoSearchField::Notification(TComponent* component, TOperation operation) {
  TppRelative::Notification(component, operation);
  if (operation == TOperation::opRemove && component == FDataView) FDataView = nullptr;
}

void TppAutoSearchField::SetSearchExpression(const std::string& v) {
  // Stored as given first; the block below replaces it only for a list operator whose text has a
  // blank and no quote. A text with a quote counts as already being in comma form.
  FA.SearchExpression = v;
  // A typed list such as "New York, Boston" is kept in the quoted comma form,
  // so that reading it back keeps the blanks inside the items.
  if (ppIsListOperator(FSearchOperator) && v.find(' ') != std::string::npos && v.find('"') == std::string::npos) {
    TStringList items;
    size_t start = 0;
    while (start <= v.size()) {
      size_t comma = v.find(',', start);
      if (comma == std::string::npos) comma = v.size();
      std::string item = v.substr(start, comma - start);
      // An empty piece is kept between commas but dropped at the end: "A B,,C" gives three items,
      // "A B," only one.
      if (comma < v.size() || !item.empty()) items.Add(item);
      start = comma + 1;
    }
    // New York,Boston is stored as "New York",Boston, which Items splits into two values; without
    // the quotes the blank would split it into three.
    FA.SearchExpression = items.CommaText();
  }
  PropertyChanged();
  Changed();
}

std::vector<std::string> TppAutoSearchField::Items() const {
  TStringList list;
  list.SetCommaText(FA.SearchExpression);
  std::vector<std::string> items;
  for (int i = 0; i < list.Count(); ++i) items.push_back(list[i]);
  return items;
}

int TppAutoSearchField::ValueCount() const { return static_cast<int>(Items().size()); }

Variant TppAutoSearchField::ConvertValue(const std::string& text) const {
  using D = TppDataType;
  // An empty text stays an empty string for every data type, so callers must expect text even from
  // a numeric or date criterion.
  if (text.empty()) return Variant(std::string());
  switch (FA.DataType) {
    case D::dtDate:
    case D::dtTime:
    case D::dtDateTime:
      return Variant::FromDateTime(ppStrToDateTime(text));
    case D::dtInteger:
    case D::dtLongint:
      return Variant(StrToInt(text));
    case D::dtSingle:
    case D::dtDouble:
    case D::dtExtended:
      return Variant(StrToFloat(text));
    case D::dtCurrency:
      return Variant(StrToCurr(text));
    case D::dtChar:
    case D::dtString:
    case D::dtMemo:
      // The wildcard is appended whatever the operator is, but only to a text that has none: with
      // % set, Smi becomes Smi% and S%h stays. The stored expression does not change, so
      // GetDescription shows it without the addition.
      if (!FWildCard.empty() && text.find(FWildCard) == std::string::npos) return Variant(text + FWildCard);
      return Variant(text);
    default:
      // Types without a conversion, such as dtGUID or dtBLOB, end here.
      return Variant(std::string());
  }
}

Variant TppAutoSearchField::Value() const {
  return ppIsListOperator(FSearchOperator) ? Values(0) : ConvertValue(FA.SearchExpression);
}

Variant TppAutoSearchField::Values(int index) const {
  std::vector<std::string> items = Items();
  // Covers a negative index and an empty list too, so Value works for a list operator before a
  // text is set.
  if (index < 0 || index >= static_cast<int>(items.size())) return Variant(std::string());
  return ConvertValue(items[index]);
}

std::string TppAutoSearchField::GetDescription() const {
  std::string text = ppLoadStr(FFirstInDescription ? 54 : 55) + " " + FA.FieldAlias + " ";
  // Operator and value are left out of the sentence in this case.
  if (FA.ShowAllValues) return text + ppLoadStr(1036);
  const TOperatorText& op = kOperatorTexts[static_cast<int>(FSearchOperator)];
  return text + ppLoadStr(ppIsDateType(FA.DataType) ? op.Date : op.Other) + " " + FA.SearchExpression;
}

bool TppAutoSearchField::UpdateFrom(const TppAutoSearchField* other) {
  // Only the text and the show-all flag are compared and taken over; operator and field are not
  // looked at. A null source counts as no difference.
  if (!other || (other->FA.SearchExpression == FA.SearchExpression && other->FA.ShowAllValues == FA.ShowAllValues))
    return false;
  SetSearchExpression(other->FA.SearchExpression);
  // Each of the two setters can run OnChange, so a listener may be called twice, the first time
  // with the old show-all flag.
  SetShowAllValues(other->FA.ShowAllValues);
  return true;
}

void TppAutoSearchField::Assign(const TPersistent* source) {
  auto* o = dynamic_cast<const TppAutoSearchField*>(source);
  if (!o) {
    TppRelative::Assign(source);
    return;
  }
  // Copied past the setters: OnChange does not run and the text is not quoted again. The data
  // view, the pipeline name and the enabled flag are not copied.
  FA = o->FA;
  FDelimiter = o->FDelimiter;
  FSearchOperator = o->FSearchOperator;
  FWildCard = o->FWildCard;
  if (Parent() && o->Position() >= 0) SetPosition(o->Position());
}

// --------------------------------------------------------------------- group

TppAutoSearchGroup::TppAutoSearchGroup(TComponent* owner) : TppRelative(owner) {}

// Hands the tab order back to the data view, where BuildGroups reads it, so a changed order
// outlives the group. This must precede ReleaseFields, which empties the list. Copies made by
// AssignGroup have no data view, and then nothing is written.
TppAutoSearchGroup::~TppAutoSearchGroup() {
  // From here on Notify ignores destroyed criteria, so only ReleaseFields changes the list.
  Destroying();
  if (!FFields.empty()) {
    TComponent* view = FFields.front()->DataView();
    if (view && ppHasProperty(view, "AutoSearchTabOrder")) ppSetOrdPropValue(view, "AutoSearchTabOrder", FTabOrder);
  }
  ReleaseFields();
}

void TppAutoSearchGroup::AddField(TppAutoSearchField* field) {
  FFields.push_back(field);
  // The reference brings the opDestroyed notice by which Notify drops a criterion that is deleted
  // elsewhere.
  AddReference(field);
}

void TppAutoSearchGroup::ReleaseFields() {
  while (!FFields.empty()) {
    TppAutoSearchField* field = FFields.back();
    // Taken off the list and out of the references before the delete, so that Notify has nothing
    // to remove. A criterion with another parent is only listed here and must not be deleted.
    FFields.pop_back();
    RemoveReference(field);
    if (field->Parent() == this) delete field;
  }
}

void TppAutoSearchGroup::AssignGroup(const TppAutoSearchGroup* group) {
  FDescription = group->FDescription;
  FTabOrder = group->FTabOrder;
  // The old criteria go before the new ones are read, so the source must be a different group, and
  // not null.
  ReleaseFields();
  for (TppAutoSearchField* source : group->FFields) {
    auto* copy = new TppAutoSearchField(nullptr);
    // The copy has no parent yet, so Assign skips the source's position and the copies keep the
    // order of the list.
    copy->Assign(source);
    copy->SetParent(this);
    AddField(copy);
  }
}

void TppAutoSearchGroup::Assign(const TPersistent* source) {
  if (auto* group = dynamic_cast<const TppAutoSearchGroup*>(source)) {
    AssignGroup(group);
  } else {
    TppRelative::Assign(source);
  }
}

void TppAutoSearchGroup::Notify(TppCommunicator* sender, TppOperationType operation) {
  TppRelative::Notify(sender, operation);
  if (operation != TppOperationType::opDestroyed || InState(TComponentStateItem::csDestroying)) return;
  auto it = std::find(FFields.begin(), FFields.end(), sender);
  if (it != FFields.end()) FFields.erase(it);
}

// -------------------------------------------------------------------- groups

TppAutoSearchGroups::TppAutoSearchGroups(TComponent* owner) : TppRelative(owner) {}

TppAutoSearchGroup* TppAutoSearchGroups::GetGroups(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  // The cast is unchecked, so every child of this object has to be a TppAutoSearchGroup.
  return static_cast<TppAutoSearchGroup*>(ChildAt(index));
}

int TppAutoSearchGroups::IndexOfGroup(const std::string& description) const {
  for (int i = 0; i < ChildCount(); ++i)
    if (GetGroups(i)->Description() == description) return i;
  return -1;
}

TppAutoSearchGroup* TppAutoSearchGroups::GetGroup(const std::string& description) {
  int index = IndexOfGroup(description);
  if (index >= 0) return GetGroups(index);
  auto* group = new TppAutoSearchGroup(nullptr);
  // The description is set before the parent, so the group is complete when it becomes a child.
  // FreeGroups frees it later.
  group->SetDescription(description);
  group->SetParent(this);
  return group;
}

// Goes group by group, which can differ from the order given to BuildGroups: A1, B1, A2 come back
// as A1, A2, B1.
void TppAutoSearchGroups::GetFields(std::vector<TppAutoSearchField*>& fields) const {
  fields.clear();
  for (int i = 0; i < ChildCount(); ++i) {
    TppAutoSearchGroup* g = GetGroups(i);
    for (int k = 0; k < g->FieldCount(); ++k) fields.push_back(g->Fields(k));
  }
}

void TppAutoSearchGroups::FreeGroups() { FreeChildren(); }

void TppAutoSearchGroups::BuildGroups(const std::vector<TppAutoSearchField*>& fields) {
  // Frees the groups but not the criteria they list, unless those are children of the group.
  FreeGroups();
  for (TppAutoSearchField* field : fields) {
    TComponent* view = field->DataView();
    std::string description = view ? ppGetStrPropValue(view, "Description") : std::string();
    int32_t tabOrder = view ? static_cast<int32_t>(ppGetOrdPropValue(view, "AutoSearchTabOrder")) : 0;
    TppAutoSearchGroup* group = GetGroup(description);
    // Views with the same description share one group, and the tab order of the last one stays.
    group->SetTabOrder(tabOrder);
    group->AddField(field);
  }
}

void TppAutoSearchGroups::Assign(const TPersistent* source) {
  auto* other = dynamic_cast<const TppAutoSearchGroups*>(source);
  if (!other) {
    TppRelative::Assign(source);
    return;
  }
  FreeGroups();
  for (int i = 0; i < other->GroupCount(); ++i) {
    auto* group = new TppAutoSearchGroup(nullptr);
    group->SetParent(this);
    // Copies by index and not through GetGroup, so groups with equal descriptions stay separate.
    group->AssignGroup(other->GetGroups(i));
  }
}
