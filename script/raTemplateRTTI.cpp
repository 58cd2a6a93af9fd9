/*
 * Gives scripts access to report templates and their database settings by name. A table for each
 * adapter pairs names with lambdas that take the script's object as TObject*, find its template
 * interface and forward the call. The template adapters build on one another, from storage
 * properties to file and database actions to the report, while the settings adapter starts again
 * from the object adapter. The DatabaseSettings property links the two, since its class is the one
 * the settings adapter is declared for.
 */
#include "script/raTemplateRTTI.h"

#include "report/data/ppDataPipeline.h"
#include "report/model/ppCustomReport.h"

IMPLEMENT_ADAPTER(TraTppCustomTemplateRTTI, TraTObjectRTTI)
IMPLEMENT_ADAPTER(TraTppTemplateRTTI, TraTppCustomTemplateRTTI)
IMPLEMENT_ADAPTER(TraTppReportTemplateRTTI, TraTppTemplateRTTI)
IMPLEMENT_ADAPTER(TraTppTemplateDBSettingsRTTI, TraTObjectRTTI)

namespace {
using S = const std::string&;
using O = TObject*;

// The adapters are found by the object's class, so the object implements the interface.
IppCustomTemplate* Storage(O aObject) { return dynamic_cast<IppCustomTemplate*>(aObject); }
// The interface is looked up again for each access, so no pointer is kept between two script
// calls. The lambdas use the result unchecked, so these adapters may be declared only for classes
// that implement it.
IppReportTemplate* Template(O aObject) { return dynamic_cast<IppReportTemplate*>(aObject); }
IppTemplateDBSettings* Settings(O aObject) { return dynamic_cast<IppTemplateDBSettings*>(aObject); }

}  // namespace

const TraAdapterTable& TraTppCustomTemplateRTTI::Table() {
  // Built on the first call and shared from then on, so callers can keep the reference. An entry
  // with a single lambda can only be read: DatabaseSettings, Description and Owner have no setter.
  static const TraAdapterTable table({
      raClassProp<TObject>("DatabaseSettings", TraTemplateClass<&TppTemplateClasses::DBSettings>::ClassInfo(),
                           [](O t) { return Storage(t)->DatabaseSettings(); }),
      raProp<TObject>("Description", [](O t) { return Storage(t)->Description(); }),
      raProp<TObject>("FileName", [](O t) { return Storage(t)->FileName(); },
                      [](O t, S name) { Storage(t)->SetFileName(name); }),
      raProp<TObject>("Format", [](O t) { return Storage(t)->Format(); },
                      [](O t, TppFormatType v) { Storage(t)->SetFormat(v); }),
      raProp<TObject>("Offset", [](O t) { return Storage(t)->Offset(); },
                      [](O t, int32_t v) { Storage(t)->SetOffset(v); }),
      raProp<TObject>("Owner", [](O t) { return Storage(t)->Owner(); }),
      raProp<TObject>("SaveTo", [](O t) { return Storage(t)->SaveTo(); },
                      [](O t, TppSaveToType v) { Storage(t)->SetSaveTo(v); }),
  });
  return table;
}

const TraAdapterTable& TraTppTemplateRTTI::Table() {
  // Root and ReadOnly have no setter. The methods have empty parameter lists, so a script can pass
  // nothing in the call; whatever they need has to be in the template already.
  static const TraAdapterTable table(
      {
          raProp<TObject>("FileExtension", [](O t) { return Template(t)->GetFileExtension(); },
                          [](O t, S v) { Template(t)->SetFileExtension(v); }),
          raProp<TObject>("FileFilter", [](O t) { return Template(t)->GetFileFilter(); },
                          [](O t, S v) { Template(t)->SetFileFilter(v); }),
          raProp<TObject>("Root", [](O t) { return Template(t)->Root(); }),
          raProp<TObject>("ReadOnly", [](O t) { return Template(t)->ReadOnly(); }),
          raMethod<TObject>("LoadFromDataBase", {}, [](O t) { Template(t)->LoadFromDatabase(); }),
          raMethod<TObject>("LoadFromFile", {}, [](O t) { Template(t)->LoadFromFile(); }),
          raMethod<TObject>("New", {}, [](O t) { Template(t)->New(); }),
          raMethod<TObject>("SaveToDataBase", {}, [](O t) { Template(t)->SaveToDatabase(); }),
          raMethod<TObject>("SaveToFile", {}, [](O t) { Template(t)->SaveToFile(); }),
      },
      {"LoadFromDatabase", "LoadFromFile", "New", "SaveToDatabase", "SaveToFile"});
  return table;
}

// A report template's owner is its report.
const TraAdapterTable& TraTppReportTemplateRTTI::Table() {
  // Reads the same Owner() as the inherited Owner property, but with TComponent given as its
  // class.
  static const TraAdapterTable table(
      {raClassProp<TObject>("Report", TComponent::ClassInfo(), [](O t) { return Storage(t)->Owner(); })});
  return table;
}

const TraAdapterTable& TraTppTemplateDBSettingsRTTI::Table() {
  // In these lambdas s is the settings object and S the string type.
  static const TraAdapterTable table =
      TraAdapterTable(
          {
              raProp<TObject>("DataPipeline", [](O s) { return Settings(s)->DataPipeline(); },
                              [](O s, TppDataPipeline* v) { Settings(s)->SetDataPipeline(v); }),
              raProp<TObject>("FolderID", [](O s) { return Settings(s)->GetFolderID(); },
                              [](O s, int32_t v) { Settings(s)->SetFolderID(v); }),
              raProp<TObject>("Name", [](O s) { return Settings(s)->Name(); },
                              [](O s, S v) { Settings(s)->SetName(v); }),
              raProp<TObject>("NameField", [](O s) { return Settings(s)->GetNameField(); },
                              [](O s, S v) { Settings(s)->SetNameField(v); }),
              raProp<TObject>("TemplateField", [](O s) { return Settings(s)->GetTemplateField(); },
                              [](O s, S v) { Settings(s)->SetTemplateField(v); }),
          },
          {"FolderID"})
          .ListFirst();
  return table;
}
