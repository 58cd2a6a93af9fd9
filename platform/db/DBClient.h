#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/db/DB.h"

DECLARE_EXCEPTION(EDBClient, EDatabaseError);

// The records of a dataset in transit: field definitions and rows of values
// in field order (a row may be shorter: missing values are null).
struct TDataPacket {
  TFieldDefs FieldDefs;
  std::vector<TRecordValues> Rows;

  void AddRow(std::vector<Variant> values) { Rows.push_back(std::move(values)); }
};

PUBLISHED_ENUM(TDataPacketFormat, dfBinary, dfXML, dfXMLUTF8);

class TClientDataSet;

// Gives a client dataset its records when it opens by provider name.
class TCustomProvider : public TComponent {
  DECLARE_CLASSINFO()
public:
  using TComponent::TComponent;
  virtual TDataPacket GetRecords(TClientDataSet& requester) = 0;
};

// An in-memory dataset: made from field definitions (CreateDataSet), filled
// by a provider of its owner (ProviderName), or read from a data packet file
// in the binary or the XML form.
class TClientDataSet : public TDataSet {
  DECLARE_CLASSINFO()
public:
  explicit TClientDataSet(TComponent* owner);
  ~TClientDataSet() override;

  // Opens an empty dataset with the present field definitions (or, when
  // there are none, with definitions taken from the fields added beforehand).
  void CreateDataSet();
  // Replaces the records by the packet's and opens the dataset.
  // The dataset takes the packet's rows: pass a packet no longer needed by moving it.
  void SetData(TDataPacket packet);
  // The present records as a packet.
  TDataPacket GetData() const;

  // Reads a packet file in either form and opens the dataset; raises
  // EDBClient naming the file when it is missing, unknown or damaged.
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName, TDataPacketFormat format = TDataPacketFormat::dfBinary) const;
  void LoadFromString(const std::string& bytes);
  std::string SaveToString(TDataPacketFormat format = TDataPacketFormat::dfBinary) const;

  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& value) { FFileName = value; }
  const std::string& ProviderName() const { return FProviderName; }
  void SetProviderName(const std::string& value);
  TDataSource* MasterSource() const { return FMasterSource; }
  void SetMasterSource(TDataSource* value);
  // With MasterSource, MasterFields (master field names, ";" between them)
  // and IndexFieldNames (the matching fields of this dataset, the same names
  // when empty), only the records of the master's current record show.
  const std::string& MasterFields() const { return FMasterFields; }
  void SetMasterFields(const std::string& value) { FMasterFields = value; }
  const std::string& IndexFieldNames() const { return FIndexFieldNames; }
  void SetIndexFieldNames(const std::string& value) { FIndexFieldNames = value; }

  void Notification(TComponent* component, TOperation operation) override;

protected:
  void InternalOpen() override;
  void InternalClose() override;
  void DataChanged() override;

private:
  class TMasterLink;
  void OpenWith(TDataPacket& packet);
  // Shows the records that match the master's current record.
  void ApplyMasterFilter();
  bool IsFiltered() const;
  TDataPacket CurrentPacket() const;
  static void WriteFile(const std::string& fileName, const std::string& bytes);
  TCustomProvider* FindProvider() const;

  std::string FFileName;
  std::string FProviderName;
  std::string FMasterFields;
  std::string FIndexFieldNames;
  TDataSource* FMasterSource = nullptr;
  std::unique_ptr<TMasterLink> FMasterLink;
  // All records while a master filters them, and which of them show.
  std::vector<TRecordValues> FAllRows;
  std::vector<size_t> FShown;
  TDataPacket* FPending = nullptr;
  bool FCreating = false;
  bool FChanged = false;
};
