#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/PendingFile.h"
#include "platform/core/Streams.h"
#include "report/page/ppDevice.h"

// A device that writes its output to a stream. A caller may give a stream of
// its own before the job starts; otherwise the subclass makes one.
class TppStreamDevice : public TppDevice {
  DECLARE_CLASSINFO()
public:
  explicit TppStreamDevice(TComponent* aOwner = nullptr);
  ~TppStreamDevice() override;

  void StartJob() override;
  void EndJob() override;
  void CancelJob() override;

  // A new output stream; the base makes none.
  virtual TStream* CreateStream() { return nullptr; }
  // Releases the output stream; the base keeps it.
  virtual void FreeStream() {}
  // Releases the present output stream first.
  virtual void SetStream(TStream* aStream);
  // Raises EWriteError when the stream takes fewer bytes than given.
  virtual void Write(const void* aBuffer, int64_t aCount);

  TStream* GetStream() const { return FStream; }

protected:
  // FreeStream, guarded against being entered again while it runs.
  void ReleaseStream();

private:
  TStream* FStream = nullptr;
  bool FFreeingStream = false;
};

// A stream device whose stream is a file it creates itself; it shows the
// page status texts in the cancel dialog.
class TppFileDevice : public TppStreamDevice {
  DECLARE_CLASSINFO()
public:
  explicit TppFileDevice(TComponent* aOwner = nullptr);
  ~TppFileDevice() override;

  void StartJob() override;
  // The file appears under its name only now, complete; a cancelled or failed
  // job, or a device freed while busy, leaves an earlier file of that name as it was.
  void EndJob() override;
  // The device's own handling; a requested page shows its status and, unless
  // skipped, is written.
  void ReceivePage(TppPage* aPage) override;
  TStream* CreateStream() override { return CreateFileStream(); }
  void FreeStream() override;

  // Creates the file, under a temporary name until the job ends, when create file
  // is on; EPrintError when it cannot. Without create file, the file stream owned
  // already, if any.
  virtual TStream* CreateFileStream();
  // No page: "Accessing data..."; else the page's printing status.
  virtual void ShowPageStatus(TppPage* aPage);
  virtual void SetFileName(const std::string& aValue);  // ignored while busy
  virtual void SetCreateFile(bool aValue) { FCreateFile = aValue; }
  virtual void WriteBytes(const void* aBuffer, int64_t aCount) { Write(aBuffer, aCount); }
  void WriteText(const std::string& aText) { WriteBytes(aText.data(), static_cast<int64_t>(aText.size())); }

  static std::string DefaultExt() { return std::string(); }
  static std::string DefaultExtFilter() { return std::string(); }
  static std::string DeviceDescription(int /*aLanguageIndex*/) { return std::string(); }

  const std::string& GetFileName() const { return FFileName; }
  bool GetCreateFile() const { return FCreateFile; }

protected:
  // Drops what was written to the file: the job then ends without making it.
  void DiscardFile();
  // Writes one requested page that is not skipped; the base writes nothing.
  virtual void WritePage(TppPage*) {}
  // The status text of a page that is requested.
  std::string PageStatus(const TppPage& aPage) const;

private:
  bool FCreateFile = true;
  std::string FFileName;
  std::unique_ptr<TPendingFileStream> FFileStream;
  bool FCommitting = false;  // while EndJob releases the stream
};

// Enters the file devices in the device registry ("TextFile",
// "ReportTextFile", "ArchiveFile", in that order) and takes them out again.
// The program calls these at start-up and exit.
void ppRegisterFileDevices();
void ppUnregisterFileDevices();
