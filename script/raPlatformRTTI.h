#pragma once
#include "platform/core/Forms.h"
#include "platform/core/List.h"
#include "platform/core/StringList.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Picture.h"
#include "platform/richedit/RichEditAttributes.h"
#include "script/raAdapterTable.h"

// The adapters of the platform classes that report objects hand to scripts:
// object lists, string lists, fonts, pictures, graphics, bitmaps, forms, and
// the paragraph attributes of rich text (their tab stops are indexed).
DECLARE_ADAPTER(TraTListRTTI, TraTObjectRTTI, TList)
DECLARE_ADAPTER(TraTStringsRTTI, TraTPersistentRTTI, TStrings)
DECLARE_ADAPTER(TraTStringListRTTI, TraTStringsRTTI, TStringList)
DECLARE_ADAPTER(TraTFontRTTI, TraTPersistentRTTI, TFont)
DECLARE_ADAPTER(TraTPictureRTTI, TraTPersistentRTTI, TPicture)
DECLARE_ADAPTER(TraTGraphicRTTI, TraTPersistentRTTI, TGraphic)
DECLARE_ADAPTER(TraTBitmapRTTI, TraTGraphicRTTI, TBitmap)
DECLARE_ADAPTER(TraTCustomFormRTTI, TraTComponentRTTI, TCustomForm)
DECLARE_ADAPTER(TraTParaAttributesRTTI, TraTPersistentRTTI, TParaAttributes)
