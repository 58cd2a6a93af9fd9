#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/FontEngine.h"

// The bytes of a TrueType font for embedding: the whole file, or the face alone
// when the file is a collection.
std::string FontFileBytes(const TFontFileRef& aFile);
// The face reduced to the given glyphs; glyph numbers stay as they were, so
// that text written by glyph number still finds its outlines.
std::string SubsetFontFile(const TFontFileRef& aFile, const std::vector<uint32_t>& aGlyphs);

// The glyph numbers of the characters (Unicode code points) in the face, in their order;
// 0 for a character the face lacks.
std::vector<uint32_t> FontFileGlyphs(const TFontFileRef& aFile, const std::vector<char32_t>& aCharacters);
