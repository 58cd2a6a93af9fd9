#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "report/data/ppDataPipeline.h"
#include "platform/core/NameIndex.h"
#include "report/data/ppField.h"

// First and last detail RecordNo of the records that match one master record.
struct TppLinkRange {
  int32_t First = -1;
  int32_t Last = -1;
};

// Per master RecordNo, the detail range that matches it; -99 in both ends
// marks a master record without detail records.
class TppLinkRangeIndex {
public:
  static constexpr int32_t kEmpty = -99;
  void Clear();
  bool GetRangeBegin(int32_t master, int32_t& begin) const;
  bool GetRangeEnd(int32_t master, int32_t& end) const;
  void SetRangeBegin(int32_t master, int32_t begin);
  void SetRangeEnd(int32_t master, int32_t end);
  void SetEmpty(int32_t master);
  bool IsEmpty(int32_t master) const;
  int Count() const { return static_cast<int>(FMasters.size()); }

private:
  int Find(int32_t master) const;
  TppLinkRange& FindOrAdd(int32_t master);
  std::vector<int32_t> FMasters;
  std::vector<TppLinkRange> FRanges;
  // Position of each master in the lists, so that long reports stay linear.
  std::unordered_map<int32_t, int> FIndex;
};

// The pipelines reachable from a component, listed by their UserName.
class TppDataPipelineList {
public:
  explicit TppDataPipelineList(TComponent* component);
  void Refresh();
  int Count() const { return static_cast<int>(FEntries.size()); }
  const std::string& Strings(int index) const { return FEntries.at(index).first; }
  TppDataPipeline* GetDataPipeline(int index) const { return FEntries.at(index).second; }
  // By component Name ("ppDBPipeline1"), ignoring case.
  TppDataPipeline* GetDataPipelineForName(const std::string& name) const;
  // By UserName ("DBPipeline1"), ignoring case.
  TppDataPipeline* GetDataPipelineForUserName(const std::string& userName) const;
  std::vector<TppDataPipeline*> Pipelines() const;

private:
  void Add(TComponent* component);
  TComponent* FComponent;
  std::vector<std::pair<std::string, TppDataPipeline*>> FEntries;
};

// A pipeline with a data definition: its TppField children and the links
// that tie it, as a detail, to fields of its master.
class TppCustomDataPipeline : public TppDataPipeline {
  DECLARE_CLASSINFO()
public:
  explicit TppCustomDataPipeline(TComponent* owner = nullptr);
  ~TppCustomDataPipeline() override;

  bool GetAutoCreateFields() const override { return FAutoCreateFields; }
  void SetAutoCreateFields(bool value) override;
  TppField* GetCurrentField() const override { return FCurrentField; }
  bool IsBuildingFields() const override { return FBuildingFields; }
  int GetFieldCount() override;
  TppField* GetFields(int index) override;
  int GetLinkCount() const override { return static_cast<int>(FLinks.size()); }
  TppMasterFieldLink* GetLinks(int index) const override { return FLinks.at(index); }
  bool GetFieldNames(std::vector<std::string>& names) override;
  bool GetFieldAliases(std::vector<std::string>& aliases) override;
  TAlignment GetFieldAlignment(const std::string& fieldName) override;
  TppDataType GetFieldDataType(const std::string& fieldName) override;
  int GetFieldDisplayWidth(const std::string& fieldName) override;
  int GetFieldSize(const std::string& fieldName) override;
  TppField* GetFieldForName(const std::string& fieldName) override;
  TppField* GetFieldForAlias(const std::string& alias) override;
  std::string GetFieldAliasForName(const std::string& fieldName) override;
  std::string GetFieldNameForAlias(const std::string& alias) override;
  int IndexOfField(TppField* field) override;
  int IndexOfFieldName(const std::string& fieldName) override;
  bool SupportsDataType(TppDataType) const override { return true; }
  void AddField(TppField* field) override { AddChild(field); }
  void InsertField(int index, TppField* field) override { InsertChild(index, field); }
  void RemoveField(TppField* field) override { RemoveChild(field); }
  int CreateField(const std::string& fieldName, TppDataType dataType, int size) override;
  void FreeFields() override;
  void CreateDefaultFields() override;
  TppMasterFieldLink* AddLink(TppDataPipeline* master, const std::string& masterFieldAlias,
                              const std::string& detailFieldAlias) override;
  bool IsLinked() const override { return MasterDataPipeline() && !FLinks.empty(); }
  void FreeLinks() override;
  int CompareWithMaster() override;
  void GotoFirstLinked() override;
  void GotoLastLinked() override;
  void MoveByLinked(int count) override;
  void DoMasterRecordPositionChange() override;

  virtual int CompareLinkKeys();
  virtual bool SelectField(const std::string& fieldName);
  void MarkFieldsChanged();

  void AddChild(TppRelative* child) override;
  void InsertChild(int index, TppRelative* child) override;
  int IndexOfChild(const TppRelative* child) const override;
  int RemoveChild(TppRelative* child) override;
  void GetUniqueChildName(const TComponent* child, std::string& name) const override;
  void GetStreamedChildren(const TGetChildProc& proc, TComponent* root) override;

protected:
  // Where fields and links live: the pipeline itself for a child pipeline.
  virtual TComponent* ChildOwner() const { return Owner(); }
  void RebuildWhenStale();

private:
  void Adopt(TppRelative* child);
  // Every change of the children changes the fields that names find.
  void ClearFieldIndex();
  int CompareKeyPair(int link, const Variant& detail, const Variant& master);

  bool FAutoCreateFields = true;
  bool FFieldsChanged = true;
  bool FBuildingFields = false;
  TppField* FCurrentField = nullptr;
  TNameIndex<TppField> FFieldsByName;
  TNameIndex<TppField> FFieldsByAlias;
  std::vector<TppMasterFieldLink*> FLinks;
};

// Compares two GUIDs as the SQL server orders them: bytes 10 to 15, then 8
// and 9, 6 and 7, 4 and 5, and 0 to 3, each unsigned.
int ppCompareGUIDsServerOrder(const TppGUID& a, const TppGUID& b);
// Compares two GUIDs as four unsigned 32-bit words in memory order.
int ppCompareGUIDWords(const TppGUID& a, const TppGUID& b);
