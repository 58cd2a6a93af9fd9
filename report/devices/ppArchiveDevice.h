#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "report/devices/ppFileDevice.h"

// Stores the generated pages themselves in a page archive: a header with the
// offset of the page block, an index of (offset, AbsolutePageNo) per page,
// then each page as a binary component stream. The pages collect in a
// temporary file until the job ends, when the archive is completed.
class TppArchiveDevice : public TppFileDevice {
  DECLARE_CLASSINFO()
public:
  explicit TppArchiveDevice(TComponent* aOwner = nullptr);
  ~TppArchiveDevice() override;

  static std::string DeviceName() { return "ArchiveFile"; }
  std::string GetDeviceName() const override { return DeviceName(); }
  static std::string DefaultExt() { return "raf"; }
  static std::string DefaultExtFilter() { return "Archive files|*.RAF|All files|*.*"; }
  static std::string DeviceDescription(int aLanguageIndex);

  void StartJob() override;
  void EndJob() override;
  void CancelJob() override;

  // The temporary page file while a job runs, else empty.
  const std::string& GetPageFileName() const { return FPageFileName; }

protected:
  void WritePage(TppPage* aPage) override;

private:
  void CreatePageFile();
  void RemovePageFile();
  void WriteInteger(int32_t aValue);

  std::string FPageFileName;
  std::unique_ptr<TStream> FPageStream;
};
