#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "report/model/raParamList.h"

// The numbered report events that report objects send to their listeners and
// to script handlers. Numbers missing from the list are never sent; numbers
// above 255 are never delivered. Two events share the name of another: the
// band's AfterPrint and BeforePrint (23, 24) are evBandAfterPrint and
// evBandBeforePrint, and ppEventName gives both the plain name.
enum class TppEventID : int32_t {
  evAfterPrint = 0,
  evBeforePrint = 1,
  evOnCancel = 2,
  evOnCancelDialogCreate = 3,
  evOnCancelDialogClose = 4,
  evOnPreviewFormCreate = 5,
  evOnPreviewFormClose = 6,
  evOnPrintDialogCreate = 7,
  evOnPrintDialogClose = 8,
  evOnSaveText = 9,
  evAfterAutoSearchDialogCreate = 10,
  evOnAutoSearchDialogClose = 11,
  evOnGetAutoSearchValues = 12,
  evReportStart = 13,
  evReportEnd = 14,
  evOnEndColumn = 15,
  evOnEndFirstPass = 16,
  evOnEndPage = 17,
  evOnEndSecondPass = 18,
  evOnStartColumn = 19,
  evOnStartFirstPass = 20,
  evOnStartPage = 21,
  evOnStartSecondPass = 22,
  evBandAfterPrint = 23,
  evBandBeforePrint = 24,
  evAfterGenerate = 25,
  evBeforeGenerate = 26,
  evAfterGroupBreak = 27,
  evBeforeGroupBreak = 28,
  evBeforeHeader = 29,
  evBeforeFooter = 30,
  evOnGetBreakValue = 31,
  evOnPrint = 32,
  evOnCalc = 33,
  evOnReset = 34,
  evEngineTraversal = 35,
  evDataSetStateChange = 36,
  evOnRecordPositionChange = 37,
  evOnMasterRecordPositionChange = 38,
  evOnTraversal = 39,
  evOnGotoBookmark = 40,
  evOnDataChange = 41,
  evOnFirst = 42,
  evOnNext = 43,
  evOnPrior = 44,
  evOnLast = 45,
  evCacheWriteFailed = 48,
  evCacheDiskFull = 49,
  evOnGetText = 53,
  evAutoSearchFieldCreated = 66,
  evLookAheadValue = 67,
  evOnGroupBreak = 68,
  evOnGetPicture = 69,
  evPrintStart = 70,
  evPrintEnd = 71,
  evBeforeAutoSearchDialogCreate = 72,
  evListViewChange = 75,
  evOnDrawCommandCreate = 84,
  evOnDrawCommandClick = 85,
  evOnGetMemo = 86,
  evOnNoData = 87,
  evOnOutlineNodeCreate = 88,
  evJobFinished = 89,
  evPageClosed = 90,
  evGenerationStart = 91,
  evBeforePageDraw = 92,
  evAfterPageDraw = 93,
  evViewerPageChange = 94,
  evViewerPrintStateChange = 95,
  evViewerStatusChange = 96,
  evViewerReset = 97,
  evDevicePageReceived = 98,
  evPublisherPageReceived = 99,
  evPagesNeeded = 100,
  evOutlineVisibleChange = 101,
  evSearchPanelShown = 102,
  evSearchPanelToggled = 103,
  evSearchPageFound = 104,
  evOnAssignPreviewFormSettings = 105,
  evPublisherReset = 109,
  evNameChanged = 111,
  evBoundsChanged = 113,
  evComponentChanged = 114,
  evZOrderChanged = 115,
  evSentToBack = 116,
  evParentWidthChanged = 117,
  evParentHeightChanged = 118,
  evBandHeightChanging = 119,
  evBandHeightChanged = 120,
  evBandTopRequested = 121,
  evBandTopChanged = 122,
  evBandAdded = 123,
  evBandRemoved = 124,
  evBandSizeChanged = 125,
  evComponentAdded = 126,
  evComponentRemoved = 127,
  evBandCaptionChanged = 128,
  evViewerMouseDown = 129,
  evBeforeOpen = 130,
  evAfterOpen = 131,
  evBeforeClose = 132,
  evAfterClose = 133,
  evBeforeOpenDataPipelines = 134,
  evAfterOpenDataPipelines = 135,
  evOnInitializeParameters = 136,
  evDynamicBandRegenerated = 139,
  evOnPageRequest = 140,
  evPageRewind = 141,
  evOnMailMerge = 142,
};

constexpr int ppEventNo(TppEventID id) { return static_cast<int>(id); }

// One parameter that travels with an event. The class is named, not linked,
// so that the table needs none of the classes; lists resolve it through the
// class registry.
struct TppEventParam {
  const char* Name;
  TraDataType DataType;
  const char* ClassName;  // daClass and daObject parameters, else nullptr
  bool IsConst;
  bool IsVar;
};

struct TppEventInfo {
  TppEventID ID;
  const char* Name;
  std::span<const TppEventParam> Params;
};

// Every event, by ascending number.
std::span<const TppEventInfo> ppEventTable();
// The event of that number, or nullptr for a number that is never sent.
const TppEventInfo* ppFindEventInfo(int number);
// The event's name, or "" for a number that is never sent.
std::string_view ppEventName(int number);
inline std::string_view ppEventName(TppEventID id) { return ppEventName(ppEventNo(id)); }

// A new parameter list for the event, nullptr for an event without parameters.
std::unique_ptr<TraParamList> ppCreateEventParamList(TppEventID id);
// The parameter list of a script-visible event by its name, as the adapters'
// CreateParamList answer it ("OnGetText", "OnGetRichText", "OnCalc", ...);
// nullptr for names without parameters. Names compare case-insensitively.
std::unique_ptr<TraParamList> ppCreateEventParamList(std::string_view eventName);
