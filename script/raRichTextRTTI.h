#pragma once
#include "report/components/ppRichText.h"
#include "report/page/ppDrawRichText.h"
#include "script/raLayoutRTTI.h"
#include "script/raPageRTTI.h"

// The adapters of rich text: the component, its database form and the draw
// command it puts on pages.
DECLARE_ADAPTER(TraTppCustomRichTextRTTI, TraTppStretchableRTTI, TppCustomRichText)
DECLARE_ADAPTER(TraTppDBRichTextRTTI, TraTppCustomRichTextRTTI, TppDBRichText)
DECLARE_ADAPTER(TraTppDrawRichTextRTTI, TraTppDrawCommandRTTI, TppDrawRichText)
