#pragma once
#include <cstdint>
#include <string>

#include "platform/core/TypInfo.h"

class TClassInfo;
class TComponent;
class TPersistent;
class TppDataPipeline;

PUBLISHED_ENUM(TppFormatType, ftBinary, ftASCII);
PUBLISHED_ENUM(TppSaveToType, stDatabase, stFile);

// Where a template lives in a database, as scripts reach it; the templates implement it.
class IppTemplateDBSettings {
public:
  virtual ~IppTemplateDBSettings() = default;
  virtual TppDataPipeline* DataPipeline() const = 0;
  virtual void SetDataPipeline(TppDataPipeline* aValue) = 0;
  virtual const std::string& Name() const = 0;
  virtual void SetName(const std::string& aValue) = 0;
  virtual const std::string& GetNameField() const = 0;
  virtual void SetNameField(const std::string& aValue) = 0;
  virtual const std::string& GetTemplateField() const = 0;
  virtual void SetTemplateField(const std::string& aValue) = 0;
  virtual int32_t GetFolderID() const = 0;
  virtual void SetFolderID(int32_t aValue) = 0;
};

// The storage settings of a template, as scripts reach them; the templates implement it.
class IppCustomTemplate {
public:
  virtual ~IppCustomTemplate() = default;
  virtual TComponent* Owner() const = 0;
  // The template's IppTemplateDBSettings.
  virtual TPersistent* DatabaseSettings() const = 0;
  virtual std::string Description() const = 0;
  virtual const std::string& FileName() const = 0;
  virtual void SetFileName(const std::string& aValue) = 0;
  virtual TppFormatType Format() const = 0;
  virtual void SetFormat(TppFormatType aValue) = 0;
  virtual int32_t Offset() const = 0;
  virtual void SetOffset(int32_t aValue) = 0;
  virtual TppSaveToType SaveTo() const = 0;
  virtual void SetSaveTo(TppSaveToType aValue) = 0;
};

// What the report and scripts ask of a template object (the report's, made by its
// factory, or a module's); the templates implement it.
class IppReportTemplate {
public:
  virtual ~IppReportTemplate() = default;
  virtual void Load() = 0;
  virtual TComponent* Root() const = 0;
  virtual void SetRoot(TComponent* aRoot) = 0;
  virtual void SetLanguageIndex(int aIndex) = 0;
  virtual const std::string& GetFileExtension() const = 0;
  virtual void SetFileExtension(const std::string& aValue) = 0;
  virtual const std::string& GetFileFilter() const = 0;
  virtual void SetFileFilter(const std::string& aValue) = 0;
  virtual bool ReadOnly() const = 0;
  virtual void LoadFromDatabase() = 0;
  virtual void LoadFromFile() = 0;
  virtual void New() = 0;
  virtual void SaveToDatabase() = 0;
  virtual void SaveToFile() = 0;
};

// The template classes, named by the template unit at start-up, so that the layers
// beside it describe templates to scripts without knowing them.
struct TppTemplateClasses {
  const TClassInfo* DBSettings = nullptr;
  const TClassInfo* CustomTemplate = nullptr;
  const TClassInfo* Template = nullptr;
  const TClassInfo* ReportTemplate = nullptr;
};
// Fails with a logic error while the template unit has named none.
const TppTemplateClasses& ppGetTemplateClasses();
void ppSetTemplateClasses(const TppTemplateClasses& aClasses);
