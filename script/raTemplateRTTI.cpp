#include "script/raTemplateRTTI.h"

#include "report/data/ppDataPipeline.h"
#include "report/model/ppCustomReport.h"

IMPLEMENT_ADAPTER(TraTppCustomTemplateRTTI, TraTObjectRTTI)
IMPLEMENT_ADAPTER(TraTppTemplateRTTI, TraTppCustomTemplateRTTI)
IMPLEMENT_ADAPTER(TraTppReportTemplateRTTI, TraTppTemplateRTTI)
IMPLEMENT_ADAPTER(TraTppTemplateDBSettingsRTTI, TraTObjectRTTI)

namespace {
using S = const std::string&;
}  // namespace

const TraAdapterTable& TraTppCustomTemplateRTTI::Table() {
  using C = TppCustomTemplate;
  static const TraAdapterTable table({
      raProp<C>("DatabaseSettings", &C::DatabaseSettings),
      raProp<C>("Description", &C::Description),
      raProp<C>("FileName", &C::FileName, [](C* t, S name) { t->SetFileName(name); }),
      raProp<C>("Format", &C::Format, &C::SetFormat),
      raProp<C>("Offset", &C::Offset, &C::SetOffset),
      raProp<C>("Owner", &C::Owner),
      raProp<C>("SaveTo", &C::SaveTo, &C::SetSaveTo),
  });
  return table;
}

const TraAdapterTable& TraTppTemplateRTTI::Table() {
  using C = TppTemplate;
  static const TraAdapterTable table(
      {
          raProp<C>("FileExtension", [](C* t) { return t->FileExtension; }, [](C* t, S v) { t->FileExtension = v; }),
          raProp<C>("FileFilter", [](C* t) { return t->FileFilter; }, [](C* t, S v) { t->FileFilter = v; }),
          raProp<C>("Root", &C::Root),
          raProp<C>("ReadOnly", &C::ReadOnly),
          raMethod<C>("LoadFromDataBase", {}, [](C* t) { t->LoadFromDatabase(); }),
          raMethod<C>("LoadFromFile", {}, [](C* t) { t->LoadFromFile(); }),
          raMethod<C>("New", {}, [](C* t) { t->New(); }),
          raMethod<C>("SaveToDataBase", {}, [](C* t) { t->SaveToDatabase(); }),
          raMethod<C>("SaveToFile", {}, [](C* t) { t->SaveToFile(); }),
      },
      {"LoadFromDatabase", "LoadFromFile", "New", "SaveToDatabase", "SaveToFile"});
  return table;
}

const TraAdapterTable& TraTppReportTemplateRTTI::Table() {
  using C = TppReportTemplate;
  static const TraAdapterTable table(
      {raClassProp<C>("Report", TComponent::ClassInfo(), [](C* t) -> TComponent* { return t->Report(); })});
  return table;
}

const TraAdapterTable& TraTppTemplateDBSettingsRTTI::Table() {
  using C = TppTemplateDBSettings;
  static const TraAdapterTable table =
      TraAdapterTable(
          {
              raProp<C>("DataPipeline", &C::DataPipeline, &C::SetDataPipeline),
              raProp<C>("FolderID", [](C* s) { return s->FolderID; }, [](C* s, int32_t v) { s->FolderID = v; }),
              raProp<C>("Name", &C::Name, &C::SetName),
              raProp<C>("NameField", [](C* s) { return s->NameField; }, [](C* s, S v) { s->NameField = v; }),
              raProp<C>("TemplateField", [](C* s) { return s->TemplateField; }, [](C* s, S v) { s->TemplateField = v; }),
          },
          {"FolderID"})
          .ListFirst();
  return table;
}
