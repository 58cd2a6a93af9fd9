#pragma once
#include <hb-subset.h>
#include <hb.h>

// The font shaping library's subsetter, loaded when a font file is first
// embedded or searched for glyphs (PDF output): with its own libraries it is
// not worth loading for a run that embeds no font. Members carry the library's
// own names.
struct THarfBuzzLibrary {
  // The loaded library; Exception when it cannot be loaded.
  static const THarfBuzzLibrary& Get();

  decltype(&::hb_blob_create_from_file_or_fail) hb_blob_create_from_file_or_fail;
  decltype(&::hb_blob_destroy) hb_blob_destroy;
  decltype(&::hb_blob_get_data) hb_blob_get_data;
  decltype(&::hb_face_create) hb_face_create;
  decltype(&::hb_face_destroy) hb_face_destroy;
  decltype(&::hb_face_get_glyph_count) hb_face_get_glyph_count;
  decltype(&::hb_face_reference_blob) hb_face_reference_blob;
  decltype(&::hb_font_create) hb_font_create;
  decltype(&::hb_font_destroy) hb_font_destroy;
  decltype(&::hb_font_get_nominal_glyph) hb_font_get_nominal_glyph;
  decltype(&::hb_set_add) hb_set_add;
  decltype(&::hb_set_add_range) hb_set_add_range;
  decltype(&::hb_subset_input_create_or_fail) hb_subset_input_create_or_fail;
  decltype(&::hb_subset_input_destroy) hb_subset_input_destroy;
  decltype(&::hb_subset_input_glyph_set) hb_subset_input_glyph_set;
  decltype(&::hb_subset_input_set) hb_subset_input_set;
  decltype(&::hb_subset_input_set_flags) hb_subset_input_set_flags;
  decltype(&::hb_subset_input_unicode_set) hb_subset_input_unicode_set;
  decltype(&::hb_subset_or_fail) hb_subset_or_fail;
  decltype(&::hb_tag_from_string) hb_tag_from_string;

private:
  explicit THarfBuzzLibrary(void* handle);
};
