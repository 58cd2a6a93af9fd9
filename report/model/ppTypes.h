#pragma once
#include "platform/core/TypInfo.h"

// How a text sits between its left and right edges; printables, draw commands and the text layout share it.
PUBLISHED_ENUM(TppTextAlignment, taLeftJustified, taRightJustified, taCentered, taFullJustified);

// One pass, or a first pass that counts the pages before the one that prints; reports and their pages keep it.
PUBLISHED_ENUM(TppPassSettingType, psOnePass, psTwoPass);
