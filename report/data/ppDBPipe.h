#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/db/DB.h"
#include "report/data/ppCustomDataPipeline.h"

// The report data type of a dataset field type.
TppDataType ppFieldTypeToDataType(TFieldType type);

// The pipeline's link to its data source: calls back when the dataset opens
// or closes, when its data changes (or browse mode is checked) and when its
// layout changes.
class TppDBDataLink : public TDataLink {
public:
  std::function<void()> OnActiveChange;
  std::function<void()> OnDataChange;
  std::function<void()> OnLayoutChange;

protected:
  void ActiveChanged() override {
    if (OnActiveChange) OnActiveChange();
  }
  void DataSetChanged() override {
    if (OnDataChange) OnDataChange();
  }
  void CheckBrowseMode() override {
    if (OnDataChange) OnDataChange();
  }
  void LayoutChanged() override {
    if (OnLayoutChange) OnLayoutChange();
  }
};

// The data pipeline over a dataset reached through a data source.
class TppDBPipeline : public TppCustomDataPipeline {
  DECLARE_CLASSINFO()
public:
  explicit TppDBPipeline(TComponent* owner = nullptr);
  ~TppDBPipeline() override;

  TDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* value);
  bool CloseDataSource() const { return FCloseDataSource; }
  void SetCloseDataSource(bool value) { FCloseDataSource = value; }
  bool OpenDataSource() const { return FOpenDataSource; }
  void SetOpenDataSource(bool value) { FOpenDataSource = value; }
  bool RefreshAfterPost() const { return FRefreshAfterPost; }
  void SetRefreshAfterPost(bool value) { FRefreshAfterPost = value; }
  TDataSet* OpenedDataSet() const { return FOpenedDataSet; }

  bool GetDataBOF() override;
  bool GetDataEOF() override;
  bool GetActive() override { return FDataLink.Active(); }
  void OpenData() override;
  void CloseData() override;
  void GotoFirst() override;
  void GotoLast() override;
  int MoveData(int count) override;
  TppBookmark GetBookmark() override;
  void FreeBookmark(TppBookmark bookmark) override;
  virtual bool IsBookmarkValid(TppBookmark bookmark);
  void GotoBookmark(TppBookmark bookmark) override;
  int CompareBookmarks(TppBookmark a, TppBookmark b) override;
  std::string GetDataSetName() const override;
  bool GetFieldNames(std::vector<std::string>& names) override;
  TppDataType GetFieldDataType(const std::string& fieldName) override;
  Variant GetFieldValue(const std::string& fieldName) override;
  std::string GetFieldAsString(const std::string& fieldName) override;
  double GetFieldAsDouble(const std::string& fieldName) override;
  TppGUID GetFieldAsGUID(const std::string& fieldName) override;
  TObject* GetFieldAsPicture(const std::string& fieldName) override;
  bool GetFieldIsNull(const std::string& fieldName) override;
  TAlignment GetFieldAlignment(const std::string& fieldName) override;
  int GetFieldDisplayWidth(const std::string& fieldName) override;
  int GetFieldSize(const std::string& fieldName) override;
  bool GetFieldIsCalculated(const std::string& fieldName) override;
  void GetFieldAsStream(const std::string& fieldName, std::string& bytes) override;
  void SetFieldFromStream(const std::string& fieldName, const std::string& bytes) override;
  void SetFieldValue(const std::string& fieldName, const Variant& value) override;
  void Edit() override;
  void Insert() override;
  void Delete() override;
  void Post() override;
  bool Locate(const std::string& fieldName, const Variant& value, TLocateOptions options) override;
  void BuildDetailList(const std::vector<TppDataPipeline*>& pipelines) override;

  // Points the field data link at the field; False when the dataset has none of that name.
  bool SelectDataField(const std::string& fieldName);
  // The data source the dataset itself follows as a detail, if any.
  TDataSource* GetDetailDataSource() const;

  void Notification(TComponent* component, TOperation operation) override;
  void Notify(TppCommunicator* sender, TppOperationType operation) override;

protected:
  void DoBeforeClose() override;
  void DoAfterClose() override;

private:
  TDataSet* CurrentDataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }
  TField* SelectedField() const { return FFieldDataLink.Field(); }
  // The field when it can be read: selected and the pipeline has records.
  TField* ReadableField(const std::string& fieldName);
  void ActiveChanged();
  void WatchOpenedDataSet(TDataSet* dataset);

  TDataSource* FDataSource = nullptr;
  bool FCloseDataSource = false;
  bool FOpenDataSource = true;
  bool FRefreshAfterPost = false;
  TDataSet* FOpenedDataSet = nullptr;
  bool FClosing = false;
  TppDBDataLink FDataLink;
  TFieldDataLink FFieldDataLink;
};

// A dataset pipeline that belongs to a parent object (a data view): it owns
// its fields and links, and its data source is not stored.
class TppChildDBPipeline : public TppDBPipeline {
  DECLARE_CLASSINFO()
public:
  using TppDBPipeline::TppDBPipeline;

protected:
  TComponent* ChildOwner() const override { return const_cast<TppChildDBPipeline*>(this); }
};

// A data source streamed as a child of its parent.
class TppChildDataSource : public TDataSource {
  DECLARE_CLASSINFO()
public:
  using TDataSource::TDataSource;
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override { return FParent; }
  void SetParentComponent(TComponent* parent) override { FParent = parent; }

private:
  TComponent* FParent = nullptr;
};
