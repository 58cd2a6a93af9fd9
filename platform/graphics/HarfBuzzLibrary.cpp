/*
 * Opens the subsetting library on first use and fills a table of function pointers that the
 * callers share. Get builds the table once; its constructor looks up the functions by name.
 */
#include "platform/graphics/HarfBuzzLibrary.h"

#include "platform/core/Exception.h"
#include "platform/core/SharedLibrary.h"

namespace {

// The subsetter's library brings the shaping library with it.
constexpr const char* kLibrary = "libharfbuzz-subset.so.0";
constexpr const char* kWhat = "The font subsetting library";

}  // namespace

// The member's name doubles as the symbol's name, so the two cannot drift apart.
#define HB_BIND(name) BindSharedSymbol<Exception>(handle, name, #name, kWhat)

// A member added to the header needs a line here: the pointers have no initial value.
THarfBuzzLibrary::THarfBuzzLibrary(void* handle) {
  HB_BIND(hb_blob_create_from_file_or_fail);
  HB_BIND(hb_blob_destroy);
  HB_BIND(hb_blob_get_data);
  HB_BIND(hb_face_create);
  HB_BIND(hb_face_destroy);
  HB_BIND(hb_face_get_glyph_count);
  HB_BIND(hb_face_reference_blob);
  HB_BIND(hb_font_create);
  HB_BIND(hb_font_destroy);
  HB_BIND(hb_font_get_nominal_glyph);
  HB_BIND(hb_set_add);
  HB_BIND(hb_set_add_range);
  HB_BIND(hb_subset_input_create_or_fail);
  HB_BIND(hb_subset_input_destroy);
  HB_BIND(hb_subset_input_glyph_set);
  HB_BIND(hb_subset_input_set);
  HB_BIND(hb_subset_input_set_flags);
  HB_BIND(hb_subset_input_unicode_set);
  HB_BIND(hb_subset_or_fail);
  HB_BIND(hb_tag_from_string);
}

#undef HB_BIND

const THarfBuzzLibrary& THarfBuzzLibrary::Get() {
  // A failed load throws out of the initialisation, so the next call tries again.
  static const THarfBuzzLibrary library(OpenSharedLibrary<Exception>(kLibrary, kWhat));
  // Initialisation of a local static is thread-safe, so concurrent first calls build one table.
  return library;
}
