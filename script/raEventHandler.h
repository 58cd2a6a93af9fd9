#pragma once
#include <memory>
#include <string>

#include "script/raProgram.h"

class TraCodeModule;
class TppCommunicator;
class TraHandlerListener;
struct TraMemberInfo;

// A script procedure bound to one event of one report object: it listens for
// the event's number on the object, takes the event's parameters into its
// own, runs, and hands var parameters back to the sender.
class TraEventHandler : public TraProgram {
  DECLARE_CLASSINFO()
public:
  TraEventHandler();
  ~TraEventHandler() override;

  // While set, the property setters only store (a program stream is read).
  bool Loading = false;

  const std::string& GetComponentName() const { return FComponentName; }
  void SetComponentName(const std::string& value);
  const std::string& GetEventName() const { return FEventName; }
  void SetEventName(const std::string& value);
  int32_t EventID = 0;

  TraCodeModule* Module() const { return FModule; }
  void SetModule(TraCodeModule* module);
  // The component, looked up again when its name changed since.
  TppCommunicator* Component();
  // Re-applies ComponentName: renames, regenerates the header, looks up.
  void Refresh() { SetComponentName(FComponentName); }

  std::string GetHeaderLine() override;
  void GenerateDefaultSource() override;
  void PrepareRun() override;
  // The listener's event callback.
  void RunForEvent(TraParamList* params);

private:
  friend class TraHandlerListener;
  bool Describe(TraMemberInfo& info);
  std::string Declaration(const TraMemberInfo& info) const;
  void LoadParams();
  void StoreVarParams();
  void ComponentRemoved();
  void ComponentRenamed();

  std::string FComponentName;
  std::string FEventName;
  TppCommunicator* FComponent = nullptr;
  bool FNeedsLookup = true;
  std::string FDeclaration;
  std::unique_ptr<TraHandlerListener> FListener;
  bool FRunning = false;
  TraParamList* FParams = nullptr;
  TraCodeModule* FModule = nullptr;
};
