#pragma once
#include "platform/core/TypInfo.h"

// The kinds of system variable, in the order templates and scripts number them.
PUBLISHED_ENUM(TppVarType, vtDate, vtDateTime, vtDocumentName, vtPrintDateTime, vtPageCount, vtPageSet,
               vtPageSetDesc, vtPageNo, vtPageNoDesc, vtTime);

// The kinds of the legacy calculation component; all but ctCustom have the
// system variable of the same name.
PUBLISHED_ENUM(TppCalcType, ctDate, ctDateTime, ctPrintDateTime, ctPageCount, ctPageSet, ctPageSetDesc, ctPageNo,
               ctPageNoDesc, ctTime, ctCustom);

// When a variable calculates or resets.
PUBLISHED_ENUM(TppVarEventType, veTraversal, veDataPipelineTraversal, vePageStart, vePageEnd, veColumnStart,
               veColumnEnd, veReportStart, veReportEnd, veGroupStart, veGroupEnd, veGroupBeforeHeader,
               veGroupBeforeFooter);
