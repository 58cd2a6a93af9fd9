/*
 * Checks how script nodes link to each other and let go. Communicators share a notify link between
 * both ends and send a destroying message over it. Values given a parent are filed by child type,
 * while a value set as an operand is only referenced and is forgotten when it dies.
 */
#include "script/raCommunicator.h"

#include <gtest/gtest.h>

#include "script/raExpression.h"
#include "script/raValues.h"

TEST(raCommunicator, LinksAreSymmetricOnceAndGoWithTheNode) {
  TraCommunicator a, b, c;
  auto* doomed = new TraCommunicator();
  a.AddNotify(&b);
  a.AddNotify(&b);
  b.AddNotify(&a);
  // Three AddNotify calls, one of them from the other end, still leave one link on each side.
  EXPECT_EQ(a.NotifyCount(), 1);
  EXPECT_EQ(b.NotifyCount(), 1);

  int heard = 0;
  for (TraCommunicator* other : {&a, &b, &c}) {
    doomed->AddNotify(other);
    other->SetOnNotify([&](TraCommunicator*, TraCommunicator* sender, int op) {
      if (sender == doomed && op == raopDestroying) ++heard;
    });
  }
  EXPECT_EQ(doomed->NotifyCount(), 3);
  delete doomed;
  EXPECT_EQ(heard, 3);
  EXPECT_EQ(a.NotifyCount(), 1);
  EXPECT_FALSE(c.HasNotifyList());  // left empty, so freed

  a.RemoveNotify(&b);
  EXPECT_FALSE(a.HasNotifyList());
  EXPECT_FALSE(b.HasNotifyList());
}

TEST(raRelative, ChildTypeRefilesWithinTheSameParent) {
  TraExpression parent;
  parent.Operator = TraTokenType::ttPlus;
  auto* child = new TraIntegerValue(4);
  child->SetChildType(11);
  child->SetParent(&parent);
  EXPECT_EQ(parent.Value1(), child);
  // Type 11 fills Value1 and 12 fills Value2, so the change must empty the old slot without
  // detaching the child.
  child->SetChildType(12);
  EXPECT_EQ(parent.Value1(), nullptr);
  EXPECT_EQ(parent.Value2(), child);
  EXPECT_EQ(child->Parent(), &parent);

  auto* ordinary = new TraIntegerValue(1);
  ordinary->SetParent(&parent);
  EXPECT_EQ(parent.ChildCount(), 2);  // the ordinary child, then Value2
  EXPECT_EQ(parent.GetChild(0), ordinary);
  EXPECT_EQ(parent.GetChild(1), child);
  delete ordinary;
  EXPECT_EQ(parent.ChildCount(), 1);
}

TEST(raRelative, AnExpressionForgetsADestroyedReference) {
  TraExpression node;
  auto* variable = new TraVariableValue("x", new TraIntegerValue(1));
  node.SetValue1(variable);
  EXPECT_EQ(node.Value1(), variable);
  EXPECT_EQ(variable->Parent(), nullptr);  // pointed to, not owned
  delete variable;
  EXPECT_EQ(node.Value1(), nullptr);
}
