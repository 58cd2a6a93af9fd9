#pragma once
#include <functional>
#include <string>
#include <vector>

class TppCustomReport;
class TppTemplate;

// The designer's undo and redo: the whole report as its template writes it,
// taken before each change. Going back reads a state into the live report
// through the template, so the report's objects are new ones afterwards;
// the template keeps its form and where it is stored.
class TDesignHistory {
public:
  explicit TDesignHistory(TppCustomReport& aReport);

  // Runs a change of the report, which undo can take back; a change that
  // raises is not recorded (and must have left the report as it was).
  void Change(const std::function<void()>& aChange);
  bool CanUndo() const { return !FUndo.empty(); }
  bool CanRedo() const { return !FRedo.empty(); }
  void Undo();
  void Redo();
  // Whether the report differs from the state last saved.
  bool Modified() const { return FChanges != FSavedAt; }
  void Saved() { FSavedAt = FChanges; }

private:
  TppTemplate& Template() const;
  std::string Snapshot() const;
  void Restore(const std::string& aState);
  void Step(std::vector<std::string>& aFrom, std::vector<std::string>& aTo, int aChange);

  TppCustomReport& FReport;
  std::vector<std::string> FUndo, FRedo;
  // Changes since the start, as undo and redo count them, and that count at the last save.
  int FChanges = 0, FSavedAt = 0;
};
