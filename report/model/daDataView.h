#pragma once
#include <cstdint>
#include <string>

#include "report/model/ppRelative.h"

class TppCustomReport;
class TppDataPipeline;

// The abstract data view: a container of data pipelines (its children) that
// belongs to a report. Its one duty here is to give a report without a
// pipeline its first one. Pipelines recognise it by its registered class name.
class TdaDataView : public TppRelative {
  DECLARE_CLASSINFO()
public:
  using TdaOptions = uint16_t;
  static constexpr TdaOptions kDefaultOptions = 766;  // bits 1 to 7 and 9

  explicit TdaDataView(TComponent* aOwner = nullptr);
  ~TdaDataView() override;

  // Gives the report the view's first pipeline, when it has a report and a pipeline.
  virtual void AssignReportPipeline();
  virtual int GetDataPipelineCount() const = 0;
  virtual TppDataPipeline* GetDataPipelines(int aIndex) const = 0;
  // The single pipeline's user name, else the class description.
  virtual std::string GetDescription() const;
  virtual std::string GetClassDescription() const { return ClassName(); }

  bool Active() const { return FActive; }
  virtual void SetActive(bool aValue) { FActive = aValue; }
  int32_t AutoSearchTabOrder() const { return FAutoSearchTabOrder; }
  virtual void SetAutoSearchTabOrder(int32_t aValue) { FAutoSearchTabOrder = aValue; }
  TdaOptions EditOptions() const { return FEditOptions; }
  // Outside reading and loading the edit-option-changed handler hears of it.
  virtual void SetEditOptions(TdaOptions aValue);
  TdaOptions EnabledOptions() const { return FEnabledOptions; }
  virtual void SetEnabledOptions(TdaOptions aValue) { FEnabledOptions = aValue; }
  int LanguageIndex() const { return FLanguageIndex; }
  virtual void SetLanguageIndex(int aValue) { FLanguageIndex = aValue; }
  TppCustomReport* Report() const { return FReport; }
  virtual void SetReport(TppCustomReport* aReport);
  TdaDataView* MasterDataView() const { return FMasterDataView; }
  virtual void SetMasterDataView(TdaDataView* aView);

  TNotifyEvent OnEditOptionChanged;

  void Notify(TppCommunicator* aSender, TppOperationType aOperation) override;
  void DefineProperties(TFiler& aFiler) override;

private:
  bool IsReadingOrLoading() const;

  int32_t FAutoSearchTabOrder = 0;
  bool FActive = false;
  TdaOptions FEditOptions = kDefaultOptions;
  TdaOptions FEnabledOptions = kDefaultOptions;
  int FLanguageIndex = 0;
  TdaDataView* FMasterDataView = nullptr;
  TppCustomReport* FReport = nullptr;
};
