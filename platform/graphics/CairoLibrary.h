/*
 * Declares a table of pointers to cairo functions and the short accessor Cairo() that drawing code
 * calls them through. The types are taken from cairo's own headers, so calls are checked by the
 * compiler as direct calls would be, while the addresses are filled in only when the table is
 * first asked for. To use another cairo function, add a member here and a matching bind line in
 * the constructor.
 */
#pragma once
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>

// The drawing library, loaded when something is first drawn or a font is first
// handed to it: an export that only measures text (the report-emulation text
// file) never needs it, and with its own libraries (the X client ones among
// them) it is not worth loading at every start. Members carry the library's own
// names.
struct TCairoLibrary {
  // The loaded library; Exception when it cannot be loaded.
  static const TCairoLibrary& Get();

  // decltype does not evaluate its operand, so naming the function here creates no link-time
  // reference to cairo. The leading :: picks the global function rather than the member of the
  // same name.
  decltype(&::cairo_arc) cairo_arc;
  decltype(&::cairo_clip) cairo_clip;
  decltype(&::cairo_close_path) cairo_close_path;
  // A context holds its own reference to the surface it draws on, so context and surface are
  // released separately.
  decltype(&::cairo_create) cairo_create;
  decltype(&::cairo_destroy) cairo_destroy;
  decltype(&::cairo_fill) cairo_fill;
  decltype(&::cairo_fill_preserve) cairo_fill_preserve;
  decltype(&::cairo_font_face_destroy) cairo_font_face_destroy;
  decltype(&::cairo_font_options_create) cairo_font_options_create;
  decltype(&::cairo_font_options_destroy) cairo_font_options_destroy;
  decltype(&::cairo_font_options_set_antialias) cairo_font_options_set_antialias;
  decltype(&::cairo_font_options_set_hint_metrics) cairo_font_options_set_hint_metrics;
  decltype(&::cairo_font_options_set_hint_style) cairo_font_options_set_hint_style;
  decltype(&::cairo_ft_font_face_create_for_pattern) cairo_ft_font_face_create_for_pattern;
  // Returns a borrowed pattern that still belongs to the context, so callers must not destroy it.
  decltype(&::cairo_get_source) cairo_get_source;
  decltype(&::cairo_identity_matrix) cairo_identity_matrix;
  decltype(&::cairo_image_surface_create) cairo_image_surface_create;
  decltype(&::cairo_image_surface_create_from_png_stream) cairo_image_surface_create_from_png_stream;
  // Gives direct access to the pixels. Flush the surface before touching them, and call
  // cairo_surface_mark_dirty after writing, or cairo may work with stale contents.
  decltype(&::cairo_image_surface_get_data) cairo_image_surface_get_data;
  decltype(&::cairo_image_surface_get_height) cairo_image_surface_get_height;
  decltype(&::cairo_image_surface_get_stride) cairo_image_surface_get_stride;
  decltype(&::cairo_image_surface_get_width) cairo_image_surface_get_width;
  decltype(&::cairo_line_to) cairo_line_to;
  decltype(&::cairo_move_to) cairo_move_to;
  decltype(&::cairo_new_path) cairo_new_path;
  decltype(&::cairo_new_sub_path) cairo_new_sub_path;
  decltype(&::cairo_paint) cairo_paint;
  decltype(&::cairo_pattern_create_for_surface) cairo_pattern_create_for_surface;
  // Drops one reference only: a pattern set as a context's source lives on until the context lets
  // go of it. The same counting holds for surfaces.
  decltype(&::cairo_pattern_destroy) cairo_pattern_destroy;
  decltype(&::cairo_pattern_set_extend) cairo_pattern_set_extend;
  decltype(&::cairo_pattern_set_filter) cairo_pattern_set_filter;
  decltype(&::cairo_pdf_surface_create) cairo_pdf_surface_create;
  decltype(&::cairo_pdf_surface_set_metadata) cairo_pdf_surface_set_metadata;
  decltype(&::cairo_pdf_surface_set_size) cairo_pdf_surface_set_size;
  decltype(&::cairo_rectangle) cairo_rectangle;
  decltype(&::cairo_reset_clip) cairo_reset_clip;
  // Has to match an earlier cairo_save; an unmatched call puts the context into an error state,
  // after which it draws nothing more.
  decltype(&::cairo_restore) cairo_restore;
  decltype(&::cairo_rotate) cairo_rotate;
  decltype(&::cairo_save) cairo_save;
  decltype(&::cairo_scale) cairo_scale;
  decltype(&::cairo_set_antialias) cairo_set_antialias;
  decltype(&::cairo_set_dash) cairo_set_dash;
  decltype(&::cairo_set_fill_rule) cairo_set_fill_rule;
  decltype(&::cairo_set_font_face) cairo_set_font_face;
  decltype(&::cairo_set_font_options) cairo_set_font_options;
  decltype(&::cairo_set_font_size) cairo_set_font_size;
  decltype(&::cairo_set_line_cap) cairo_set_line_cap;
  decltype(&::cairo_set_line_join) cairo_set_line_join;
  decltype(&::cairo_set_line_width) cairo_set_line_width;
  decltype(&::cairo_set_operator) cairo_set_operator;
  decltype(&::cairo_set_source) cairo_set_source;
  decltype(&::cairo_set_source_rgb) cairo_set_source_rgb;
  decltype(&::cairo_set_source_surface) cairo_set_source_surface;
  decltype(&::cairo_show_glyphs) cairo_show_glyphs;
  decltype(&::cairo_show_page) cairo_show_page;
  decltype(&::cairo_status_to_string) cairo_status_to_string;
  decltype(&::cairo_stroke) cairo_stroke;
  decltype(&::cairo_stroke_preserve) cairo_stroke_preserve;
  decltype(&::cairo_surface_destroy) cairo_surface_destroy;
  decltype(&::cairo_surface_finish) cairo_surface_finish;
  decltype(&::cairo_surface_flush) cairo_surface_flush;
  decltype(&::cairo_surface_get_type) cairo_surface_get_type;
  decltype(&::cairo_surface_mark_dirty) cairo_surface_mark_dirty;
  decltype(&::cairo_surface_status) cairo_surface_status;
  decltype(&::cairo_surface_write_to_png) cairo_surface_write_to_png;
  decltype(&::cairo_translate) cairo_translate;

private:
  // Private, so that a table is built through Get() and its one static instance.
  explicit TCairoLibrary(void* handle);
};

// Any call may be the first and so may load the library and throw. Cleanup code should test its
// handles before calling this, so that it does not load cairo just to release nothing.
inline const TCairoLibrary& Cairo() { return TCairoLibrary::Get(); }
