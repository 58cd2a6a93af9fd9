/*
 * Checks search criteria and the groups that collect them. A criterion takes an operator, a data
 * type and an expression text, from which it derives typed values and a readable description.
 * Groups gather criteria by the description of their data view, refer to the listed criteria
 * without owning them, and own the copies made by Assign.
 */
#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "report/data/ppASField.h"

namespace {

using O = TppSearchOperatorType;

// The caller owns the result. The expression goes last so that operator and type are already in
// place: a string list for soBetween is rewritten with quotes, while soEqual keeps the same kind
// of text unchanged.
TppAutoSearchField* Criterion(O op, TppDataType type, const std::string& expression) {
  auto* f = new TppAutoSearchField(nullptr);
  f->SetSearchOperator(op);
  f->SetDataType(type);
  f->SetSearchExpression(expression);
  return f;
}

TEST(ppAutoSearchField, ListValuesConvertToTheDataType) {
  std::unique_ptr<TppAutoSearchField> f(Criterion(O::soInList, TppDataType::dtInteger, "10,20,30"));
  EXPECT_EQ(f->ValueCount(), 3);
  EXPECT_EQ(f->Values(1).VarType(), varInteger);
  EXPECT_EQ(f->Values(1).AsInteger(), 20);
  // Value gives the first entry of the list.
  EXPECT_EQ(f->Value().AsInteger(), 10);
  // An index past the end yields an empty value instead of an error.
  EXPECT_EQ(f->Values(5).AsString(), "");
  // Setting the text does not convert it; the bad entry throws when it is read.
  f->SetSearchExpression("10,x");
  EXPECT_THROW(f->Values(1), EConvertError);
}

TEST(ppAutoSearchField, WildCardIsAppendedOnce) {
  std::unique_ptr<TppAutoSearchField> f(Criterion(O::soEqual, TppDataType::dtString, "Sm"));
  f->SetWildCard("%");
  EXPECT_EQ(f->Value().AsString(), "Sm%");
  // A wildcard anywhere in the text, not just at its end, stops another from being added. An empty
  // expression also stays empty, so it does not turn into a bare "%".
  f->SetSearchExpression("S%m");
  EXPECT_EQ(f->Value().AsString(), "S%m");
  f->SetSearchExpression("");
  EXPECT_EQ(f->Value().AsString(), "");
}

TEST(ppAutoSearchField, TypedListsWithBlanksAreKeptQuoted) {
  std::unique_ptr<TppAutoSearchField> f(Criterion(O::soBetween, TppDataType::dtString, "New York, Boston"));
  // The split is made at the comma alone, so the blank before Boston belongs to the second value.
  // The quotes keep the blanks intact when the list is split again.
  EXPECT_EQ(f->SearchExpression(), "\"New York\",\" Boston\"");
  ASSERT_EQ(f->ValueCount(), 2);
  EXPECT_EQ(f->Values(0).AsString(), "New York");
  EXPECT_EQ(f->Values(1).AsString(), " Boston");
  f->SetSearchExpression("\"A B\",C D");  // holds a quote: stored as typed
  EXPECT_EQ(f->SearchExpression(), "\"A B\",C D");
  std::unique_ptr<TppAutoSearchField> single(Criterion(O::soEqual, TppDataType::dtString, "New York"));
  EXPECT_EQ(single->SearchExpression(), "New York");
}

TEST(ppAutoSearchField, DescriptionsByOperatorAndType) {
  std::unique_ptr<TppAutoSearchField> f(Criterion(O::soGreaterThan, TppDataType::dtInteger, "5"));
  f->SetFieldAlias("Amount");
  f->SetFirstInDescription(true);
  EXPECT_EQ(f->GetDescription(), "Show all data where the Amount is greater than 5");
  f->SetFirstInDescription(false);
  // The same operator is worded by type: "is greater than" for numbers, "is after" for dates. The
  // expression is shown as typed, without conversion.
  f->SetDataType(TppDataType::dtDate);
  EXPECT_EQ(f->GetDescription(), "and the Amount is after 5");
  f->SetSearchOperator(O::soNotInList);
  EXPECT_EQ(f->GetDescription(), "and the Amount does not match any of the values in this list 5");
  // Showing all values overrides the operator and leaves the expression out of the sentence.
  f->SetShowAllValues(true);
  EXPECT_EQ(f->GetDescription(), "and the Amount has any value.");
}

TEST(ppAutoSearchField, MandatoryAndShowAllValuesExcludeEachOther) {
  TppAutoSearchField f;
  int changes = 0;
  f.OnChange = [&](TppAutoSearchField*) { ++changes; };
  f.SetMandatory(true);
  f.SetShowAllValues(true);
  EXPECT_FALSE(f.Mandatory());
  f.SetMandatory(true);
  EXPECT_FALSE(f.ShowAllValues());
  // Three setter calls give three notifications, although the second and third also clear the
  // opposite flag.
  EXPECT_EQ(changes, 3);
  // With no alias set, the field name serves as one.
  f.SetFieldName("NAME");
  EXPECT_EQ(f.FieldAlias(), "NAME");
}

TEST(ppAutoSearchField, UpdateFromTakesTheUsersChoice) {
  TppAutoSearchField a, b;
  b.SetSearchExpression("x");
  // The result tells whether something changed, so repeating the same update returns false.
  EXPECT_TRUE(a.UpdateFrom(&b));
  EXPECT_EQ(a.SearchExpression(), "x");
  EXPECT_FALSE(a.UpdateFrom(&b));
}

// A data view stand-in publishing what the groups read.
class TTestView : public TComponent {
  DECLARE_CLASSINFO()
public:
  using TComponent::TComponent;
  std::string Description;
  int32_t AutoSearchTabOrder = 0;
};
// Publishes both members by property name, which lets the groups read and write them without
// knowing this class.
IMPLEMENT_CLASSINFO(TTestView, (TClassInfo::Define<TTestView, TComponent>("TTestView")
                                    .Property("Description", &TTestView::Description)
                                    .Property("AutoSearchTabOrder", &TTestView::AutoSearchTabOrder)))

TEST(ppAutoSearchGroups, CriteriaOfOneDescriptionShareAGroup) {
  TTestView orders(nullptr), other(nullptr);
  orders.Description = "Orders";
  orders.AutoSearchTabOrder = 2;
  other.Description = "Orders";
  TppAutoSearchField a, b, c;
  a.SetDataView(&orders);
  b.SetDataView(&other);
  TppAutoSearchGroups groups;
  // Two different views with the description "Orders" put a and b into one group; c has no view
  // and lands in a group with an empty description.
  groups.BuildGroups({&a, &b, &c});
  ASSERT_EQ(groups.GroupCount(), 2);
  EXPECT_EQ(groups.GetGroups(0)->Description(), "Orders");
  EXPECT_EQ(groups.GetGroups(0)->FieldCount(), 2);
  EXPECT_EQ(groups.GetGroups(1)->Description(), "");
  EXPECT_EQ(groups.GetGroups(2), nullptr);
  EXPECT_EQ(groups.IndexOfGroup("orders"), -1);  // exact match only
  std::vector<TppAutoSearchField*> fields;
  // Fields are returned group by group, in group order.
  groups.GetFields(fields);
  EXPECT_EQ(fields, (std::vector<TppAutoSearchField*>{&a, &b, &c}));

  TppAutoSearchGroups copy;
  copy.Assign(&groups);
  ASSERT_EQ(copy.GroupCount(), 2);
  EXPECT_NE(copy.GetGroups(0)->Fields(0), &a);  // copies, owned by the copied group
  EXPECT_EQ(copy.GetGroups(0)->Fields(0)->Parent(), copy.GetGroups(0));

  // The group took over tab order 2 from its view; changing it to 5 touches the view only when the
  // group is freed.
  groups.GetGroups(0)->SetTabOrder(5);
  groups.FreeGroups();  // a freed group writes its tab order back to the view
  EXPECT_EQ(orders.AutoSearchTabOrder, 5);
  EXPECT_EQ(a.Parent(), nullptr);  // listed criteria are not freed with the group
}

TEST(ppAutoSearchGroups, ADestroyedCriterionLeavesItsGroup) {
  TppAutoSearchGroups groups;
  auto* f = new TppAutoSearchField(nullptr);
  groups.BuildGroups({f});
  // The criterion must take itself out of the group, or the group would keep a dangling pointer.
  // The emptied group itself remains.
  delete f;
  EXPECT_EQ(groups.GetGroups(0)->FieldCount(), 0);
}

}  // namespace
