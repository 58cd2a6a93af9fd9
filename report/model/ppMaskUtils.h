#pragma once
#include <string>

// Edit-mask formatting as display formats of texts use it: "mask;save;blank",
// for example "!\(999\)\ 000\-0000;0; ". With save "0" the value holds only
// the characters the mask asks for and the mask's literals are put in; with
// "1" (or no save field) the value holds the literals already and is padded.
// "!" fills from the right, leaving missing leading places blank. ":" and "/"
// become the time and date separators of aTimeSeparator and aDateSeparator.
std::string FormatMaskText(const std::string& aEditMask, const std::string& aValue, char aDateSeparator = '/',
                           char aTimeSeparator = ':');
