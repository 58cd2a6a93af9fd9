/*
 * Gathers the pages in a temporary file while the output stream takes a growing index, and joins
 * the two when the job ends. StartJob leaves four bytes free for the header, WritePage adds an
 * index entry to the output and the page to the temporary file, and EndJob appends the pages and
 * goes back to fill in the header. The output stream must therefore allow its position to be set.
 */
#include "report/devices/ppArchiveDevice.h"

#include <filesystem>
#include <system_error>

#include "platform/core/Filer.h"
#include "report/page/ppDrawCommands.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppResourceManager.h"
#include "report/model/ppUtils.h"

IMPLEMENT_CLASSINFO(TppArchiveDevice, (TClassInfo::Define<TppArchiveDevice, TppFileDevice>("TppArchiveDevice")))

namespace {

// The header: the offset of the page block.
constexpr int64_t kHeaderSize = 4;

}  // namespace

TppArchiveDevice::TppArchiveDevice(TComponent* aOwner) : TppFileDevice(aOwner) {}

TppArchiveDevice::~TppArchiveDevice() {
  try {
    if (GetBusy()) TppArchiveDevice::EndJob();
  } catch (...) {
    // A destructor cannot report a failed last write.
  }
  RemovePageFile();
}

std::string TppArchiveDevice::DeviceDescription(int) { return ppLoadStr(34); }

void TppArchiveDevice::StartJob() {
  // Read before the base call, to recognise a job that is already running: a second page file
  // would lose the pages collected so far.
  const bool wasBusy = GetBusy();
  TppFileDevice::StartJob();
  if (wasBusy) return;
  CreatePageFile();
  if (TStream* stream = GetStream()) stream->SetPosition(kHeaderSize);
}

void TppArchiveDevice::CreatePageFile() {
  FPageFileName = ppGetTempFileName(ppGetTempPath(), "arc");
  if (!FPageFileName.empty()) try {
      FPageStream = std::make_unique<TFileStream>(FPageFileName, fmOpenReadWrite);
    } catch (const EStreamError&) {
      // reported below
    }
  if (FPageStream) return;
  // Copied because RemovePageFile clears the member, and the message still needs the name.
  const std::string name = FPageFileName;
  RemovePageFile();
  throw EPrintError(ppLoadStrFormat(67, {name}));
}

void TppArchiveDevice::RemovePageFile() {
  // Closed before the deletion, since Windows refuses to remove a file held open.
  FPageStream.reset();
  if (FPageFileName.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(FPageFileName, ignored);
  FPageFileName.clear();
}

void TppArchiveDevice::WriteInteger(int32_t aValue) {
  const auto bits = static_cast<uint32_t>(aValue);
  const uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                            static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
  WriteBytes(bytes, sizeof bytes);
}

void TppArchiveDevice::WritePage(TppPage* aPage) {
  // Only the last page carries the report's outline.
  if (!aPage->GetLastPage()) {
    if (TppOutlineDrawCommand* outline = aPage->GetOutlineDrawCommand()) {
      aPage->RemoveDrawCommand(outline);
      delete outline;
    }
  }
  if (!FPageStream) return;
  try {
    // The offset counts from the start of the page block, so the first page has 0. An entry takes
    // eight bytes: with three pages the block itself starts at 4 + 3 x 8 = 28.
    WriteInteger(static_cast<int32_t>(FPageStream->Position()));
    WriteInteger(aPage->GetAbsolutePageNo());
    TWriter writer(*FPageStream);
    writer.WriteRootComponent(aPage);
    writer.FlushBuffer();
  } catch (const EWriteError&) {
    ReleaseStream();
    RemovePageFile();
    throw;
  }
}

void TppArchiveDevice::EndJob() {
  if (GetBusy() && FPageStream) {
    if (TStream* stream = GetStream()) {
      const int64_t pageBlock = stream->Position();
      if (FPageStream->Size() > 0) stream->CopyFrom(*FPageStream, 0);
      stream->SetPosition(0);
      WriteInteger(static_cast<int32_t>(pageBlock));
    }
    RemovePageFile();
  }
  // Comes last because the base releases the output stream, after which nothing more can be
  // written.
  TppFileDevice::EndJob();
}

void TppArchiveDevice::CancelJob() {
  TppFileDevice::CancelJob();
  RemovePageFile();
}
