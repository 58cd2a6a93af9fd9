#pragma once

class TComponent;

// What the report asks of the template object its factory made; the templates implement it.
class IppReportTemplate {
public:
  virtual ~IppReportTemplate() = default;
  virtual void Load() = 0;
  virtual void SetRoot(TComponent* aRoot) = 0;
  virtual void SetLanguageIndex(int aIndex) = 0;
};
