/*
 * Produces font file bytes for embedding, whole or cut down to chosen glyphs, and looks up glyph
 * numbers for characters, all but the plain file read through HarfBuzz. FontFileBytes and
 * SubsetFontFile share Subset, which opens the face, describes what to keep and copies out the
 * result. Glyph numbers survive subsetting, so those from FontFileGlyphs stay valid in the smaller
 * file. Failures to read or subset a file are thrown as Exception.
 */
#include "platform/graphics/FontFile.h"

#include <fstream>
#include <iterator>
#include <memory>

#include "platform/core/Exception.h"
#include "platform/graphics/HarfBuzzLibrary.h"

namespace {

const THarfBuzzLibrary& HarfBuzz() { return THarfBuzzLibrary::Get(); }

struct TBlobDeleter {
  void operator()(hb_blob_t* b) const { HarfBuzz().hb_blob_destroy(b); }
};
struct TFaceDeleter {
  void operator()(hb_face_t* f) const { HarfBuzz().hb_face_destroy(f); }
};
struct TInputDeleter {
  void operator()(hb_subset_input_t* i) const { HarfBuzz().hb_subset_input_destroy(i); }
};
struct TFontDeleter {
  void operator()(hb_font_t* f) const { HarfBuzz().hb_font_destroy(f); }
};
using TBlob = std::unique_ptr<hb_blob_t, TBlobDeleter>;
using TFace = std::unique_ptr<hb_face_t, TFaceDeleter>;

// The blob goes back to the caller beside the face, and each is released by its own deleter. The
// index selects one face of a collection.
TFace OpenFace(const TFontFileRef& aFile, TBlob& aBlob) {
  aBlob.reset(HarfBuzz().hb_blob_create_from_file_or_fail(aFile.Path.c_str()));
  if (!aBlob) throw Exception("Cannot read the font file " + aFile.Path);
  return TFace(HarfBuzz().hb_face_create(aBlob.get(), static_cast<unsigned>(aFile.Index)));
}

// Copies the bytes, so the string remains valid after the blob is released.
std::string BlobBytes(hb_blob_t* aBlob) {
  unsigned int length = 0;
  const char* data = HarfBuzz().hb_blob_get_data(aBlob, &length);
  return std::string(data, length);
}

// Subsets the face to the glyphs; none given keeps every glyph.
std::string Subset(const TFontFileRef& aFile, const std::vector<uint32_t>* aGlyphs) {
  const THarfBuzzLibrary& hb = HarfBuzz();
  TBlob blob;
  TFace face = OpenFace(aFile, blob);
  std::unique_ptr<hb_subset_input_t, TInputDeleter> input(hb.hb_subset_input_create_or_fail());
  if (!input) throw Exception("Cannot subset the font file " + aFile.Path);
  // Retained glyph numbers leave gaps where glyphs were dropped, but text already encoded by glyph
  // number still finds its shapes. Glyph 0 keeps its outline, so missing characters remain
  // visible.
  hb.hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
  hb_set_t* glyphs = hb.hb_subset_input_glyph_set(input.get());
  if (aGlyphs) {
    for (uint32_t g : *aGlyphs) hb.hb_set_add(glyphs, g);
  } else {
    // Ranges include both ends, hence the count minus one. The full Unicode range goes in as well,
    // so that the character map is kept.
    hb.hb_set_add_range(glyphs, 0, hb.hb_face_get_glyph_count(face.get()) - 1);
    hb.hb_set_add_range(hb.hb_subset_input_unicode_set(input.get()), 0, 0x10FFFF);
  }
  // Embedded bitmaps only add weight: the outlines draw every size.
  hb_set_t* drop = hb.hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
  // The layout, vertical metrics and signature tables go too; a signature would no longer match
  // the changed bytes.
  for (const char* tag : {"EBDT", "EBLC", "EBSC", "GSUB", "GPOS", "GDEF", "vhea", "vmtx", "DSIG"})
    hb.hb_set_add(drop, hb.hb_tag_from_string(tag, 4));
  TFace result(hb.hb_subset_or_fail(face.get(), input.get()));
  if (!result) throw Exception("Cannot subset the font file " + aFile.Path);
  TBlob bytes(hb.hb_face_reference_blob(result.get()));
  return BlobBytes(bytes.get());
}

}  // namespace

std::string FontFileBytes(const TFontFileRef& aFile) {
  // A collection holds several fonts, so the wanted face is extracted by a subset that keeps every
  // glyph. Other files are returned byte for byte.
  if (aFile.Collection) return Subset(aFile, nullptr);
  std::ifstream in(aFile.Path, std::ios::binary);
  if (!in) throw Exception("Cannot read the font file " + aFile.Path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An empty list does not mean the whole font: only the null pointer passed by FontFileBytes keeps
// every glyph.
std::string SubsetFontFile(const TFontFileRef& aFile, const std::vector<uint32_t>& aGlyphs) {
  return Subset(aFile, &aGlyphs);
}

std::vector<uint32_t> FontFileGlyphs(const TFontFileRef& aFile, const std::vector<char32_t>& aCharacters) {
  const THarfBuzzLibrary& hb = HarfBuzz();
  TBlob blob;
  TFace face = OpenFace(aFile, blob);
  std::unique_ptr<hb_font_t, TFontDeleter> font(hb.hb_font_create(face.get()));
  std::vector<uint32_t> glyphs;
  glyphs.reserve(aCharacters.size());
  for (char32_t c : aCharacters) {
    hb_codepoint_t index = 0;
    // One entry per character, in the same order and with repeats, so results pair up by position.
    // 0 marks a character the font lacks.
    glyphs.push_back(hb.hb_font_get_nominal_glyph(font.get(), c, &index) ? index : 0);
  }
  return glyphs;
}
