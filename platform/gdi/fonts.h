// Realized fonts: a LOGFONT at a device size, with its metrics, per-byte advances and (for
// installed faces) a cairo scaled font and the glyph of each byte.
#pragma once

#include "gdi/libs.h"

#include <string>

#include "gdi/gdiobj.h"

namespace plx::gdi {

struct RealFont {
  bool fixed = false;           // the fixed-metric test back end
  TEXTMETRIC tm{};
  int em = 0;                   // pixels per em (device)
  int underlinePos = 0, underlineThick = 1;  // below the baseline
  int strikePos = 0;                         // above the baseline
  int advance[256]{};
  unsigned long glyph[256]{};
  // Installed faces: what the cairo font is made with when first drawn.
  std::string faceFile;
  int faceIndex = 0;
  double xscale = 0, yscale = 0;
  bool antialias = true;
  cairo_scaled_font_t* Scaled();
  std::string face;  // what GetTextFace answers
  std::string family;  // the installed family drawn with
  int escapement = 0;  // tenths of a degree, counter-clockwise
  ~RealFont();

 private:
  cairo_scaled_font_t* scaled_ = nullptr;
};

uint32_t DecodeByte(BYTE charset, BYTE b);
uint32_t DecodeSymbol(BYTE b);
RealFont* RealizeLogFont(DC* dc, const LOGFONT& lf);
// The installed family a LOGFONT face name maps to ("Helv" -> "Liberation Sans").
std::string MapFace(const LOGFONT& lf);
// Families installed on the system, sorted, without duplicates.
std::vector<std::string> InstalledFamilies();

}  // namespace plx::gdi
