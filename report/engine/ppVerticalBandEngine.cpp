/*
 * Registers the vertical band engine with the detail band engine as parent.
 */
#include "report/engine/ppVerticalBandEngine.h"

IMPLEMENT_CLASSINFO(TppVerticalBandEngine,
                    (TClassInfo::Define<TppVerticalBandEngine, TppDetailBandEngine>("TppVerticalBandEngine")))
