// The section with its font table, and the text: characters, control codes of fixed lengths,
// paragraph ends and the formatting they carry.
#include <cstring>
#include <vector>

#include "rdleg.h"

namespace {

// Bytes a control code occupies, its own byte included.
const uint8_t kCodeLength[32] = {1, 3, 4, 3, 4, 3, 3, 4, 4, 1, 1, 1, 1, 3, 1, 3,
                                 1, 1, 1, 1, 1, 6, 6, 3, 5, 5, 6, 5, 4, 1, 4, 3};

struct AttrBit {
  uint8_t bit;
  uint16_t attr;
};
// PutAttrs sends in this order. Superscript and subscript are absent because their nesting depths,
// not the toggles, decide them.
const AttrBit kAttrs[] = {{LEGA_BOLD, SOATTR_BOLD},
                          {LEGA_ITALIC, SOATTR_ITALIC},
                          {LEGA_STRIKEOUT, SOATTR_STRIKEOUT},
                          {LEGA_UNDERLINE, SOATTR_UNDERLINE},
                          {LEGA_DUNDERLINE, SOATTR_DUNDERLINE}};

uint16_t AttrOf(uint8_t bit) {
  for (const AttrBit& a : kAttrs)
    if (a.bit == bit) return a.attr;
  return 0;
}

// A toggle inverts what the style gives: with bold effective (0x01) and bold toggled (0x01) the
// result is 0, so the text is not bold. The 0x1F keeps LEGA_LOCALALIGN, which shares the toggle
// byte, out of the attributes.
uint8_t Wanted(const LEGPROC* p) {
  return static_cast<uint8_t>((p->spot.effective ^ p->spot.toggles) & 0x1F);
}

void SendOff(LEGPROC* p, uint8_t bit) {
  // The sent bits mirror what the frame was last told, so a call goes out only on a real change
  // and repeated calls cost nothing.
  if ((p->work.sent & bit) && !(Wanted(p) & bit)) {
    LegPut<SORTN_PUTCHARATTR>(p, AttrOf(bit), uint16_t(0));
    p->work.sent &= static_cast<uint8_t>(~bit);
  }
}

void SendOn(LEGPROC* p, uint8_t bit) {
  if (!(p->work.sent & bit) && (Wanted(p) & bit)) {
    LegPut<SORTN_PUTCHARATTR>(p, AttrOf(bit), uint16_t(1));
    p->work.sent |= bit;
  }
}

void SendMatch(LEGPROC* p, uint8_t bit) {
  SendOff(p, bit);
  SendOn(p, bit);
}

// Superscript and subscript follow their depths.
void SendScript(LEGPROC* p, uint8_t bit, uint16_t attr, uint8_t depth, bool on) {
  LEGWORK& w = p->work;
  if (!on && (w.sent & bit) && depth == 0) {
    LegPut<SORTN_PUTCHARATTR>(p, attr, uint16_t(0));
    w.sent &= static_cast<uint8_t>(~bit);
  } else if (on && !(w.sent & bit) && depth > 0) {
    LegPut<SORTN_PUTCHARATTR>(p, attr, uint16_t(1));
    w.sent |= bit;
  }
}

void PutAttrs(LEGPROC* p) {
  // Everything that ends is switched off before anything new is switched on, so a change from
  // single to double underline never has both on at once.
  for (const AttrBit& a : kAttrs) SendOff(p, a.bit);
  SendScript(p, LEGA_SUPER, SOATTR_SUPERSCRIPT, p->spot.superDepth, false);
  SendScript(p, LEGA_SUB, SOATTR_SUBSCRIPT, p->spot.subDepth, false);
  for (const AttrBit& a : kAttrs) SendOn(p, a.bit);
  SendScript(p, LEGA_SUPER, SOATTR_SUPERSCRIPT, p->spot.superDepth, true);
  SendScript(p, LEGA_SUB, SOATTR_SUBSCRIPT, p->spot.subDepth, true);
}

void PutTabs(LEGPROC* p) {
  const LEGSTYLEVALUES& v = p->work.sv;
  LegPut<SORTN_STARTTABSTOPS>(p);
  // An entry of kind 0 is passed over without ending the list; only position -1 or the array's end
  // does that.
  for (int i = 0; i <= LEG_MAXTABS && v.tabPos[i] != -1; ++i) {
    uint8_t kind = v.tabKind[i];
    if (kind == 0) continue;
    // The low half of the kind is the type and the high half the leader: 0x24 gives type 4 with an
    // underscore leader. Types other than 2 to 4 become left tabs, and unknown leaders become
    // none.
    int type = kind & 0x0F, leader = kind >> 4;
    CHTABSTOP t{};
    t.type = static_cast<WORD>(type == 2 || type == 3 || type == 4 ? type : CHTAB_LEFT);
    t.alignChar = '.';
    t.leader = static_cast<WORD>(leader == 1 ? '.' : leader == 2 ? '_' : 0);
    // Positions are in 1/720 inch and are doubled to 1/1440, so 720 becomes 1440 for one inch.
    t.position = v.tabPos[i] * 2;
    LegPut<SORTN_PUTTABSTOP>(p, static_cast<const CHTABSTOP*>(&t));
  }
  LegPut<SORTN_ENDTABSTOPS>(p);
}

void PutIndents(LEGPROC* p) {
  const LEGSTYLEVALUES& v = p->work.sv;
  LegPut<SORTN_PUTPARAINDENTS>(p, int32_t(v.leftIndent) * 2, int32_t(v.rightIndent) * 2,
                               int32_t(v.firstIndent) * 2);
}

void PutSpacing(LEGPROC* p) {
  const LEGSTYLEVALUES& v = p->work.sv;
  LegPut<SORTN_PUTPARASPACING>(p, uint16_t(2), int32_t(v.lineSpacing), v.spaceBefore, v.spaceAfter);
}

void PutHeight(LEGPROC* p) {
  int16_t h = p->spot.localHeight ? p->spot.localHeight : p->work.sv.height;
  LegPut<SORTN_PUTCHARHEIGHT>(p, static_cast<uint16_t>(h));
}

void PutAlign(LEGPROC* p, int16_t align) {
  // Recording the value here keeps PutAlignIfChanged correct after an unconditional send too.
  p->work.lastAlign = align;
  LegPut<SORTN_PUTPARAALIGN>(p, static_cast<uint16_t>(align));
}

void PutAlignIfChanged(LEGPROC* p, int16_t align) {
  if (align != p->work.lastAlign) PutAlign(p, align);
}

// The style's paragraph and character properties; true when it sent the style's alignment.
bool PutStyle(LEGPROC* p) {
  const LEGSTYLEVALUES& v = p->work.sv;
  PutIndents(p);
  PutTabs(p);
  // A local alignment or height outlives a change of style, so the style's own value is held back
  // while one is in force. The result tells the caller whether a pending alignment has been
  // settled.
  bool aligned = !(p->spot.toggles & LEGA_LOCALALIGN);
  if (aligned) PutAlign(p, v.align);
  PutAttrs(p);
  if (p->spot.localHeight == 0) LegPut<SORTN_PUTCHARHEIGHT>(p, static_cast<uint16_t>(v.height));
  LegPut<SORTN_PUTCHARFONTBYID>(p, int32_t(v.font));
  PutSpacing(p);
  return aligned;
}

void Toggle(LEGPROC* p, uint8_t bit) {
  // A second toggle restores the style's look but leaves the mask bit set, so the attribute still
  // counts as taken over by the text until BackToStyle clears it.
  p->spot.toggles ^= bit;
  p->spot.mask |= bit;
}

void BackToStyle(LEGPROC* p, uint8_t bit) {
  LEGSPOT& s = p->spot;
  s.toggles &= static_cast<uint8_t>(~bit);
  s.mask &= static_cast<uint8_t>(~bit);
  // The effective bit may date from an earlier style, since masked bits survive a style change, so
  // it is reloaded from the applied style. With effective 0x03 and a style without bold, giving
  // bold back leaves 0x02.
  s.effective = static_cast<uint8_t>((s.effective & ~bit) | (p->work.sv.attrs & bit));
}

// Reads over n bytes of the text.
void Skip(LEGPROC* p, int n) {
  for (int i = 0; i < n; ++i) LegGetTextByte(p);
}

// A group opened by code 25 or 30, its own bytes after the code included, skipped to its
// closing code. The two codes nest inside each other; a code closes the group it opened, so
// the open groups alternate and a depth says which code closes the innermost.
void SkipGroup(LEGPROC* p, int code) {
  // For example, 25 opens a group (4 more bytes skipped), a 30 inside it makes the depth 2 with 30
  // as the closing code, the next 30 brings the depth to 1 with 25 closing again, and the next 25
  // ends the skip.
  Skip(p, kCodeLength[code] - 1);
  size_t depth = 1;
  int closing = code;
  for (;;) {
    int c = LegGetTextByte(p);
    // A story that ends inside a group ends the skip as well, or the loop would never finish.
    if (c < 0) return;
    if (c >= 32) continue;
    // Operand bytes are read over with their code, since one with the value 25 or 30 would
    // otherwise count as opening or closing a group.
    Skip(p, kCodeLength[c] - 1);
    if (c == closing) {
      if (--depth == 0) return;
      closing = closing == 25 ? 30 : 25;
    } else if (c == 25 || c == 30) {
      ++depth;
      closing = c;
    }
  }
}

// A style code (28) whose code byte has been read: its number, and two bytes not used. True
// when it changed the current style.
bool TakeStyleCode(LEGPROC* p) {
  int n = LegGetTextByte(p);
  Skip(p, 2);
  // Repeating the current style or naming one that does not exist changes nothing, and the caller
  // then sends nothing. The operands have been consumed by now either way, so reading goes on at
  // the next code.
  if (n == p->spot.style || !LegHasStyle(p, n)) return false;
  // LegApplyStyle takes no number, so the spot must name the new style before the call.
  p->spot.style = static_cast<uint8_t>(n);
  LegApplyStyle(p);
  return true;
}

// Lives for one LegStreamRead call and carries over from paragraph to paragraph. Losing it between
// calls does no harm, because the spot holds the style and alignment and each read sends them
// again in full.
struct ReadState {
  int16_t breakType = SOBREAK_PARA;
  bool styleChanged = false;
  bool alignPending = false;
  bool noMoreStories = false;
  bool end = false;
  // Bit 1 means the paragraph has no text yet, and bit 2 that a return to the style's alignment
  // came after the last text. Anything that counts as text sets it to 0.
  int textWord = 1;
};

// Handles one byte already read and consumes that code's operands itself, so the next byte read is
// again text or a code. It sets r.end when the paragraph is over.
void Code(LEGPROC* p, ReadState& r, int c) {
  LEGSPOT& s = p->spot;
  auto special = [p](int kind) { LegPut<SORTN_PUTSPECIALCHARX>(p, uint16_t(kind), uint16_t(SOCF_COUNT)); };
  if (c >= 32) {
    LegPut<SORTN_PUTCHAR>(p, uint16_t(c));
    r.textWord = 0;
    return;
  }
  if (c < 0) {
    r.end = true;
    // The end of a story also ends its paragraph. LegNextStory moves the spot on at once, so the
    // next byte read belongs to the new story; with none left, the break becomes the end of the
    // file.
    switch (LegNextStory(p)) {
      case LEG_STORY: break;
      case LEG_NOSTORY:
        r.breakType = SOBREAK_EOF;
        r.noMoreStories = true;
        break;
      default: LegPut<SORTN_BAILOUT>(p, int16_t(2)); break;
    }
    return;
  }
  switch (c) {
    case 1: {
      int f = LegGetTextByte(p);
      Skip(p, 1);
      s.localFont = static_cast<int16_t>(f & 0xFF);
      LegPut<SORTN_PUTCHARFONTBYID>(p, int32_t(s.localFont));
      break;
    }
    case 2: {
      // The low byte comes first. The value is in tenths of a point and a fifth of it is half
      // points: bytes 0x78 0x00 give 120, which is 12 points, stored as 24.
      int lo = LegGetTextByte(p) & 0xFF, hi = LegGetTextByte(p) & 0xFF;
      Skip(p, 1);
      int h = static_cast<int16_t>(lo | hi << 8) / 5;
      // Below 5 tenths (or negative) there is no height: the style's comes back.
      s.localHeight = static_cast<int16_t>(h > 0 ? h : 0);
      PutHeight(p);
      break;
    }
    case 3: {
      int v = LegGetTextByte(p);
      Skip(p, 1);
      if (v == 2) Toggle(p, LEGA_ITALIC);
      if (v == 0) BackToStyle(p, LEGA_ITALIC);
      SendMatch(p, LEGA_ITALIC);
      break;
    }
    case 4: {
      int a = LegGetTextByte(p), b = LegGetTextByte(p);
      Skip(p, 1);
      // Only the pair 255, 255 returns to the style's weight; any other pair flips bold.
      if (a == 255 && b == 255)
        BackToStyle(p, LEGA_BOLD);
      else
        Toggle(p, LEGA_BOLD);
      SendMatch(p, LEGA_BOLD);
      break;
    }
    case 5: {
      int v = LegGetTextByte(p);
      Skip(p, 1);
      // 0 opens superscript and 0x81 closes it, while 1 opens subscript and 0x80 closes it. Opens
      // nest: after 0, 0, 0x81 the depth is 1 and the text stays raised, and only the next 0x81
      // sends the end.
      bool super = v == 0 || v == 0x81;
      uint8_t& depth = super ? s.superDepth : s.subDepth;
      uint8_t bit = super ? LEGA_SUPER : LEGA_SUB;
      uint16_t attr = super ? SOATTR_SUPERSCRIPT : SOATTR_SUBSCRIPT;
      if (v == 0 || v == 1) {
        // The depth is one byte in the spot, so opens beyond 255 are not counted rather than
        // wrapping to 0.
        if (depth < 255) {
          ++depth;
          SendScript(p, bit, attr, depth, true);
        }
      } else if ((v == 0x81 || v == 0x80) && depth > 0) {
        --depth;
        SendScript(p, bit, attr, depth, false);
      }
      break;
    }
    case 6: {
      int v = LegGetTextByte(p);
      Skip(p, 1);
      if (v == 2 || v == 3) {
        uint8_t on = v == 2 ? LEGA_UNDERLINE : LEGA_DUNDERLINE;
        Toggle(p, on);
        // The toggle of the other underline kind is dropped, as one local kind replaces the other:
        // for 0x08 the expression gives 0x08 ^ 0x18 = 0x10, the double underline's bit. Both kinds
        // then count as taken over.
        s.toggles &= static_cast<uint8_t>(~(on ^ (LEGA_UNDERLINE | LEGA_DUNDERLINE)));
        s.mask |= LEGA_UNDERLINE | LEGA_DUNDERLINE;
      } else if (v == 0) {
        BackToStyle(p, LEGA_UNDERLINE);
        BackToStyle(p, LEGA_DUNDERLINE);
      }
      SendOff(p, LEGA_UNDERLINE);
      SendOff(p, LEGA_DUNDERLINE);
      SendOn(p, LEGA_UNDERLINE);
      SendOn(p, LEGA_DUNDERLINE);
      break;
    }
    case 9:
      special(SOSPECIAL_HARDHYPHEN);
      r.textWord = 0;
      break;
    case 10:
    case 11:
      special(SOSPECIAL_OPTHYPHEN);
      r.textWord = 0;
      break;
    case 13: {
      int v = LegGetTextByte(p);
      Skip(p, 1);
      if (v == 0)
        BackToStyle(p, LEGA_STRIKEOUT);
      else
        Toggle(p, LEGA_STRIKEOUT);
      SendMatch(p, LEGA_STRIKEOUT);
      break;
    }
    case 14:
      special(SOSPECIAL_TAB);
      r.textWord = 0;
      break;
    case 15: {
      int v = LegGetTextByte(p);
      Skip(p, 1);
      if (v == 2)
        special(SOSPECIAL_HARDSPACE);
      else
        LegPut<SORTN_PUTCHAR>(p, uint16_t(32));
      r.textWord = 0;
      break;
    }
    case 16:
    case 17: r.end = true; break;
    // This neither ends the paragraph nor counts as text, so a style code after it can still apply
    // to a paragraph that has no text yet.
    case 18: special(SOSPECIAL_HARDPAGE); break;
    case 19:
      LegPut<SORTN_PUTCHAR>(p, uint16_t(','));
      r.textWord = 0;
      break;
    case 20:
      LegPut<SORTN_PUTCHAR>(p, uint16_t('.'));
      r.textWord = 0;
      break;
    case 23: {
      int v = LegGetTextByte(p);
      Skip(p, 1);
      static const int16_t kAlign[] = {SOALIGN_LEFT, SOALIGN_RIGHT, SOALIGN_JUSTIFY, SOALIGN_CENTER};
      if (v >= 0 && v <= 3) {
        s.toggles |= LEGA_LOCALALIGN;
        s.localAlign = kAlign[v];
      }
      if (v == 4) {
        // Back to the style's alignment, sent only once text or the next paragraph follows.
        s.toggles &= static_cast<uint8_t>(~LEGA_LOCALALIGN);
        // The pending send reads localAlign, so it takes the style's value even though no local
        // alignment is in force any more.
        s.localAlign = p->work.sv.align;
        r.alignPending = true;
        // Makes textWord nonzero even after text, so the read loop does not send the alignment
        // right after this code but waits for the next text.
        r.textWord |= 2;
      } else {
        // A new alignment overrides a pending return to the style's, so that one is never sent.
        r.alignPending = false;
        PutAlignIfChanged(p, s.localAlign);
      }
      break;
    }
    case 25:
    case 30: SkipGroup(p, c); break;
    case 28:
      if (TakeStyleCode(p)) {
        // Before any text the new style formats this paragraph and goes out at once. After text
        // its values are loaded but sending waits until the next paragraph starts.
        if (r.textWord & 1)
          PutStyle(p);
        else
          r.styleChanged = true;
      }
      break;
    default: Skip(p, kCodeLength[c] - 1); break;  // 0, 12, 29 and the codes not shown
  }
}

}  // namespace

int16_t LegStreamSection(HFILE file, HPROC proc) {
  LEGPROC* p = VwProc<LEGPROC>(proc);
  if (!p) return 0;
  LEGWORK& w = p->work;
  w.file = file;
  w.in.file = static_cast<int16_t>(file);
  w.in.split = p->spot.split;
  LegPut<SORTN_PUTSECTIONTYPE>(p, int16_t(CHSEC_WP));

  // The font list: offsets into the names record. An offsets record shorter than its header
  // holds none.
  auto entry = [&](uint16_t index, int32_t* length) {
    BUFWINDOWS* in = &w.in;
    // Each index lookup needs only a few bytes, so the window is made small for it and restored
    // before the records themselves are read.
    in->windowSize = LEG_INDEXREADSIZE;
    LegSeek(p, int64_t(w.fonts.offset) + int64_t(index) * LEG_INDEXENTRY + 2);
    int32_t offset = static_cast<int32_t>(BUFGETDWORD(in));
    *length = BUFGETWORD(in);
    in->windowSize = LEG_READSIZE;
    // Record offsets count from the data area, which starts after the stream's index entries. The
    // 8 added steps over the record's header.
    int64_t data = int64_t(w.fonts.offset) + int64_t(w.fonts.entries) * w.indexSize;
    return offset < 0 ? int64_t(-1) : data + offset + 8;
  };
  int32_t offsetsLength = 0, namesLength = 0;
  int64_t offsets = entry(w.fontOffsetsIndex, &offsetsLength);
  int64_t names = entry(w.fontNamesIndex, &namesLength);
  uint16_t n = 0;
  // The length includes the 8-byte header, and each offset takes two bytes: a record of 28 bytes
  // holds 10 offsets.
  if (offsets >= 0 && names >= 0 && offsetsLength >= 8) n = static_cast<uint16_t>((offsetsLength - 8) / 2);

  LegPut<SORTN_STARTFONTTABLE>(p);
  std::vector<uint16_t> nameAt(n);
  LegSeek(p, offsets);
  // All offsets are read before any name, because seeking to a name would lose the place in the
  // list.
  for (uint16_t& at : nameAt) at = BUFGETWORD(&w.in);
  int32_t id = 0;
  for (uint16_t i = 0; i < n; ++i) {
    // Offset 0 is valid for the first name only; later it marks the end of the used entries.
    if (nameAt[i] == 0 && i > 0) break;
    // One byte longer than the longest name read and zeroed, so a name of all 38 characters is
    // still terminated.
    char name[LEG_FONTNAME + 1] = {};
    LegSeek(p, names + nameAt[i]);
    for (int k = 0; k < LEG_FONTNAME; ++k) {
      int c = BUFGETBYTE(&w.in);
      if (c <= 0) break;
      name[k] = static_cast<char>(c);
    }
    if (name[0]) LegPut<SORTN_PUTFONTTABLEENTRY>(p, id++, uint16_t(SOFAMILY_DONTCARE), static_cast<LPCSTR>(name));
  }
  LegPut<SORTN_ENDFONTTABLE>(p);
  // The font lookups moved the file position, so it goes back to the story's next byte before text
  // is read.
  LegSeek(p, p->spot.position);
  return 0;
}

int16_t LegStreamRead(HFILE file, HPROC proc) {
  LEGPROC* p = VwProc<LEGPROC>(proc);
  if (!p) return 0;
  LEGSPOT& s = p->spot;
  LEGWORK& w = p->work;
  w.file = file;
  w.in.file = static_cast<int16_t>(file);
  w.in.split = s.split;

  // Every read starts by sending the whole formatting state.
  LegPut<SORTN_PUTMARGINS>(p, w.leftMargin * 2, w.rightEdge * 2);
  PutIndents(p);
  PutTabs(p);
  PutAlign(p, (s.toggles & LEGA_LOCALALIGN) ? s.localAlign : w.sv.align);
  // Forgetting what was sent makes PutAttrs switch on every attribute now wanted, whatever an
  // earlier read left recorded.
  w.sent = 0;
  PutAttrs(p);
  PutHeight(p);
  PutSpacing(p);
  LegPut<SORTN_PUTCHARFONTBYID>(p, int32_t(s.localFont));

  ReadState r;
  for (;;) {
    if (r.styleChanged) {
      r.styleChanged = false;
      // PutStyle has then sent the alignment itself. With a local alignment in force it has not,
      // and a pending one stays to be sent below.
      if (PutStyle(p)) r.alignPending = false;
    }
    if (r.alignPending) {
      r.alignPending = false;
      PutAlignIfChanged(p, s.localAlign);
    }
    r.textWord = 1;
    r.end = false;
    do {
      Code(p, r, LegGetTextByte(p));
      // Checked after each code, so a pending alignment goes out right after the first text that
      // follows it, within the same paragraph.
      if (r.alignPending && r.textWord == 0) {
        r.alignPending = false;
        PutAlignIfChanged(p, s.localAlign);
      }
    } while (!r.end);
    // A style code right after the paragraph end belongs to the next paragraph.
    if (!r.noMoreStories) {
      int c = LegGetTextByte(p);
      if (c == 28) {
        // The style is taken before the break is sent, so if the frame stops there the spot
        // already names the next paragraph's style.
        if (TakeStyleCode(p)) r.styleChanged = true;
      } else {
        LegPutBack(p, c);
      }
    }
    // Nothing follows the end, whatever the answer: asking again would repeat it forever.
    if (LegPut<SORTN_PUTBREAK>(p, r.breakType, int32_t(0)) == 1 || r.breakType == SOBREAK_EOF) return 0;
  }
}
