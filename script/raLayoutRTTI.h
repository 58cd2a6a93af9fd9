#pragma once
#include "report/components/ppMemo.h"
#include "report/components/ppRegion.h"
#include "report/components/ppStrtch.h"
#include "report/components/ppSubRpt.h"
#include "report/page/ppTreeNode.h"
#include "script/raPrintableRTTI.h"

// The adapters of the layout classes: stretchables, regions, memos,
// sub-reports and the outline's tree nodes.
DECLARE_ADAPTER(TraTppStretchableRTTI, TraTppComponentRTTI, TppStretchable)
DECLARE_ADAPTER(TraTppCustomRegionRTTI, TraTppStretchableRTTI, TppCustomRegion)
DECLARE_ADAPTER(TraTppCustomMemoRTTI, TraTppStretchableRTTI, TppCustomMemo)
DECLARE_ADAPTER(TraTppDBMemoRTTI, TraTppCustomMemoRTTI, TppDBMemo)
DECLARE_ADAPTER(TraTppSubReportRTTI, TraTppStretchableRTTI, TppSubReport)
DECLARE_ADAPTER(TraTppTreeNodeRTTI, TraTppRelativeRTTI, TppTreeNode)
