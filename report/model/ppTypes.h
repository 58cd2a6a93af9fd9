#pragma once
#include "platform/core/TypInfo.h"

// How a text sits between its left and right edges; printables, draw commands and the text layout share it.
PUBLISHED_ENUM(TppTextAlignment, taLeftJustified, taRightJustified, taCentered, taFullJustified);
