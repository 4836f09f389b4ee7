// Chunks and their token stream: the chunker services the engine calls, the stream read one
// item at a time, the paragraph state and font key its tokens change, and a chunk's plain text.
#pragma once

#include <cstddef>
#include <cstdint>

#include <windows.h>

#include <chunker.h>
#include <utils.h>

#include "docview.h"

struct DocView;

// The chunker services the engine calls. Tests put a section of their own behind them.
struct DvChunkerCalls {
  HGLOBAL (*getChunk)(int16_t section, int16_t chunk, HGLOBAL filter);
  void (*getSecInfo)(HGLOBAL filter, int16_t section, CHSECTIONINFO* dest);
  int16_t (*totalChunks)(int16_t section, HGLOBAL filter);
};
extern DvChunkerCalls g_dvChunker;

// One decoded item of a chunk's stream.
struct DvItem {
  enum Kind { CHAR, TOKEN, END } kind;
  BYTE ch;                   // CHAR: the character
  BYTE code;                 // TOKEN: the token code
  size_t at;                 // offset of the character, or of the token's FF
  size_t next;               // offset just past it
};

// Reads the item at offset `at` (0x00 bytes are skipped first, `at` then names the item).
// Past the data, or at a token the chunker never writes, it gives END.
DvItem DvReadItem(const BYTE* p, size_t n, size_t at);
// The character an item shows: a byte, or a CHT_CHARX its flags do not hide; -1 for any other.
inline int DvShownChar(const BYTE* p, const DvItem& it) {
  if (it.kind == DvItem::CHAR) return it.ch;
  if (it.kind == DvItem::TOKEN && it.code == CHT_CHARX && !(p[it.at + 2] & SOCF_HIDDEN)) return p[it.at + 3];
  return -1;
}
// Token operands (p at the FF).
inline WORD DvWord(const BYTE* p) { return WORD(p[0] | (p[1] << 8)); }
inline LONG DvLong(const BYTE* p) { return LONG(DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24)); }

void WPDEFAULTSTATE(WPPARASTATE* s);
// CHT_TABSTOPS at p (the FF) into the state's 20 stops; answers the offset past the token.
size_t WPREADTABS(const BYTE* p, size_t n, size_t at, WPPARASTATE* s);
// Attribute token: the display bits changed in key.
void WPAPPLYATTR(BYTE code, BYTE on, UTFONTSPEC* key);
BOOL WPFONTLOOKUP(DocView* v, LONG id, ATOM* face, WORD* family);
// A token of the font key (attributes; outside Draft mode height and font id) at t (its FF),
// applied to key; false for any other token. italicEnds: italic went off, so the italic
// font's overhang is owed once.
bool WPKEYTOKEN(DocView* v, const BYTE* t, UTFONTSPEC* key, bool* italicEnds = nullptr);
BOOL WPGETGRAPHICOBJECT(DocView* v, LONG n, CHGRAPHICOBJECT* out);
// (consumed, written); text and map are global blocks of 4096 and 8192 bytes.
DWORD WPCHUNKTEXT(HGLOBAL chunk, HGLOBAL text, HGLOBAL map, BYTE separator);
void WPANNOUNCECHUNKS(DocView* v, int first, int last);
