#include "ui/DesignHistory.h"

#include "platform/core/Streams.h"
#include "report/model/ppCustomReport.h"
#include "report/templates/ppTemplate.h"

TDesignHistory::TDesignHistory(TppCustomReport& aReport) : FReport(aReport) {}

TppTemplate& TDesignHistory::Template() const { return *dynamic_cast<TppTemplate*>(FReport.GetTemplate()); }

std::string TDesignHistory::Snapshot() const {
  TStringStream stream;
  Template().SaveToStream(stream);
  return stream.DataString();
}

void TDesignHistory::Restore(const std::string& aState) {
  TppTemplate& storage = Template();
  // Reading detects the form and offset of the state; the file keeps its own.
  const TppFormatType format = storage.Format();
  const int32_t offset = storage.Offset();
  TStringStream stream(aState);
  try {
    storage.LoadFromStream(stream);
  } catch (...) {
    storage.SetFormat(format);
    storage.SetOffset(offset);
    throw;
  }
  storage.SetFormat(format);
  storage.SetOffset(offset);
}

void TDesignHistory::Change(const std::function<void()>& aChange) {
  std::string before = Snapshot();
  aChange();
  FUndo.push_back(std::move(before));
  FRedo.clear();
  // A saved state that was undone past can no longer come back by redo.
  if (FSavedAt > FChanges) FSavedAt = -1;
  ++FChanges;
}

// Goes to the newest state of aFrom; the present one joins aTo.
void TDesignHistory::Step(std::vector<std::string>& aFrom, std::vector<std::string>& aTo, int aChange) {
  if (aFrom.empty()) return;
  std::string now = Snapshot();
  Restore(aFrom.back());
  aFrom.pop_back();
  aTo.push_back(std::move(now));
  FChanges += aChange;
}

void TDesignHistory::Undo() { Step(FUndo, FRedo, -1); }

void TDesignHistory::Redo() { Step(FRedo, FUndo, +1); }
