#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Streams.h"
#include "report/page/ppDrawCommands.h"
#include "report/page/ppPublisher.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"
#include "tests/support/TestData.h"

// Pages built by hand and handed to the publisher on request, as the engine does.
class TPageFeeder : public TObject {
public:
  explicit TPageFeeder(TppPublisher& aPublisher) : FPublisher(aPublisher) {
    aPublisher.OnPageRequest = TppPublisherPageRequestEvent(this, &TPageFeeder::PageRequest);
  }

  // A final page of the given paper size in microns; the last one added is the last page.
  TppPage& AddPage(int32_t aWidth = 63510, int32_t aHeight = 31752) {
    auto page = std::make_unique<TppPage>();
    page->GetPageDef()->mmWidth = aWidth;
    page->GetPageDef()->mmHeight = aHeight;
    page->SetFinal(true);
    page->SetDocumentName("Bill");
    Pages.push_back(std::move(page));
    for (size_t i = 0; i < Pages.size(); ++i) {
      Pages[i]->SetAbsolutePageNo(static_cast<int32_t>(i + 1));
      Pages[i]->SetAbsolutePageCount(static_cast<int32_t>(Pages.size()));
      Pages[i]->SetFirstPage(i == 0);
      Pages[i]->SetLastPage(i + 1 == Pages.size());
    }
    return *Pages.back();
  }

  void PageRequest(TObject*, TppPageRequest*) {
    for (auto& page : Pages) FPublisher.ReceivePage(page.get());
  }

  std::vector<std::unique_ptr<TppPage>> Pages;

private:
  TppPublisher& FPublisher;
};

inline TppDrawText* AddText(TppPage& aPage, const std::string& aText, int32_t aLeft, int32_t aTop, int32_t aWidth,
                            int aAlignment = 0, const std::string& aFont = "Courier New", int aSize = 10) {
  auto* text = new TppDrawText();
  text->SetText(aText);
  text->SetLeft(aLeft);
  text->SetTop(aTop);
  text->SetWidth(aWidth);
  text->SetHeight(3969);
  text->SetAlignment(aAlignment);
  text->GetFont()->SetName(aFont);
  text->GetFont()->SetSize(aSize);
  aPage.AddDrawCommand(text);
  return text;
}

// A stream that takes at most a few bytes of every write.
class TShortStream : public TMemoryStream {
public:
  int64_t Write(const void* aBuffer, int64_t aCount) override {
    return TMemoryStream::Write(aBuffer, aCount < 2 ? aCount : aCount - 1);
  }
};

inline std::string StreamBytes(TMemoryStream& aStream) {
  return std::string(reinterpret_cast<const char*>(aStream.Memory()), static_cast<size_t>(aStream.Size()));
}

// A folder of its own for each test, removed afterwards.
class TTempFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Measure with the faces the program ships, whatever ran before in this process.
    LoadProjectFontAliases();
    std::string pattern = (std::filesystem::temp_directory_path() / "filedevXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Folder = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(Folder); }
  std::string PathOf(const std::string& aName) const { return (Folder / aName).string(); }

  std::filesystem::path Folder;
};
