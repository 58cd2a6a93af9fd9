/*
 * Searches the shown lines of a viewer's pages and highlights what it finds. Collect gathers the
 * matches of the page shown into FMatches, Mark hands them to the screen device, and SearchPages
 * turns pages until one has a match. FindNext and FindPrior first move FCurrent within the page
 * and turn to SearchPages when it runs out. FPageNo and FQuery record what FMatches was collected
 * for, and Sync collects again when either no longer fits.
 */
#include "report/devices/ppTextSearch.h"

#include <cctype>
#include <span>

#include "platform/core/CodePage.h"
#include "platform/core/SysUtils.h"
#include "report/devices/ppViewer.h"
#include "report/model/ppSettings.h"
#include "report/page/ppDrawCommands.h"

namespace {

// A letter or digit of the code page; a double-byte character stands apart as a word of its own.
bool IsWordChar(std::string_view aText, size_t aIndex) {
  const auto c = static_cast<unsigned char>(aText[aIndex]);
  if (CharLength(aText, aIndex) > 1) return false;
  // Any single byte from 0x80 up counts as part of a word, and so does the underscore.
  return c >= 0x80 || std::isalnum(c) || c == '_';
}

// The byte before the match may be the second half of a double-byte character, so CharBoundary
// first steps back to where that character starts. For cat, the text "a cat." passes, while "cats"
// fails on the s.
bool WholeWordAt(std::string_view aText, size_t aStart, size_t aLength) {
  if (aStart > 0 && IsWordChar(aText, CharBoundary(aText, aStart - 1))) return false;
  return aStart + aLength >= aText.size() || !IsWordChar(aText, aStart + aLength);
}

}  // namespace

std::vector<std::pair<size_t, size_t>> TppTextSearchEngine::FindInLine(const std::string& aLine,
                                                                       const std::string& aSought,
                                                                       bool aCaseSensitive, bool aWholeWord) {
  std::vector<std::pair<size_t, size_t>> found;
  // An empty text must stop here: it would match at every position and the loop below would never
  // advance.
  if (aSought.empty() || aSought.size() > aLine.size()) return found;
  std::string line = aLine, sought = aSought;
  if (!aCaseSensitive) {
    line = AnsiUpperCase(aLine);
    sought = AnsiUpperCase(aSought);
    // Folding keeps the byte count in every code page the runtime uses; were it
    // not so, positions would no longer point into the shown line.
    if (line.size() != aLine.size()) {
      line = UpperCase(aLine);
      sought = UpperCase(aSought);
    }
  }
  for (size_t i = 0; i + sought.size() <= line.size();) {
    // The end must also fall between characters, or a match could take in only the first byte of a
    // double-byte one. Searching aa in aaaa gives (0, 2) and (2, 2), since the search goes on
    // behind each match.
    if (line.compare(i, sought.size(), sought) == 0 && CharBoundary(line, i + sought.size()) == i + sought.size() &&
        (!aWholeWord || WholeWordAt(aLine, i, sought.size()))) {
      found.emplace_back(i, sought.size());
      i += sought.size();
    } else {
      // Moving by characters keeps i off second bytes, so no match begins inside a character.
      i = NextCharIndex(line, i);
    }
  }
  return found;
}

// A changed CaseSensitive or WholeWord makes the next Sync collect again. The other two options
// are not part of the query and leave the matches as they are.
void TppTextSearchEngine::Assign(const TppTextSearchSettings& aSettings) {
  CaseSensitive = aSettings.CaseSensitive;
  WholeWord = aSettings.WholeWord;
  SearchFromCurrentPage = aSettings.SearchFromCurrentPage;
  ShowAll = aSettings.ShowAll;
}

// Matches point to draw commands of the page shown. Lines are searched one by one, so a phrase
// broken over two lines is not found. FCurrent falls back to -1, and callers choose the match to
// stand on.
void TppTextSearchEngine::Collect() {
  FQuery = Query();
  FPageNo = FViewer.CurrentPageNo();
  FMatches.clear();
  FCurrent = -1;
  const TppPage* page = FViewer.CurrentPage();
  for (int i = 0; page && i < page->DrawCommandCount(); ++i) {
    const auto* text = dynamic_cast<const TppDrawText*>(page->DrawCommands(i));
    if (!text) continue;
    const std::span<const TppDrawText::TLine> lines = text->GetShownLines();
    for (size_t line = 0; line < lines.size(); ++line)
      for (const auto& [start, length] : FindInLine(lines[line].Text, FQuery.Text, FQuery.CaseSensitive, FQuery.WholeWord))
        FMatches.push_back({text, line, start, length, false});
  }
}

void TppTextSearchEngine::Sync() {
  if (FPageNo != FViewer.CurrentPageNo() || !(FQuery == Query())) Collect();
}

void TppTextSearchEngine::Mark() {
  std::vector<TppTextHighlight> marks;
  for (int i = 0; i < static_cast<int>(FMatches.size()); ++i) {
    FMatches[i].Current = i == FCurrent;
    if (ShowAll || FMatches[i].Current) marks.push_back(FMatches[i]);
  }
  FViewer.ScreenDevice()->SetTextHighlights(std::move(marks));
  FViewer.Redisplay();
}

bool TppTextSearchEngine::SearchPages(int32_t aFrom, int aDirection) {
  if (SearchString.empty() || FViewer.Busy()) return false;
  const int32_t shown = FViewer.CurrentPageNo();
  // Remembered because Collect resets FCurrent on each page tried; an index belonging to another
  // page is worthless here.
  const int current = FPageNo == shown ? FCurrent : -1;
  for (int32_t page = aFrom; page >= 1; page += aDirection) {
    FViewer.GotoPage(page);
    if (FViewer.CurrentPageNo() != page) break;  // past the last page
    Collect();
    if (FMatches.empty()) continue;
    // Going back enters a page at its end: with 5 matches the search stands on index 4.
    FCurrent = aDirection > 0 ? 0 : static_cast<int>(FMatches.size()) - 1;
    Mark();
    FViewer.Notifier()->SendEventNotify(FViewer.Notifier(), TppEventID::evSearchPageFound, nullptr);
    return true;
  }
  // FMatches now belongs to the last page tried, so the page shown before is collected and marked
  // afresh.
  FViewer.GotoPage(shown);
  Collect();
  if (current < static_cast<int>(FMatches.size())) FCurrent = current;  // the match it stood on stays
  Mark();
  return false;
}

bool TppTextSearchEngine::FindFirst() {
  return SearchPages(SearchFromCurrentPage ? FViewer.CurrentPageNo() : 1, +1);
}

bool TppTextSearchEngine::FindLast() {
  // Checked here too, since GotoLastPage would move the viewer before SearchPages could refuse.
  if (SearchString.empty() || FViewer.Busy()) return false;
  FViewer.GotoLastPage();
  return SearchPages(FViewer.CurrentPageNo(), -1);
}

bool TppTextSearchEngine::FindNext() {
  Sync();
  // With FCurrent at -1 this picks match 0. Standing on index 2 of 3 matches, it goes on to the
  // next page instead.
  if (FCurrent + 1 < static_cast<int>(FMatches.size())) {
    ++FCurrent;
    Mark();
    return true;
  }
  return SearchPages(FViewer.CurrentPageNo() + 1, +1);
}

bool TppTextSearchEngine::FindPrior() {
  Sync();
  if (FCurrent != 0 && !FMatches.empty()) {
    // From -1 with 3 matches this gives 2, the last one; from 2 it gives 1. Index 0 leads to the
    // page before.
    FCurrent = (FCurrent < 0 ? static_cast<int>(FMatches.size()) : FCurrent) - 1;
    Mark();
    return true;
  }
  return SearchPages(FViewer.CurrentPageNo() - 1, -1);
}

void TppTextSearchEngine::Clear() {
  FMatches.clear();
  FCurrent = -1;
  // Page 0 marks the matches as uncollected, so IsNewQuery answers true whatever the query is.
  FPageNo = 0;
  FViewer.ScreenDevice()->SetTextHighlights({});
  FViewer.Redisplay();
}

void TppTextSearchEngine::MarkAgain() {
  if (FPageNo == FViewer.CurrentPageNo() && !FMatches.empty()) Mark();
}
