/*
 * Tests two named lists: one describes parameters by name and type and reaches the caller's
 * variables through stored pointers, the other holds property and method names. Entries are added
 * first, then bound to variables, and must be bound before values are read or written. Accessors
 * check the type and the index and throw ETraParamError on a mismatch. Names are matched without
 * regard to case.
 */
#include "report/model/raParamList.h"

#include <gtest/gtest.h>

#include <string>

TEST(TraParamList, EntriesPointAtTheCallersLocals) {
  TraParamList list;
  EXPECT_EQ(list.AddParam("Text", TraDataType::daString, nullptr, {}, false, true), 0);
  EXPECT_EQ(list.AddParam("Count", TraDataType::daInteger), 1);
  EXPECT_EQ(list.AddParam("Stamp", TraDataType::daDateTime), 2);
  EXPECT_EQ(list.IndexOf("count"), 1);
  EXPECT_EQ(list.IndexOf("Missing"), -1);

  std::string text = "a";
  int32_t count = 3;
  double stamp = 45000.5;
  // Binds the variables to the entries in order, so their types must follow the order of the
  // AddParam calls. The variables must outlive the binding.
  list.BindAll(text, count, stamp);
  list.Set<std::string>(0, "written");
  EXPECT_EQ(text, "written");
  EXPECT_EQ(list.Get<int32_t>(1), 3);

  TraValueBuffer buffer;
  list.ReadValue(2, buffer);
  EXPECT_EQ(buffer.Double, 45000.5);
  buffer.Integer = 8;
  // The entry's type picks the member of the buffer, here Integer, and the write lands in count.
  list.WriteValue(1, buffer);
  EXPECT_EQ(count, 8);

  EXPECT_THROW(list.Get<double>(1), ETraParamError) << "an integer entry holds no double";
  EXPECT_THROW(list.Bind(0, count), ETraParamError);
  EXPECT_THROW(list.Params(3), ETraParamError);
  list.UnbindAll();
  EXPECT_THROW(list.Get<std::string>(0), ETraParamError) << "nothing to read once the dispatch is over";
  list.RemoveParam("COUNT");
  // The first removal already took the entry, so this one finds nothing and does nothing. Stamp
  // has moved up to index 1.
  list.RemoveParam("Count");
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Names(1), "Stamp");
}

TEST(TraParamList, ObjectAndMethodEntriesCopyNothing) {
  TraParamList list;
  list.AddParam("Page", TraDataType::daObject, &TObject::ClassInfo(), {}, true);
  list.AddParam("Handler", TraDataType::daMethod);
  list.AddParam("Sender", TraDataType::daClass, &TObject::ClassInfo());
  TObject page, sender;
  TObject* senderRef = &sender;
  TObject* pagePtr = &page;
  list.Bind(0, pagePtr);
  list.SetValuePointer(1, &page);
  list.Bind(2, senderRef);
  EXPECT_EQ(list.Params(0).Value, &page) << "a daObject entry is the object itself";
  EXPECT_EQ(list.GetObject(0), &page);
  EXPECT_EQ(list.GetObject(2), &sender);

  TraValueBuffer buffer;
  buffer.Object = &page;
  list.WriteValue(0, buffer);
  // Neither an object nor a method entry points at a variable to fill, so these writes must leave
  // page itself unchanged.
  list.WriteValue(1, buffer);
  list.ReadValue(0, buffer);
  EXPECT_EQ(buffer.Object, &page);
  list.WriteValue(2, buffer);
  EXPECT_EQ(senderRef, &page) << "daClass entries hold a reference the size of a pointer";
  TraParamInfo copy = list.GetParam(0);
  EXPECT_EQ(copy.Name, "Page");
  EXPECT_TRUE(copy.IsConst);
}

TEST(TraPropList, RemoveNameTakesTheFirst) {
  TraPropList list;
  list.AddPropertyName("Owner");
  list.AddMethodName("Free");
  list.AddPropertyName("Owner");
  // Removes one match per call, whether property or method, leaving Free and the second Owner.
  list.RemoveName("owner");
  list.RemoveName("Missing");
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Names(0), "Free");
  EXPECT_EQ(list.IndexOf("OWNER"), 1);
}
