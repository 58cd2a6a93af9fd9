#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Method.h"
#include "platform/core/Persistent.h"
#include "platform/core/Streams.h"
#include "platform/core/TypInfo.h"
#include "report/model/ppReportTemplateIntf.h"

class TReader;
class TppDataPipeline;

// Where a template lives in a database: the pipeline over the table of
// templates, the record's name and the two fields of the record.
class TppTemplateDBSettings : public TPersistent, public IppTemplateDBSettings {
  DECLARE_CLASSINFO()
public:
  TppTemplateDBSettings();
  ~TppTemplateDBSettings() override;

  TppDataPipeline* DataPipeline() const override { return FDataPipeline; }
  // Tells the pipeline-changing hook first, then stores.
  void SetDataPipeline(TppDataPipeline* aValue) override;
  const std::string& Name() const override { return FName; }
  // Stores, then tells the name-changed hook.
  void SetName(const std::string& aValue) override;
  std::string NameField;
  std::string TemplateField;
  // Kept for the database template dialog; not streamed.
  int32_t FolderID = 0;
  const std::string& GetNameField() const override { return NameField; }
  void SetNameField(const std::string& aValue) override { NameField = aValue; }
  const std::string& GetTemplateField() const override { return TemplateField; }
  void SetTemplateField(const std::string& aValue) override { TemplateField = aValue; }
  int32_t GetFolderID() const override { return FolderID; }
  void SetFolderID(int32_t aValue) override { FolderID = aValue; }

  std::function<void(TppTemplateDBSettings* aSettings)> OnNameChanged;
  std::function<void(TppDataPipeline* aNewPipeline)> OnPipelineChanging;

  void Assign(const TPersistent* aSource) override;

private:
  class TPipelineWatch;

  TppDataPipeline* FDataPipeline = nullptr;
  std::string FName;
  // Told when the pipeline goes, so that no template keeps a dangling pointer.
  std::unique_ptr<TPipelineWatch> FWatch;
};

// The storage settings of a template: file or database, form and offset.
class TppCustomTemplate : public TPersistent, public IppCustomTemplate {
  DECLARE_CLASSINFO()
public:
  explicit TppCustomTemplate(TComponent* aOwner = nullptr);
  ~TppCustomTemplate() override;
  TppCustomTemplate(const TppCustomTemplate&) = delete;
  TppCustomTemplate& operator=(const TppCustomTemplate&) = delete;

  TComponent* Owner() const override { return FOwner; }

  TppTemplateDBSettings* DatabaseSettings() const override { return FDatabaseSettings.get(); }
  virtual void SetDatabaseSettings(TppTemplateDBSettings* aValue);
  const std::string& FileName() const override { return FFileName; }
  void SetFileName(const std::string& aValue) override;
  TppFormatType Format() const override { return FFormat; }
  void SetFormat(TppFormatType aValue) override { FFormat = aValue; }
  int32_t Offset() const override { return FOffset; }
  void SetOffset(int32_t aValue) override { FOffset = aValue; }
  TppSaveToType SaveTo() const override { return FSaveTo; }
  void SetSaveTo(TppSaveToType aValue) override { FSaveTo = aValue; }
  bool ShowBusyCursor() const { return FShowBusyCursor; }
  void SetShowBusyCursor(bool aValue) { FShowBusyCursor = aValue; }

  // FileName for file storage, else the database record's name.
  virtual std::string GetDescription() const;
  std::string Description() const override { return GetDescription(); }
  // Stores the name where the storage in use keeps it.
  virtual void SetDescription(const std::string& aName);
  // A pipeline is set and both field names are given.
  virtual bool ValidDatabaseSettings();

  void Assign(const TPersistent* aSource) override;

protected:
  TPersistent* GetOwner() const override { return FOwner; }

private:
  TComponent* FOwner;
  std::unique_ptr<TppTemplateDBSettings> FDatabaseSettings;
  std::string FFileName;
  TppFormatType FFormat = TppFormatType::ftBinary;
  int32_t FOffset = 0;
  TppSaveToType FSaveTo = TppSaveToType::stFile;
  bool FShowBusyCursor = true;
};

// The folder whose files a database template's name field may point at
// (default: "rtm" in the program's folder).
std::filesystem::path ppGetTemplateFolder();
void ppSetTemplateFolder(const std::filesystem::path& aFolder);

// Reads a component stream, binary or text, into the objects of its owner and
// writes the owner out again, to and from a file, a stream or a database field.
class TppTemplate : public TppCustomTemplate, public IppReportTemplate {
  DECLARE_CLASSINFO()
public:
  using TppTemplateEvent = TEvent<void(TObject* aTemplate)>;
  using TppStreamEvent = TEvent<void(TObject* aTemplate, TStream* aStream)>;
  using TppDialogEvent = TEvent<void(TObject* aTemplate, TObject* aDialog)>;
  using TppLocateRecordEvent = TEvent<bool(TObject* aTemplate, const std::string& aTemplateName)>;

  explicit TppTemplate(TComponent* aOwner = nullptr);
  ~TppTemplate() override;

  TComponent* Root() const override { return FRoot; }
  void SetRoot(TComponent* aRoot) override { FRoot = aRoot; }
  std::string FileExtension;
  std::string FileFilter;
  const std::string& GetFileExtension() const override { return FileExtension; }
  void SetFileExtension(const std::string& aValue) override { FileExtension = aValue; }
  const std::string& GetFileFilter() const override { return FileFilter; }
  void SetFileFilter(const std::string& aValue) override { FileFilter = aValue; }
  int LanguageIndex = 0;
  void SetLanguageIndex(int aIndex) override { LanguageIndex = aIndex; }
  bool SecondaryEventsEnabled = true;
  // FileName names an existing file that may not be written.
  bool ReadOnly() const override;

  TppDialogEvent OnCreateDialog, SecondaryOnCreateDialog;
  TppStreamEvent OnLoadStart;
  TNotifyEvent OnLoadEnd, SecondaryOnLoadEnd;
  TNotifyEvent OnSaveStart;
  TppStreamEvent OnSaveEnd, SecondaryOnSaveEnd;
  TppTemplateEvent OnNew, SecondaryOnNew;
  TppLocateRecordEvent OnLocateRecord, SecondaryOnLocateRecord;

  void SetFileName(const std::string& aValue) override;
  bool ValidDatabaseSettings() override;

  void Load() override;
  virtual void LoadFromStream(TStream& aStream);
  void LoadFromDatabase() override;
  void LoadFromFile() override;
  virtual void Save();
  void SaveToDatabase() override;
  void SaveToFile() override;
  virtual void SaveToStream(TStream& aStream);
  void New() override;

  // Dialogs: a database template dialog for database storage; file dialogs
  // belong to a window system, so headless the file variants answer False.
  bool ShowOpenDialog();
  bool ShowSaveDialog();

  void AssignWithEvents(const TPersistent* aSource);
  // As AssignWithEvents, but this template keeps where it is stored.
  void AssignKeepingStorage(const TPersistent* aSource);

  // The form at the stream's position (after looking for the template's start).
  TppFormatType DetectFormat(TStream& aStream);
  // Where the template starts: at Offset from the position, at 0, or at the
  // position stored in the first four bytes; Offset keeps what was found.
  void FindOffset(TStream& aStream);
  bool LocateRecord();

protected:
  virtual void StreamCopied(TStream&) {}
  virtual void DoOnLoadStart(TStream& aStream);
  virtual void DoOnSaveEnd(TStream& aStream);
  virtual bool IsFileReadOnly() const;
  virtual void ReadComponentsProc(TComponent*) {}
  virtual void ReaderSetName(TReader& aReader, TComponent* aComponent, std::string& aName);
  virtual void ReaderError(TReader& aReader, const std::string& aMessage, bool& aHandled);
  virtual bool BeforeLoad();
  virtual void BeforeTextConversion(TStream&) {}
  virtual void AfterLoad(bool aSuccess);
  virtual bool BeforeSave() { return true; }
  virtual void AfterSave(bool) {}
  virtual void DescriptionChanged() {}
  virtual void DataPipelineChanging(TppDataPipeline*) {}
  virtual void ReaderReferenceName(TReader&, std::string&) {}

  void DoOnLoadEnd();
  void DoOnNew();
  // The component the reader is naming now.
  TComponent* CurrentComponent() const { return FCurrentComponent; }
  // Old name -> the component that got a new one; exists while a stream is read.
  std::vector<std::pair<std::string, TComponent*>>* NameChanges() { return FNameChanges.get(); }

private:
  void DatabaseNameChanged(TppTemplateDBSettings*) { DescriptionChanged(); }
  void DatabasePipelineChanging(TppDataPipeline* aPipeline) { DataPipelineChanging(aPipeline); }
  void ReadTemplate(TStream& aStream);
  void ReadFieldInto(TMemoryStream& aBuffer);
  void WriteTemplate(TStream& aDestination);
  void StoreInDatabase(TMemoryStream& aBuffer);
  bool ErrorDialogWanted() const;
  void FireCreateDialog(TObject* aDialog);
  bool ShowDatabaseDialog(int aMode);

  TComponent* FRoot = nullptr;
  TComponent* FCurrentComponent = nullptr;
  bool FIgnoreAllErrors = false;
  std::unique_ptr<std::vector<std::pair<std::string, TComponent*>>> FNameChanges;
  std::unique_ptr<TppCustomTemplate> FSavedSettings;
};

// Replaces aFileName with aData through a temporary file in the same folder,
// so that a failure leaves the old file as it was.
void ppReplaceFile(const std::string& aFileName, TMemoryStream& aData);
