#pragma once
#include <string>

#include "report/model/raParamList.h"

// The text form of a member value of data type `d`, as the reflection bridge
// shows and parses it; a text made here parses back to the same type.
// Types without a text form give "" (enumerations are named by their type).
std::string raValueToText(TraDataType d, const TraValueBuffer& value);
// Parses `text` into the slot of `d`. False when the type has no text form or
// a Boolean text is neither "True" nor "False"; conversion errors raise.
bool raTextToValue(TraDataType d, const std::string& text, TraValueBuffer& value);
