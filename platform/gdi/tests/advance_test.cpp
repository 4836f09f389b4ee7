// The advances a realized face answers are those cairo reports for the face, size and options it
// draws with, though only FreeType computes them. Each realization is read back from the font
// record (which keeps the face file, scales and glyphs it was made with) and asked of cairo.
#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "gdi_test_util.h"
#include "test_env.h"

namespace {

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, sep)) out.push_back(part);
  return out;
}

// cairo's advances of the recorded glyphs, against the recorded (and answered) ones; how many
// realizations were checked.
int CheckRecordAgainstCairo(FT_Library lib) {
  std::ifstream in(std::filesystem::path(PlxTestWinDir()) / "FONTMAT.CA");
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> f = Split(line, '\t');
    if (f.size() != 3 || f[0] != "T") continue;
    std::vector<std::string> key = Split(f[1], '|');  // LOGFONT, height, width, aa, dpi, family, file, index, date
    std::vector<std::string> v = Split(f[2], ' ');    // metrics, em, underline, strike, scales, advances, glyphs
    if (key.size() != 9 || v.size() != 1 + 4 + 2 + 512 + 1) {
      ADD_FAILURE() << "unexpected record line: " << line.substr(0, 80);
      continue;
    }
    const bool aa = key[3] == "1";
    FT_Face face = nullptr;
    if (FT_New_Face(lib, key[6].c_str(), std::atoi(key[7].c_str()), &face) != 0) {
      ADD_FAILURE() << key[6];
      continue;
    }
    // cairo keeps its font faces a while after their last use: the face goes with it.
    cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_DEFAULT);
    static const cairo_user_data_key_t kFace{};
    cairo_font_face_set_user_data(cf, &kFace, face, [](void* p) { FT_Done_Face(static_cast<FT_Face>(p)); });
    cairo_matrix_t fm, ctm;
    cairo_matrix_init_scale(&fm, std::strtod(v[5].c_str(), nullptr), std::strtod(v[6].c_str(), nullptr));
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* opt = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_antialias(opt, aa ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_scaled_font_t* scaled = cairo_scaled_font_create(cf, &fm, &ctm, opt);
    int wrong = 0;
    for (int b = 0; b < 256; ++b) {
      cairo_glyph_t g{std::strtoul(v[7 + 256 + b].c_str(), nullptr, 10), 0, 0};
      cairo_text_extents_t ext;
      cairo_scaled_font_glyph_extents(scaled, &g, 1, &ext);
      if (std::lround(ext.x_advance) != std::atol(v[7 + b].c_str()) && wrong++ < 3)
        ADD_FAILURE() << key[5] << " " << key[1] << " aa " << aa << " byte " << b << ": cairo " << ext.x_advance
                      << ", answered " << v[7 + b];
    }
    cairo_scaled_font_destroy(scaled);
    cairo_font_options_destroy(opt);
    cairo_font_face_destroy(cf);
    ++checked;
  }
  return checked;
}

TEST(GdiFonts, AdvancesAreThoseCairoDrawsWithWithAndWithoutAntialiasing) {
  MemDC colour(10, 10), mono(10, 10, 1);
  const char* faces[] = {"Arial", "Times New Roman", "Courier New", "Symbol"};
  const int heights[] = {-7, -9, -11, -13, -16, -21, -33, 12, 19, 40};
  int answered = 0;
  for (const char* face : faces)
    for (int height : heights)
      for (BYTE quality : {BYTE(DEFAULT_QUALITY), BYTE(DRAFT_QUALITY + 2)})  // NONANTIALIASED
        for (HDC dc : {colour.dc, mono.dc}) {
          const bool bold = height % 2 != 0, italic = height > 0;
          HFONT f = CreateFont(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic, 0, 0, ANSI_CHARSET, 0, 0, quality, 0, face);
          HGDIOBJ old = SelectObject(dc, f);
          int widths[256];
          answered += GetCharWidth(dc, 0, 255, widths) ? 1 : 0;
          SelectObject(dc, old);
          DeleteObject(f);
        }
  EXPECT_EQ(answered, 4 * 10 * 2 * 2);
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  // Each face and size three ways: antialiased, without antialiasing asked for, and on the
  // monochrome DC (the fourth, both, realizes as the second).
  EXPECT_EQ(CheckRecordAgainstCairo(lib), 4 * 10 * 3);
}

}  // namespace
