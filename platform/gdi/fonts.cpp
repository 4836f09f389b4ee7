// Font realization: a LOGFONT maps through the classic-face aliases and fontconfig to an
// installed face, opened with FreeType and drawn through cairo-ft; or, for tests, to the
// fixed-metric back end.
#include "gdi/fonts.h"

#include "gdi/fontrecord.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

namespace plx::gdi {

namespace {

struct Alias {
  const char* name;
  const char* family;
};
const Alias kAliases[] = {
    {"Helv", "Liberation Sans"},          {"MS Sans Serif", "Liberation Sans"},
    {"Arial", "Liberation Sans"},         {"Helvetica", "Liberation Sans"},
    {"Swiss", "Liberation Sans"},         {"System", "Liberation Sans"},
    {"Tms Rmn", "Liberation Serif"},      {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},        {"MS Serif", "Liberation Serif"},
    {"Roman", "Liberation Serif"},        {"Courier", "Liberation Mono"},
    {"Courier New", "Liberation Mono"},   {"Terminal", "Liberation Mono"},
    {"Fixedsys", "Liberation Mono"},      {"Modern", "Liberation Mono"},
    {"Symbol", "Standard Symbols PS"},
};

FT_Library Ft() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    FT_Init_FreeType(&l);
    return l;
  }();
  return lib;
}

std::string FamilyByPitch(const LOGFONT& lf) {
  int family = lf.lfPitchAndFamily & 0xF0;
  if ((lf.lfPitchAndFamily & 3) == FIXED_PITCH || family == FF_MODERN) return "Liberation Mono";
  if (family == FF_ROMAN) return "Liberation Serif";
  if (lf.lfCharSet == SYMBOL_CHARSET) return "Standard Symbols PS";
  return "Liberation Sans";
}

using Match = FontMatch;

// Parsing fontconfig's configuration costs more than the rest of a short run, so matches and
// the installed families are kept in the user directory; fontconfig is set up only when a face
// is missing from that record.
FontRecord& Record() {
  static FontRecord* r = [] {
    auto* rec = new FontRecord();
    char dir[PLX_MAXPATH] = {};
    char native[PLX_MAXPATH] = {};
    UINT n = GetWindowsDirectory(dir, sizeof dir);
    // A record not yet made resolves too (the answer then only says the file is missing).
    if (n && n < sizeof dir) PlxResolvePath((std::string(dir) + "\\FONTMAT.CA").c_str(), native, sizeof native);
    if (native[0]) rec->Load(native, FontRecord::ConfigStamp());
    return rec;
  }();
  return *r;
}

Match FontconfigMatch(const std::string& family, int weight, bool italic);

Match FindFont(const std::string& family, int weight, bool italic) {
  FontRecord& r = Record();
  if (std::optional<FontMatch> m = r.Find(family, weight, italic)) return *m;
  Match m = FontconfigMatch(family, weight, italic);
  if (!m.file.empty() && r.Known()) {
    r.Put(family, weight, italic, m);
    r.Save();
  }
  return m;
}

Match FontconfigMatch(const std::string& family, int weight, bool italic) {
  Match m;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern* found = FcFontMatch(nullptr, pat, &res);
  if (found) {
    FcChar8* file = nullptr;
    FcChar8* fam = nullptr;
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) m.file = reinterpret_cast<char*>(file);
    if (FcPatternGetString(found, FC_FAMILY, 0, &fam) == FcResultMatch) m.family = reinterpret_cast<char*>(fam);
    FcPatternGetInteger(found, FC_INDEX, 0, &m.index);
    FcPatternDestroy(found);
  }
  FcPatternDestroy(pat);
  return m;
}

const cairo_user_data_key_t kFaceKey{};

void DoneFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

// Each face file is opened at most twice a run, whatever the number of sizes realized from it:
// once for measuring (its size is set at each realization) and once for cairo, which sets the
// size of its own face as each scaled font needs and must not find it changed behind it. A
// face per realization mapped the file again each time (a long document: over a hundred maps).
struct SharedFace {
  FT_Face measure = nullptr;
  FT_CharMap charmap = nullptr;  // the measuring face's map as opened
  cairo_font_face_t* draw = nullptr;
};

SharedFace& Shared(const std::string& file, int index) {
  static auto* faces = new std::map<std::string, SharedFace>();
  return (*faces)[file + '|' + std::to_string(index)];
}

FT_Face MeasuringFace(const std::string& file, int index) {
  SharedFace& s = Shared(file, index);
  if (!s.measure) {
    if (FT_New_Face(Ft(), file.c_str(), index, &s.measure) != 0) return s.measure = nullptr;
    s.charmap = s.measure->charmap;
  }
  return s.measure;
}

// A realization that left the measuring face on another map than it opened with gives it up,
// so the next one starts from the face as opened (a map cannot always be put back).
void SettleMeasuringFace(const std::string& file, int index) {
  SharedFace& s = Shared(file, index);
  if (s.measure && s.measure->charmap != s.charmap) {
    FT_Done_Face(s.measure);
    s.measure = nullptr;
  }
}

cairo_font_face_t* DrawingFace(const std::string& file, int index) {
  SharedFace& s = Shared(file, index);
  if (s.draw) return s.draw;
  FT_Face face = nullptr;
  if (FT_New_Face(Ft(), file.c_str(), index, &face) != 0) return nullptr;
  // The cairo font face owns the FreeType face and closes it when it goes.
  s.draw = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_DEFAULT);
  cairo_font_face_set_user_data(s.draw, &kFaceKey, face, DoneFace);
  return s.draw;
}

int Round(double v) { return int(std::lround(v)); }

// Device size of the font: |lfHeight| and lfWidth through the DC's mapping.
void DeviceSize(const DC* dc, const LOGFONT& lf, int* height, int* width) {
  *height = lf.lfHeight ? PlxMax(1, Round(ScaleY(dc, lf.lfHeight))) : 0;
  *width = lf.lfWidth ? PlxMax(1, Round(ScaleX(dc, lf.lfWidth))) : 0;
}

void FillCommon(RealFont* f, const LOGFONT& lf) {
  TEXTMETRIC& tm = f->tm;
  tm.tmWeight = int16_t(lf.lfWeight ? lf.lfWeight : FW_NORMAL);
  tm.tmItalic = lf.lfItalic ? 1 : 0;
  tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
  tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lf.lfCharSet;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = int16_t(G().dpi);
  tm.tmDigitizedAspectY = int16_t(G().dpi);
  f->escapement = lf.lfEscapement;
}

std::unique_ptr<RealFont> RealizeFixed(const DC* dc, const LOGFONT& lf) {
  auto f = std::make_unique<RealFont>();
  f->fixed = true;
  int h, w;
  DeviceSize(dc, lf, &h, &w);
  if (!h) h = 16;
  if (!w) w = PlxMax(1, h / 2);
  FillCommon(f.get(), lf);
  TEXTMETRIC& tm = f->tm;
  tm.tmHeight = int16_t(h);
  tm.tmAscent = int16_t(h * 4 / 5);
  tm.tmDescent = int16_t(h - h * 4 / 5);
  tm.tmInternalLeading = 0;
  tm.tmExternalLeading = 0;
  tm.tmAveCharWidth = int16_t(w);
  tm.tmMaxCharWidth = int16_t(w);
  // Fixed pitch: the low bit clear, as Win16 reports it.
  tm.tmPitchAndFamily = BYTE((lf.lfPitchAndFamily & 0xF0));
  f->em = h;
  for (int& a : f->advance) a = w;
  f->underlinePos = PlxMax(1, tm.tmDescent / 2);
  f->underlineThick = PlxMax(1, h / 16);
  f->strikePos = tm.tmAscent / 3;
  f->face = lf.lfFaceName[0] ? lf.lfFaceName : "Fixed";
  f->family = f->face;
  return f;
}

// Grey-scale edges only where the target holds any colour: on a palette or 16-colour target the
// blended edge colours become the nearest entries, coloured fringes round black text, so text
// there is drawn plain, as the system drew it.
bool Antialiased(const DC* dc, const LOGFONT& lf) {
  return G().textAntialias && dc->TargetBits() > 8 && lf.lfQuality != DRAFT_QUALITY + 2;  // NONANTIALIASED
}

// ---- Realizations kept in the font record -------------------------------------------------
// A steady run takes a face's metrics from the record and loads FreeType only to draw. The key
// holds everything a realization reads: the LOGFONT, its device size, antialiasing, the screen's
// resolution, the face mapped to and the file, index and date of the face matched.
void AppendHex(std::string* s, const void* data, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < n; ++i) {
    BYTE b = static_cast<const BYTE*>(data)[i];
    *s += kDigits[b >> 4];
    *s += kDigits[b & 15];
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string MetricsKey(const DC* dc, const LOGFONT& lf, const std::string& family, const Match& m) {
  int h, w;
  DeviceSize(dc, lf, &h, &w);
  std::string key;
  AppendHex(&key, &lf, sizeof lf);
  key += Fmt("|%d|%d|%d|%d|", h, w, Antialiased(dc, lf), G().dpi);
  return key + family + "|" + m.file + "|" + std::to_string(m.index) + "|" + FontRecord::FileDate(m.file);
}

std::string WriteMetrics(const RealFont& f) {
  std::string s;
  AppendHex(&s, &f.tm, sizeof f.tm);
  s += Fmt(" %d %d %d %d %a %a", f.em, f.underlinePos, f.underlineThick, f.strikePos, f.xscale, f.yscale);
  for (int a : f.advance) s += Fmt(" %d", a);
  for (unsigned long g : f.glyph) s += Fmt(" %lu", g);
  return s + " .";
}

bool ReadMetrics(const std::string& s, RealFont* f) {
  const char* p = s.c_str();
  if (s.size() < 2 * sizeof f->tm) return false;
  auto* tm = reinterpret_cast<BYTE*>(&f->tm);
  for (size_t i = 0; i < sizeof f->tm; ++i) {
    int hi = HexDigit(p[2 * i]), lo = HexDigit(p[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    tm[i] = BYTE(hi << 4 | lo);
  }
  p += 2 * sizeof f->tm;
  char* end = nullptr;
  auto number = [&](long* out) {
    if (*p != ' ') return false;
    *out = std::strtol(p + 1, &end, 10);
    if (end == p + 1) return false;
    p = end;
    return true;
  };
  auto real = [&](double* out) {
    if (*p != ' ') return false;
    *out = std::strtod(p + 1, &end);
    if (end == p + 1) return false;
    p = end;
    return true;
  };
  long v[4];
  for (long& x : v)
    if (!number(&x)) return false;
  f->em = int(v[0]);
  f->underlinePos = int(v[1]);
  f->underlineThick = int(v[2]);
  f->strikePos = int(v[3]);
  if (!real(&f->xscale) || !real(&f->yscale)) return false;
  for (int& a : f->advance) {
    long x;
    if (!number(&x)) return false;
    a = int(x);
  }
  for (unsigned long& g : f->glyph) {
    long x;
    if (!number(&x) || x < 0) return false;
    g = (unsigned long)x;
  }
  return std::strcmp(p, " .") == 0;
}

std::unique_ptr<RealFont> RealizeFace(const DC* dc, const LOGFONT& lf, const std::string& family, const Match& m);

std::unique_ptr<RealFont> RealizeInstalled(const DC* dc, const LOGFONT& lf) {
  std::string family = MapFace(lf);
  int weight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
  Match m = FindFont(family, weight, lf.lfItalic != 0);
  if (m.file.empty()) return RealizeFixed(dc, lf);
  FontRecord& r = Record();
  const std::string key = r.Known() ? MetricsKey(dc, lf, family, m) : std::string();
  if (const std::string* kept = key.empty() ? nullptr : r.FindMetrics(key)) {
    auto f = std::make_unique<RealFont>();
    if (ReadMetrics(*kept, f.get())) {
      f->family = m.family;
      f->face = lf.lfFaceName[0] ? lf.lfFaceName : m.family;
      f->escapement = lf.lfEscapement;
      f->antialias = Antialiased(dc, lf);
      f->faceFile = m.file;
      f->faceIndex = m.index;
      return f;
    }
  }
  std::unique_ptr<RealFont> f = RealizeFace(dc, lf, family, m);
  if (f && !key.empty()) {
    r.PutMetrics(key, WriteMetrics(*f));
    r.Save();
  }
  return f ? std::move(f) : RealizeFixed(dc, lf);
}

// A realization with FreeType.
std::unique_ptr<RealFont> RealizeFace(const DC* dc, const LOGFONT& lf, const std::string& family, const Match& m) {
  FT_Face face = MeasuringFace(m.file, m.index);
  if (!face) return nullptr;

  auto f = std::make_unique<RealFont>();
  FillCommon(f.get(), lf);
  f->family = m.family;
  f->face = lf.lfFaceName[0] ? lf.lfFaceName : m.family;

  const double upem = face->units_per_EM ? face->units_per_EM : 1000;
  double winAsc = face->ascender, winDesc = -face->descender, lineGap = 0;
  double hheaSpan = face->ascender - face->descender;
  double avgWidth = 0;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
    if (os2->usWinAscent + os2->usWinDescent > 0) {
      winAsc = os2->usWinAscent;
      winDesc = os2->usWinDescent;
    }
    avgWidth = os2->xAvgCharWidth;
  }
  if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA))) {
    lineGap = hhea->Line_Gap;
    hheaSpan = hhea->Ascender - hhea->Descender;
  }
  int h, w;
  DeviceSize(dc, lf, &h, &w);
  double em;
  if (lf.lfHeight < 0) em = h;
  else if (lf.lfHeight > 0) em = h * upem / (winAsc + winDesc);
  else em = 16 * upem / (winAsc + winDesc);
  // Glyphs are rasterised whole: bound the size so an absurd height cannot exhaust memory.
  em = std::clamp(em, 1.0, 4096.0);
  TEXTMETRIC& tm = f->tm;
  // The descent covers the glyphs below the baseline: a part row is a whole row, or antialiased
  // descenders would reach under the cell and a line drawn last would lose them (the ascent,
  // rounded, already holds the letters above it). A cell height asked for is the height answered.
  tm.tmAscent = int16_t(Round(winAsc * em / upem));
  tm.tmDescent = int16_t(lf.lfHeight > 0 ? PlxMax(0, h - tm.tmAscent) : int(std::ceil(winDesc * em / upem - 1e-6)));
  tm.tmHeight = int16_t(tm.tmAscent + tm.tmDescent);
  f->em = Round(em);
  tm.tmInternalLeading = int16_t(PlxMax(0, tm.tmHeight - f->em));
  tm.tmExternalLeading = int16_t(PlxMax(0, Round((lineGap - ((winAsc + winDesc) - hheaSpan)) * em / upem)));

  // Glyphs: bytes decode by the character set. A symbol face takes the symbol encoding through
  // its Unicode map where it has those characters; else the byte indexes the face's own symbol
  // map (at 0xF000 + byte or at the byte, as symbol faces lay them out).
  const bool symbol = lf.lfCharSet == SYMBOL_CHARSET || family == "Standard Symbols PS";
  for (int b = 0; b < 256; ++b)
    f->glyph[b] = FT_Get_Char_Index(face, symbol ? DecodeSymbol(BYTE(b)) : DecodeByte(tm.tmCharSet, BYTE(b)));
  if (symbol) {
    for (FT_Encoding e : {FT_ENCODING_UNICODE, FT_ENCODING_MS_SYMBOL, FT_ENCODING_ADOBE_CUSTOM}) {
      if (FT_Select_Charmap(face, e) != 0) continue;
      for (int b = 0x20; b < 256; ++b) {
        if (f->glyph[b]) continue;
        f->glyph[b] = FT_Get_Char_Index(face, FT_ULong(0xF000 + b));
        if (!f->glyph[b]) f->glyph[b] = FT_Get_Char_Index(face, FT_ULong(b));
      }
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  }

  double xscale = em;
  if (w && avgWidth > 0) xscale = std::clamp(w * upem / avgWidth, 1.0, 4096.0);
  bool aa = Antialiased(dc, lf);
  // The advances are those the scaled font reports, found with FreeType alone. Light hinting
  // (what antialiased text is drawn with) keeps each glyph's linear advance: it comes from the
  // face's metrics table, rounded as the scaled font rounds it, with no glyph loaded. Text drawn
  // without antialiasing is hinted for monochrome, which moves advances: the glyph is loaded as
  // cairo loads it and its hinted advance taken. The size is the one cairo sets, set first.
  const bool sized = FT_Set_Char_Size(face, FT_F26Dot6(xscale * 64.0 + .5), FT_F26Dot6(em * 64.0 + .5), 0, 0) == 0;
  if (sized) {
    for (int b = 0; b < 256; ++b) {
      if (aa) {
        FT_Fixed adv = 0;
        if (FT_Get_Advance(face, FT_UInt(f->glyph[b]), FT_LOAD_TARGET_LIGHT, &adv) != 0) adv = 0;
        f->advance[b] = int((((adv + 512) >> 10) + 32) >> 6);
      } else {
        const bool loaded = FT_Load_Glyph(face, FT_UInt(f->glyph[b]), FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) == 0;
        f->advance[b] = loaded ? Round(face->glyph->metrics.horiAdvance / 64.0) : 0;
      }
    }
  }

  f->faceFile = m.file;
  f->faceIndex = m.index;
  f->xscale = xscale;
  f->yscale = em;
  f->antialias = aa;

  int maxW = 0;
  cairo_scaled_font_t* scaled = sized ? nullptr : f->Scaled();
  for (int b = 0; b < 256; ++b) {
    if (!sized) {
      cairo_glyph_t g{f->glyph[b], 0, 0};
      cairo_text_extents_t ext;
      cairo_scaled_font_glyph_extents(scaled, &g, 1, &ext);
      f->advance[b] = Round(ext.x_advance);
    }
    if (b >= 0x20) maxW = std::max(maxW, f->advance[b]);
  }
  bool fixedPitch = FT_IS_FIXED_WIDTH(face);
  tm.tmAveCharWidth = int16_t(avgWidth > 0 ? Round(avgWidth * xscale / upem) : f->advance[size_t('x')]);
  tm.tmMaxCharWidth = int16_t(maxW);
  int fam = lf.lfPitchAndFamily & 0xF0;
  if (!fam) fam = fixedPitch ? FF_MODERN : (family.find("Serif") != std::string::npos ? FF_ROMAN : FF_SWISS);
  tm.tmPitchAndFamily = BYTE(fam | TMPF_TRUETYPE | TMPF_VECTOR | (fixedPitch ? 0 : TMPF_FIXED_PITCH));
  if (symbol) tm.tmCharSet = SYMBOL_CHARSET;
  f->underlineThick = PlxMax(1, Round(face->underline_thickness * em / upem));
  f->underlinePos = PlxMax(1, Round(-face->underline_position * em / upem));
  f->strikePos = Round(tm.tmAscent * 0.3);
  if (symbol) SettleMeasuringFace(m.file, m.index);
  return f;
}

std::map<std::string, std::unique_ptr<RealFont>>& Cache() {
  static auto* c = new std::map<std::string, std::unique_ptr<RealFont>>();
  return *c;
}

}  // namespace

RealFont::~RealFont() {
  if (scaled_) cairo_scaled_font_destroy(scaled_);
}

cairo_scaled_font_t* RealFont::Scaled() {
  if (scaled_) return scaled_;
  cairo_font_face_t* cf = faceFile.empty() ? nullptr : DrawingFace(faceFile, faceIndex);
  if (!cf) {
    faceFile.clear();
    return nullptr;
  }
  cairo_matrix_t fm, ctm;
  cairo_matrix_init_scale(&fm, xscale, yscale);
  cairo_matrix_init_identity(&ctm);
  cairo_font_options_t* opt = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_ON);
  cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_antialias(opt, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  scaled_ = cairo_scaled_font_create(cf, &fm, &ctm, opt);
  cairo_font_options_destroy(opt);
  return scaled_;
}

std::string MapFace(const LOGFONT& lf) {
  char face[LF_FACESIZE + 1] = {};
  std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
  if (!face[0]) return FamilyByPitch(lf);
  for (const Alias& a : kAliases)
    if (strcasecmp(face, a.name) == 0) return a.family;
  // An installed family is used as it is; an unknown name falls back on pitch and family.
  for (const std::string& fam : InstalledFamilies())
    if (strcasecmp(fam.c_str(), face) == 0) return fam;
  return FamilyByPitch(lf);
}

std::vector<std::string> InstalledFamilies() {
  static std::vector<std::string> families = [] {
    FontRecord& r = Record();
    if (const std::vector<std::string>* known = r.Families()) return *known;
    std::vector<std::string> out;
    FcPattern* pat = FcPatternCreate();
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(nullptr, pat, os);
    if (set) {
      for (int i = 0; i < set->nfont; ++i) {
        FcChar8* fam = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &fam) == FcResultMatch)
          out.emplace_back(reinterpret_cast<char*>(fam));
      }
      FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    if (r.Known()) {
      r.SetFamilies(out);
      r.Save();
    }
    return out;
  }();
  return families;
}

RealFont* Realize(DC* dc) {
  Font* font = Get<Font>(dc->s.font, OBJ_FONT);
  if (!font) font = Get<Font>(G().stock[SYSTEM_FONT], OBJ_FONT);
  return RealizeLogFont(dc, font->lf);
}

RealFont* RealizeLogFont(DC* dc, const LOGFONT& lf) {
  int h, w;
  DeviceSize(dc, lf, &h, &w);
  bool fixed = G().fixedFonts;
  std::string key(reinterpret_cast<const char*>(&lf), sizeof lf);
  key += Fmt("|%d|%d|%d|%d|%d", h, w, fixed, Antialiased(dc, lf), G().dpi);
  auto& cache = Cache();
  auto it = cache.find(key);
  if (it != cache.end()) return it->second.get();
  if (cache.size() > 512) cache.clear();
  auto f = fixed ? RealizeFixed(dc, lf) : RealizeInstalled(dc, lf);
  RealFont* raw = f.get();
  cache.emplace(key, std::move(f));
  return raw;
}

}  // namespace plx::gdi

using namespace plx::gdi;

PLXAPI void PlxSetFixedMetricFonts(BOOL on) { G().fixedFonts = on != FALSE; }
PLXAPI void PlxSetTextAntialias(BOOL on) { G().textAntialias = on != FALSE; }
