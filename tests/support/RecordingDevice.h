#pragma once
#include <memory>
#include <string>
#include <vector>

#include "report/page/ppDevice.h"

// A device for tests: keeps a deep copy of every page it acts on (requested
// and not skipped), with its draw commands, and notes what reached it.
class TRecordingDevice : public TppDevice {
  DECLARE_CLASSINFO()
public:
  explicit TRecordingDevice(TComponent* aOwner = nullptr);

  static std::string DeviceName() { return "Recording"; }
  std::string GetDeviceName() const override { return DeviceName(); }

  void ReceivePage(TppPage* aPage) override;
  bool Draw(TppDrawCommand* aDrawCommand) override;
  void StartJob() override;
  void EndJob() override;
  void CancelJob() override;

  // The pages kept, in the order received.
  int PageCount() const { return static_cast<int>(FPages.size()); }
  const TppPage& Page(int aIndex) const { return *FPages.at(static_cast<size_t>(aIndex)); }
  // AbsolutePageNo of the pages kept, and of every page that reached the device.
  std::vector<int> PageNumbers() const;
  const std::vector<int>& ReceivedPageNumbers() const { return FReceived; }
  // Class names of the commands drawn, page after page.
  const std::vector<std::string>& DrawnCommands() const { return FDrawn; }
  // "StartJob", "EndJob", "CancelJob" as they happened (only real state changes).
  const std::vector<std::string>& JobEvents() const { return FJobEvents; }
  void Clear();

private:
  std::vector<std::unique_ptr<TppPage>> FPages;
  std::vector<int> FReceived;
  std::vector<std::string> FDrawn;
  std::vector<std::string> FJobEvents;
};
