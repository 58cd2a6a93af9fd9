/*
 * Fills the table of cairo function pointers from the shared library at run time. The first call
 * of TCairoLibrary::Get opens the library and passes its handle to the constructor, which binds
 * the members one after another; later calls return the same finished table.
 */
#include "platform/graphics/CairoLibrary.h"

#include "platform/core/Exception.h"
#include "platform/core/SharedLibrary.h"

namespace {

// The name with the major version is the one that a runtime installation provides; the plain
// libcairo.so usually comes only with the development files.
constexpr const char* kLibrary = "libcairo.so.2";
constexpr const char* kWhat = "The drawing library";

}  // namespace

// One name serves twice: as the member that receives the address and, turned into a string, as the
// symbol to look up. The two therefore cannot drift apart.
#define CAIRO_BIND(name) BindSharedSymbol<Exception>(handle, name, #name, kWhat)

// A member declared in the header needs its line here as well, or its pointer stays uninitialised
// and calling it is undefined. The handle is not stored, so this class never unloads the library
// under its pointers.
TCairoLibrary::TCairoLibrary(void* handle) {
  CAIRO_BIND(cairo_arc);
  CAIRO_BIND(cairo_clip);
  CAIRO_BIND(cairo_close_path);
  CAIRO_BIND(cairo_create);
  CAIRO_BIND(cairo_destroy);
  CAIRO_BIND(cairo_fill);
  CAIRO_BIND(cairo_fill_preserve);
  CAIRO_BIND(cairo_font_face_destroy);
  CAIRO_BIND(cairo_font_options_create);
  CAIRO_BIND(cairo_font_options_destroy);
  CAIRO_BIND(cairo_font_options_set_antialias);
  CAIRO_BIND(cairo_font_options_set_hint_metrics);
  CAIRO_BIND(cairo_font_options_set_hint_style);
  CAIRO_BIND(cairo_ft_font_face_create_for_pattern);
  CAIRO_BIND(cairo_get_source);
  CAIRO_BIND(cairo_identity_matrix);
  CAIRO_BIND(cairo_image_surface_create);
  CAIRO_BIND(cairo_image_surface_create_from_png_stream);
  CAIRO_BIND(cairo_image_surface_get_data);
  CAIRO_BIND(cairo_image_surface_get_height);
  CAIRO_BIND(cairo_image_surface_get_stride);
  CAIRO_BIND(cairo_image_surface_get_width);
  CAIRO_BIND(cairo_line_to);
  CAIRO_BIND(cairo_move_to);
  CAIRO_BIND(cairo_new_path);
  CAIRO_BIND(cairo_new_sub_path);
  CAIRO_BIND(cairo_paint);
  CAIRO_BIND(cairo_pattern_create_for_surface);
  CAIRO_BIND(cairo_pattern_destroy);
  CAIRO_BIND(cairo_pattern_set_extend);
  CAIRO_BIND(cairo_pattern_set_filter);
  CAIRO_BIND(cairo_pdf_surface_create);
  CAIRO_BIND(cairo_pdf_surface_set_metadata);
  CAIRO_BIND(cairo_pdf_surface_set_size);
  CAIRO_BIND(cairo_rectangle);
  CAIRO_BIND(cairo_reset_clip);
  CAIRO_BIND(cairo_restore);
  CAIRO_BIND(cairo_rotate);
  CAIRO_BIND(cairo_save);
  CAIRO_BIND(cairo_scale);
  CAIRO_BIND(cairo_set_antialias);
  CAIRO_BIND(cairo_set_dash);
  CAIRO_BIND(cairo_set_fill_rule);
  CAIRO_BIND(cairo_set_font_face);
  CAIRO_BIND(cairo_set_font_options);
  CAIRO_BIND(cairo_set_font_size);
  CAIRO_BIND(cairo_set_line_cap);
  CAIRO_BIND(cairo_set_line_join);
  CAIRO_BIND(cairo_set_line_width);
  CAIRO_BIND(cairo_set_operator);
  CAIRO_BIND(cairo_set_source);
  CAIRO_BIND(cairo_set_source_rgb);
  CAIRO_BIND(cairo_set_source_surface);
  CAIRO_BIND(cairo_show_glyphs);
  CAIRO_BIND(cairo_show_page);
  CAIRO_BIND(cairo_status_to_string);
  CAIRO_BIND(cairo_stroke);
  CAIRO_BIND(cairo_stroke_preserve);
  CAIRO_BIND(cairo_surface_destroy);
  CAIRO_BIND(cairo_surface_finish);
  CAIRO_BIND(cairo_surface_flush);
  CAIRO_BIND(cairo_surface_get_type);
  CAIRO_BIND(cairo_surface_mark_dirty);
  CAIRO_BIND(cairo_surface_status);
  CAIRO_BIND(cairo_surface_write_to_png);
  CAIRO_BIND(cairo_translate);
}

#undef CAIRO_BIND

// The local static is built once even when several threads arrive together; the others wait for
// the first.
const TCairoLibrary& TCairoLibrary::Get() {
  // A failed load throws out of the initialisation, so the next call tries again.
  static const TCairoLibrary library(OpenSharedLibrary<Exception>(kLibrary, kWhat));
  return library;
}
