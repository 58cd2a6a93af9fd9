#pragma once
#include "report/model/ppPrinterSetup.h"
#include "report/page/ppDrawCommands.h"
#include "report/page/ppPage.h"
#include "script/raCommunicatorRTTI.h"

// The adapters of generated pages, their draw commands and printer setups.
// A page continues with the component adapter: it offers no relative members.
DECLARE_ADAPTER(TraTppDrawCommandRTTI, TraTppRelativeRTTI, TppDrawCommand)
DECLARE_ADAPTER(TraTppDrawTextRTTI, TraTppDrawCommandRTTI, TppDrawText)
DECLARE_ADAPTER(TraTppPageRTTI, TraTComponentRTTI, TppPage)
DECLARE_ADAPTER(TraTppPrinterSetupRTTI, TraTObjectRTTI, TppPrinterSetup)
