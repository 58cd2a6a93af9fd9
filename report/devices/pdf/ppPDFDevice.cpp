/*
 * Turns the draw commands of report pages into a PDF file that is written front to back. StartJob
 * opens the buffered stream, a fresh object table and the objects every page refers to; WritePage
 * then renders one page's commands into a content stream, and EndJob writes what depends on the
 * whole job, with the cross-reference table last. Objects point at each other by the numbers the
 * table gives them, so the order in which they are added matters. FPageTree marks an open job and
 * FPageBuffer an open page; the methods test these before they write.
 */
#include "report/devices/pdf/ppPDFDevice.h"

#include <filesystem>

#include "platform/core/Shell.h"
#include "platform/core/SysUtils.h"
#include "report/devices/pdf/ppPDFFonts.h"
#include "report/devices/pdf/ppPDFImages.h"
#include "report/devices/pdf/ppPDFObjects.h"
#include "report/devices/pdf/ppPDFPageWriter.h"
#include "report/devices/pdf/ppPDFRenderers.h"
#include "report/devices/pdf/ppPDFUtils.h"
#include "report/model/ppPrinter.h"
#include "report/page/ppDraw2DBarCode.h"
#include "report/page/ppDrawBarCode.h"
#include "report/page/ppDrawCommands.h"

IMPLEMENT_CLASSINFO(TppPDFDevice, (TClassInfo::Define<TppPDFDevice, TppFileDevice>("TppPDFDevice")
                                       .Property("PDFSettings", &TppPDFDevice::GetPDFSettings,
                                                 &TppPDFDevice::SetPDFSettings)))

using U = TppPDFUtils;

TppPDFDevice::TppPDFDevice(TComponent* aOwner)
    : TppFileDevice(aOwner),
      FPrinter(std::make_unique<TppPrinter>()),
      FPDFSettings(std::make_unique<TppPDFSettings>(this)),
      FXref(std::make_unique<TppPDFXref>()),
      FRendererManager(std::make_unique<TppPDFRendererManager>()),
      FPageWriter(std::make_unique<TppPDFPageWriter>()) {
  FXref->SetPrinter(FPrinter.get());
}

// Defaulted here because the header only declares the classes behind the smart pointers, and
// deleting them needs their full definitions.
TppPDFDevice::~TppPDFDevice() = default;

void TppPDFDevice::StartJob() {
  if (GetBusy()) return;
  TppFileDevice::StartJob();
  TStream* stream = GetStream();
  if (!stream) return;
  // Cross-reference offsets count from the first byte of the file, so the header has to land at
  // position 0.
  stream->SetPosition(0);
  // Each job numbers its objects afresh.
  FPageWriter->Discard();
  FFile = std::make_unique<TBufferedWriteStream>(*stream);
  FXref = std::make_unique<TppPDFXref>();
  FXref->SetPrinter(FPrinter.get());
  FXref->SetStream(FFile.get());
  // The renderers keep what they found out about the job's fonts.
  FRendererManager = std::make_unique<TppPDFRendererManager>();
  U::WriteLine(*FFile, "%PDF-1.3");
  // These two go in first and so become objects 1 and 2, the numbers WritePage passes to
  // SetProcSet and SetExtGState. An object added before them would break every page.
  FXref->AddObject(new TppPDFProcSet());
  FXref->AddObject(new TppPDFGState());
  FInfo = new TppPDFInfo();
  FInfo->SetAuthor(FPDFSettings->Author);
  FInfo->SetKeywords(FPDFSettings->Keywords);
  FInfo->SetSubject(FPDFSettings->Subject);
  FInfo->SetTitle(FPDFSettings->Title);
  FXref->AddObject(FInfo);
  FCatalog = new TppPDFCatalog();
  FXref->AddObject(FCatalog);
  FPageTree = new TppPDFPageTree();
  FXref->AddObject(FPageTree);
  FPageTree->BeginTree();
}

void TppPDFDevice::WritePage(TppPage* aPage) {
  if (!FFile || !GetStream()) return;
  FXref->NextPage();
  const TppPageDef& pageDef = *aPage->GetPageDef();
  // Height stays fractional, width is rounded to whole points: a page of 210000 by 297000 microns
  // gets width 595 (from 595.28) and height 841.89.
  FPageHeight = U::MicronsToPoints(pageDef.mmHeight);
  const auto pageWidth = static_cast<int32_t>(Round(U::MicronsToPoints(pageDef.mmWidth)));
  auto* content = new TppPDFContent();
  content->SetCompressionLevel(FPDFSettings->CompressionLevel);
  FPageBuffer = &FPageWriter->BeginPage(*FXref, content);
  try {
    for (int i = 0; i < aPage->DrawCommandCount(); ++i) Draw(aPage->DrawCommands(i));
  } catch (...) {
    // Cleared before the page is abandoned, so that RenderDrawCommand refuses further commands
    // instead of writing to a buffer that is no longer current.
    FPageBuffer = nullptr;
    FPageWriter->AbandonPage();
    throw;
  }
  FPageBuffer = nullptr;
  auto* page = new TppPDFPage();
  page->SetParent(FPageTree->GetObjectNumber());
  page->SetProcSet(1);
  page->SetExtGState(2);
  page->SetContents(content->GetObjectNumber());
  page->SetMediaHeight(FPageHeight);
  page->SetMediaWidth(pageWidth);
  FPageWriter->EndPage(*FXref, page);
  FPageTree->AddKid(page->GetObjectNumber());
}

bool TppPDFDevice::DrawText(const TppDrawText& aCommand) { return RenderDrawCommand(aCommand); }
bool TppPDFDevice::DrawShape(const TppDrawShape& aCommand) { return RenderDrawCommand(aCommand); }
bool TppPDFDevice::DrawLine(const TppDrawLine& aCommand) { return RenderDrawCommand(aCommand); }
bool TppPDFDevice::DrawImage(const TppDrawImage& aCommand) { return RenderDrawCommand(aCommand); }
bool TppPDFDevice::DrawBarCode(const TppDrawBarCode& aCommand) { return RenderDrawCommand(aCommand); }
bool TppPDFDevice::Draw2DBarCode(const TppDraw2DBarCode& aCommand) { return RenderDrawCommand(aCommand); }

bool TppPDFDevice::Draw(TppDrawCommand* aDrawCommand) {
  if (!aDrawCommand) return false;
  // A true from the base class ends the call, which keeps a command from being rendered twice.
  return TppFileDevice::Draw(aDrawCommand) || RenderDrawCommand(*aDrawCommand);
}

bool TppPDFDevice::RenderDrawCommand(const TppDrawCommand& aCommand) {
  if (!FPageBuffer) return false;
  TppPDFRenderer* renderer = FRendererManager->GetRenderer(aCommand);
  if (!renderer) return false;
  // The whole context is set again for each command, so nothing from an earlier page or job is
  // left in the renderer.
  renderer->SetDrawCommand(aCommand);
  renderer->SetStream(FPageBuffer);
  renderer->SetSettings(FPDFSettings.get());
  renderer->SetXref(FXref.get());
  renderer->SetPageHeight(FPageHeight);
  renderer->SetPrinter(FPrinter.get());
  renderer->Render();
  return true;
}

void TppPDFDevice::WriteTrailer() {
  TStream& stream = *FFile;
  // Taken before the table is written, because startxref must give the offset where the table
  // begins.
  const int64_t xrefPosition = stream.Position();
  FXref->WriteXref();
  U::WriteLine(stream, "trailer");
  // One more than the objects, since entry 0 of the table counts too: 12 objects give /Size 13.
  U::WriteLine(stream, "<< /Size " + std::to_string(FXref->ObjectCount() + 1));
  U::WriteLine(stream, "/Info " + std::to_string(FInfo->GetObjectNumber()) + " 0 R");
  U::WriteLine(stream, "/Root " + std::to_string(FCatalog->GetObjectNumber()) + " 0 R");
  U::WriteLine(stream, ">>");
  U::WriteLine(stream, "startxref");
  U::WriteLine(stream, std::to_string(xrefPosition));
  U::WriteLine(stream, "%%EOF");
}

void TppPDFDevice::EndJob() {
  if (!GetStream() || !FPageTree) return;
  FPageWriter->Flush();
  FPageTree->FinishTree();
  for (int i = 0; i < FXref->XObjectCount(); ++i) FXref->XObjects(i)->WriteToFile();
  FXref->GetFontManager().WriteFonts();
  WriteTrailer();
  // From here on a second EndJob returns at once, even if the flush below fails.
  FPageTree = nullptr;
  // Before the file is committed; the buffer goes even when the stream refuses the rest.
  const std::unique_ptr<TBufferedWriteStream> buffer = std::move(FFile);
  buffer->Flush();
  TppFileDevice::EndJob();
  const std::filesystem::path file = GetFileName();
  std::error_code ignored;
  // The error code keeps exists from throwing; a check that fails counts as no file.
  if (FPDFSettings->OpenPDFFile && std::filesystem::exists(file, ignored))
    OpenFile(file.string(), file.parent_path().string());
}

void TppPDFDevice::CancelJob() {
  FPageWriter->Discard();
  FFile.reset();
  FPageTree = nullptr;
  // The file device drops what was written: an earlier file of the name stays as it was.
  TppFileDevice::CancelJob();
}

bool TppPDFDevice::OpenFile(const std::string& aFileName, const std::string& aDirectory) {
  return ShellOpenDocument(aFileName, aDirectory);
}

void ppRegisterPDFDevice() {
  // Renderers come before the device and leave after it, so a registered device has them at hand.
  ppRegisterPDFRenderers();
  ppRegisterDeviceClass<TppPDFDevice>();
}

void ppUnregisterPDFDevice() {
  ppUnregisterDeviceClass<TppPDFDevice>();
  ppUnregisterPDFRenderers();
}
