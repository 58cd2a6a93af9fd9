/*
 * Carries a job's output to one stream, either given by the caller or created when the job starts.
 * TppFileDevice makes that stream a pending file, which gets its real name only on Commit.
 * Requested pages go from ReceivePage to WritePage, and the end or cancelling of a job leads
 * through ReleaseStream to FreeStream. FCommitting, on only while TppFileDevice::EndJob runs,
 * tells FreeStream whether to commit the file or drop it.
 */
#include "report/devices/ppFileDevice.h"

#include "platform/core/Application.h"
#include "report/devices/ppArchiveDevice.h"
#include "report/page/ppPublisher.h"
#include "report/devices/ppReportTextFileDevice.h"
#include "report/devices/ppTextFileDevice.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppForms.h"
#include "report/model/ppResourceManager.h"

IMPLEMENT_CLASSINFO(TppStreamDevice, (TClassInfo::Define<TppStreamDevice, TppDevice>("TppStreamDevice")))
IMPLEMENT_CLASSINFO(TppFileDevice, (TClassInfo::Define<TppFileDevice, TppStreamDevice>("TppFileDevice")
                                        .Property("FileName", &TppFileDevice::GetFileName, &TppFileDevice::SetFileName)))

// TppStreamDevice

TppStreamDevice::TppStreamDevice(TComponent* aOwner) : TppDevice(aOwner) {}

TppStreamDevice::~TppStreamDevice() {
  try {
    if (GetBusy()) TppStreamDevice::EndJob();
  } catch (...) {
    // A destructor cannot report a failed last write.
  }
}

void TppStreamDevice::StartJob() {
  TppDevice::StartJob();
  // A stream set before the job is used as it is, and CreateStream is not asked.
  if (FStream) return;
  try {
    FStream = CreateStream();
  } catch (...) {
    // A job that could not start leaves the device free for the next one.
    TppDevice::EndJob();
    throw;
  }
}

void TppStreamDevice::EndJob() {
  // The job is closed first, so that an error while the stream is released does not leave the
  // device busy.
  TppDevice::EndJob();
  if (FStream) ReleaseStream();
}

void TppStreamDevice::CancelJob() {
  TppDevice::CancelJob();
  if (FStream) ReleaseStream();
}

void TppStreamDevice::SetStream(TStream* aStream) {
  if (FStream) ReleaseStream();
  FStream = aStream;
}

void TppStreamDevice::ReleaseStream() {
  // TppFileDevice::FreeStream calls SetStream(nullptr), which comes back here while the old stream
  // is still set; the flag ends that second round at once.
  if (FFreeingStream) return;
  FFreeingStream = true;
  try {
    FreeStream();
  } catch (...) {
    FFreeingStream = false;
    throw;
  }
  FFreeingStream = false;
}

void TppStreamDevice::Write(const void* aBuffer, int64_t aCount) {
  // Without a stream the bytes are dropped and no error is raised.
  if (aCount <= 0 || !FStream) return;
  if (FStream->Write(aBuffer, aCount) != aCount) throw EWriteError(SWriteError);
}

// TppFileDevice

TppFileDevice::TppFileDevice(TComponent* aOwner) : TppStreamDevice(aOwner) {}

TppFileDevice::~TppFileDevice() {
  try {
    // Passes over TppFileDevice::EndJob, so FCommitting stays off and the unfinished file is
    // dropped instead of taking its name.
    if (GetBusy()) TppStreamDevice::EndJob();
  } catch (...) {
    // A destructor cannot report a failed last write.
  }
}

void TppFileDevice::StartJob() {
  TppStreamDevice::StartJob();
  ShowPageStatus(nullptr);
}

void TppFileDevice::ReceivePage(TppPage* aPage) {
  TppStreamDevice::ReceivePage(aPage);
  if (!GetPageIsRequested()) return;
  ShowPageStatus(aPage);
  if (!GetPageIsSkipped()) WritePage(aPage);
}

void TppFileDevice::EndJob() {
  // Has to be on before the base call, because FreeStream reads it from inside that call. It is
  // turned off again on failure too, or a later cancelled job would commit its file.
  FCommitting = true;
  try {
    TppStreamDevice::EndJob();
  } catch (...) {
    FCommitting = false;
    throw;
  }
  FCommitting = false;
}

void TppFileDevice::FreeStream() {
  if (!FFileStream) return;
  // The base's pointer is cleared before the file goes away. A stream of the caller's own is a
  // different object and stays set.
  if (FFileStream.get() == GetStream()) SetStream(nullptr);
  // Reset before a failed commit propagates, so that the stream goes either way.
  const std::unique_ptr<TPendingFileStream> file = std::move(FFileStream);
  if (FCommitting) file->Commit();
}

void TppFileDevice::DiscardFile() {
  // Ownership is taken first: the release that SetStream sets off then finds no file stream, so
  // nothing can be committed even while a job is ending.
  const std::unique_ptr<TPendingFileStream> file = std::move(FFileStream);
  if (file && file.get() == GetStream()) SetStream(nullptr);
}

TStream* TppFileDevice::CreateFileStream() {
  if (!FCreateFile) return FFileStream.get();
  try {
    FFileStream = std::make_unique<TPendingFileStream>(FFileName);
  } catch (const EStreamError&) {
    throw EPrintError(ppLoadStrFormat(67, {FFileName}));
  }
  return FFileStream.get();
}

void TppFileDevice::SetFileName(const std::string& aValue) {
  if (!GetBusy()) FFileName = aValue;
}

std::string TppFileDevice::PageStatus(const TppPage& aPage) const {
  // The page count is part of the text only when all pages of a two-pass report are wanted.
  if (GetPageRequest()->GetPageSetting() != TppPageSettingType::psAll ||
      aPage.GetPassSetting() != TppPassSettingType::psTwoPass)
    return ppLoadStrFormat(27, {aPage.GetAbsolutePageNo(), aPage.GetDocumentName(), FFileName});
  return ppLoadStrFormat(28, {aPage.GetAbsolutePageNo(), aPage.GetAbsolutePageCount(), aPage.GetDocumentName(),
                              FFileName});
}

void TppFileDevice::ShowPageStatus(TppPage* aPage) {
  auto* dialog = dynamic_cast<TppCustomCancelDialog*>(GetCancelDialog());
  std::string text;
  if (!aPage)
    text = ppLoadStr(2);
  else if (GetPageIsSkipped() && GetPublisher() && !GetPublisher()->GetReportCompleted())
    // Calculation passes leave the dialog as it is.
    text = dialog ? dialog->Status() : std::string();
  else
    text = PageStatus(*aPage);
  // An unchanged text costs neither a repaint nor a round of message handling.
  if (dialog && dialog->Status() != text) {
    dialog->SetStatus(text);
    Application::ProcessMessages();
  }
}

// Registration

void ppRegisterFileDevices() {
  ppRegisterDeviceClass<TppTextFileDevice>();
  ppRegisterDeviceClass<TppReportTextFileDevice>();
  ppRegisterDeviceClass<TppArchiveDevice>();
}

void ppUnregisterFileDevices() {
  ppUnregisterDeviceClass<TppTextFileDevice>();
  ppUnregisterDeviceClass<TppReportTextFileDevice>();
  ppUnregisterDeviceClass<TppArchiveDevice>();
}
