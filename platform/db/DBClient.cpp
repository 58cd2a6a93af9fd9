/*
 * Keeps a dataset's records in memory and moves them in and out as data packets that come from a
 * provider, a packet file or the caller. Opening picks one source and takes its rows; closing may
 * write changed records back to the file. While a master source and master fields are set,
 * FAllRows keeps the full set, the base dataset stores the matching records, and FShown links the
 * two. ApplyMasterFilter rebuilds that selection when the master moves, and DataChanged carries
 * edits back into the full set.
 */
#include "platform/db/DBClient.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/db/DBUtils.h"
#include "platform/db/DataPacket.h"

IMPLEMENT_CLASSINFO(TCustomProvider, (TClassInfo::Define<TCustomProvider, TComponent>("TCustomProvider")))
IMPLEMENT_CLASSINFO(TClientDataSet,
                    (TClassInfo::Define<TClientDataSet, TDataSet>("TClientDataSet")
                         .Property("FileName", &TClientDataSet::FileName, &TClientDataSet::SetFileName)
                         .Property("IndexFieldNames", &TClientDataSet::IndexFieldNames,
                                   &TClientDataSet::SetIndexFieldNames)
                         .Property("MasterFields", &TClientDataSet::MasterFields, &TClientDataSet::SetMasterFields)
                         .Property("MasterSource", &TClientDataSet::MasterSource, &TClientDataSet::SetMasterSource)
                         .Property("ProviderName", &TClientDataSet::ProviderName,
                                   &TClientDataSet::SetProviderName)))

namespace {

TDataPacket ReadPacketFile(const std::string& fileName) {
  std::string bytes;
  try {
    bytes = ReadWholeFile(fileName);
  } catch (const EStreamError& e) {
    // Stream errors become EDBClient, so a caller meets one exception type both for a file that
    // cannot be read and for one that is damaged.
    throw EDBClient(e.Message());
  }
  try {
    return datapacket::Read(bytes);
  } catch (const EDBClient& e) {
    throw EDBClient("Cannot read \"" + fileName + "\": " + e.Message());
  }
}

}  // namespace

// Follows the master's dataset: every move or change filters again.
class TClientDataSet::TMasterLink : public TDataLink {
public:
  explicit TMasterLink(TClientDataSet& detail) : FDetail(detail) {}

protected:
  void ActiveChanged() override { FDetail.ApplyMasterFilter(); }
  void DataSetChanged() override { FDetail.ApplyMasterFilter(); }

private:
  TClientDataSet& FDetail;
};

TClientDataSet::TClientDataSet(TComponent* owner)
    : TDataSet(owner), FMasterLink(std::make_unique<TMasterLink>(*this)) {}

TClientDataSet::~TClientDataSet() {
  Destroying();
  // The link calls back into this object, so it goes before the dataset closes. Close has to run
  // in this destructor, because from a base destructor the virtual call would no longer reach this
  // class's InternalClose.
  FMasterLink.reset();
  try {
    Close();
  } catch (...) {
    // Saving on close may fail; the dataset goes all the same.
  }
}

void TClientDataSet::Notification(TComponent* component, TOperation operation) {
  TDataSet::Notification(component, operation);
  // The source may be destroyed before this dataset, and the pointer must not outlive it.
  if (operation == TOperation::opRemove && component == FMasterSource) FMasterSource = nullptr;
}

void TClientDataSet::SetMasterSource(TDataSource* value) {
  if (value == FMasterSource) return;
  if (FMasterSource) RemoveFreeNotification(FMasterSource);
  FMasterSource = value;
  // The free notification follows the pointer; without it Notification would not hear that the
  // source is going and FMasterSource would dangle.
  if (FMasterSource) FreeNotification(FMasterSource);
  FMasterLink->SetDataSource(value);
}

bool TClientDataSet::IsFiltered() const { return FMasterSource && !FMasterFields.empty(); }

void TClientDataSet::ApplyMasterFilter() {
  if (!Active() || !IsFiltered()) return;
  std::vector<std::string> masterNames, detailNames;
  for (std::string* list : {&FMasterFields, &FIndexFieldNames}) {
    auto& names = list == &FMasterFields ? masterNames : detailNames;
    size_t start = 0;
    while (start <= list->size()) {
      // Without a further ';' find returns npos, which min turns into the end of the list; start
      // then passes the size and the loop ends. "A; B" gives "A" and "B", and blank parts are
      // dropped.
      size_t end = std::min(list->find(';', start), list->size());
      std::string name = Trim(list->substr(start, end - start));
      if (!name.empty()) names.push_back(name);
      start = end + 1;
    }
  }
  if (detailNames.empty()) detailNames = masterNames;
  TDataSet* master = FMasterSource->DataSet();
  std::vector<int> columns;
  std::vector<Variant> keys;
  // Names pair by position, and surplus names in the longer list are ignored.
  for (size_t i = 0; i < masterNames.size() && i < detailNames.size(); ++i) {
    int column = FieldDefs().IndexOf(detailNames[i]);
    if (column < 0) DatabaseError("Field '" + detailNames[i] + "' not found");
    columns.push_back(column);
    // With no active master the keys are null, and as null matches nothing below, no record shows.
    keys.push_back(master && master->Active() ? master->FieldByName(masterNames[i])->AsVariant() : Variant::Null());
  }
  ClearRecords();
  FShown.clear();
  for (size_t r = 0; r < FAllRows.size(); ++r) {
    const auto& row = FAllRows[r];
    bool match = true;
    for (size_t k = 0; k < columns.size() && match; ++k) {
      const Variant& value = columns[k] < static_cast<int>(row.size()) ? row[columns[k]] : NullVariant();
      match = !VarIsNullish(value) && !VarIsNullish(keys[k]) &&
              VarCompareValue(value, keys[k]) == TVariantRelationship::vrEqual;
    }
    if (match) {
      AddRecord(row);
      // Remembers which row of FAllRows the added record came from, so that DataChanged can tell
      // shown rows from hidden ones.
      FShown.push_back(r);
    }
  }
  RecordsReplaced();
}

// Rebuilds FAllRows as the hidden rows followed by the records now stored, so inserts and deletes
// need no case of their own. With five rows of which 1 and 3 show, hidden rows 0, 2 and 4 move to
// 0 to 2 and the shown ones land at 3 and 4.
void TClientDataSet::DataChanged() {
  FChanged = true;
  if (!IsFiltered()) return;
  // Edits of the shown records go back among all records.
  std::vector<bool> shown(FAllRows.size(), false);
  for (size_t r : FShown) shown[r] = true;
  std::vector<TRecordValues> rows;
  for (size_t r = 0; r < FAllRows.size(); ++r)
    if (!shown[r]) rows.push_back(std::move(FAllRows[r]));
  FShown.clear();
  for (int i = 0; i < StoredRecordCount(); ++i) {
    FShown.push_back(rows.size());
    rows.push_back(RecordValues(i));
  }
  FAllRows = std::move(rows);
}

void TClientDataSet::SetProviderName(const std::string& value) {
  CheckInactive();
  FProviderName = value;
}

void TClientDataSet::CreateDataSet() {
  CheckInactive();
  if (FieldDefs().Count() == 0) {
    for (int i = 0; i < FieldCount(); ++i) {
      TField* f = Fields(i);
      FieldDefs().Add(f->FieldName(), f->DataType(), f->IsBlob() ? 0 : f->Size(), f->Required());
    }
  }
  if (FieldDefs().Count() == 0) DatabaseError("Field definitions are missing");
  // Makes InternalOpen return before it looks for a source. It is cleared on failure too, or the
  // next ordinary Open would skip its source as well.
  FCreating = true;
  try {
    Open();
  } catch (...) {
    FCreating = false;
    throw;
  }
  FCreating = false;
}

// FPending borrows the caller's packet for the length of Open, while InternalOpen moves its
// contents out. Both exits clear it, since the packet may be gone afterwards.
void TClientDataSet::OpenWith(TDataPacket& packet) {
  FPending = &packet;
  try {
    Open();
  } catch (...) {
    FPending = nullptr;
    throw;
  }
  FPending = nullptr;
}

void TClientDataSet::SetData(TDataPacket packet) {
  // Closing first lets InternalClose deal with changes to the old records before the new ones
  // replace them.
  Close();
  OpenWith(packet);
}

TCustomProvider* TClientDataSet::FindProvider() const {
  TComponent* owner = Owner();
  TComponent* found = owner ? owner->FindComponent(FProviderName) : nullptr;
  // A missing component and one that is not a provider both give null.
  return dynamic_cast<TCustomProvider*>(found);
}

void TClientDataSet::InternalOpen() {
  FChanged = false;
  if (FCreating) return;
  FAllRows.clear();
  FShown.clear();
  // The rows move: a packet's values are held once, not twice.
  auto take = [this](TDataPacket packet) {
    FieldDefs() = std::move(packet.FieldDefs);
    if (IsFiltered()) {
      FAllRows = std::move(packet.Rows);
    } else {
      ReserveRecords(packet.Rows.size());
      for (auto& row : packet.Rows) AddRecord(std::move(row));
    }
  };
  // A pending packet goes before a provider, and a provider before a file.
  if (FPending) {
    take(std::move(*FPending));
  } else if (!FProviderName.empty()) {
    TCustomProvider* provider = FindProvider();
    if (!provider) DatabaseError("Missing data provider or data packet");
    take(provider->GetRecords(*this));
  } else if (!FFileName.empty()) {
    take(ReadPacketFile(FFileName));
  } else {
    DatabaseError("Missing data provider or data packet");
  }
  ApplyMasterFilter();
}

void TClientDataSet::InternalClose() {
  // A dataset tied to a file keeps its changes there.
  if (FChanged && !FFileName.empty() && FProviderName.empty()) WriteFile(FFileName, datapacket::WriteBinary(CurrentPacket()));
  FChanged = false;
}

TDataPacket TClientDataSet::GetData() const {
  CheckActive();
  return CurrentPacket();
}

TDataPacket TClientDataSet::CurrentPacket() const {
  TDataPacket packet;
  packet.FieldDefs = FieldDefs();
  // While filtered, the base dataset holds just the matching records, so the packet is copied from
  // FAllRows and saving keeps the hidden ones.
  if (IsFiltered()) {
    packet.Rows = FAllRows;
    return packet;
  }
  packet.Rows.reserve(StoredRecordCount());
  for (int i = 0; i < StoredRecordCount(); ++i) packet.Rows.push_back(RecordValues(i));
  return packet;
}

void TClientDataSet::LoadFromString(const std::string& bytes) {
  SetData(datapacket::Read(bytes));
}

std::string TClientDataSet::SaveToString(TDataPacketFormat format) const {
  TDataPacket packet = GetData();
  if (format == TDataPacketFormat::dfBinary) return datapacket::WriteBinary(packet);
  return datapacket::WriteXML(packet, format == TDataPacketFormat::dfXMLUTF8);
}

void TClientDataSet::LoadFromFile(const std::string& fileName) {
  SetData(ReadPacketFile(fileName));
}

void TClientDataSet::SaveToFile(const std::string& fileName, TDataPacketFormat format) const {
  WriteFile(fileName, SaveToString(format));
}

void TClientDataSet::WriteFile(const std::string& fileName, const std::string& bytes) {
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  if (!out) throw EDBClient("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw EDBClient("Cannot write file \"" + fileName + "\"");
}
