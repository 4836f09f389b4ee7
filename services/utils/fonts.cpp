// The system's font cache: 20 realised fonts with their metrics and character widths, kept in
// most-recently-used order.
#include <utils.h>

#include <chunker.h>

#include <cstring>

namespace {

struct FontCache {
  HGLOBAL block = 0;
  UTFONTINFO* entries = nullptr;  // the locked block
  UTFONTINFO* head = nullptr;
  long references = 0;
  // Whether each entry holds a reference on its face atom, so a cached key's atom cannot be
  // freed and handed to another face while the entry may still match it.
  bool holdsAtom[UTFONTCACHE_ENTRIES] = {};
};
FontCache g_cache;

int IndexOf(const UTFONTINFO* e) { return int(e - g_cache.entries); }

// Empties an entry: its font is deleted and its atom reference given back.
void EmptyEntry(UTFONTINFO* e) {
  if (e->font) DeleteObject(e->font);
  e->font = 0;
  bool& holds = g_cache.holdsAtom[IndexOf(e)];
  if (holds) GlobalDeleteAtom(e->key.faceAtom);
  holds = false;
}

void EmptyAll() {
  for (int i = 0; i < UTFONTCACHE_ENTRIES; ++i) EmptyEntry(&g_cache.entries[i]);
}

BYTE PitchAndFamily(WORD family) {
  if (family & UTFONT_FAMILYWINDOWS) return BYTE(family & 0xFF);
  switch (SoFamilyBase(family)) {
    case 2: return 0x12;  // roman
    case 3: return 0x22;  // swiss
    case 4: return 0x32;  // modern
    case 5: return 0x42;  // script
    case 6: return 0x52;  // decorative
    default: return 0x02;
  }
}

// The template of an attribute index (only its low four bits name attributes).
LOGFONT Template(WORD attributes) {
  LOGFONT lf;
  std::memset(&lf, 0, sizeof lf);
  lf.lfWeight = (attributes & UTFONTATTR_BOLD) ? 700 : 400;
  lf.lfItalic = (attributes & UTFONTATTR_ITALIC) ? 1 : 0;
  lf.lfUnderline = (attributes & UTFONTATTR_UNDERLINE) ? 1 : 0;
  lf.lfStrikeOut = (attributes & UTFONTATTR_STRIKEOUT) ? 1 : 0;
  lf.lfCharSet = DEFAULT_CHARSET;
  std::strcpy(lf.lfFaceName, "Arial");
  return lf;
}

bool Matches(const UTFONTINFO& e, const UTFONTSPEC& key, WORD mapMode) {
  return e.font && e.mapMode == mapMode && e.key.attributes == key.attributes &&
         e.key.size == key.size && e.key.faceAtom == key.faceAtom && e.key.family == key.family;
}

// Makes the key's font in entry e for the context; false (e left empty) when it cannot be made.
bool Realise(UTFONTINFO* e, HDC hdc, const UTFONTSPEC& key, WORD mapMode) {
  LOGFONT lf = Template(key.attributes);
  lf.lfHeight = int16_t(mapMode == MM_TEXT ? -MulDiv(key.size, GetDeviceCaps(hdc, LOGPIXELSY), 144)
                                           : -MulDiv(key.size, 1440, 144));
  char face[LF_FACESIZE] = {};
  if (GlobalGetAtomName(key.faceAtom, face, sizeof face)) std::memcpy(lf.lfFaceName, face, sizeof face);
  lf.lfFaceName[LF_FACESIZE - 1] = '\0';
  lf.lfPitchAndFamily = PitchAndFamily(key.family);
  // A font of another character set draws its bytes as that set's characters.
  BYTE charset = 0;
  if (SoFamilyCharset(key.family, &charset)) lf.lfCharSet = charset;
  HFONT font = CreateFontIndirect(&lf);
  if (!font) return false;

  e->key = key;
  e->mapMode = mapMode;
  e->font = font;
  // The entry holds the face atom for as long as it holds the key.
  bool holds = false;
  if (face[0]) {
    ATOM held = GlobalAddAtom(face);
    holds = held && held == key.faceAtom;
    if (held && !holds) GlobalDeleteAtom(held);
  }
  g_cache.holdsAtom[IndexOf(e)] = holds;

  HGDIOBJ old = SelectObject(hdc, font);
  TEXTMETRIC tm;
  std::memset(&tm, 0, sizeof tm);
  GetTextMetrics(hdc, &tm);
  e->overhang = tm.tmOverhang;
  e->height = int16_t(tm.tmHeight + tm.tmExternalLeading);
  e->ascent = int16_t(tm.tmAscent + tm.tmExternalLeading);
  e->descent = tm.tmDescent;
  e->aveWidth = tm.tmAveCharWidth;
  int widths[256];
  if (GetCharWidth(hdc, 0, 255, widths)) {
    for (int c = 0; c < 256; ++c) e->widths[c] = int16_t(widths[c]);
  } else {
    for (int c = 0; c < 256; ++c) {
      char ch = char(c);
      e->widths[c] = int16_t(LOWORD(GetTextExtent(hdc, &ch, 1)));
    }
  }
  if (e->overhang)
    for (int16_t& w : e->widths) w = int16_t(w - e->overhang);
  if (old) SelectObject(hdc, old);
  return true;
}

void MoveToHead(UTFONTINFO* e) {
  if (g_cache.head == e) return;
  for (UTFONTINFO* p = g_cache.head; p; p = p->next) {
    if (p->next == e) {
      p->next = e->next;
      break;
    }
  }
  e->next = g_cache.head;
  g_cache.head = e;
}

}  // namespace

PLXAPI void _UTINITFONTCACHE(void) {
  if (g_cache.references == 0 && !g_cache.block) {
    const DWORD bytes = sizeof(UTFONTINFO) * UTFONTCACHE_ENTRIES;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, bytes);
    UTFONTINFO* entries = h ? static_cast<UTFONTINFO*>(GlobalLock(h)) : nullptr;
    if (entries) {
      g_cache.block = h;
      g_cache.entries = entries;
      for (int i = 0; i < UTFONTCACHE_ENTRIES; ++i) {
        entries[i].font = 0;
        entries[i].next = i + 1 < UTFONTCACHE_ENTRIES ? &entries[i + 1] : nullptr;
        g_cache.holdsAtom[i] = false;
      }
      g_cache.head = &entries[0];
    } else if (h) {
      GlobalFree(h);
    }
  }
  // Counted even when the block could not be made, so the matching release stays balanced.
  ++g_cache.references;
}

PLXAPI void _UTDEINITFONTCACHE(void) {
  if (g_cache.references <= 0) return;  // an unmatched release changes nothing
  if (--g_cache.references > 0 || !g_cache.block) return;
  EmptyAll();
  GlobalUnlock(g_cache.block);
  GlobalFree(g_cache.block);
  g_cache.block = 0;
  g_cache.entries = nullptr;
  g_cache.head = nullptr;
}

PLXAPI UTFONTINFO* _UTGETFONT(HDC hdc, const UTFONTSPEC* wanted) {
  if (!wanted || !g_cache.head) return nullptr;
  const UTFONTSPEC key = *wanted;
  const WORD mapMode = WORD(GetMapMode(hdc));
  UTFONTINFO* found = nullptr;
  UTFONTINFO* last = g_cache.head;
  for (UTFONTINFO* e = g_cache.head; e; e = e->next) {
    if (Matches(*e, key, mapMode)) {
      found = e;
      break;
    }
    last = e;
  }
  if (!found) {
    // The least recently used entry gives up its font.
    EmptyEntry(last);
    if (!Realise(last, hdc, key, mapMode)) return nullptr;
    found = last;
  }
  MoveToHead(found);
  return found;
}

PLXAPI UTFONTINFO* _UTGETFONTDIRECT(HDC hdc, LPCSTR face, int size, int attributes) {
  if (!face) return nullptr;
  UTFONTSPEC key;
  key.faceAtom = GlobalAddAtom(face);
  if (!key.faceAtom) return nullptr;
  key.size = int16_t(size);
  key.attributes = WORD(attributes);
  key.family = 1;  // don't care
  UTFONTINFO* info = _UTGETFONT(hdc, &key);
  // The cache holds its own reference on the atom while an entry keeps it.
  GlobalDeleteAtom(key.faceAtom);
  return info;
}

PLXAPI void _UTPURGEFONTCACHE(void) {
  if (g_cache.entries) EmptyAll();
}

PLXAPI int _UTISDEVICEMONO(HDC hdc) {
  return GetDeviceCaps(hdc, BITSPIXEL) * GetDeviceCaps(hdc, PLANES) == 1 ? 1 : 0;
}
