#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "report/devices/ppScreenDevice.h"

class TppTextSearchSettings;
class TppViewer;

// Finds a text on the pages of a viewer's report and marks it: it moves the
// viewer from page to page and tells the screen device what to highlight. It
// knows no window system; the preview's find toolbar drives it.
class TppTextSearchEngine {
public:
  explicit TppTextSearchEngine(TppViewer& aViewer) : FViewer(aViewer) {}

  std::string SearchString;
  bool CaseSensitive = false;
  bool WholeWord = false;
  bool SearchFromCurrentPage = false;  // FindFirst starts on the page shown, not on page 1
  bool ShowAll = false;                // marks every match of the page, not only the current one
  // Takes the options of the report's settings.
  void Assign(const TppTextSearchSettings& aSettings);

  // Each answers whether it found a match; without one the viewer returns to
  // the page it showed and nothing is marked.
  bool FindFirst();
  bool FindLast();
  bool FindNext();
  bool FindPrior();
  // Forgets the matches and takes the marks off the page.
  void Clear();
  // Marks the page shown again after ShowAll changed.
  void MarkAgain();

  // Whether the text or the options changed since the last search, so that
  // going on means starting again.
  bool IsNewQuery() const { return FPageNo == 0 || !(FQuery == Query()); }

  // The matches of the page shown, and the one the search stands on (-1: none).
  const std::vector<TppTextHighlight>& PageMatches() const { return FMatches; }
  int CurrentMatch() const { return FCurrent; }
  int32_t MatchPageNo() const { return FPageNo; }

  // Where aSought occurs in aLine, as byte start and length, left to right and
  // not overlapping. Matches begin at characters of the code page; without
  // aCaseSensitive letters match in either case; with aWholeWord no letter or
  // digit may touch the match on either side.
  static std::vector<std::pair<size_t, size_t>> FindInLine(const std::string& aLine, const std::string& aSought,
                                                           bool aCaseSensitive, bool aWholeWord);

private:
  struct TQuery {
    std::string Text;
    bool CaseSensitive = false, WholeWord = false;
    bool operator==(const TQuery&) const = default;
  };
  TQuery Query() const { return {SearchString, CaseSensitive, WholeWord}; }
  // Matches of the page shown, collected again when the page or the query changed.
  void Sync();
  void Collect();
  bool SearchPages(int32_t aFrom, int aDirection);
  void Mark();

  TppViewer& FViewer;
  TQuery FQuery;
  int32_t FPageNo = 0;
  std::vector<TppTextHighlight> FMatches;
  int FCurrent = -1;
};
