// rdpgl: HP-GL and HP-GL/2 plotter files, one vector section in plotter units (1016 to the
// inch, y upward). The file is a stream of two-letter commands with numeric parameters; each
// command that draws ends a group, the restart point of a rebuilt chunk.
//
// Commands change the plotter for everything after them (relative mode, pens, fonts, P1 and P2,
// terminator), so the whole plotter state lives in the spot and is current at every group end.
// Coordinates too large for the items' 16 bits are divided for the whole plot: the section's
// set-up reads the file once without sending anything to find the divisor.
#include <chunker.h>
#include <fileid.h>
#include <frame.h>
#include <vector.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "../vectoremit.h"
#include "rdpgl.h"

namespace {

const VWFORMATENTRY kFormats[] = {{FIID_HPGL, VWKIND_VECTOR, "HP Plotter Graphic Language"}};

// Run takes this byte as the start of a printer-language switch, even where the second letter of a
// command was due.
constexpr int kEsc = 27;
// The negative value cannot collide with a byte of 0 to 255, which lets Unget test c >= 0 to tell
// a byte from the end of the file.
constexpr int kEndOfFile = -1;
// Numbers are cut to this magnitude (their hundredths still fit 32 bits).
constexpr int64_t kLargest = 20000000;

// COLORREF keeps red in the low byte, so 0x000000FF is red. The pens run white, black, red, green,
// yellow, blue, magenta, cyan, grey. Pen 0 is white, the colour an SP without a number selects.
const COLORREF kDefaultPens[9] = {0x00FFFFFF, 0x00000000, 0x000000FF, 0x0000FF00, 0x0000FFFF,
                                  0x00FF0000, 0x00FF00FF, 0x00FFFF00, 0x00808080};

const SOVBEGINPOINTS kListHead{SOPT_RELPOLYLINE, 0};

// Values beyond the range stick at the nearest limit instead of wrapping: 40000 becomes 32767.
int16_t Clamp16(int64_t v) { return static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

// Packs the two letters into one integer so that Command can switch on them: 'P','A' gives 0x5041.
// The casts to uint8_t keep a byte above 127 from spreading its sign bits over the first letter.
constexpr uint16_t Cmd(char a, char b) { return static_cast<uint16_t>(uint8_t(a) << 8 | uint8_t(b)); }

// A number of the parameter list: its integer part and its value in hundredths.
struct Number {
  // False when no digit was read. The two values are then 0, so a caller that gives a missing
  // number the meaning of zero can use them unchecked.
  bool found = false;
  int32_t whole = 0;
  // The number times 100 with further decimals cut off: 12.345 has 12 in whole and 1234 here. It
  // carries the sign even when whole is 0, as for -0.5, which gives 0 and -50.
  int32_t hundredths = 0;
};

// Interprets the commands for one call of the reader. The object holds only pointers and
// references: what must outlast the call is written through s_ into the spot, and the point and
// label buffers belong to the RDPGLPROC. The same code serves the measuring pass, where the output
// helpers send nothing.
class Plotter {
 public:
  // s_ refers to the spot itself, not to a copy, so a change made by a command is already in place
  // when the next group end goes out.
  explicit Plotter(RDPGLPROC* p) : p_(p), s_(p->spot), f_(&p->frame), vx_(&p->frame.stream) {}

  // Reads commands until the end of the file (true: the end break went out) or until a group
  // end asks the reader to return (false).
  bool Run();
  // The section's look at the first 100 bytes: an IP or PS there gives the image box.
  void ScanForBox();
  // Changes the stored state only and sends nothing. A caller that needs the output to follow has
  // to send the attribute itself, as DF does for relative mode.
  void DefaultState();

 private:
  // ---- Input ----
  int Get() { return VxGetByte(vx_); }
  // The end of the file is not a byte and is not put back; the next Get is left to meet it again.
  void Unget(int c) {
    if (c >= 0) VxUngetByte(vx_);
  }
  // Also steps over one ',' or ';' after the number. A command can therefore ask for optional
  // numbers freely: after "PW5;" the next read meets the letter of the following command, puts it
  // back and reports nothing found.
  Number ReadNumber();
  // A coordinate in the plot's 16 bits (divided by the plot's divisor).
  bool Coordinate(int16_t* v);
  // Fails unless both numbers are there. An x without its y has been read by then and is dropped,
  // and pt stays unchanged.
  bool Pair(POINTS* pt) {
    int16_t x, y;
    if (!Coordinate(&x)) return false;
    if (!Coordinate(&y)) return false;
    pt->x = x, pt->y = y;
    return true;
  }
  // Besides dividing, it records the largest magnitude while measuring, so a coordinate that
  // bypasses it does not count towards the divisor.
  int16_t Scaled(int64_t v);
  // Ends because ReadNumber reports nothing found at the first character that cannot belong to a
  // number, such as the next command's letter.
  void SkipNumbers() {
    while (ReadNumber().found) {
    }
  }
  // Skips to c (included) or the end of the file.
  void SkipTo(int c) {
    for (int k = Get(); k != kEndOfFile && k != c; k = Get()) {
    }
  }

  // ---- Output (nothing while measuring) ----
  template <class T>
  void Attr(uint16_t id, const T& data) {
    // The item's size is that of T, so the argument must have exactly the type the item expects.
    // This is why callers cast plain numbers to uint16_t.
    if (!p_->measuring) VwSortn<SORTN_VECTORATTR>(f_, id, uint16_t(sizeof(T)), static_cast<const void*>(&data));
  }
  template <class T>
  void Obj(uint16_t id, const T& data) {
    if (!p_->measuring) VwSortn<SORTN_VECTOROBJECT>(f_, id, uint16_t(sizeof(T)), static_cast<const void*>(&data));
  }
  void ObjBytes(uint16_t id, const void* data, uint16_t n) {
    if (!p_->measuring) VwSortn<SORTN_VECTOROBJECT>(f_, id, n, data);
  }
  void ObjEmpty(uint16_t id) { ObjBytes(id, nullptr, 0); }
  // A group end: true when the reader must return.
  bool GroupEnd() {
    // While measuring this is false without sending a break, so the measuring pass runs to the end
    // of the file in one call. Callers must have emptied the point buffer and updated the spot
    // before they come here, because reading may resume from this point in a new Plotter.
    return !p_->measuring && VwSortn<SORTN_PUTBREAK>(f_, int16_t(SOBREAK_VECTORGROUP), int32_t(0)) == 1;
  }
  // Sends the mode only when it changes. The stored flag must therefore match what was last sent:
  // setting s_.relative directly while the output is in the other mode would suppress the next
  // switch.
  void Relative(bool on) {
    if (s_.relative == uint8_t(on)) return;
    s_.relative = on;
    Attr(SOVA_POINTRELATIVE, uint16_t(on));
  }
  void SendPen() { Attr(SOVA_PEN, s_.pen); }
  void SendBrush() { Attr(SOVA_BRUSH, s_.brush); }
  // The closing edge of a subpolygon is drawn with the pen as it stands: a figure left with the
  // pen up (as plotters write every open curve) stays open when edged; a fill closes it anyway.
  void CloseSubpolygon() {
    // With the pen up nothing is sent, and PM goes on to the next subpolygon or to the end of the
    // path.
    if (s_.penDown) ObjEmpty(SOVO_CLOSEFIGURE);
  }
  // The mask keeps the index at 0 or 1: entry 0 is the font SD defines and SS selects, entry 1 the
  // one for AD and SA.
  LOGFONT& Font() { return s_.fonts[s_.currentFont & 1]; }
  void SendFont() { Attr(SOVA_FONT, Font()); }
  void Transform(const SOVTRANSFORM* entries, uint16_t n);
  // The value-initialised entry has zeros in its other fields, so callers can turn it into a scale
  // or rotation by setting only the flags and fields they need.
  static SOVTRANSFORM Identity() {
    SOVTRANSFORM t{};
    t.flags = SOVT_IDENTITY;
    return t;
  }

  // ---- Commands ----
  bool Command(uint16_t cmd);  // false: return now
  // With resume true it continues a list whose beginning went out before the last group end.
  bool PointList(bool resume);
  bool Flush(bool more);
  bool Encoded();
  int64_t EncodedValue();
  bool Label();
  void FontDefinition(LOGFONT* font);
  void PenColour(int pen, const Number* rgb);
  // A number outside the pens set by NP, or outside the table, gets the colour of pen 1.
  COLORREF Pen(int n) const {
    return n >= 0 && n < s_.pens && n < RDPGL_PENS ? s_.penColours[n] : s_.penColours[1];
  }
  void FillType();
  void LineType();
  void Scaling();
  void InputP1P2(bool percent);
  void Rotate();

  RDPGLPROC* p_;
  RDPGLSPOT& s_;
  const VWPROCFRAME* f_;
  VXBUFFER* vx_;
};

// ---- Numbers ----

Number Plotter::ReadNumber() {
  // Leading blanks and commas are skipped but a ';' is not, so an empty parameter list ends there.
  Number n;
  int c = Get();
  while (c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n') c = Get();
  // A sign counts only before the first digit or point, so "10-20" reads as 10 and then -20
  // without a separator.
  bool negative = false, point = false, any = false;
  int fraction = 0;
  int64_t whole = 0, hundredths = 0;
  for (;; c = Get()) {
    if (c >= '0' && c <= '9') {
      any = true;
      if (!point) {
        // Digits beyond this bound are read but no longer added, which keeps the 64-bit value from
        // overflowing. The result is cut to kLargest below anyway.
        if (whole < 100000000000LL) whole = whole * 10 + (c - '0');
      } else if (fraction < 2) {
        hundredths = hundredths * 10 + (c - '0');
        ++fraction;
      }
    } else if (c == '-' && !any && !point && !negative) {
      negative = true;
    } else if (c == '+' && !any && !point && !negative) {
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // Without a digit only the character that stopped the scan goes back; separators passed before
  // it stay consumed.
  if (!any) {
    Unget(c);
    return n;
  }
  while (fraction++ < 2) hundredths *= 10;
  while (c == ' ' || c == '\t' || c == '\r' || c == '\n') c = Get();
  // Exactly one separator is taken. Any other character, such as the first letter of the next
  // command or the sign of the next number, goes back.
  if (c != ',' && c != ';') Unget(c);
  if (whole > kLargest) whole = kLargest;
  n.found = true;
  n.whole = static_cast<int32_t>(negative ? -whole : whole);
  // The sign is applied to the whole sum, so -1.25 gives -125 and not -75.
  n.hundredths = static_cast<int32_t>(negative ? -(whole * 100 + hundredths) : whole * 100 + hundredths);
  return n;
}

int16_t Plotter::Scaled(int64_t v) {
  // The shift is 0 during this pass, so the magnitudes noted are those of the file, before the
  // clamp below.
  if (p_->measuring) {
    const int64_t m = v < 0 ? -v : v;
    if (m > p_->largest) p_->largest = m;
  }
  // The shift rounds downward for negative values too: with a shift of 1, 5 becomes 2 and -5
  // becomes -3. The whole plot uses the same shift, so its proportions hold.
  v >>= p_->shift;
  if (v > 32767) v = 32767;
  if (v < -32768) v = -32768;
  return static_cast<int16_t>(v);
}

bool Plotter::Coordinate(int16_t* v) {
  Number n = ReadNumber();
  // On failure *v is left as it was; callers must not use it.
  if (!n.found) return false;
  *v = Scaled(n.whole);
  return true;
}

void Plotter::Transform(const SOVTRANSFORM* entries, uint16_t n) {
  if (p_->measuring) return;
  // Room for the count and at most two entries, which is the most a caller passes.
  BYTE data[2 + 2 * sizeof(SOVTRANSFORM)];
  // The 16-bit count goes first and the entries follow directly, copied as bytes because the
  // entries start at offset 2 of a plain byte array.
  std::memcpy(data, &n, 2);
  std::memcpy(data + 2, entries, n * sizeof(SOVTRANSFORM));
  VwSortn<SORTN_VECTORATTR>(f_, uint16_t(SOVA_TRANSFORM), uint16_t(2 + n * sizeof(SOVTRANSFORM)),
                            static_cast<const void*>(data));
}

// Numerator and denominator halved together until both fit the entry's 16 bits.
void Ratio(int32_t num, int32_t den, int16_t* outNum, int16_t* outDen) {
  while (num > 32000 || num < -32000 || den > 32000 || den < -32000) num /= 2, den /= 2;
  *outNum = static_cast<int16_t>(num);
  *outDen = static_cast<int16_t>(den);
}

// ---- State ----

void Plotter::DefaultState() {
  // Position, pen up or down, P1 and P2, fonts and the pen colours are left alone;
  // PglStreamSection relies on this when it calls here after ScanForBox has set the corners.
  s_.relative = 0;
  s_.terminator = 3;
  s_.pens = 9;
  s_.transparentData = 1;
  s_.transparency = 0;
  s_.pen.lopnStyle = PS_SOLID;
  s_.pen.lopnWidth = POINTS{10, 10};
  s_.brush.lbStyle = BS_SOLID;
}

void ResetPlotter(RDPGLPROC* p) {
  RDPGLSPOT& s = p->spot;
  // Clears the resume flags as well (pending, inEncoded, fontSent), so the next Run starts at a
  // command and sends the font.
  std::memset(&s, 0, sizeof s);
  // The default corner is divided like the plot's coordinates, so ResetPlotter has to run again
  // once the shift is known. With a shift of 2 it is 10500 >> 2 = 2625.
  s.p2x = s.p2y = static_cast<int16_t>(int64_t(10500) >> p->shift);
  // colourRange holds a minimum and a maximum for red, green and blue in turn. The odd entries are
  // the maxima; the minima stay 0 from the memset.
  for (int i = 0; i < 3; ++i) s.colourRange[2 * i + 1] = 255;
  for (int i = 0; i < 9; ++i) s.penColours[i] = kDefaultPens[i];
  s.pen = LOGPEN{PS_SOLID, {10, 10}, 0};
  s.brush = LOGBRUSH{BS_SOLID, 0, 0};
  for (LOGFONT& f : s.fonts) {
    std::memset(&f, 0, sizeof f);
    f.lfWidth = 110;
    f.lfWeight = 400;
  }
  s.labelAlign = 8;
  s.terminator = 3;
  s.pens = 9;
  s.transparentData = 1;
  const int16_t side = static_cast<int16_t>(int64_t(10500) >> p->shift);
  // The bounds are in the order left, top, right, bottom. As y grows upward, the top is the larger
  // value and the bottom is 0.
  p->header = CHVECTORHEADER{sizeof(CHVECTORHEADER), {0, side, side, 0}, 1016, 1016, CHVF_RGB | CHVF_FLIPY,
                             0x00FFFFFF};
}

void Plotter::ScanForBox() {
  VXSEEK(vx_, 0, 0);
  int c = Get();
  // The position is tested only before a new letter pair, so an IP that begins within the first
  // 100 bytes is read whole even if its numbers run past them.
  while (c != kEndOfFile && VXTELL(vx_) <= 100) {
    if (c < 'A' || c > 'Z') {
      c = Get();
      continue;
    }
    const int d = Get();
    if (c == 'I' && d == 'P') {
      Number n[4];
      for (Number& k : n) k = ReadNumber();
      // Finding the fourth number means the three before it were found too, since a failed read
      // puts its character back and the next read fails on it again.
      if (n[3].found) {
        s_.p1x = Scaled(n[0].whole), s_.p1y = Scaled(n[1].whole);
        s_.p2x = Scaled(n[2].whole), s_.p2y = Scaled(n[3].whole);
        // P1 gives left and bottom, P2 right and top, hence the indexes 0, 3 and 2, 1.
        p_->header.bounds[0] = s_.p1x, p_->header.bounds[3] = s_.p1y;
        p_->header.bounds[2] = s_.p2x, p_->header.bounds[1] = s_.p2y;
        // The box already accounts for these corners. The flag makes InputP1P2 send no scale when
        // Run reads this same IP again from the start of the file.
        s_.scalingPoints = 1;
        break;
      }
    } else if (c == 'P' && d == 'S') {
      Number a = ReadNumber(), b = ReadNumber();
      if (b.found) {
        p_->header.bounds[2] = Scaled(a.whole);
        p_->header.bounds[1] = Scaled(b.whole);
        break;
      }
    }
    // The second character becomes the first of the next pair, so a command that starts at an odd
    // place is still found.
    c = d;
  }
  // Back to the start, because the commands looked at here must still be carried out by Run.
  VXSEEK(vx_, 0, 0);
}

// ---- Point lists ----

// Sends the buffered points; with more to come, ends a group there (the list stays pending).
bool Plotter::Flush(bool more) {
  // Only the points in use are sent, and the buffer is empty afterwards. That matters because it
  // is not part of the spot: points still waiting at a group end would be lost.
  if (p_->count) ObjBytes(SOVO_POINTS, p_->points, uint16_t(p_->count * sizeof(POINTS)));
  p_->count = 0;
  if (!more) return true;
  // Set before the group end so that it is part of the restart state; Run sees it and goes on with
  // the list.
  s_.pending = 1;
  return !GroupEnd();
}

// PA, PR, PD and PU pairs. With the pen down they go out as a point list from the current
// point, cut into groups of 128 points; with the pen up only the move to where they end.
bool Plotter::PointList(bool resume) {
  POINTS pt;
  // A resumed list counts as begun: its opening item is not sent again, but its end still is, even
  // if no further pair follows.
  bool any = resume;
  int32_t sumX = 0, sumY = 0;
  POINTS last{0, 0};
  while (Pair(&pt)) {
    // Pen-up pairs are folded into one move, so there is nothing to cut and no group end inside
    // the loop.
    if (!s_.penDown) {
      sumX += pt.x, sumY += pt.y;
      last = pt;
      any = true;
      continue;
    }
    // The list is opened at the first pair, so a PD without coordinates only lowers the pen and
    // sends nothing.
    if (!any) ObjBytes(SOVO_BEGINPOINTS, &kListHead, sizeof kListHead);
    any = true;
    p_->points[p_->count++] = pt;
    if (p_->count == RDPGL_MAXPOINTS && !Flush(true)) return false;
  }
  if (!any) return true;
  // The pen cannot change inside a list, so a resumed list, which was begun with the pen down,
  // comes through this branch.
  if (s_.penDown) {
    Flush(false);
    ObjEmpty(SOVO_ENDPOINTS);
    s_.pending = 0;
  } else {
    // Relative moves add up.
    if (s_.relative) last = POINTS{Clamp16(sumX), Clamp16(sumY)};
    Obj(SOVO_MOVETO, last);
  }
  return !GroupEnd();
}

// ---- Encoded polylines (PE) ----

// A number of PE data: base-64 digits (base 32 in seven-bit mode), least significant first,
// the last one from the terminating range; the lowest bit of the value is the sign.
int64_t Plotter::EncodedValue() {
  int64_t value = 0;
  int bits = 0;
  for (;;) {
    const int c = Get();
    if (c == kEndOfFile) break;
    int digit = -1;
    bool last = false;
    // In seven-bit mode 63 to 94 are inner digits and 95 to 126 closing ones. Otherwise the
    // closing digits are 191 to 254. Example: the bytes 71 and 194 give the digits 8 and 3, so 8 +
    // 3 * 64 = 200, and halving away the sign bit leaves 100.
    if (s_.encoded7Bit) {
      if (c >= 63 && c <= 94) digit = c - 63;
      else if (c >= 95 && c <= 126) digit = c - 95, last = true;
    } else {
      if (c >= 63 && c <= 126) digit = c - 63;
      else if (c >= 191 && c <= 254) digit = c - 191, last = true;
    }
    if (digit < 0) {
      // A flag or the end of the data cuts the number; anything else in it is ignored.
      if (c == ';' || c == ':' || c == '<' || c == '>' || c == '=' || c == '7') {
        Unget(c);
        break;
      }
      continue;
    }
    // Higher digits are dropped but still read up to the closing one, so an overlong number
    // neither overflows the value nor leaves digits behind for the next one.
    if (bits < 48) value |= int64_t(digit) << bits;
    bits += s_.encoded7Bit ? 5 : 6;
    if (last) break;
  }
  // As large as the number reader's numbers at most.
  const int64_t magnitude = std::min<int64_t>(value >> 1, kLargest);
  return value & 1 ? -magnitude : magnitude;
}

bool Plotter::Encoded() {
  // On a resumed call the flags, fraction and outer mode in the spot are still valid and must not
  // be reset, since the data goes on where it stopped.
  if (!s_.inEncoded) {
    s_.inEncoded = 1;
    s_.encodedFraction = 0;
    s_.encoded7Bit = 0;
    // PE switches the relative mode by itself, so the mode the other commands had is kept and put
    // back at the end. It lives in the spot because the data may span several reads.
    s_.encodedOuter = s_.relative;
    s_.pending = 0;
  }
  // Sends what is buffered and ends the open list, if there is one. It must run before a pen
  // change or a move, so that neither lands between the points of a list.
  auto closeList = [&] {
    if (!s_.pending) return;
    Flush(false);
    ObjEmpty(SOVO_ENDPOINTS);
    s_.pending = 0;
  };
  // Both flags hold for the next pair only; without '=' a pair is relative.
  bool penUp = false, absolute = false;
  for (;;) {
    const int c = Get();
    if (c == kEndOfFile || c == ';') break;
    if (c == ':') {
      closeList();
      const int64_t pen = EncodedValue();
      // A number that does not fit the byte selects pen 1 instead of being cut to its low bits.
      s_.pePen = static_cast<uint8_t>(pen < 0 || pen > 255 ? 1 : pen);
      s_.currentPen = s_.pePen;
      s_.pen.lopnColor = s_.brush.lbColor = Pen(s_.pePen);
      SendPen();
      continue;
    }
    if (c == '<') { penUp = true; continue; }
    if (c == '=') { absolute = true; continue; }
    // Stays in force until the end of this PE; from here on numbers have five bits per digit.
    if (c == '7') { s_.encoded7Bit = 1; continue; }
    if (c == '>') {
      const int64_t bits = EncodedValue();
      // The number of binary places in the coordinates that follow, kept between 0 and 26 so that
      // the divisor below is sensible.
      s_.encodedFraction = static_cast<uint8_t>(bits < 0 ? 0 : bits > 26 ? 26 : bits);
      continue;
    }
    const bool digit = s_.encoded7Bit ? c >= 63 && c <= 126 : (c >= 63 && c <= 126) || (c >= 191 && c <= 254);
    if (!digit) continue;
    // This byte is the first digit of x, so it goes back for EncodedValue to read.
    Unget(c);
    int64_t x = EncodedValue(), y = EncodedValue();
    // With 3 fraction bits an x of 80 is 80 / 8 = 10 plotter units. The division comes before
    // Scaled, so the measuring pass sees plotter units and not the enlarged numbers.
    if (s_.encodedFraction) x /= int64_t(1) << s_.encodedFraction, y /= int64_t(1) << s_.encodedFraction;
    const POINTS pt{Scaled(x), Scaled(y)};
    // One list has one mode. A pair of the other mode ends the list, and a new one is opened below
    // with the mode switched first.
    if (penUp || (s_.pending && s_.listRelative != uint8_t(!absolute))) closeList();
    if (penUp) {
      Relative(!absolute);
      Obj(SOVO_MOVETO, pt);
    } else {
      if (!s_.pending) {
        Relative(!absolute);
        s_.listRelative = !absolute;
        ObjBytes(SOVO_BEGINPOINTS, &kListHead, sizeof kListHead);
        s_.pending = 1;
      }
      p_->points[p_->count++] = pt;
      // The point is stored and the list marked pending before returning, and the pair is fully
      // read, so the resumed call starts cleanly at the next character.
      if (p_->count == RDPGL_MAXPOINTS && !Flush(true)) return false;
    }
    penUp = absolute = false;
  }
  closeList();
  // Cleared before the group end; otherwise a restart there would take the following commands for
  // encoded data.
  s_.inEncoded = 0;
  Relative(s_.encodedOuter);
  return !GroupEnd();
}

// ---- Labels and fonts ----

// LB: the text up to the terminator (or the end of the file); what the buffer cannot hold is
// read and dropped. The current point moves past the text.
bool Plotter::Label() {
  // The text is collected behind room for its header, which can be filled in only once the length
  // is known. Both then go out as one item.
  BYTE* text = p_->label + sizeof(SOVTEXTHERE);
  uint16_t count = 0;
  for (;;) {
    const int c = Get();
    // The terminator is consumed and not stored. Letters in the text cannot reach Run as commands,
    // because even text that does not fit is read up to here.
    if (c == kEndOfFile || c == s_.terminator) break;
    if (count < RDPGL_MAXLABEL) text[count++] = static_cast<BYTE>(c);
  }
  const SOVTEXTHERE head{s_.labelAlign, count};
  std::memcpy(p_->label, &head, sizeof head);
  ObjBytes(SOVO_TEXTHERE, p_->label, uint16_t(sizeof head + count));
  const bool was = s_.relative;
  Relative(true);
  // The width is an estimate from the average character width: 5 characters at 110 units move 550
  // to the right. The mode switch around it makes this an offset and then restores the plot's own
  // mode.
  Obj(SOVO_MOVETO, POINTS{Clamp16(int64_t(s_.fonts[0].lfWidth) * count), 0});
  Relative(was);
  return !GroupEnd();
}

// AD and SD: pairs of kind and value.
void Plotter::FontDefinition(LOGFONT* font) {
  for (;;) {
    const Number kind = ReadNumber();
    if (!kind.found) break;
    // The value is read before the kind is looked at, so an unknown kind is skipped together with
    // its value and the pairs stay in step.
    const Number v = ReadNumber();
    if (!v.found) break;
    switch (kind.whole) {
      case 1: font->lfCharSet = 0; break;
      case 2: font->lfPitchAndFamily = static_cast<BYTE>((font->lfPitchAndFamily & ~3) | (v.whole == 1 ? 2 : 1)); break;
      case 3:
        // Characters per inch become a width in plotter units: a pitch of 10 is 1000 hundredths,
        // and 101600 / 1000 = 101. Zero and negative pitches leave the width alone, which also
        // avoids dividing by zero.
        if (v.hundredths > 0) font->lfWidth = Clamp16(101600LL / v.hundredths);
        break;
      case 4:
        // Points, in plotter units.
        if (v.hundredths > 0) font->lfHeight = Clamp16(int64_t(v.hundredths) * 1016 / 7200);
        break;
      case 5: font->lfItalic = v.whole != 0; break;
      // The range -7 to 7 maps to weights of 50 to 750, with 0 as the normal 400; values outside
      // it count as normal.
      case 6: font->lfWeight = static_cast<int16_t>(v.whole >= -7 && v.whole <= 7 ? 400 + 50 * v.whole : 400); break;
      default: break;
    }
  }
  // A definition of the font not in use is only stored; SA or SS sends it when it is selected.
  if (font == &Font()) SendFont();
}

// ---- Pens and brushes ----

void Plotter::PenColour(int pen, const Number* rgb) {
  if (pen < 0 || pen >= s_.pens || pen >= RDPGL_PENS) return;
  // Without components the pen returns to its default colour; pens beyond the nine defaults become
  // black.
  COLORREF c = pen < 9 ? kDefaultPens[pen] : 0;
  if (rgb) {
    BYTE v[3];
    for (int i = 0; i < 3; ++i) {
      // (c - min) * 255 / (max - min), in hundredths, clamped; a range of nothing is black or full.
      const int64_t lo = int64_t(s_.colourRange[2 * i]) * 100, hi = int64_t(s_.colourRange[2 * i + 1]) * 100;
      const int64_t x = rgb[i].hundredths;
      // With a range of 0 to 100, a component of 50 gives 5000 * 255 / 10000 = 127. A reversed
      // range works as well, since both differences change sign.
      int64_t k = hi == lo ? (x >= hi ? 255 : 0) : (x - lo) * 255 / (hi - lo);
      v[i] = static_cast<BYTE>(k < 0 ? 0 : k > 255 ? 255 : k);
    }
    c = RGB(v[0], v[1], v[2]);
  }
  s_.penColours[pen] = c;
  // Only the pen in use is sent; other pens wait in the table until they are selected. The brush
  // takes the colour too and goes out with the next SendBrush.
  if (pen == s_.currentPen) {
    s_.pen.lopnColor = s_.brush.lbColor = c;
    SendPen();
  }
}

void Plotter::FillType() {
  const Number type = ReadNumber();
  if (!type.found) {
    s_.brush.lbStyle = BS_SOLID;
    return;
  }
  ReadNumber();  // spacing
  const Number angleN = ReadNumber();
  const int a = angleN.found ? angleN.whole : 0;
  switch (type.whole) {
    case 1:
    case 2: s_.brush.lbStyle = BS_SOLID; break;
    case 3:
      s_.brush.lbStyle = BS_HATCHED;
      // The hatch numbers follow GDI: 0 horizontal, 1 vertical, 2 and 3 the diagonals, 4 the cross
      // and 5 the diagonal cross. Angles between the axes collapse to a diagonal, so 30 and 60
      // look the same.
      if (a == 0 || a == 180 || a == -180) s_.brush.lbHatch = 0;
      else if (a >= 1 && a <= 89) s_.brush.lbHatch = 2;
      else if (a == 90 || a == 270 || a == -90) s_.brush.lbHatch = 1;
      else if (a >= 91 && a <= 179) s_.brush.lbHatch = 3;
      else s_.brush.lbHatch = 0;
      break;
    case 4:
      s_.brush.lbStyle = BS_HATCHED;
      s_.brush.lbHatch = a == 0 || a == 90 ? 4 : 5;
      break;
    case 10:
    case 11:
      s_.brush.lbStyle = BS_HATCHED;
      s_.brush.lbHatch = 4;
      break;
    default: break;
  }
  SendBrush();
}

void Plotter::LineType() {
  const Number n = ReadNumber();
  if (!n.found) {
    s_.pen.lopnStyle = PS_SOLID;
  } else {
    // The sign of the pattern number is ignored. The style is also kept in lineStyle, so that LT99
    // can bring back the last pattern after a plain LT has made the line solid.
    switch (std::abs(n.whole)) {
      case 0: case 1: s_.pen.lopnStyle = s_.lineStyle = PS_DOT; break;
      case 2: case 3: case 5: case 6: s_.pen.lopnStyle = s_.lineStyle = PS_DASH; break;
      case 4: case 8: s_.pen.lopnStyle = s_.lineStyle = PS_DASHDOT; break;
      case 7: s_.pen.lopnStyle = s_.lineStyle = PS_DASHDOTDOT; break;
      case 99: s_.pen.lopnStyle = s_.lineStyle; break;
      default: break;
    }
  }
  SendPen();
}

// ---- Scaling ----

void Plotter::InputP1P2(bool percent) {
  Number n[4];
  for (Number& k : n) {
    k = ReadNumber();
    if (!k.found) break;
  }
  if (!n[0].found || !n[1].found) {
    s_.p1x = s_.p1y = 0;
    return;
  }
  // The extents of the old corners are taken before anything changes: percentages are measured
  // against them, and the scale below is old extent to new extent.
  const int32_t ex = s_.p2x - s_.p1x, ey = s_.p2y - s_.p1y;
  auto at = [&](const Number& v, int32_t extent) {
    // 50 percent is 5000 hundredths, so an extent of 10500 gives 10500 * 5000 / 10000 = 5250. The
    // extent is already divided by the plot's divisor, so only the plain coordinates go through
    // Scaled.
    return percent ? Clamp16(int64_t(extent) * v.hundredths / 10000) : Scaled(v.whole);
  };
  const int16_t x1 = at(n[0], ex), y1 = at(n[1], ey);
  const bool both = n[2].found && n[3].found;
  int16_t x2 = s_.p2x, y2 = s_.p2y;
  if (both) x2 = at(n[2], ex), y2 = at(n[3], ey);
  if (p_->measuring && both) {
    // The extents must fit as well as the corners.
    const int64_t wide = std::abs(int64_t(n[2].whole) - n[0].whole), high = std::abs(int64_t(n[3].whole) - n[1].whole);
    // Corners at -30000 and 30000 fit 16 bits each, but their distance of 60000 does not;
    // recording it raises the shift to 1.
    if (!percent) p_->largest = std::max(p_->largest, std::max(wide, high));
  }
  s_.p1x = x1, s_.p1y = y1;
  // With two numbers only P1 moves and no transform is sent.
  if (!both) return;
  s_.p2x = x2, s_.p2y = y2;
  SOVTRANSFORM t[2] = {Identity(), {}};
  if (percent) {
    t[0].flags = SOVT_XSCALE | SOVT_YSCALE;
    Ratio(x2 - x1, 8636, &t[0].xFromXNum, &t[0].xFromXDen);
    Ratio(y2 - y1, 11176, &t[0].yFromYNum, &t[0].yFromYDen);
    Transform(t, 1);
    return;
  }
  // This is the IP that ScanForBox already used for the image box. The flag is cleared so that a
  // later IP does scale.
  if (s_.scalingPoints) {
    s_.scalingPoints = 0;
    return;
  }
  t[1].flags = SOVT_XSCALE | SOVT_YSCALE;
  Ratio(ex, x2 - x1, &t[1].xFromXNum, &t[1].xFromXDen);
  Ratio(ey, y2 - y1, &t[1].yFromYNum, &t[1].yFromYDen);
  Transform(t, 2);
}

// SC: user units onto P1 and P2: xmin goes to P1x, xmax to P2x.
void Plotter::Scaling() {
  // The order is xmin, xmax, ymin, ymax, so x uses entries 0 and 1 and y entries 2 and 3. They
  // pass through Coordinate and are divided like the points they describe.
  int16_t b[4];
  int k = 0;
  while (k < 4 && Coordinate(&b[k])) ++k;
  SOVTRANSFORM t[2] = {Identity(), {}};
  // An SC without its four numbers ends user scaling: the identity goes out alone.
  if (k < 4) {
    Transform(t, 1);
    return;
  }
  t[1].flags = SOVT_XOFFSET | SOVT_YOFFSET | SOVT_XSCALE | SOVT_YSCALE;
  t[1].refX = b[0];
  t[1].refY = b[2];
  // The offset takes the reference point (xmin, ymin) to P1, and the scale works from that point.
  // With P1x 0, P2x 10500 and SC 50,150, the offset is -50 and the scale 10500 / 100.
  t[1].xOffset = Clamp16(int32_t(s_.p1x) - b[0]);
  t[1].yOffset = Clamp16(int32_t(s_.p1y) - b[2]);
  Ratio(s_.p2x - s_.p1x, int32_t(b[1]) - b[0], &t[1].xFromXNum, &t[1].xFromXDen);
  Ratio(s_.p2y - s_.p1y, int32_t(b[3]) - b[2], &t[1].yFromYNum, &t[1].yFromYDen);
  Transform(t, 2);
}

void Plotter::Rotate() {
  const Number n = ReadNumber();
  SOVTRANSFORM t = Identity();
  const int16_t ex = Clamp16(int32_t(s_.p2x) - s_.p1x), ey = Clamp16(int32_t(s_.p2y) - s_.p1y);
  const int angle = n.found ? n.whole : 0;
  // Only quarter turns are carried out; any other angle, or none, leaves the identity and so
  // undoes an earlier rotation.
  if (angle == 90 || angle == 180 || angle == 270) {
    t.flags = SOVT_ROTATE | SOVT_XOFFSET | SOVT_YOFFSET;
    // Angles go out in tenths of a degree, so 90 becomes 900.
    t.angle = static_cast<int16_t>(angle * 10);
    // The turn swings the plot off its own quadrant, so it is shifted by the extents: in x at 90,
    // in both directions at 180, in y at 270.
    t.xOffset = angle == 270 ? 0 : ex;
    t.yOffset = angle == 90 ? 0 : ey;
  }
  Transform(&t, 1);
}

// ---- Commands ----

bool Plotter::Command(uint16_t cmd) {
  // Emits with the relative mode switched for this item only.
  auto relativeFor = [&](bool on, auto&& emit) {
    const bool was = s_.relative;
    Relative(on);
    emit();
    Relative(was);
  };
  switch (cmd) {
    case Cmd('A', 'A'):
    case Cmd('A', 'R'): {
      SOVARCSWEEP a;
      if (!Pair(&a.centre)) return true;
      const Number sweep = ReadNumber();
      // Hundredths of a degree divided by 10 are the tenths the item takes: 90 degrees is 9000
      // hundredths and goes out as 900.
      a.sweep = Clamp16(sweep.hundredths / 10);
      relativeFor(cmd == Cmd('A', 'R'), [&] { Obj(SOVO_ARCSWEEP, a); });
      return !GroupEnd();
    }
    case Cmd('A', 'T'):
    case Cmd('R', 'T'): {
      SOVLINE l;
      if (!Pair(&l.a) || !Pair(&l.b)) return true;
      // Only two points are carried, as the arc starts at the current point.
      relativeFor(cmd == Cmd('R', 'T'), [&] { Obj(SOVO_ARC3POINTS, l); });
      return !GroupEnd();
    }
    case Cmd('A', 'D'): FontDefinition(&s_.fonts[1]); return true;
    case Cmd('S', 'D'): FontDefinition(&s_.fonts[0]); return true;
    case Cmd('B', 'P'):
      for (;;) {
        const Number kind = ReadNumber();
        if (!kind.found) break;
        // Kind 1 takes a quoted string instead of a number. It has to be skipped as text, or
        // capital letters in it would be run as commands.
        if (kind.whole == 1) {
          int c = Get();
          while (c == ' ') c = Get();
          if (c == '"') {
            SkipTo('"');
            c = Get();
            if (c != ',') Unget(c);
          } else {
            Unget(c);
          }
        } else if (!ReadNumber().found) {
          break;
        }
      }
      return true;
    case Cmd('C', 'F'): SkipNumbers(); return true;  // character fill: labels are drawn as text
    case Cmd('C', 'I'): {
      int16_t r;
      if (!Coordinate(&r)) return true;
      Obj(SOVO_ELLIPSEHERE, SOVRADII{r, r});
      return !GroupEnd();
    }
    case Cmd('C', 'P'): {
      const Number spaces = ReadNumber(), lines = ReadNumber();
      const LOGFONT& font = Font();
      // Without parameters the move is one line down. With them it is in character cells: 2.5
      // spaces at a width of 110 give 110 * 250 / 100 = 275, and a missing line count gives 0.
      POINTS by{0, Clamp16(-int64_t(font.lfHeight))};
      if (spaces.found) {
        by.x = Clamp16(int64_t(font.lfWidth) * spaces.hundredths / 100);
        by.y = Clamp16(int64_t(font.lfHeight) * lines.hundredths / 100);
      }
      relativeFor(true, [&] { Obj(SOVO_MOVETO, by); });
      return true;
    }
    case Cmd('C', 'R'): {
      Number n[6];
      int k = 0;
      while (k < 6 && (n[k] = ReadNumber()).found) ++k;
      // The range changes only when six numbers are present; otherwise it returns to 0 to 255 for
      // the three components.
      for (int i = 0; i < 6; ++i) s_.colourRange[i] = k == 6 ? Clamp16(n[i].whole) : int16_t(i % 2 ? 255 : 0);
      return true;
    }
    case Cmd('D', 'F'):
      // Has to come before DefaultState, which clears the stored flag without sending anything. In
      // the other order the output would stay in relative mode.
      Relative(false);
      DefaultState();
      return true;
    case Cmd('D', 'R'): {
      const Number run = ReadNumber(), rise = ReadNumber();
      const int sx = run.hundredths > 0 ? 1 : run.hundredths < 0 ? -1 : 0;
      const int sy = rise.hundredths > 0 ? 1 : rise.hundredths < 0 ? -1 : 0;
      // Indexed by the signs of run and rise, in tenths of a degree. Only the signs matter, so the
      // direction snaps to steps of 45 degrees: DR 1,0 gives 0, DR 0,1 gives 900, and DR 1,0.1
      // gives 450.
      static const int16_t kAngles[3][3] = {{2250, 1800, 1350}, {2700, 0, 900}, {3150, 0, 450}};
      Font().lfEscapement = Font().lfOrientation = kAngles[sx + 1][sy + 1];
      SendFont();
      return true;
    }
    case Cmd('D', 'T'): {
      // Read as a raw byte, directly after the command, because the terminator may be a character
      // that ReadNumber would skip. A ';' here means no parameter and restores the default of 3.
      const int c = Get();
      if (c == kEndOfFile) return true;
      if (c == ';') {
        s_.terminator = 3;
        return true;
      }
      s_.terminator = static_cast<uint8_t>(c);
      const int d = Get();
      // A second parameter after the comma is skipped and has no effect.
      if (d == ',') SkipTo(';');
      else if (d != ';') Unget(d);
      return true;
    }
    case Cmd('D', 'V'): {
      const Number n = ReadNumber();
      const int v = n.found ? n.whole : 0;
      Font().lfEscapement = static_cast<int16_t>(v == 1 ? 2700 : v == 2 ? 1800 : v == 3 ? 900 : 0);
      SendFont();
      return true;
    }
    case Cmd('E', 'A'):
    case Cmd('E', 'R'):
    case Cmd('R', 'A'):
    case Cmd('R', 'R'): {
      POINTS to;
      if (!Pair(&to)) return true;
      const bool edge = cmd == Cmd('E', 'A') || cmd == Cmd('E', 'R');
      // The style stays in the brush after the command; FP turns a hollow brush solid again before
      // it fills.
      s_.brush.lbStyle = edge ? BS_HOLLOW : BS_SOLID;
      SendBrush();
      relativeFor(cmd == Cmd('E', 'R') || cmd == Cmd('R', 'R'), [&] { Obj(SOVO_RECTANGLETO, to); });
      return !GroupEnd();
    }
    case Cmd('E', 'P'):
    case Cmd('F', 'P'):
      if (cmd == Cmd('F', 'P')) {
        if (s_.brush.lbStyle == BS_HOLLOW) s_.brush.lbStyle = BS_SOLID;
        SendBrush();
      }
      // A polygon exists only after PM2 has ended its path. Without one there is nothing to draw.
      if (!s_.polygonKept) return true;
      Obj(SOVO_DRAWPATH, uint16_t(cmd == Cmd('F', 'P') ? SODP_FILL : SODP_FRAME));
      return !GroupEnd();
    case Cmd('E', 'S'): {
      const Number n = ReadNumber();
      // The spacing is a fraction of the character width: 0.5 at a width of 110 gives 50 * 110 /
      // 100 = 55 units.
      Attr(SOVA_TEXTCHAREXTRA, uint16_t(Clamp16(int64_t(n.hundredths) * s_.fonts[0].lfWidth / 100)));
      return true;
    }
    case Cmd('E', 'W'):
    case Cmd('W', 'G'): {
      int16_t r;
      if (!Coordinate(&r)) return true;
      const Number start = ReadNumber(), sweep = ReadNumber();
      s_.brush.lbStyle = cmd == Cmd('E', 'W') ? BS_HOLLOW : BS_SOLID;
      SendBrush();
      Obj(SOVO_PIEHERE, SOVPIEHERE{r, r, Clamp16(start.hundredths / 10), Clamp16(sweep.hundredths / 10)});
      return !GroupEnd();
    }
    case Cmd('F', 'T'): FillType(); return true;
    case Cmd('I', 'N'):
      // Relative mode goes off before the move below, since the point 0,0 must be taken as a
      // position and not as an offset.
      Relative(false);
      s_.penDown = 0;
      s_.widthUnit = 1;
      Obj(SOVO_MOVETO, POINTS{0, 0});
      {
        // Drops scaling and rotation set by earlier SC, IP, IR or RO commands.
        const SOVTRANSFORM t = Identity();
        Transform(&t, 1);
      }
      return true;
    case Cmd('I', 'P'): InputP1P2(false); return true;
    case Cmd('I', 'R'): InputP1P2(true); return true;
    case Cmd('I', 'W'): {
      int16_t w[4];
      int k = 0;
      while (k < 4 && Coordinate(&w[k])) ++k;
      // Fewer than four numbers switch clipping off.
      if (k < 4) {
        Attr(SOVA_CLIPMODE, uint16_t(0));
        return true;
      }
      // The file gives the lower left corner and then the upper right; the rectangle wants left,
      // top, right, bottom, hence the order 0, 3, 2, 1.
      const SOVRECT window{w[0], w[3], w[2], w[1]};
      SOVBEGINPATH head{12, {}, 0};
      std::memcpy(head.reserved, &window, sizeof window);
      Obj(SOVO_BEGINPATH, head);
      Obj(SOVO_RECTANGLE, window);
      ObjEmpty(SOVO_ENDPATH);
      // Comes after the path is complete, because the clip mode refers to the path just ended.
      Attr(SOVA_CLIPMODE, uint16_t(SOCM_PATH));
      return !GroupEnd();
    }
    case Cmd('L', 'B'): return Label();
    case Cmd('L', 'O'): {
      const Number n = ReadNumber();
      // Indexed by position minus 3; positions 1 and 2 and anything out of range use 8. Positions
      // 11 to 19 get the values of 1 to 9, so LO15 and LO5 both give 14.
      static const uint16_t kAlign[17] = {0, 14, 14, 6, 10, 10, 2, 8, 8, 8, 0, 14, 14, 6, 10, 10, 2};
      s_.labelAlign = n.found && n.whole >= 3 && n.whole <= 19 ? kAlign[n.whole - 3] : 8;
      return true;
    }
    case Cmd('L', 'T'): LineType(); return true;
    case Cmd('M', 'G'): {
      int c = Get();
      while (c == ' ') c = Get();
      // The message is skipped as text, so that its capital letters are not run as commands.
      if (c == '"') SkipTo('"');
      else if (c != ';' && c != kEndOfFile) SkipTo(';');
      return true;
    }
    case Cmd('N', 'P'): {
      const Number n = ReadNumber();
      // Kept between 1 and the size of the colour table, with 9 for a missing number. Pen 1 falls
      // back safely even when it lies beyond the count, because Pen reads its entry directly.
      s_.pens = static_cast<uint16_t>(!n.found ? 9 : n.whole < 1 ? 1 : n.whole > RDPGL_PENS ? RDPGL_PENS : n.whole);
      return true;
    }
    case Cmd('P', 'A'):
    case Cmd('P', 'R'):
      // The mode outlasts the command, so later PD and PU pairs are read in it too.
      Relative(cmd == Cmd('P', 'R'));
      return PointList(false);
    case Cmd('P', 'C'): {
      const Number pen = ReadNumber();
      if (!pen.found) {
        // PenColour ignores numbers at or above the count set by NP, so only the pens in use
        // return to their defaults.
        for (int i = 0; i < RDPGL_PENS; ++i) PenColour(i, nullptr);
        return true;
      }
      Number rgb[3];
      int k = 0;
      while (k < 3 && (rgb[k] = ReadNumber()).found) ++k;
      PenColour(pen.whole, k == 3 ? rgb : nullptr);
      return true;
    }
    case Cmd('P', 'D'):
      // Set before the pairs are read, since PointList decides by it whether they draw or only
      // move.
      s_.penDown = 1;
      return PointList(false);
    case Cmd('P', 'E'): return Encoded();
    case Cmd('P', 'M'): {
      const Number n = ReadNumber();
      const int mode = n.found ? n.whole : 0;
      // PM0 inside an open polygon is ignored, as are PM1 and PM2 outside one, so the path items
      // stay balanced.
      if (mode == 0 && !s_.polygon) {
        SOVBEGINPATH head{12, {}, 0};
        const SOVRECT box{s_.p1x, s_.p2y, s_.p2x, s_.p1y};
        std::memcpy(head.reserved, &box, sizeof box);
        Obj(SOVO_BEGINPATH, head);
        s_.polygon = 1;
        s_.polygonKept = 0;
      } else if (mode == 1 && s_.polygon) {
        CloseSubpolygon();
      } else if (mode == 2 && s_.polygon) {
        CloseSubpolygon();
        ObjEmpty(SOVO_ENDPATH);
        s_.polygon = 0;
        // Tells EP and FP that a finished path is there. It stays set for several of them, until
        // the next PM0.
        s_.polygonKept = 1;
        return !GroupEnd();
      }
      return true;
    }
    case Cmd('P', 'U'):
      s_.penDown = 0;
      return PointList(false);
    case Cmd('P', 'W'): {
      const Number w = ReadNumber();
      const Number pen = ReadNumber();
      const int16_t width = w.found ? Clamp16(w.whole) : int16_t(10);
      s_.pen.lopnWidth = POINTS{width, width};
      if (pen.found) s_.pen.lopnColor = Pen(pen.whole);
      SendPen();
      return true;
    }
    case Cmd('R', 'O'): Rotate(); return true;
    case Cmd('S', 'A'):
    case Cmd('S', 'S'):
      s_.currentFont = cmd == Cmd('S', 'A');
      SendFont();
      return true;
    case Cmd('S', 'C'): Scaling(); return true;
    case Cmd('S', 'I'): {
      const Number w = ReadNumber(), h = ReadNumber();
      LOGFONT& font = Font();
      if (!w.found) {
        font.lfWidth = 110, font.lfHeight = 0, font.lfEscapement = font.lfOrientation = 0;
      } else {
        font.lfWidth = Clamp16(std::abs(int64_t(w.hundredths)) * 397 / 100);
        // A negative width or height cannot go into the font as such. Its magnitude is used, and
        // the sign becomes a half turn of 1800 tenths in the escapement or the orientation.
        font.lfEscapement = w.hundredths < 0 ? 1800 : 0;
        font.lfHeight = Clamp16(std::abs(int64_t(h.hundredths)) * 397 / 100);
        font.lfOrientation = h.hundredths < 0 ? 1800 : 0;
      }
      SendFont();
      return true;
    }
    case Cmd('S', 'L'): {
      const Number n = ReadNumber();
      Font().lfItalic = n.found && n.hundredths != 0;
      SendFont();
      return true;
    }
    // The symbol character follows directly and may be a capital letter; reading it here keeps Run
    // from taking it for a command.
    case Cmd('S', 'M'): Get(); return true;
    case Cmd('S', 'P'): {
      const Number n = ReadNumber();
      const int pen = n.found ? n.whole : 0;
      // Without a number pen 0 is chosen. A pen out of range becomes pen 1, in step with the
      // colour Pen returns for it, so a later PC for pen 1 changes the line in use.
      s_.currentPen = static_cast<uint16_t>(pen >= 0 && pen < s_.pens && pen < RDPGL_PENS ? pen : 1);
      s_.pen.lopnColor = s_.brush.lbColor = Pen(pen);
      SendPen();
      return true;
    }
    case Cmd('S', 'R'): {
      const Number w = ReadNumber(), h = ReadNumber();
      LOGFONT& font = Font();
      const int64_t ex = std::abs(int32_t(s_.p2x) - s_.p1x), ey = std::abs(int32_t(s_.p2y) - s_.p1y);
      if (!w.found) {
        // The sizes are percentages of the distance between P1 and P2, in hundredths. The default
        // 0.75 percent of 10500 gives 10500 * 75 / 10000 = 78.
        font.lfWidth = Clamp16(ex * 75 / 10000);
        font.lfHeight = Clamp16(ey * 150 / 10000);
      } else {
        font.lfWidth = Clamp16(ex * std::abs(int64_t(w.hundredths)) / 10000);
        font.lfEscapement = w.hundredths < 0 ? 1800 : 0;
        font.lfHeight = Clamp16(ey * std::abs(int64_t(h.hundredths)) / 10000);
        font.lfOrientation = h.hundredths < 0 ? 1800 : 0;
      }
      SendFont();
      return true;
    }
    case Cmd('T', 'D'): {
      const Number n = ReadNumber();
      s_.transparentData = !(n.found && n.whole != 0);
      return true;
    }
    case Cmd('T', 'R'): {
      const Number n = ReadNumber();
      s_.transparency = !n.found || n.whole != 0;
      return true;
    }
    case Cmd('W', 'U'): {
      const Number n = ReadNumber();
      if (n.found) {
        s_.widthUnit = n.whole == 0;
      } else {
        s_.pen.lopnWidth = POINTS{10, 10};
      }
      return true;
    }
    default:
      if ((cmd >> 8) == 'O') return true;  // output commands: nothing
      // An unknown command loses its numbers here, and Run goes on at the next capital letter.
      SkipNumbers();
      return true;
  }
}

bool Plotter::Run() {
  if (!p_->measuring) {
    // Sent at the start of each emitting call; the font goes out here only the first time, and
    // later changes are sent by SendFont.
    Attr(SOVA_BKMODE, uint16_t(TRANSPARENT));
    if (!s_.fontSent) Attr(SOVA_FONT, s_.fonts[0]);
  }
  s_.fontSent = 1;
  // Encoded data is tested first because it uses the pending flag for its own lists; the other
  // order would read its bytes as plain numbers.
  if (s_.inEncoded) {
    if (!Encoded()) return false;
  } else if (s_.pending) {
    if (!PointList(true)) return false;
  }
  for (;;) {
    int c = Get();
    while (c != kEndOfFile && c != kEsc && !(c >= 'A' && c <= 'Z')) c = Get();
    if (c == kEndOfFile) break;
    if (c == kEsc) {
      // A printer-language switch: up to its A or B.
      const int d = Get();
      if (d == '%') {
        for (int k = Get(); k != kEndOfFile && k != 'A' && k != 'B'; k = Get()) {
        }
      } else {
        Unget(d);
      }
      continue;
    }
    const int d = Get();
    // An escape in place of the second letter drops the half command and goes back, so that the
    // language switch is still recognised.
    if (d == kEsc) {
      Unget(d);
      continue;
    }
    if (!Command(Cmd(char(c), char(d < 0 ? 0 : d)))) return false;
  }
  // The measuring pass sends no end break, as it must leave no trace in the output.
  if (!p_->measuring) VwSortn<SORTN_PUTBREAK>(f_, int16_t(SOBREAK_EOF), int32_t(0));
  return true;
}

// ---- Entry points ----

int16_t PglStreamOpen(HFILE, int16_t formatId, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDPGLPROC* p = VwProc<RDPGLPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  if (formatId != FIID_HPGL) return VWERR_NOTMINE;
  VecOpenInfo(info, kFormats[0], VWCHARSET_ANSI);
  // Clears the reader's own part only. The frame behind it holds the open stream and must survive.
  std::memset(p, 0, offsetof(RDPGLPROC, frame));
  ResetPlotter(p);
  return VWERR_OK;
}

int16_t PglStreamSection(HFILE, HPROC proc) {
  RDPGLPROC* p = VwProc<RDPGLPROC>(proc);
  if (!p) return 0;
  // One pass that sends nothing finds how far the plot's coordinates reach.
  p->shift = 0;
  p->largest = 0;
  p->count = 0;
  p->measuring = 1;
  // Runs with the shift at 0, so the default corners, and whatever is computed from them, are
  // undivided while measuring.
  ResetPlotter(p);
  VXSEEK(&p->frame.stream, 0, 0);
  Plotter(p).Run();
  // The loop below needs measuring off and the final largest value. A reach of 100000 gives 50000
  // at a shift of 1 and 25000 at 2, so it stops at 2.
  p->measuring = 0;
  while ((p->largest >> p->shift) > 32767) ++p->shift;
  p->count = 0;
  // Removes what the measuring pass left in the spot and sets the default corners and bounds
  // again, now with the shift applied.
  ResetPlotter(p);
  Plotter plotter(p);
  // Goes after the second reset, which would overwrite the box, and leaves the stream at the start
  // of the file for the first read.
  plotter.ScanForBox();
  plotter.DefaultState();
  // Last, because the header's bounds are final only after ScanForBox.
  VecDeclare(&p->frame, p->header);
  return 0;
}

int16_t PglStreamRead(HFILE, HPROC proc) {
  RDPGLPROC* p = VwProc<RDPGLPROC>(proc);
  if (!p) return 0;
  // The buffer is not part of the restart state. Points left from an earlier call must not be sent
  // with those of this one.
  p->count = 0;
  // The result is not needed here: whether Run stopped at a group end or at the end of the file,
  // the break has already been sent.
  Plotter(p).Run();
  return 0;
}

}  // namespace

// dynamicSize ends where the frame begins, the same span that PglStreamOpen clears.
extern const VWREADERDESC VwReaderDesc = {
    .spotSize = sizeof(RDPGLSPOT),
    .dynamicSize = offsetof(RDPGLPROC, frame),
    .procSize = sizeof(RDPGLPROC),
    .staticSize = 36,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 1,
    .streamOpen = PglStreamOpen,
    .streamSection = PglStreamSection,
    .streamRead = PglStreamRead,
};
