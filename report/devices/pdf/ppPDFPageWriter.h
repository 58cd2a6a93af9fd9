#pragma once
#include <deque>
#include <future>
#include <memory>
#include <vector>

#include "platform/core/Streams.h"

class TppPDFContent;
class TppPDFPage;
class TppPDFXref;

// The pages of a job on their way to the file. A page's content is compressed on a worker
// thread while the next pages are drawn; the pages reach the file in their order, each content
// stream followed by its page object, byte for byte as if each had been written at once.
class TppPDFPageWriter {
public:
  TppPDFPageWriter();
  ~TppPDFPageWriter();
  TppPDFPageWriter(const TppPDFPageWriter&) = delete;
  TppPDFPageWriter& operator=(const TppPDFPageWriter&) = delete;

  // Numbers the page's content object, its head kept for the file, and gives the buffer that
  // the page's operators go into.
  TMemoryStream& BeginPage(TppPDFXref& aXref, TppPDFContent* aContent);
  // Forgets a page whose drawing failed.
  void AbandonPage();
  // Numbers the page object and writes it as the job stands now; sends the content to
  // compression and writes the pages before it that are ready.
  void EndPage(TppPDFXref& aXref, TppPDFPage* aPage);
  // Writes every page still on its way.
  void Flush();
  // Drops the pages on their way, once their compression is over.
  void Discard();

private:
  struct TPendingPage;
  void WriteFirst();

  TStream* FFile = nullptr;
  std::unique_ptr<TPendingPage> FCurrent;
  std::deque<std::unique_ptr<TPendingPage>> FPending;
  std::vector<std::unique_ptr<TPendingPage>> FSpare;
};
