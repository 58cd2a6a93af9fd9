#pragma once
#include <cstdint>

#include "platform/core/Persistent.h"
#include "platform/core/StringList.h"

// The numbers and flags of a page that a request is decided on; the page answers them.
class IppRequestedPage {
public:
  virtual int32_t GetAbsolutePageNo() const = 0;
  virtual int32_t GetAbsolutePageCount() const = 0;
  virtual bool GetFirstPage() const = 0;
  virtual bool GetLastPage() const = 0;

protected:
  ~IppRequestedPage() = default;
};

PUBLISHED_ENUM(TppPageSettingType, psAll, psPageList, psSinglePage, psFirstPage, psLastPage, psPageRange);
PUBLISHED_ENUM(TppPageRangeType, prAll, prOddPages, prEvenPages);

// Which pages a device wants, and whether a page completes that wish. The
// publisher folds the requests of several devices into one with Merge.
class TppPageRequest : public TPersistent {
  DECLARE_CLASSINFO()
public:
  TppPageRequest() = default;

  using TPersistent::Assign;
  // Sources of another class are ignored.
  void Assign(const TPersistent* aSource) override;
  void Reset();

  // A single-page request beyond the last page moves to the last page.
  bool IsRequested(const IppRequestedPage& aPage);
  bool IsComplete(const IppRequestedPage& aPage) const;
  void Merge(const TppPageRequest& aOther);

  TStringList* GetPageList() const { return &FPageList; }
  void SetPageList(TStringList* aValue);
  int32_t GetPageRequested() const { return FPageRequested; }
  void SetPageRequested(int32_t aValue) { FPageRequested = aValue; }
  TppPageSettingType GetPageSetting() const { return FPageSetting; }
  void SetPageSetting(TppPageSettingType aValue) { FPageSetting = aValue; }
  TppPageRangeType GetPageRange() const { return FPageRange; }
  void SetPageRange(TppPageRangeType aValue) { FPageRange = aValue; }

private:
  bool IsListed(int32_t aPageNo) const;

  mutable TStringList FPageList;
  int32_t FPageRequested = 1;
  TppPageSettingType FPageSetting = TppPageSettingType::psAll;
  TppPageRangeType FPageRange = TppPageRangeType::prAll;
};
