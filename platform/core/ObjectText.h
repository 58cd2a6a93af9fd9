#pragma once
#include "platform/core/Streams.h"

// Conversion of one component ("TPF0" and its record) between the binary and the
// text form of component streams, from the input's position to the output's.
// The end-of-list byte after a binary component is neither read nor written.
void ObjectBinaryToText(TStream& input, TStream& output);
void ObjectTextToBinary(TStream& input, TStream& output);

// A component list in text form (the components one after another) to the
// binary list: each component, then the end-of-list byte.
void ObjectTextListToBinary(TStream& input, TStream& output);
