/*
 * Sends components through a binary stream and checks what comes back in an empty form. Write and
 * Read are the two halves of that round trip, with the bytes passed between them as a string. A
 * detail pipeline comes back knowing its master by name, and ResolveMasterDataPipeline must run
 * before it has the pointer.
 */
#include <gtest/gtest.h>

#include "platform/core/Filer.h"
#include "platform/core/Streams.h"
#include "report/data/ppDBPipe.h"
#include "report/data/ppParameter.h"

namespace {

std::string Write(TComponent& root) {
  TMemoryStream stream;
  {
    TWriter writer(stream);
    writer.SetRoot(&root);
    for (int i = 0; i < root.ComponentCount(); ++i) {
      auto* relative = dynamic_cast<TppRelative*>(root.Components(i));
      // A component with a parent is written as that parent's child; writing it here too would
      // store it twice.
      if (relative && relative->Parent()) continue;
      // ReadComponents expects a signature before each component and reads until the list end, so
      // both marks are needed.
      writer.WriteSignature();
      writer.WriteComponent(root.Components(i));
    }
    writer.WriteListEnd();
    // The writer buffers its output, so the bytes must be flushed before the stream's memory is
    // copied below.
    writer.FlushBuffer();
  }
  // The size is passed because the data is binary and may contain zero bytes.
  return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

// The root becomes the owner of what is read, which lets FindComponent look the components up by
// name.
void Read(const std::string& bytes, TComponent& root) {
  TStringStream stream(bytes);
  TReader reader(stream);
  reader.ReadComponents(&root, nullptr, nullptr);
}

// A template names the master of a detail by its component Name; the field
// list and the links travel as the pipeline's children.
TEST(ppPipelineStream, MasterDetailDefinitionSurvivesAStream) {
  TComponent form(nullptr);
  auto* master = new TppDBPipeline(&form);
  master->SetName("ppDBPipeline1");
  master->SetUserName("DBPipeline1");
  auto* detail = new TppDBPipeline(&form);
  detail->SetName("ppDBPipeline2");
  detail->SetUserName("DBPipeline2");
  // No dataset stands behind these pipelines, so their fields are defined by hand and automatic
  // creation is off.
  detail->SetAutoCreateFields(false);
  detail->SetRangeEnd(TppRangeEndType::reCount);
  detail->SetRangeEndCount(5);
  detail->CreateField("BILLID", TppDataType::dtString, 20);
  master->SetAutoCreateFields(false);
  master->CreateField("BILLID", TppDataType::dtString, 20);
  TppMasterFieldLink* link = detail->AddLink(master, "BILLID", "BILLID");
  link->SetGuidCollationType(TppGuidCollationType::gcGuid);
  std::string bytes = Write(form);

  TComponent copy(nullptr);
  Read(bytes, copy);
  auto* m = dynamic_cast<TppDBPipeline*>(copy.FindComponent("ppDBPipeline1"));
  auto* d = dynamic_cast<TppDBPipeline*>(copy.FindComponent("ppDBPipeline2"));
  ASSERT_TRUE(m && d);
  EXPECT_EQ(d->GetUserName(), "DBPipeline2");
  EXPECT_EQ(d->PendingMasterName, "ppDBPipeline1");
  EXPECT_EQ(d->RangeEnd(), TppRangeEndType::reCount);
  EXPECT_EQ(d->RangeEndCount(), 5);
  EXPECT_EQ(d->MoveBy(), 1);
  // The list is built from the detail itself; the pending name ppDBPipeline1 is looked up there
  // and becomes the pointer to m.
  d->ResolveMasterDataPipeline(TppDataPipelineList(d));
  EXPECT_EQ(d->MasterDataPipeline(), m);
  ASSERT_EQ(d->GetLinkCount(), 1);
  EXPECT_EQ(d->GetLinks(0)->MasterFieldName(), "BILLID");
  EXPECT_EQ(d->GetLinks(0)->GuidCollationType(), TppGuidCollationType::gcGuid);
  ASSERT_EQ(d->GetFieldCount(), 1);
  EXPECT_EQ(d->GetFields(0)->FieldLength(), 20);
  EXPECT_TRUE(d->IsLinked());
}

TEST(ppPipelineStream, ParametersKeepTypeAndValue) {
  TComponent form(nullptr);
  auto* list = new TppParameterList(&form);
  list->SetName("Params");
  TppParameter* p = list->Add("Kind", TppDataType::dtInteger, Variant(3));
  // Gives the parameter the same owner as its list: the form, which is the root being written.
  p->ChangeOwner(&form);
  std::string bytes = Write(form);
  TComponent copy(nullptr);
  Read(bytes, copy);
  auto* read = dynamic_cast<TppParameterList*>(copy.FindComponent("Params"));
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->Count(), 1);
  EXPECT_EQ(read->ItemsByIndex(0)->DataType(), TppDataType::dtInteger);
  EXPECT_EQ(read->ItemsByIndex(0)->Value().AsInteger(), 3);
}

}  // namespace
