/*
 * Decides which pages of a running report are wanted and when no further page is needed. For a
 * page at hand, IsRequested answers the first question and IsComplete the second; both go by the
 * page setting, while the odd or even filter counts only in IsRequested. For a single page
 * IsRequested has to come first, since it may correct the number that IsComplete then compares.
 * Merge folds a second request into this one.
 */
#include "report/model/ppPageRequest.h"

#include <algorithm>
#include <string>

#include "platform/core/SysUtils.h"

IMPLEMENT_CLASSINFO(TppPageRequest,
                    (TClassInfo::Define<TppPageRequest, TPersistent>("TppPageRequest")
                         .Property("PageList", &TppPageRequest::GetPageList, &TppPageRequest::SetPageList)
                         .Property("PageRequested", &TppPageRequest::GetPageRequested,
                                   &TppPageRequest::SetPageRequested)
                         .Default(1)
                         .Property("PageSetting", &TppPageRequest::GetPageSetting, &TppPageRequest::SetPageSetting)
                         .Default(TppPageSettingType::psAll)
                         .Property("PageRange", &TppPageRequest::GetPageRange, &TppPageRequest::SetPageRange)
                         .Default(TppPageRangeType::prAll)))

void TppPageRequest::Assign(const TPersistent* aSource) {
  const auto* source = dynamic_cast<const TppPageRequest*>(aSource);
  // A null source or one of another class leaves this request unchanged.
  if (!source) return;
  FPageList.Assign(&source->FPageList);
  FPageRequested = source->FPageRequested;
  FPageSetting = source->FPageSetting;
  FPageRange = source->FPageRange;
}

void TppPageRequest::Reset() {
  FPageList.Clear();
  FPageRequested = 1;
  FPageSetting = TppPageSettingType::psAll;
  FPageRange = TppPageRangeType::prAll;
}

void TppPageRequest::SetPageList(TStringList* aValue) {
  // The entries are copied, so the caller keeps its own list; null leaves the present entries
  // alone.
  if (aValue) FPageList.Assign(aValue);
}

// Entries are compared as text, so page 7 matches "7" but not "07".
bool TppPageRequest::IsListed(int32_t aPageNo) const { return FPageList.IndexOf(std::to_string(aPageNo)) >= 0; }

bool TppPageRequest::IsRequested(const IppRequestedPage& aPage) {
  const int32_t pageNo = aPage.GetAbsolutePageNo();
  bool requested = false;
  switch (FPageSetting) {
    case TppPageSettingType::psAll:
      requested = true;
      break;
    case TppPageSettingType::psPageList:
    case TppPageSettingType::psPageRange:  // the range's pages as the print dialog listed them
      requested = IsListed(pageNo);
      break;
    // A number beyond the report's end becomes the last page: with 9 requested of 5 pages, page 5
    // sets it to 5 and is then requested itself. A number below 1 becomes 1 while page 1 is at
    // hand. This correction is why the method cannot be const.
    case TppPageSettingType::psSinglePage:
      if (aPage.GetLastPage() && aPage.GetAbsolutePageCount() < FPageRequested)
        FPageRequested = aPage.GetAbsolutePageCount();
      else if (FPageRequested < 1 && pageNo == 1)
        FPageRequested = 1;
      requested = pageNo == FPageRequested;
      break;
    case TppPageSettingType::psFirstPage:
      requested = aPage.GetFirstPage();
      break;
    case TppPageSettingType::psLastPage:
      requested = aPage.GetLastPage();
      break;
  }
  // Parity only narrows what the setting chose: a list of 2 and 3 with odd pages leaves page 3.
  if (FPageRange == TppPageRangeType::prOddPages) return requested && pageNo % 2 != 0;
  if (FPageRange == TppPageRangeType::prEvenPages) return requested && pageNo % 2 == 0;
  return requested;
}

bool TppPageRequest::IsComplete(const IppRequestedPage& aPage) const {
  switch (FPageSetting) {
    case TppPageSettingType::psAll:
    case TppPageSettingType::psLastPage:
      return aPage.GetLastPage();
    case TppPageSettingType::psPageList:
    case TppPageSettingType::psPageRange: {
      // Complete once the highest listed page (not merely the last entry) has
      // come, so that a list given out of order is served whole; the report's
      // end completes a list that reaches beyond it.
      if (aPage.GetLastPage()) return true;
      int32_t highest = 0;
      // An entry that is no number counts as 0. The list 7, 2, 5 gives 7, so the request stays
      // open through pages 2 and 5; without a positive entry only the report's end completes it.
      for (int i = 0; i < FPageList.Count(); ++i) highest = std::max(highest, StrToIntDef(FPageList.Get(i), 0));
      return highest > 0 && aPage.GetAbsolutePageNo() >= highest;
    }
    case TppPageSettingType::psSinglePage:
      return aPage.GetAbsolutePageNo() == FPageRequested;
    case TppPageSettingType::psFirstPage:
      return aPage.GetFirstPage();
  }
  return false;
}

void TppPageRequest::Merge(const TppPageRequest& aOther) {
  const bool otherSingle = aOther.FPageSetting == TppPageSettingType::psSinglePage;
  const bool otherFirst = aOther.FPageSetting == TppPageSettingType::psFirstPage;
  // A list, a range, the last page or all pages on the other side is not combined page by page;
  // the result is simply all pages, which covers it.
  if (!otherSingle && !otherFirst) {
    FPageSetting = TppPageSettingType::psAll;
    return;
  }
  const bool differentSingle =
      FPageSetting == TppPageSettingType::psSinglePage && FPageRequested != aOther.FPageRequested;
  const bool firstAgainstOther = FPageSetting == TppPageSettingType::psFirstPage && aOther.FPageRequested != 1;
  // Two different pages no longer fit one number: single page 3 merged with single page 5 turns
  // into a list that receives "3" and "5". Merging the same single page again changes nothing.
  if (differentSingle || firstAgainstOther) {
    FPageSetting = TppPageSettingType::psPageList;
    FPageList.Add(std::to_string(FPageRequested));
    FPageList.Add(std::to_string(aOther.FPageRequested));
  } else if (FPageSetting == TppPageSettingType::psPageList) {
    // Later merges extend the list without repeating a page: 3 and 5 stay as they are for another
    // 5 and become 3, 5, 8 for an 8.
    if (!IsListed(aOther.FPageRequested)) FPageList.Add(std::to_string(aOther.FPageRequested));
  }
}
