/*
 * Reads a dataset into a packet of field definitions and rows for a client dataset. The request
 * may bring command text and parameters, which are set on the source before it is opened and need
 * a SQL dataset. A source that was closed is closed again afterwards, also when reading fails; one
 * that was open stays open.
 */
#include "platform/db/Provider.h"

#include "platform/db/SqlExpr.h"

namespace {

// The client dataset's request, read through whatever members it has for it.
template <class TClient>
std::string RequestedCommandText(const TClient& client) {
  // Decided at compile time: a client type without a usable CommandText yields an empty string,
  // which GetRecords takes as no change to the source's own command.
  if constexpr (requires { std::string(client.CommandText()); })
    return std::string(client.CommandText());
  else
    return {};
}

template <class TClient>
TParams RequestedParams(const TClient& client) {
  if constexpr (requires { TParams(client.Params()); })
    return TParams(client.Params());
  else
    return {};
}

TFieldDef DefOfField(const TField& field) {
  TFieldDef def;
  def.Name = field.FieldName();
  def.DataType = field.DataType();
  def.Size = field.Size();
  def.Required = field.Required();
  if (const auto* bcd = dynamic_cast<const TBCDField*>(&field)) def.Precision = bcd->Precision();
  return def;
}

}  // namespace

IMPLEMENT_CLASSINFO(TDataSetProvider, (TClassInfo::Define<TDataSetProvider, TCustomProvider>("TDataSetProvider")
                                           .Property("DataSet", &TDataSetProvider::DataSet, &TDataSetProvider::SetDataSet)
                                           .Property("Options", &TDataSetProvider::Options, &TDataSetProvider::SetOptions)
                                           .Default(TProviderOptions{})))

TDataSetProvider::TDataSetProvider(TComponent* owner) : TCustomProvider(owner) {}

TDataSetProvider::~TDataSetProvider() { SetDataSet(nullptr); }

void TDataSetProvider::SetDataSet(TDataSet* value) {
  if (value == FDataSet) return;
  if (FDataSet) FDataSet->RemoveFreeNotification(this);
  FDataSet = value;
  // Registering for the free notification lets Notification clear FDataSet when the source is
  // destroyed first, so the provider does not keep a dangling pointer.
  if (FDataSet) FDataSet->FreeNotification(this);
}

void TDataSetProvider::Notification(TComponent* component, TOperation operation) {
  TCustomProvider::Notification(component, operation);
  if (operation == TOperation::opRemove && component == FDataSet) FDataSet = nullptr;
}

TDataPacket TDataSetProvider::GetRecords(TClientDataSet& requester) {
  return GetRecords(RequestedCommandText(requester), RequestedParams(requester));
}

TDataPacket TDataSetProvider::GetRecords(const std::string& commandText, const TParams& params) {
  if (!FDataSet) throw EDatabaseError(Name() + ": Missing DataSet property");
  auto* sql = dynamic_cast<TCustomSQLDataSet*>(FDataSet);
  if (!commandText.empty()) {
    if (!FOptions.Contains(TProviderOption::poAllowCommandText))
      throw EDatabaseError(Name() + ": CommandText changes are not allowed");
    if (!sql) throw EDatabaseError(Name() + ": " + FDataSet->Name() + " takes no command text");
    sql->PSSetCommandText(commandText);
  }
  if (params.Count() > 0) {
    if (!sql) throw EDatabaseError(Name() + ": " + FDataSet->Name() + " takes no parameters");
    sql->PSSetParams(params);
  }

  const bool wasActive = FDataSet->Active();
  if (!wasActive) FDataSet->Open();
  TDataPacket packet;
  try {
    for (int i = 0; i < FDataSet->FieldCount(); ++i) {
      const TFieldDef def = DefOfField(*FDataSet->Fields(i));
      // The definitions are added in field order, and the rows below are filled in that same
      // order, so a value belongs to its column by position alone.
      packet.FieldDefs.Add(def.Name, def.DataType, def.Size, def.Required).Precision = def.Precision;
    }
    // Records are taken over whole just from a dataset opened by this call; one that was already
    // open is walked row by row, which leaves its cursor at the end.
    if (!wasActive && FDataSet->CanHandOverRecords()) {
      packet.Rows = FDataSet->HandOverRecords();
      FDataSet->Close();
      return packet;
    }
    FDataSet->First();
    while (!FDataSet->Eof()) {
      std::vector<Variant> row;
      row.reserve(FDataSet->FieldCount());
      for (int i = 0; i < FDataSet->FieldCount(); ++i) row.push_back(FDataSet->Fields(i)->Value());
      packet.AddRow(std::move(row));
      FDataSet->Next();
    }
  } catch (...) {
    // Open runs before the try block, so this closes a source that did open and then failed while
    // its fields or rows were read.
    if (!wasActive) FDataSet->Close();
    throw;
  }
  if (!wasActive) FDataSet->Close();
  return packet;
}
