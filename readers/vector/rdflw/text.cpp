// Text blocks: a framed text with markup ("<Level2>", "<+fs=24+fc=3>", "<=" ends a paragraph)
// and a style reference naming the text style of each paragraph level. Bullets go out ahead
// of their paragraph's first text: drawn shapes, replayed bullet symbols or numbers.
//
// A block breaks after every paragraph; the spot holds where the text stands, the window the
// text buffer held and the paragraph state, so a rebuilt chunk reads the window again and goes
// on from there.
#include <algorithm>
#include <cstring>
#include <string>

#include "rdflw.h"

namespace flw {
namespace {

// Turns one text record into a framed text. TextFirst reads the fixed head, passes over the text
// to reach the style reference behind it, opens the frame and hands over to TextWalk, whose Run
// takes the characters one at a time, collects plain ones into a run and gives markup to Tag.
// State that must outlast a chunk is in the spot; the run buffer is not, so it has to be empty at
// each break. ContinueText refills the window and enters Run again. Whatever seeks away in
// mid-text must put the position back, because the next window is read from there.
const BYTE kHighChars[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xF8, 0xA3, 0xD8, 0xD7, 0x83,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0xAE, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0xC1, 0xC2, 0xC0, 0xA9, 0x2D, 0x2D, 0x2D, 0x2D, 0xA2, 0xA5, 0x2D,
    0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0xE3, 0xC3, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0xA4,
    0xF0, 0xD1, 0xCA, 0xCB, 0xC8, 0x2D, 0xCD, 0xCE, 0xCF, 0x2D, 0x2D, 0x2D, 0x2D, 0xA6, 0xCC, 0x2D,
    0xD3, 0xDF, 0xD4, 0xD2, 0xF5, 0xD5, 0xB5, 0xFE, 0xDE, 0xDA, 0xDB, 0xD9, 0xFD, 0xDD, 0xAF, 0xB4,
    0x2D, 0xB1, 0x2D, 0xBE, 0xB6, 0xA7, 0xF7, 0xB8, 0xB0, 0xA8, 0xB7, 0xB9, 0xB3, 0xB2, 0x2D, 0x2D,
};

// The fixed part of a text block, from its position.
struct TextHead {
  bool rotated = false;
  uint16_t width = 0;
  int16_t angle = 0;
  uint16_t length = 0, styleRef = 0;
  SOVRECT frame{};
  POINTS corner{};
};

// With 32-bit coordinates the second word of each is read and dropped, which keeps the reading in
// step; the result is the first word as a signed 16-bit value.
POINTS TextPoint(RDFLWPROC* p) {
  POINTS pt;
  pt.x = static_cast<int16_t>(CBodyWord(p));
  if (p->spot.coords32) CBodyWord(p);
  pt.y = static_cast<int16_t>(CBodyWord(p));
  if (p->spot.coords32) CBodyWord(p);
  return pt;
}

TextHead ReadHead(RDFLWPROC* p) {
  TextHead h;
  h.rotated = CBodyWord(p) & 1;
  CBodyWord(p);
  CBodyWord(p);
  h.width = CBodyWord(p);
  CBodyWord(p);
  h.angle = static_cast<int16_t>(CBodyWord(p));
  CBody(p);
  h.length = CBodyWord(p);
  h.styleRef = CBodyWord(p);
  POINTS c[4];
  for (POINTS& pt : c) pt = TextPoint(p);
  h.corner = TextPoint(p);
  h.frame.left = h.frame.right = c[0].x;
  h.frame.top = h.frame.bottom = c[0].y;
  for (const POINTS& pt : c) {
    h.frame.left = std::min(h.frame.left, pt.x);
    h.frame.right = std::max(h.frame.right, pt.x);
    h.frame.top = std::max(h.frame.top, pt.y);
    h.frame.bottom = std::min(h.frame.bottom, pt.y);
  }
  // The top is the larger y. Four corners all at y = 500 give no height, and the frame becomes 756
  // to 500.
  if (h.frame.top == h.frame.bottom) h.frame.top = static_cast<int16_t>(h.frame.bottom + 256);
  return h;
}

// Number text as VWATOI reads it.
int16_t Number(const char* s) { return VWATOI(s); }

// The level style map from the style reference: "n....," selects level 0, "n........3," level 2;
// "r" a byte and a number gives the selected level its style.
void StyleReference(RDFLWPROC* p, const std::string& ref) {
  // Traced on "n....,r.1n....x...2,r.2": the comma at 5 selects level 0, r.1 gives it style 1, the
  // second n finds x instead of a comma and reads the 2 nine places on as level 1, which r.2 gives
  // style 2. An r ahead of any n counts for level 0.
  int level = 0;
  size_t i = 0;
  // The digits at `at`; *end just past them.
  auto number = [&](size_t at, size_t* end) {
    // *end is at least i + 1, so the loop moves on even where no digit is found.
    std::string digits;
    while (at < ref.size() && ref[at] >= '0' && ref[at] <= '9') digits += ref[at++];
    *end = std::max(at, i + 1);
    return Number(digits.c_str());
  };
  while (i < ref.size()) {
    const char c = ref[i];
    if (c == 'n' && i + 5 < ref.size()) {
      if (ref[i + 5] == ',') {
        level = 0;
        i += 6;
      } else {
        size_t end;
        level = number(i + 9, &end) - 1;
        i = end;
      }
    } else if (c == 'r') {
      size_t end;
      const int style = number(i + 2, &end);
      // The level comes from the file and can be -1 or far too large; such a style is dropped.
      if (level >= 0 && level < 10) p->spot.levelStyles[level] = static_cast<uint8_t>(style);
      i = end;
    } else {
      ++i;
    }
  }
}

// One attribute, from a tag (inStyle false) or a style record.
void Attribute(RDFLWPROC* p, const char key[2], const char* value, bool inStyle, bool* inlineColour) {
  RDFLWSPOT& s = p->spot;
  const int16_t v = Number(value);
  const auto is = [&](const char* k) { return key[0] == k[0] && key[1] == k[1]; };
  if (is("bu")) {
    if (value[0] == '\\') {
      s.bullet = static_cast<uint16_t>(Number(value + 1));
    } else if (const char* n = std::strchr(value, 'N'); n && n[1] >= '0' && n[1] <= '9') {
      // WingN71 gives 71 - 56 = 15, the same bullet as \15. The first N decides; without a digit
      // right behind it there is no bullet.
      s.bullet = static_cast<uint16_t>(Number(n + 1) - 56);
    } else {
      s.bullet = 0;
    }
  } else if (is("bz")) {
    s.bulletSize = static_cast<uint16_t>(2 * v);
  } else if (is("bc")) {
    s.bulletColour = MapColour(p, uint16_t(v));
  } else if (is("fc")) {
    if (inStyle && inlineColour && *inlineColour) return;
    if (!inStyle && inlineColour) *inlineColour = true;
    s.textColour = MapColour(p, uint16_t(v));
    Attr(p, SOVA_TEXTCOLOR, COLORREF(s.textColour));
  } else if (is("fe")) {
    // Bit 0 is italic, bit 1 underline and 0x20 bold: 33 is 0x21, italic at weight 700. Font keys
    // just set fontDirty, so several in one tag make one font.
    s.font.lfItalic = v & 1;
    s.font.lfUnderline = (v >> 1) & 1;
    s.font.lfWeight = v & 0x20 ? 700 : 400;
    s.fontDirty = 1;
  } else if (is("fn")) {
    std::memset(s.font.lfFaceName, 0, sizeof s.font.lfFaceName);
    // The field was cleared and one byte less than its size is copied, so the name ends in a 0
    // however long the value is.
    std::strncpy(s.font.lfFaceName, value, sizeof s.font.lfFaceName - 1);
    s.fontDirty = 1;
  } else if (is("fs")) {
    s.font.lfHeight = v;
    s.fontDirty = 1;
  } else if (is("ip")) {
    s.ip = v;
  } else if (is("if")) {
    s.ifirst = v;
  } else if (is("pr")) {
    s.pr = v;
  } else if (is("pl")) {
    s.pl = v;
  } else if (is("ll")) {
    s.ll = v;
  } else if (is("qm") && inStyle) {
    s.align = v == 1 ? 2 : v == 2 ? 3 : (v >= 3 && v <= 6) ? 4 : 1;
  }
}

// The style of a level, from the style records after the first FLWREC_STYLES.
void ApplyStyle(RDFLWPROC* p, int level, bool* inlineColour) {
  if (level < 0 || level >= 10 || !p->spot.doc.stylesPos) return;
  const uint16_t wanted = p->spot.levelStyles[level];
  // The caller is in the middle of the text, and the search moves the position, the record state
  // and possibly the ended flag; all three go back at the end, so running out of data here does
  // not end the text.
  const int32_t at = Tell(p);
  const FLWRECSTATE rec = SaveRec(p);
  const uint8_t ended = p->ended;
  Seek(p, p->spot.doc.stylesPos);
  for (unsigned i = 0; i < p->spot.doc.styleCount && !p->ended; ++i) {
    RecordHeader(p);
    const uint16_t type = p->spot.recType, length = p->spot.length;
    const uint16_t number = BodyWord(p);
    if (number != wanted) {
      // A record that is not a style closes the list, so an unknown number leaves the attributes
      // as they were.
      if (type != FLWREC_STYLE) break;
      SkipRecord(p);
      continue;
    }
    std::string text;
    // Starts at 2 because the style number took the first two bytes of the length.
    for (int k = 2; k < length && !p->ended; ++k) text += static_cast<char>(Body(p));
    // A style without qm gets the default alignment; its other missing keys keep their last
    // values.
    p->spot.align = 1;
    // "fs=24,fc=3": two-letter keys, "=", values separated by ",".
    size_t i2 = 0;
    while (i2 < text.size()) {
      const size_t comma = text.find(',', i2);
      const std::string pair = text.substr(i2, comma == std::string::npos ? std::string::npos : comma - i2);
      const size_t eq = pair.find('=');
      if (pair.size() >= 2 && eq != std::string::npos) {
        // A local buffer, not p->scratch: Tag keeps a value there while it calls ApplyStyle.
        char value[FLW_SCRATCH];
        std::strncpy(value, pair.c_str() + eq + 1, FLW_SCRATCH - 1);
        value[FLW_SCRATCH - 1] = 0;
        Attribute(p, pair.c_str(), value, true, inlineColour);
      }
      if (comma == std::string::npos) break;
      i2 = comma + 1;
    }
    break;
  }
  Seek(p, at);
  RestoreRec(p, rec);
  p->ended = ended;
}

class TextWalk {
 public:
  explicit TextWalk(RDFLWPROC* p) : p_(p), s_(p->spot) {}

  // Walks from the spot's text index; true when a paragraph's break filled the chunk.
  bool Run();
  // The window that holds the spot's window offset, read from the spot's window position.
  void LoadWindow();

 private:
  int Next();
  void Flush(bool bullet);
  void Bullet();
  void Symbol(int k);
  void Tag(bool* paraEnd);
  void ParagraphAttributes();
  void Frame(uint16_t id) { Obj(p_, id, nullptr, 0); }

  RDFLWPROC* p_;
  RDFLWSPOT& s_;
};

void TextWalk::LoadWindow() {
  Seek(p_, s_.windowPos);
  RestoreRec(p_, s_.windowRec);
  // The last window can be shorter. Reading it leaves the position just behind it, where Next
  // takes up the following one.
  const int n = std::min<int>(FLW_TEXTWINDOW, s_.textLength - s_.windowOffset);
  for (int i = 0; i < n; ++i) p_->text[i] = static_cast<BYTE>(CBody(p_));
}

// The next character of the text, or -1 at its end.
int TextWalk::Next() {
  if (s_.textIndex >= s_.textLength || p_->ended) return -1;
  if (s_.textIndex >= s_.windowOffset + FLW_TEXTWINDOW) {
    s_.windowOffset = static_cast<uint16_t>(s_.windowOffset + FLW_TEXTWINDOW);
    // Position and record state are noted before the load, which seeks to them, and a resumed
    // chunk needs them again.
    s_.windowPos = Tell(p_);
    s_.windowRec = SaveRec(p_);
    LoadWindow();
  }
  return p_->text[s_.textIndex++ - s_.windowOffset];
}

// bullet forces a waiting bullet out even when the run is empty, as at the end of an empty
// paragraph. Otherwise it waits for the first text, so that tags ahead of it can still change it.
void TextWalk::Flush(bool bullet) {
  uint16_t count;
  std::memcpy(&count, p_->run, 2);
  if (s_.bulletPending && (count || bullet)) {
    s_.bulletPending = 0;
    if (s_.bullet) Bullet();
  }
  if (!count) return;
  Obj(p_, SOVO_FRAMETEXT, p_->run, uint16_t(2 + count));
  count = 0;
  std::memcpy(p_->run, &count, 2);
}

void TextWalk::Symbol(int k) {
  // Replaying the symbol's records overwrites record and object fields of the spot, so the whole
  // spot is copied and put back afterwards, bulletMode included.
  const RDFLWSPOT saved = s_;
  const int32_t at = Tell(p_);
  const uint8_t ended = p_->ended;
  const int32_t end = k + 1 < p_->spot.doc.symbolCount ? p_->spot.doc.symbols[k + 1].pos : -1;
  s_.bulletMode = 1;
  s_.object = 0;
  Seek(p_, p_->spot.doc.symbols[k].pos);
  int nesting = 0;
  while (!p_->ended && Tell(p_) != end) {
    RecordHeader(p_);
    const uint16_t t = s_.recType;
    if (t == FLWREC_PAGE || t == FLWREC_LAYOUT || t == FLWREC_END || t == FLWREC_EOF || t == FLWREC_SYMBOLSEND) break;
    if (t == FLWREC_GROUP) {
      ++nesting;
    } else if (t == FLWREC_GROUPEND) {
      if (nesting == 1) break;
      if (nesting > 0) --nesting;
    }
    if (t == FLWREC_SHAPE || t == FLWREC_ELLIPSE || t == FLWREC_PATH) Object(p_, t);
    else SkipRecord(p_);
  }
  s_ = saved;
  Seek(p_, at);
  p_->ended = ended;
}

void TextWalk::Bullet() {
  const uint16_t b = s_.bullet;
  const int32_t S = s_.bulletSize;
  Attr(p_, SOVA_BRUSH, LOGBRUSH{BS_SOLID, s_.bulletColour, 0});
  Attr(p_, SOVA_PEN, LOGPEN{PS_SOLID, {2, 2}, s_.bulletColour});
  // Codes 23 to 199 name the symbols, 23 the first. One past the table gets the plain box and no
  // drawing.
  const int k = b - 23;
  const bool symbol = b >= 23 && b <= 199 && k < p_->spot.doc.symbolCount;
  if (symbol) {
    const FLWSYMBOL& y = p_->spot.doc.symbols[k];
    BYTE t[2 + 2 * sizeof(SOVTRANSFORM)] = {};
    const uint16_t count = 2;
    std::memcpy(t, &count, 2);
    SOVTRANSFORM e[2] = {};
    // The first transform moves the symbol's lower left corner to 0,0, the second scales it to the
    // bullet size. For bounds 5,10,90,95 and size 60 that is -5,-10 and then 60/85.
    e[0].flags = SOVT_XOFFSET | SOVT_YOFFSET;
    e[0].xOffset = static_cast<int16_t>(-y.xMin);
    e[0].yOffset = static_cast<int16_t>(-y.yMin);
    e[1].flags = SOVT_XSCALE | SOVT_YSCALE;
    // The width serves for both axes, which keeps the proportions, and is 1 when the symbol has
    // none, so no denominator is 0.
    const int16_t span = static_cast<int16_t>(y.xMax - y.xMin ? y.xMax - y.xMin : 1);
    e[1].xFromXNum = e[1].yFromYNum = static_cast<int16_t>(S);
    e[1].xFromXDen = e[1].yFromYDen = span;
    std::memcpy(t + 2, e, sizeof e);
    Attr(p_, SOVA_TRANSFORM, t, uint16_t(sizeof t));
    Obj(p_, SOVO_FRAMEBOX, SOVRECT{y.xMin, y.yMax, int16_t(y.xMax + (y.xMax - y.xMin) / 3), y.yMin});
  } else {
    Obj(p_, SOVO_FRAMEBOX, SOVRECT{0, int16_t(S), int16_t(S + S / 3), 0});
  }
  // Multiplies before dividing: at size 40, 3/8 is 120 / 8 = 15.
  const auto P = [&](int32_t num, int32_t den) { return int16_t(S * num / den); };
  const auto poly = [&](std::initializer_list<POINTS> pts) { Polygon(p_, pts.begin(), int(pts.size())); };
  const auto line = [&](POINTS a, POINTS c) { Obj(p_, SOVO_LINE, SOVLINE{a, c}); };
  const int16_t s = int16_t(S), z = 0;
  switch (b) {
    case 1: case 3: case 6: poly({{z, P(3, 4)}, {P(1, 2), P(1, 2)}, {z, P(1, 4)}}); break;
    case 2: case 4: poly({{P(1, 2), s}, {s, P(1, 2)}, {P(1, 2), z}, {z, P(1, 2)}}); break;
    case 5: case 14: Obj(p_, SOVO_RECTANGLE, SOVRECT{P(1, 8), P(7, 8), P(7, 8), P(1, 8)}); break;
    case 7:
      line({P(1, 2), z}, {P(1, 2), s});
      line({z, P(1, 2)}, {s, P(1, 2)});
      break;
    case 8:
      poly({{P(1, 2), s}, {P(2, 3), P(2, 3)}, {s, P(2, 3)}, {P(3, 4), P(1, 3)}, {P(5, 6), z}, {P(1, 2), P(1, 4)},
            {P(1, 6), z}, {P(1, 4), P(1, 3)}, {z, P(2, 3)}, {P(1, 3), P(2, 3)}});
      break;
    case 9:
      line({z, z}, {s, s});
      line({s, z}, {z, s});
      break;
    case 10:
      line({z, P(3, 8)}, {P(3, 8), z});
      poly({{z, P(3, 8)}, {P(3, 8), z}, {s, s}, {P(3, 4), s}, {P(3, 8), P(1, 8)}, {P(1, 8), P(1, 2)}});
      break;
    case 11:
      poly({{z, P(5, 8)}, {P(2, 3), P(5, 8)}, {P(2, 3), P(3, 4)}, {s, P(1, 2)}, {P(2, 3), P(1, 4)}, {P(2, 3), P(3, 8)},
            {z, P(3, 8)}});
      break;
    case 12: Obj(p_, SOVO_RECTANGLE, SOVRECT{z, P(2, 3), s, P(1, 3)}); break;
    case 13: Obj(p_, SOVO_RECTANGLE, SOVRECT{z, z, s, s}); break;
    case 15: Obj(p_, SOVO_ELLIPSE, SOVRECT{z, z, s, s}); break;
    case 16: case 17: case 18: case 19: case 20: case 21: case 22:
      Obj(p_, SOVO_ELLIPSE, SOVRECT{P(3, 4), P(1, 4), z, s});
      break;
    default:
      if (symbol) {
        Symbol(k);
      } else if (b > 200) {
        // Counters hold the paragraphs already finished at a level, so the first one has n = 0.
        // The level is clamped to the four counters.
        const unsigned n = s_.counters[std::min<int>(std::max<int>(s_.level, 0), 3)];
        char text[8];
        int len = 0;
        if (b == 217) {
          text[len++] = static_cast<char>('1' + n);
        } else if (b == 218) {
          // The 14th paragraph has n = 13: m = 14 sends X, leaves 4 and adds IV.
          unsigned m = n + 1;
          if (m >= 10) {
            text[len++] = 'X';
            m -= 10;
          }
          static const char* const kRoman[10] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
          for (const char* r = kRoman[m % 10]; *r; ++r) text[len++] = *r;
        } else if (b == 219) {
          text[len++] = static_cast<char>('A' + n);
        } else if (b == 220) {
          text[len++] = static_cast<char>('a' + n);
        }
        text[len++] = '.';
        SOVTEXT head{{0, 0}, 26, uint16_t(len)};
        std::memcpy(p_->item, &head, sizeof head);
        std::memcpy(p_->item + sizeof head, text, len);
        Obj(p_, SOVO_TEXT, p_->item, uint16_t(sizeof head + len));
      }
      break;
  }
  Frame(SOVO_FRAMENEXTLINE);
  // Without this the paragraph's text would be moved and scaled like the symbol.
  if (symbol) {
    BYTE t[2 + sizeof(SOVTRANSFORM)] = {};
    t[0] = 1;
    t[2] = SOVT_IDENTITY;
    Attr(p_, SOVA_TRANSFORM, t, uint16_t(sizeof t));
  }
}

void TextWalk::ParagraphAttributes() {
  const int16_t S = static_cast<int16_t>(s_.bulletSize);
  // With a bullet the second indent clears its box: first indent 10 and size 60 give 10 + 60 + 20
  // = 90, and ip is not used.
  const int16_t other = s_.bullet ? int16_t(s_.ifirst + S + S / 3) : s_.ip;
  Attr(p_, SOVA_FRAMEINDENTS, SOVFRAMEINDENTS{s_.ifirst, other, s_.pr});
  Attr(p_, SOVA_FRAMEALIGN, uint16_t(s_.align));
  Attr(p_, SOVA_FRAMESPACING, SOVFRAMESPACING{uint16_t(s_.ll), uint16_t(s_.pl + s_.ll)});
}

// Inside a tag, after its "<".
void TextWalk::Tag(bool* paraEnd) {
  bool styled = false, inlineColour = false;
  int c = Next();
  for (;;) {
    if (c < 0) return;
    if (c == 'L') {
      char word[4];
      int i = 0;
      for (; i < 4; ++i) {
        const int d = Next();
        if (d < 0) return;
        word[i] = static_cast<char>(d);
      }
      const int digit = Next();
      // Level7 changes nothing: its characters are consumed and the pending level stays.
      if (std::memcmp(word, "evel", 4) == 0 && digit >= '1' && digit <= '4') {
        s_.pendingLevel = static_cast<int16_t>(digit - '1');
        for (int k = s_.pendingLevel + 1; k < 4; ++k) s_.counters[k] = 0;
        ApplyStyle(p_, s_.pendingLevel, &inlineColour);
        styled = true;
      }
      c = Next();
    } else if (c == '+') {
      char key[2];
      const int k0 = Next(), k1 = Next();
      if (k1 < 0) return;
      key[0] = static_cast<char>(k0);
      key[1] = static_cast<char>(k1);
      do c = Next();
      while (c >= 0 && c != '=');
      char* value = p_->scratch;
      int n = 0;
      for (c = Next(); c >= 0 && c != '+' && c != '>'; c = Next())
        if (n < FLW_SCRATCH - 1) value[n++] = static_cast<char>(c);
      value[n] = 0;
      // The style goes first so that the tag's own attributes override it. It is the pending
      // level's, as s_.level changes only at the closing bracket.
      if (!styled) {
        ApplyStyle(p_, s_.pendingLevel, &inlineColour);
        styled = true;
      }
      Attribute(p_, key, value, false, &inlineColour);
    } else if (c == '=') {
      *paraEnd = true;
      return;
    } else if (c == '>') {
      if (s_.pendingLevel != s_.level) {
        for (int k = s_.pendingLevel + 1; k < 4; ++k) s_.counters[k] = 0;
        s_.level = s_.pendingLevel;
      }
      if (!styled) ApplyStyle(p_, s_.level, &inlineColour);
      if (s_.fontDirty) {
        LOGFONT f = s_.font;
        f.lfHeight = static_cast<int16_t>(-f.lfHeight);
        Attr(p_, SOVA_FONT, f);
        s_.fontDirty = 0;
      }
      uint16_t count;
      std::memcpy(&count, p_->run, 2);
      // These attributes hold for a whole paragraph, so they go out only ahead of its first
      // character.
      if (s_.paraStart && count == 0) ParagraphAttributes();
      return;
    } else if (c == '-') {
      return;
    } else {
      if (c == '<') s_.pendingLevel = 0;
      c = Next();
    }
  }
}

bool TextWalk::Run() {
  for (;;) {
    const int c = Next();
    if (c < 0) break;
    if (c == '<') {
      // What was collected goes out before the tag changes font or colour. The bullet stays
      // pending, as the tag may set it.
      Flush(false);
      bool paraEnd = false;
      Tag(&paraEnd);
      if (paraEnd) {
        Flush(true);
        Frame(SOVO_FRAMEPARAEND);
        // Counted after the bullet went out, so the number shown is this paragraph's own.
        if (s_.bullet > 200 && s_.level >= 0 && s_.level < 4) ++s_.counters[s_.level];
        // Set before the break, so that the saved spot already describes the next paragraph.
        s_.paraStart = 1;
        s_.bulletPending = 1;
        if (Group(p_)) return true;
      }
      continue;
    }
    uint16_t count;
    std::memcpy(&count, p_->run, 2);
    // 0x81 takes entry 1 of the table, 0xFC.
    p_->run[2 + count++] = c >= 128 ? kHighChars[c - 128] : static_cast<BYTE>(c);
    std::memcpy(p_->run, &count, 2);
    s_.paraStart = 0;
    if (count == FLW_MAXRUN) Flush(false);
  }
  // Passes the rest of the record, style reference included, so the closing break is taken at the
  // next record.
  SkipRecord(p_);
  Flush(true);
  Frame(SOVO_FRAMEPARAEND);
  s_.object = 0;
  Frame(SOVO_ENDFRAME);
  if (s_.rotatedGroup) {
    Frame(SOVO_ENDGROUP);
    s_.rotatedGroup = 0;
  }
  return Group(p_);
}

}  // namespace

bool TextFirst(RDFLWPROC* p) {
  RDFLWSPOT& s = p->spot;
  s.textPos = Tell(p);
  TextHead h = ReadHead(p);
  s.textLength = h.length;
  s.textIndex = s.windowOffset = 0;
  s.windowPos = Tell(p);
  s.windowRec = SaveRec(p);
  // The style reference follows the text.
  std::memset(s.levelStyles, 0, sizeof s.levelStyles);
  // Read byte by byte, not sought over, because a long text can go on in continuation records.
  for (unsigned i = 0; i < h.length && !p->ended; ++i) CBody(p);
  std::string ref;
  for (unsigned i = 0; i < h.styleRef && !p->ended; ++i) ref += static_cast<char>(CBody(p));
  StyleReference(p, ref);
  if (h.rotated) {
    BYTE g[sizeof(SOVBEGINGROUP) + sizeof(SOVTRANSFORM)] = {};
    const SOVBEGINGROUP head{12, h.frame, 1};
    SOVTRANSFORM t{};
    t.flags = SOVT_ROTATE;
    t.refX = static_cast<int16_t>((h.frame.left + h.frame.right) / 2);
    t.refY = static_cast<int16_t>((h.frame.top + h.frame.bottom) / 2);
    t.angle = h.angle;
    std::memcpy(g, &head, sizeof head);
    std::memcpy(g + sizeof head, &t, sizeof t);
    Obj(p, SOVO_BEGINGROUP, g, uint16_t(sizeof g));
    s.rotatedGroup = 1;
  }
  TextWalk walk(p);
  walk.LoadWindow();
  s.level = s.pendingLevel = 0;
  std::memset(s.counters, 0, sizeof s.counters);
  s.fontDirty = 1;
  // The level 0 style comes before the frame, since a frame without width is sized by its font
  // height and alignment.
  ApplyStyle(p, 0, nullptr);
  if (h.frame.left == h.frame.right) {
    const int32_t grow = 8 * int32_t(s.font.lfHeight < 0 ? -s.font.lfHeight : s.font.lfHeight);
    if (s.align == SOFA_CENTER) {
      const int32_t wanted = h.frame.left - grow;
      const bool clipped = wanted < p->spot.doc.left;
      h.frame.left = static_cast<int16_t>(clipped ? p->spot.doc.left : wanted);
      // Keeps the centre when the left side is cut off: a centre of 100 with height 24 wants 100 -
      // 192 = -92; at a drawing edge of 0 the frame is 0 to 200.
      h.frame.right = static_cast<int16_t>(clipped ? 2 * h.frame.right - h.frame.left : h.frame.right + grow);
    } else {
      h.frame.right = p->spot.doc.right;
    }
  }
  if (s.boxOn) Obj(p, SOVO_RECTANGLE, h.frame);
  SOVBEGINFRAME frame{h.frame, WORD(h.rotated ? SOFR_FIT : 0), h.width, 0, {0, 0}};
  if (h.rotated) {
    frame.angle = h.angle;
    frame.corner = h.corner;
  }
  Obj(p, SOVO_BEGINFRAME, frame);
  s.paraStart = 1;
  s.bulletPending = 1;
  std::memset(p->run, 0, 2);
  // Marks the block as open, so a break inside Run can be taken up by ContinueText.
  s.object = FLWREC_TEXT;
  return walk.Run();
}

bool ContinueText(RDFLWPROC* p) {
  RDFLWSPOT& s = p->spot;
  const FLWRECSTATE rec = SaveRec(p);
  const int32_t at = Tell(p);
  TextWalk walk(p);
  walk.LoadWindow();
  RestoreRec(p, rec);
  Seek(p, at);
  // Nothing is lost here: Run breaks after Flush(true), when the run is empty.
  std::memset(p->run, 0, 2);
  (void)s;
  return walk.Run();
}

}  // namespace flw
