// cairo, fontconfig, FreeType and libpng, each loaded when first called (internal to GDI). Most
// runs never draw, and linking them costs every process their 19 libraries at start-up. Include
// this header instead of the libraries' own: it declares their types, then maps each function
// name to its pointer, so call sites read as plain calls.
#pragma once

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <png.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

// Every function GDI calls, by library.
#define PLX_CAIRO_FUNCTIONS(X) \
  X(cairo_arc) X(cairo_arc_negative) X(cairo_clip) X(cairo_close_path) X(cairo_copy_path_flat) \
  X(cairo_create) X(cairo_destroy) X(cairo_fill) X(cairo_font_face_destroy) \
  X(cairo_font_face_set_user_data) X(cairo_font_options_create) X(cairo_font_options_destroy) \
  X(cairo_font_options_set_antialias) X(cairo_font_options_set_hint_metrics) \
  X(cairo_font_options_set_hint_style) X(cairo_ft_font_face_create_for_ft_face) X(cairo_get_source) \
  X(cairo_image_surface_create) X(cairo_image_surface_create_for_data) X(cairo_image_surface_get_data) \
  X(cairo_image_surface_get_height) X(cairo_image_surface_get_stride) X(cairo_image_surface_get_width) \
  X(cairo_line_to) X(cairo_matrix_init_identity) X(cairo_matrix_init_scale) X(cairo_move_to) \
  X(cairo_new_sub_path) X(cairo_paint) X(cairo_path_destroy) X(cairo_pattern_set_filter) \
  X(cairo_pdf_surface_create_for_stream) X(cairo_pdf_surface_set_metadata) X(cairo_rectangle) X(cairo_restore) X(cairo_rotate) \
  X(cairo_save) X(cairo_scale) X(cairo_scaled_font_create) X(cairo_scaled_font_destroy) \
  X(cairo_scaled_font_glyph_extents) X(cairo_set_antialias) X(cairo_set_fill_rule) \
  X(cairo_set_line_cap) X(cairo_set_line_join) X(cairo_set_line_width) X(cairo_set_scaled_font) \
  X(cairo_set_source_rgb) X(cairo_set_source_surface) X(cairo_show_glyphs) X(cairo_stroke) \
  X(cairo_surface_destroy) X(cairo_surface_finish) X(cairo_surface_flush) X(cairo_surface_get_type) \
  X(cairo_surface_mark_dirty) X(cairo_surface_reference) X(cairo_surface_set_device_scale) \
  X(cairo_surface_set_fallback_resolution) X(cairo_surface_show_page) X(cairo_surface_status) \
  X(cairo_translate)

// The list takes a macro X and applies it to each name, so one list yields both the struct's
// pointers below and the loader's lookups in libs.cpp. A new function needs its entry here and a
// redirect at the end of this header. With the entry alone, call sites still name the library's
// own function and fail to link without it; with the redirect alone, the struct has no such member
// and they fail to compile.
#define PLX_FONTCONFIG_FUNCTIONS(X) \
  X(FcConfigSubstitute) X(FcDefaultSubstitute) X(FcFontList) X(FcFontMatch) X(FcFontSetDestroy) \
  X(FcObjectSetBuild) X(FcObjectSetDestroy) X(FcPatternAddInteger) X(FcPatternAddString) \
  X(FcPatternCreate) X(FcPatternDestroy) X(FcPatternGetInteger) X(FcPatternGetString) \
  X(FcWeightFromOpenType)

// An FT_Face made through this list is handed to cairo by cairo_ft_font_face_create_for_ft_face,
// so both must work on the same FreeType. dlopen answers an already loaded library of the same
// soname instead of mapping a second one.
#define PLX_FREETYPE_FUNCTIONS(X) \
  X(FT_Done_Face) X(FT_Get_Advance) X(FT_Get_Char_Index) X(FT_Get_Sfnt_Table) X(FT_Init_FreeType) \
  X(FT_Load_Glyph) X(FT_New_Face) X(FT_Select_Charmap) X(FT_Set_Char_Size)

// PNG files are written with libpng itself, which sets the compression cairo's writer leaves at
// its slow default.
#define PLX_PNG_FUNCTIONS(X) \
  X(png_create_info_struct) X(png_create_write_struct) X(png_destroy_write_struct) X(png_init_io) \
  X(png_set_bgr) X(png_set_compression_level) X(png_set_filler) X(png_set_filter) X(png_set_IHDR) \
  X(png_set_longjmp_fn) X(png_write_end) X(png_write_info) X(png_write_row)

namespace plx::gdi::libs {

// The member's type is taken from the library's own declaration, so a pointer cannot drift from
// its header's signature. X(cairo_arc) becomes `decltype(&::cairo_arc) cairo_arc;`. The operand of
// decltype is never evaluated, so it leaves no symbol to link, and the leading :: picks the global
// function rather than the member being declared.
#define PLX_LIB_POINTER(name) decltype(&::name) name;
// The structs must stand above the redirects: after them, the names in the lists would themselves
// be rewritten into getter calls. The pointers have no initial value here; the loader assigns
// every one before its getter returns.
struct Cairo { PLX_CAIRO_FUNCTIONS(PLX_LIB_POINTER) };
struct Fontconfig { PLX_FONTCONFIG_FUNCTIONS(PLX_LIB_POINTER) };
struct FreeType { PLX_FREETYPE_FUNCTIONS(PLX_LIB_POINTER) };
// Each member bears the function's exact name because the loader also turns that name into the
// string it looks up.
struct Png { PLX_PNG_FUNCTIONS(PLX_LIB_POINTER) };
#undef PLX_LIB_POINTER

// Each loads its library on the first call (a library that cannot be loaded ends the process
// with a message naming it) and answers its functions.
const Cairo& CairoLib();
// Each getter opens only its own library. The result is a function-local static, so threads racing
// on the first call wait for one load, and the reference holds for the rest of the process.
const Fontconfig& FontconfigLib();
const FreeType& FreeTypeLib();
const Png& PngLib();

}  // namespace plx::gdi::libs

// The name is qualified from the global namespace so the macro works inside any other, and the
// outer parentheses let an argument list follow: cairo_save(cr) becomes
// (::plx::gdi::libs::CairoLib().cairo_save)(cr). Every use goes through the getter, so no call
// site has to load anything beforehand.
#define PLX_CAIRO(name) (::plx::gdi::libs::CairoLib().name)
#define PLX_FC(name) (::plx::gdi::libs::FontconfigLib().name)
#define PLX_FT(name) (::plx::gdi::libs::FreeTypeLib().name)
#define PLX_PNG(name) (::plx::gdi::libs::PngLib().name)


// The loader itself (libs.cpp) sees the libraries' own names.
#ifndef PLX_GDI_LIBS_LOADER
#define cairo_arc PLX_CAIRO(cairo_arc)
// A macro is not expanded again inside its own expansion, so the inner name stays plain and
// becomes the member name. These have no parameters, so a bare name, as when passing a destroy
// function as a callback, also yields the loaded pointer. That pointer is known only at run time
// and cannot serve as a template argument. The preprocessor replaces the name wherever it appears,
// so a method or variable must not share it.
#define cairo_arc_negative PLX_CAIRO(cairo_arc_negative)
#define cairo_clip PLX_CAIRO(cairo_clip)
#define cairo_close_path PLX_CAIRO(cairo_close_path)
#define cairo_copy_path_flat PLX_CAIRO(cairo_copy_path_flat)
#define cairo_create PLX_CAIRO(cairo_create)
#define cairo_destroy PLX_CAIRO(cairo_destroy)
#define cairo_fill PLX_CAIRO(cairo_fill)
#define cairo_font_face_destroy PLX_CAIRO(cairo_font_face_destroy)
#define cairo_font_face_set_user_data PLX_CAIRO(cairo_font_face_set_user_data)
#define cairo_font_options_create PLX_CAIRO(cairo_font_options_create)
#define cairo_font_options_destroy PLX_CAIRO(cairo_font_options_destroy)
#define cairo_font_options_set_antialias PLX_CAIRO(cairo_font_options_set_antialias)
#define cairo_font_options_set_hint_metrics PLX_CAIRO(cairo_font_options_set_hint_metrics)
#define cairo_font_options_set_hint_style PLX_CAIRO(cairo_font_options_set_hint_style)
// The cairo face goes on using the FT_Face after this returns, so the FT_Face must outlive it.
// Attaching a destroy callback with cairo_font_face_set_user_data is a way to tie the two
// lifetimes.
#define cairo_ft_font_face_create_for_ft_face PLX_CAIRO(cairo_ft_font_face_create_for_ft_face)
#define cairo_get_source PLX_CAIRO(cairo_get_source)
#define cairo_image_surface_create PLX_CAIRO(cairo_image_surface_create)
// cairo draws straight into the caller's buffer, which must stay allocated until the surface is
// finished or destroyed.
#define cairo_image_surface_create_for_data PLX_CAIRO(cairo_image_surface_create_for_data)
#define cairo_image_surface_get_data PLX_CAIRO(cairo_image_surface_get_data)
#define cairo_image_surface_get_height PLX_CAIRO(cairo_image_surface_get_height)
// Step between rows by this value, not by width times pixel size, since rows may carry padding.
#define cairo_image_surface_get_stride PLX_CAIRO(cairo_image_surface_get_stride)
#define cairo_image_surface_get_width PLX_CAIRO(cairo_image_surface_get_width)
#define cairo_line_to PLX_CAIRO(cairo_line_to)
#define cairo_matrix_init_identity PLX_CAIRO(cairo_matrix_init_identity)
#define cairo_matrix_init_scale PLX_CAIRO(cairo_matrix_init_scale)
#define cairo_move_to PLX_CAIRO(cairo_move_to)
#define cairo_new_sub_path PLX_CAIRO(cairo_new_sub_path)
#define cairo_paint PLX_CAIRO(cairo_paint)
#define cairo_path_destroy PLX_CAIRO(cairo_path_destroy)
#define cairo_pattern_set_filter PLX_CAIRO(cairo_pattern_set_filter)
// The stream callback may still be called while the surface is being finished, so its target must
// live until then.
#define cairo_pdf_surface_create_for_stream PLX_CAIRO(cairo_pdf_surface_create_for_stream)
#define cairo_pdf_surface_set_metadata PLX_CAIRO(cairo_pdf_surface_set_metadata)
#define cairo_rectangle PLX_CAIRO(cairo_rectangle)
#define cairo_restore PLX_CAIRO(cairo_restore)
#define cairo_rotate PLX_CAIRO(cairo_rotate)
#define cairo_save PLX_CAIRO(cairo_save)
#define cairo_scale PLX_CAIRO(cairo_scale)
#define cairo_scaled_font_create PLX_CAIRO(cairo_scaled_font_create)
#define cairo_scaled_font_destroy PLX_CAIRO(cairo_scaled_font_destroy)
#define cairo_scaled_font_glyph_extents PLX_CAIRO(cairo_scaled_font_glyph_extents)
#define cairo_set_antialias PLX_CAIRO(cairo_set_antialias)
#define cairo_set_fill_rule PLX_CAIRO(cairo_set_fill_rule)
#define cairo_set_line_cap PLX_CAIRO(cairo_set_line_cap)
#define cairo_set_line_join PLX_CAIRO(cairo_set_line_join)
#define cairo_set_line_width PLX_CAIRO(cairo_set_line_width)
#define cairo_set_scaled_font PLX_CAIRO(cairo_set_scaled_font)
#define cairo_set_source_rgb PLX_CAIRO(cairo_set_source_rgb)
#define cairo_set_source_surface PLX_CAIRO(cairo_set_source_surface)
#define cairo_show_glyphs PLX_CAIRO(cairo_show_glyphs)
#define cairo_stroke PLX_CAIRO(cairo_stroke)
#define cairo_surface_destroy PLX_CAIRO(cairo_surface_destroy)
#define cairo_surface_finish PLX_CAIRO(cairo_surface_finish)
#define cairo_surface_flush PLX_CAIRO(cairo_surface_flush)
#define cairo_surface_get_type PLX_CAIRO(cairo_surface_get_type)
// Code that writes pixels directly flushes the surface first and marks it dirty afterwards;
// otherwise cairo may work from stale contents.
#define cairo_surface_mark_dirty PLX_CAIRO(cairo_surface_mark_dirty)
#define cairo_surface_reference PLX_CAIRO(cairo_surface_reference)
#define cairo_surface_set_device_scale PLX_CAIRO(cairo_surface_set_device_scale)
#define cairo_surface_set_fallback_resolution PLX_CAIRO(cairo_surface_set_fallback_resolution)
#define cairo_surface_show_page PLX_CAIRO(cairo_surface_show_page)
#define cairo_surface_status PLX_CAIRO(cairo_surface_status)
#define cairo_translate PLX_CAIRO(cairo_translate)

#define FcConfigSubstitute PLX_FC(FcConfigSubstitute)
#define FcDefaultSubstitute PLX_FC(FcDefaultSubstitute)
#define FcFontList PLX_FC(FcFontList)
// The pattern must first pass through FcConfigSubstitute and FcDefaultSubstitute, or the match may
// be wrong. The result is a pattern for the caller to destroy, unlike FcFontList's set, which goes
// to FcFontSetDestroy.
#define FcFontMatch PLX_FC(FcFontMatch)
#define FcFontSetDestroy PLX_FC(FcFontSetDestroy)
// This function is variadic and its arguments end with a null pointer; the decltype member keeps
// the ellipsis, so calls through the pointer pass them correctly.
#define FcObjectSetBuild PLX_FC(FcObjectSetBuild)
#define FcObjectSetDestroy PLX_FC(FcObjectSetDestroy)
#define FcPatternAddInteger PLX_FC(FcPatternAddInteger)
#define FcPatternAddString PLX_FC(FcPatternAddString)
#define FcPatternCreate PLX_FC(FcPatternCreate)
#define FcPatternDestroy PLX_FC(FcPatternDestroy)
#define FcPatternGetInteger PLX_FC(FcPatternGetInteger)
// The string belongs to the pattern, so copy it before the pattern is destroyed.
#define FcPatternGetString PLX_FC(FcPatternGetString)
#define FcWeightFromOpenType PLX_FC(FcWeightFromOpenType)

#define FT_Done_Face PLX_FT(FT_Done_Face)
#define FT_Get_Advance PLX_FT(FT_Get_Advance)
#define FT_Get_Char_Index PLX_FT(FT_Get_Char_Index)
#define FT_Get_Sfnt_Table PLX_FT(FT_Get_Sfnt_Table)
#define FT_Init_FreeType PLX_FT(FT_Init_FreeType)
#define FT_Load_Glyph PLX_FT(FT_Load_Glyph)
#define FT_New_Face PLX_FT(FT_New_Face)
#define FT_Select_Charmap PLX_FT(FT_Select_Charmap)
// Sizes are in 1/64 point: 12 points is 768.
#define FT_Set_Char_Size PLX_FT(FT_Set_Char_Size)
#define png_create_info_struct PLX_PNG(png_create_info_struct)
#define png_create_write_struct PLX_PNG(png_create_write_struct)
#define png_destroy_write_struct PLX_PNG(png_destroy_write_struct)
#define png_init_io PLX_PNG(png_init_io)
#define png_set_bgr PLX_PNG(png_set_bgr)
#define png_set_compression_level PLX_PNG(png_set_compression_level)
#define png_set_filler PLX_PNG(png_set_filler)
#define png_set_filter PLX_PNG(png_set_filter)
#define png_set_IHDR PLX_PNG(png_set_IHDR)
// Call sites may never write this name: png.h's png_jmpbuf macro expands to it, so it needs its
// pointer like the rest.
#define png_set_longjmp_fn PLX_PNG(png_set_longjmp_fn)
#define png_write_end PLX_PNG(png_write_end)
#define png_write_info PLX_PNG(png_write_info)
#define png_write_row PLX_PNG(png_write_row)

#endif
