#include "report/devices/pdf/ppPDFPageWriter.h"

#include <algorithm>
#include <memory>

#include "platform/core/Threads.h"
#include "report/devices/pdf/ppPDFObjects.h"
#include "report/devices/pdf/ppPDFUtils.h"

namespace {

// Compression is most of the work of a page, several times the drawing: up to half the cores keep up.
unsigned WorkerCount() { return std::min(8u, std::thread::hardware_concurrency() / 2); }

// Started on the first page compressed and kept for the process: a job of a few pages would
// otherwise pay more for starting the threads than for its compression. Idle threads wait on
// their condition; they are joined at exit.
TWorkerThreads* CompressionWorkers() {
  static const std::unique_ptr<TWorkerThreads> workers =
      WorkerCount() > 0 ? std::make_unique<TWorkerThreads>(WorkerCount()) : nullptr;
  return workers.get();
}

}  // namespace

struct TppPDFPageWriter::TPendingPage {
  TppPDFContent* Content = nullptr;
  TppPDFPage* Page = nullptr;
  TMemoryStream Data;           // the operators, then their compressed form
  TMemoryStream ContentObject;  // the content object as the file gets it
  TMemoryStream PageObject;
  // Last, so that a page dropped while compressing waits for the worker before its buffers go.
  std::future<void> Compressed;
};

TppPDFPageWriter::TppPDFPageWriter() = default;

TppPDFPageWriter::~TppPDFPageWriter() { Discard(); }

TMemoryStream& TppPDFPageWriter::BeginPage(TppPDFXref& aXref, TppPDFContent* aContent) {
  FFile = aXref.GetStream();
  if (FSpare.empty()) {
    FCurrent = std::make_unique<TPendingPage>();
  } else {
    FCurrent = std::move(FSpare.back());
    FSpare.pop_back();
  }
  FCurrent->Content = aContent;
  aContent->SetData(&FCurrent->Data);
  aXref.AddObject(aContent, &FCurrent->ContentObject);
  return FCurrent->Data;
}

void TppPDFPageWriter::AbandonPage() {
  if (!FCurrent) return;
  FCurrent->Content->SetData(nullptr);
  FCurrent->Content->Relocate(nullptr, 0);
  FCurrent.reset();
}

void TppPDFPageWriter::EndPage(TppPDFXref& aXref, TppPDFPage* aPage) {
  TPendingPage& page = *FCurrent;
  page.Page = aPage;
  aXref.AddObject(aPage, &page.PageObject);
  aPage->WritePage(aXref);
  TWorkerThreads* workers = CompressionWorkers();
  if (workers) page.Compressed = workers->Run([content = page.Content] { content->CompressData(); });
  FPending.push_back(std::move(FCurrent));
  const size_t limit = workers ? 2 * workers->Count() : 0;
  while (!FPending.empty() && (FPending.size() > limit || !FPending.front()->Compressed.valid() ||
                               FPending.front()->Compressed.wait_for(std::chrono::seconds(0)) ==
                                   std::future_status::ready))
    WriteFirst();
}

void TppPDFPageWriter::WriteFirst() {
  // Taken off the list only once written: a page that failed is left for Discard.
  TPendingPage* page = FPending.front().get();
  if (page->Compressed.valid()) page->Compressed.get();
  page->Content->EndStream();
  page->Content->SetData(nullptr);
  page->Content->Relocate(FFile, FFile->Position());
  TppPDFUtils::CopyBuffer(page->ContentObject, *FFile);
  page->Page->Relocate(FFile, FFile->Position());
  TppPDFUtils::CopyBuffer(page->PageObject, *FFile);
  // The buffers serve a later page: their memory is already there.
  page->Data.SetSize(0);
  page->ContentObject.SetSize(0);
  page->PageObject.SetSize(0);
  FSpare.push_back(std::move(FPending.front()));
  FPending.pop_front();
}

void TppPDFPageWriter::Flush() {
  while (!FPending.empty()) WriteFirst();
}

void TppPDFPageWriter::Discard() {
  AbandonPage();
  for (const auto& page : FPending) {
    if (page->Compressed.valid()) page->Compressed.wait();
    page->Content->SetData(nullptr);
    page->Content->Relocate(nullptr, 0);
    page->Page->Relocate(nullptr, 0);
  }
  FPending.clear();
}
