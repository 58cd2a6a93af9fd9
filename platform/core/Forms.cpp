/*
 * Registers the class information of TCustomForm, with TComponent as its parent.
 */
#include "platform/core/Forms.h"

IMPLEMENT_CLASSINFO(TCustomForm, (TClassInfo::Define<TCustomForm, TComponent>("TCustomForm")))
