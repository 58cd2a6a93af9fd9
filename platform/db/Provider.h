#pragma once
#include <string>

#include "platform/core/Set.h"
#include "platform/db/DBClient.h"
#include "platform/db/Params.h"

PUBLISHED_ENUM(TProviderOption, poFetchBlobsOnDemand, poFetchDetailsOnDemand, poIncFieldProps, poCascadeDeletes,
               poCascadeUpdates, poReadOnly, poAllowMultiRecordUpdates, poDisableInserts, poDisableEdits,
               poDisableDeletes, poNoReset, poAutoRefresh, poPropogateChanges, poAllowCommandText,
               poRetainServerOrder);
using TProviderOptions = TSet<TProviderOption>;

// Hands the records of its dataset to a client dataset. With poAllowCommandText
// a command text sent by the client replaces the dataset's statement, with the
// client's parameters bound to it.
class TDataSetProvider : public TCustomProvider {
  DECLARE_CLASSINFO()
public:
  explicit TDataSetProvider(TComponent* owner);
  ~TDataSetProvider() override;

  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* value);
  TProviderOptions Options() const { return FOptions; }
  void SetOptions(TProviderOptions value) { FOptions = value; }

  // The requester's command text and parameters, when the client dataset carries them.
  TDataPacket GetRecords(TClientDataSet& requester) override;
  // Every record of the dataset, after an optional command text (needs
  // poAllowCommandText) and parameters were given to it. A dataset that was closed
  // is closed again.
  TDataPacket GetRecords(const std::string& commandText, const TParams& params);

  void Notification(TComponent* component, TOperation operation) override;

private:
  TDataSet* FDataSet = nullptr;
  TProviderOptions FOptions;
};
