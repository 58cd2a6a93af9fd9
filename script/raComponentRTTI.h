#pragma once
#include "report/components/ppBarCode.h"
#include "report/components/ppCtrls.h"
#include "report/components/ppDBCalc.h"
#include "report/components/ppDBText.h"
#include "report/components/ppImage.h"
#include "report/components/ppShape.h"
#include "report/components/ppVar.h"
#include "script/raPrintableRTTI.h"

// The adapters of the printable components: texts, calculations, images,
// lines and shapes, variables and barcodes.
DECLARE_ADAPTER(TraTppCustomTextRTTI, TraTppComponentRTTI, TppCustomText)
DECLARE_ADAPTER(TraTppDBTextRTTI, TraTppCustomTextRTTI, TppDBText)
DECLARE_ADAPTER(TraTppDBCalcRTTI, TraTppDBTextRTTI, TppDBCalc)
DECLARE_ADAPTER(TraTppCustomImageRTTI, TraTppComponentRTTI, TppCustomImage)
DECLARE_ADAPTER(TraTppDBImageRTTI, TraTppCustomImageRTTI, TppDBImage)
DECLARE_ADAPTER(TraTppCustomGraphicRTTI, TraTppComponentRTTI, TppCustomGraphic)
DECLARE_ADAPTER(TraTppLineRTTI, TraTppCustomGraphicRTTI, TppLine)
DECLARE_ADAPTER(TraTppShapeRTTI, TraTppCustomGraphicRTTI, TppShape)
DECLARE_ADAPTER(TraTppVariableRTTI, TraTppCustomTextRTTI, TppVariable)
DECLARE_ADAPTER(TraTppSystemVariableRTTI, TraTppCustomTextRTTI, TppSystemVariable)
DECLARE_ADAPTER(TraTppBarCodeRTTI, TraTppComponentRTTI, TppBarCode)
