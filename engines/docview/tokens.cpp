// Chunk decoding: the token stream's items, paragraph starts, the paragraph state and the plain
// text of a chunk.
#include <algorithm>
#include <cstring>

#include "layout.h"
#include "tokens.h"
#include "view.h"

// Walks the bytes of a document chunk, in which plain characters, zero bytes and escape-led tokens
// are mixed. DvReadItem finds where each item starts and ends; paragraph setup and text extraction
// both loop over it until END, moving on by the item's next offset. WPSTARTPARAGRAPH folds the
// tokens it meets into the cursor's paragraph state, font key and tag spans, while WPCHUNKTEXT
// writes plain text beside a table of chunk offsets. Chunks and section data come through the
// function table defined here.
DvChunkerCalls g_dvChunker = {_CHGETCHUNK, _CHGETSECINFO, _CHTOTALCHUNKS};

// Zero bytes before an item are skipped, so the returned start can lie past the offset asked for:
// bytes 0, 0, 'A' read from 0 give a CHAR at 2 with next 3.
DvItem DvReadItem(const BYTE* p, size_t n, size_t at) {
  while (at < n && p[at] == 0) at++;
  if (at >= n) return {DvItem::END, 0, CHT_END, n, n};
  if (p[at] != CHT_ESCAPE) return {DvItem::CHAR, p[at], 0, at, at + 1};
  // An escape in the last byte has no code byte after it, so it ends the walk.
  if (at + 2 > n) return {DvItem::END, 0, CHT_END, at, n};
  const size_t size = CHTOKENLENGTHAT(p + at, n - at);
  // An unknown code or a token cut by the block's end ends the walk: nothing after it is trusted.
  if (size == 0 || at + size > n || p[at + 1] == CHT_END) return {DvItem::END, 0, CHT_END, at, at + 2 <= n ? at + 2 : n};
  return {DvItem::TOKEN, 0, p[at + 1], at, at + size};
}

void WPDEFAULTSTATE(WPPARASTATE* s) {
  std::memset(s, 0, sizeof *s);
  for (int i = 0; i < WP_TABSTOPS; i++) {
    // The first twelve stops are live, at 720 to 8640; the rest are marked unused but still carry
    // a position.
    s->tabs[i].type = i < 12 ? CHTAB_LEFT : CHTAB_UNUSED;
    s->tabs[i].position = 720 * (i + 1);
  }
  s->align = SOALIGN_LEFT;
  s->spacingKind = SOSPACING_AUTO;
}

// The result is strictly beyond p, even when p is on the grid: 720 and 1000 both give 1440.
static LONG NextGrid(LONG p) { return p + (720 - p % 720); }

// The count word is read without a check against n, so the token must be one that DvReadItem
// accepted. The return value follows from the stored count, even when fewer stops were taken.
size_t WPREADTABS(const BYTE* p, size_t n, size_t at, WPPARASTATE* s) {
  size_t count = DvWord(p + at + 2);
  size_t end = at + 4 + 10 * count;
  LONG pos = 0;
  int taken = 0;
  for (size_t i = 0; i < count && taken < WP_TABSTOPS && at + 4 + 10 * (i + 1) <= n; i++) {
    CHTABSTOP t;
    std::memcpy(&t, p + at + 4 + 10 * i, sizeof t);
    // An unused entry becomes a plain left stop on the next grid position after the stop before
    // it, so one following 1000 lands at 1440.
    if (t.type == CHTAB_UNUSED) {
      t.type = CHTAB_LEFT;
      t.alignChar = t.leader = 0;
      t.position = NextGrid(pos);
    }
    pos = t.position;
    s->tabs[taken++] = t;
  }
  // Slots left over continue on the grid from the last stop, which leaves no slot holding values
  // from an earlier paragraph.
  for (; taken < WP_TABSTOPS; taken++) {
    pos = NextGrid(pos);
    s->tabs[taken] = CHTABSTOP{CHTAB_LEFT, 0, 0, pos};
  }
  return end;
}

// Codes without a font bit leave the key alone. The four underline kinds share one bit, so the key
// cannot tell them apart.
void WPAPPLYATTR(BYTE code, BYTE on, UTFONTSPEC* key) {
  WORD bit = 0;
  switch (code) {
    case SOATTR_BOLD: bit = UTFONTATTR_BOLD; break;
    case SOATTR_ITALIC: bit = UTFONTATTR_ITALIC; break;
    case SOATTR_UNDERLINE: case SOATTR_DUNDERLINE: case SOATTR_WUNDERLINE: case SOATTR_DOTUNDERLINE:
      bit = UTFONTATTR_UNDERLINE;
      break;
    case SOATTR_STRIKEOUT: bit = UTFONTATTR_STRIKEOUT; break;
    default: return;
  }
  // Only the value 1 switches an attribute on; other values clear it.
  if (on == 1) key->attributes |= bit;
  else key->attributes &= WORD(~bit);
}

// Face and family are written only on a match, so a caller's current font survives an unknown id.
BOOL WPFONTLOOKUP(DocView* v, LONG id, ATOM* face, WORD* family) {
  if (!v->sec.fontTable || !v->sec.fontCount) return FALSE;
  GlobalLocked<const CHFONTENTRY> e(v->sec.fontTable);
  if (!e) return FALSE;
  // The stated count is capped by what the locked block can hold.
  const size_t count = std::min<size_t>(v->sec.fontCount, e.bytes() / sizeof(CHFONTENTRY));
  for (size_t i = 0; i < count; i++) {
    if (e.get()[i].fontId == id) {
      *face = e.get()[i].atom;
      *family = e.get()[i].family;
      return TRUE;
    }
  }
  return FALSE;
}

// True means the token was a font token, even if draft mode ignored its value. italicEnds is set
// only when italic goes from on to off.
bool WPKEYTOKEN(DocView* v, const BYTE* t, UTFONTSPEC* key, bool* italicEnds) {
  const bool draft = v->mode == WPMODE_DRAFT;
  if (italicEnds) *italicEnds = false;
  switch (t[1]) {
    case CHT_ATTR: {
      const bool wasItalic = key->attributes & UTFONTATTR_ITALIC;
      WPAPPLYATTR(t[2], t[3], key);
      if (italicEnds) *italicEnds = wasItalic && !(key->attributes & UTFONTATTR_ITALIC);
      return true;
    }
    case CHT_HEIGHT:
      if (!draft) key->size = int16_t(DvWord(t + 2));
      return true;
    case CHT_FONTID:
      if (!draft) WPFONTLOOKUP(v, DvLong(t + 2), &key->faceAtom, &key->family);
      return true;
    default: return false;
  }
}

BOOL WPGETGRAPHICOBJECT(DocView* v, LONG n, CHGRAPHICOBJECT* out) {
  CHSECTIONINFO sec;
  // Zeroed first, so a call that fills in nothing leaves a graphic count of 0 and the lookup
  // fails.
  std::memset(&sec, 0, sizeof sec);
  g_dvChunker.getSecInfo(v->hdr->filter, v->hdr->section, &sec);
  if (n < 0 || n >= sec.graphicCount || !sec.graphics) return FALSE;
  GlobalLocked<const BYTE> p(sec.graphics);
  const size_t at = size_t(n) * sizeof(CHGRAPHICOBJECT);
  if (!p || at + sizeof(CHGRAPHICOBJECT) > p.bytes()) return FALSE;
  std::memcpy(out, p.get() + at, sizeof *out);
  return TRUE;
}

namespace {

// Null means nothing is recorded, yet the callers still advance the count and open flag, so a
// measuring pass keeps the same tag state. Growing the list can move it, so don't keep the
// pointer.
WPTAGSPAN* TagSlot(WPLAYOUTCURSOR* c) {
  if (c->measureOnly || !c->tags) return nullptr;
  if (c->tags->size() <= size_t(c->tagCount)) c->tags->resize(size_t(c->tagCount) + 1);
  return &(*c->tags)[size_t(c->tagCount)];
}

}  // namespace

// A begin writes its record at the tag count; the count rises when its end is met. An end
// whose begin lies in an earlier chunk has no record here and is ignored; a span still open
// at the chunk's end is closed there (WPTAGEND from the end token).
void WPTAGBEGIN(WPLAYOUTCURSOR* c, DWORD tag, size_t past) {
  // The begin token is 6 bytes long, so an open span ends where the new token starts: with past at
  // 46, it closes at 40.
  if (c->tagOpen) WPTAGEND(c, past - 6);
  if (WPTAGSPAN* t = TagSlot(c)) {
    t->tag = tag;
    t->beginChunk = c->chunk;
    t->beginOffset = WORD(past);
  }
  c->tagOpen = true;
}

void WPTAGEND(WPLAYOUTCURSOR* c, size_t at) {
  if (!c->tagOpen) return;
  if (WPTAGSPAN* t = TagSlot(c)) {
    t->endChunk = c->chunk;
    t->endOffset = WORD(at);
  }
  c->tagCount++;
  c->tagOpen = false;
}

// Returns 0 if the chunk ends before any content; the line's start, font and tag then stay as they
// were, though paragraph state and tag spans have already changed.
int WPSTARTPARAGRAPH(WPLAYOUTCURSOR* c, DocView* v) {
  WPLINE& ln = c->line;
  ln.flags = WPLF_FIRST;
  UTFONTSPEC key = ln.font;
  DWORD tag = ln.tag;
  const BYTE* p = c->data;
  const bool draft = v->mode == WPMODE_DRAFT;
  WPPARASTATE& s = c->state;
  size_t at = ln.start;
  for (;;) {
    DvItem it = DvReadItem(p, c->size, at);
    if (it.kind == DvItem::END) {
      WPTAGEND(c, it.at);
      return 0;
    }
    if (it.kind == DvItem::CHAR) break;
    const BYTE* t = p + it.at;
    bool stop = false;
    switch (it.code) {
      case CHT_ATTR: case CHT_HEIGHT: case CHT_FONTID: WPKEYTOKEN(v, t, &key); break;
      case CHT_PARAALIGN: s.align = DvWord(t + 2); break;
      case CHT_PARAINDENTS:
        s.leftIndent = DvLong(t + 2);
        s.rightIndent = DvLong(t + 6);
        s.firstIndent = DvLong(t + 10);
        break;
      case CHT_TABSTOPS: WPREADTABS(p, c->size, it.at, &s); break;
      case CHT_PARASPACING:
        // Draft mode skips only the spacing kind; the three distances are still stored.
        if (!draft) s.spacingKind = DvWord(t + 2);
        s.lineSpacing = DvLong(t + 4);
        s.spaceBefore = DvLong(t + 8);
        s.spaceAfter = DvLong(t + 12);
        break;
      case CHT_TABLEBEGIN:
        c->inTable = true;
        c->table = DvLong(t + 2);
        c->row = c->cell = 0;
        break;
      case CHT_TABLEEND: c->inTable = false; break;
      case CHT_TAGBEGIN:
        tag = DWORD(DvLong(t + 2));
        WPTAGBEGIN(c, tag, it.next);
        break;
      case CHT_TAGEND:
        tag = WP_NOTAG;
        WPTAGEND(c, it.at);
        break;
      // These take up room on the line, so the scan stops in front of them and the line begins
      // with them.
      case CHT_SPECIALCHAR: case CHT_BREAK: case CHT_CHARX: case CHT_GRAPHICOBJECT: stop = true; break;
      default: break;
    }
    if (stop) break;
    at = it.next;
  }
  // `at` may sit before skipped zero bytes: the line starts at the item itself.
  ln.start = WORD(DvReadItem(p, c->size, at).at);
  // Clamping after the scan also covers values carried over from an earlier paragraph; a first
  // indent of -360 becomes 0.
  if (s.leftIndent < 0) s.leftIndent = 0;
  if (s.rightIndent < 0) s.rightIndent = 0;
  if (s.firstIndent < 0) s.firstIndent = 0;
  ln.font = key;
  ln.tag = tag;
  return 1;
}

// Returns the end offset in the low word and the bytes written, both closing zeros included, in
// the high word. If a block can't be locked, both are 0.
DWORD WPCHUNKTEXT(HGLOBAL chunk, HGLOBAL text, HGLOBAL map, BYTE separator) {
  GlobalLocked<const BYTE> ch(chunk);
  GlobalLocked<BYTE> out(text);
  GlobalLocked<WORD> offs(map);
  size_t written = 0, at = 0;
  if (ch && out && offs) {
    // Each text byte needs a two-byte map entry, so 4096 and 8192 byte blocks hold 4096
    // characters. Once full, output is dropped but the walk goes on to the chunk's end.
    const size_t cap = std::min(out.bytes(), offs.bytes() / 2);
    const BYTE* p = ch.get();
    const size_t n = ch.bytes();
    auto put = [&](BYTE b, size_t off) {
      if (written >= cap) return;
      out.get()[written] = b;
      offs.get()[written] = WORD(off);
      written++;
    };
    for (;;) {
      DvItem it = DvReadItem(p, n, at);
      at = it.next;
      if (it.kind == DvItem::END) {
        put(0, it.at);
        put(0, it.at);
        break;
      }
      if (const int c = DvShownChar(p, it); c >= 0) {
        put(BYTE(c), it.at);
        continue;
      }
      const BYTE* t = p + it.at;
      if (it.code == CHT_SPECIALCHAR && !(t[2] & SOCF_HIDDEN)) {
        switch (t[3]) {
          case SOSPECIAL_TAB: put(9, it.at); break;
          case SOSPECIAL_HARDPAGE: case SOSPECIAL_HARDLINE: put(separator, it.at); break;
          case SOSPECIAL_HARDSPACE: put(' ', it.at); break;
          case SOSPECIAL_HARDHYPHEN: put('-', it.at); break;
          default: break;
        }
      } else if (it.code == CHT_BREAK) {
        put(separator, it.at);
      }
    }
  }
  return MAKELONG(WORD(at), WORD(written));
}

void WPANNOUNCECHUNKS(DocView* v, int first, int last) {
  if (!(v->hdr->options & PLXVWO_CHUNKTEXT)) return;
  HWND view = WPVIEWWINDOW(v);
  // The pair -1, -1 sends a single message with no chunk info.
  if (first == -1 && last == -1) {
    SendMessage(view, PLXVN_CHUNKTEXT, 0, 0);
    return;
  }
  for (unsigned c = unsigned(first); c <= unsigned(last) && first >= 0; c++) {
    HGLOBAL h = g_dvChunker.getChunk(v->hdr->section, int16_t(c), v->hdr->filter);
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 4096);
    HGLOBAL map = text ? GlobalAlloc(GMEM_MOVEABLE, 8192) : 0;
    if (!map) {
      if (text) GlobalFree(text);
      return;
    }
    DWORD r = WPCHUNKTEXT(h, text, map, 13);
    // The two closing zeros are left out of the length: 12 bytes written are reported as 10.
    DVCHUNKTEXTINFO info{WORD(c), WORD(HIWORD(r) >= 2 ? HIWORD(r) - 2 : 0), text, map};
    // info lives on the stack, so its address is good only during this call; the two memory
    // handles are not freed here afterwards.
    SendMessage(view, PLXVN_CHUNKTEXT, 0, reinterpret_cast<LPARAM>(&info));
  }
}
