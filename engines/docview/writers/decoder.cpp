// Reading what the writers write from: the walk over the chunks of a range one step at a time
// with the start rule, the paragraph state and attribute bits the steps change, and the
// section's fonts, chunk table and row formats.
#include <cstdio>
#include <cstring>
#include <vector>

#include "frame.h"

namespace wr {

// An attribute without a bit gives 0, so ApplyAttr still takes its token but changes nothing.
WORD AttrBit(BYTE soattr) {
  switch (soattr) {
    case SOATTR_BOLD: return kBold;
    case SOATTR_ITALIC: return kItalic;
    case SOATTR_UNDERLINE: return kUnderline;
    case SOATTR_DUNDERLINE: return kDUnderline;
    case SOATTR_SMALLCAPS: return kSmallCaps;
    case SOATTR_OUTLINE: return kOutline;
    case SOATTR_SHADOW: return kShadow;
    case SOATTR_CAPS: return kCaps;
    case SOATTR_SUBSCRIPT: return kSub;
    case SOATTR_SUPERSCRIPT: return kSuper;
    case SOATTR_STRIKEOUT: return kStrike;
    case SOATTR_WUNDERLINE: return kWUnderline;
    case SOATTR_DOTUNDERLINE: return kDotUnderline;
    default: return 0;
  }
}

// ---- Paragraph state ------------------------------------------------------------------------

ParaState::ParaState() {
  // Twelve left stops, 720 to 8640, are in force until a CHT_TABSTOPS comes. The other eight have
  // positions too, but their type marks them unused, which is where a reader of the list stops.
  for (int i = 0; i < 20; ++i) {
    tabs[i].type = i < 12 ? CHTAB_LEFT : CHTAB_UNUSED;
    tabs[i].alignChar = 0;
    tabs[i].leader = 0;
    tabs[i].position = 720L * (i + 1);
  }
  left = right = first = 0;
  align = SOALIGN_LEFT;
  spacingKind = SOSPACING_AUTO;
  line = before = after = 0;
}

namespace {
// The next multiple of 720 strictly past p: 1000 gives 1440, and 1440 gives 2160.
LONG NextDefaultStop(LONG p) { return p + (720 - p % 720); }
}  // namespace

// op points just past the token's FF and code, and its numbers are read low byte first. Each token
// replaces its whole group of fields; nothing is merged with the old values.
bool ParaState::Apply(BYTE code, const BYTE* op, WORD opSize) {
  switch (code) {
    case CHT_PARAALIGN:
      align = Get16(op);
      return true;
    case CHT_PARAINDENTS:
      left = Get32(op);
      right = Get32(op + 4);
      first = Get32(op + 8);
      return true;
    case CHT_PARASPACING:
      spacingKind = Get16(op);
      line = Get32(op + 2);
      before = Get32(op + 6);
      after = Get32(op + 10);
      return true;
    case CHT_TABSTOPS: {
      WORD n = Get16(op);
      // Trusts the operand's size over its count: 22 bytes hold (22 - 2) / 10 = 2 stops, whatever
      // n says.
      if (DWORD(n) * 10 + 2 > opSize) n = WORD((opSize - 2) / 10);
      LONG p = 0;
      int taken = 0;
      for (WORD i = 0; i < n && taken < 20; ++i, ++taken) {
        const BYTE* s = op + 2 + 10 * i;
        CHTABSTOP& t = tabs[taken];
        t.type = Get16(s);
        t.alignChar = Get16(s + 2);
        t.leader = Get16(s + 4);
        t.position = Get32(s + 6);
        // An unused entry inside the list becomes a default left stop after the one before it, so
        // positions go on from p.
        if (t.type == CHTAB_UNUSED) {
          t = CHTABSTOP{CHTAB_LEFT, 0, 0, NextDefaultStop(p)};
        }
        p = t.position;
      }
      // Fills the list up to 20 with default stops: after a single stop at 1000 come 1440, 2160
      // and so on. No entry is left unused once this token has been applied.
      for (; taken < 20; ++taken) {
        p = NextDefaultStop(p);
        tabs[taken] = CHTABSTOP{CHTAB_LEFT, 0, 0, p};
      }
      return true;
    }
    default:
      return false;
  }
}

// ---- Section lookups ------------------------------------------------------------------------

std::string AtomText(ATOM atom) {
  char buf[80] = {};
  UINT n = GlobalGetAtomName(atom, buf, sizeof buf);
  return std::string(buf, n < sizeof buf ? n : sizeof buf - 1);
}

}  // namespace wr

using namespace wr;

// Either output may be null, and both are left untouched when the id is not found, so callers set
// their own defaults first. The count is cut to the entries the block can hold.
BOOL WrFontLookup(const WRSOURCE* src, LONG fontId, ATOM* atom, WORD* family) {
  if (!src || !src->fontTable || !src->fontCount) return FALSE;
  GlobalLocked<const BYTE> t(src->fontTable);
  DWORD count = src->fontCount;
  if (count * sizeof(CHFONTENTRY) > t.bytes()) count = t.bytes() / sizeof(CHFONTENTRY);
  for (DWORD i = 0; i < count; ++i) {
    const BYTE* e = t.get() + i * sizeof(CHFONTENTRY);
    if (Get32(e) == fontId) {
      if (family) *family = Get16(e + 4);
      if (atom) *atom = Get16(e + 6);
      return TRUE;
    }
  }
  return FALSE;
}

// 0 stands both for the first entry and for an id that is not found; a caller that must tell them
// apart needs WrFontLookup.
WORD WrFontIndex(const WRSOURCE* src, LONG fontId) {
  if (!src || !src->fontTable || !src->fontCount) return 0;
  GlobalLocked<const BYTE> t(src->fontTable);
  DWORD count = src->fontCount;
  if (count * sizeof(CHFONTENTRY) > t.bytes()) count = t.bytes() / sizeof(CHFONTENTRY);
  for (DWORD i = 0; i < count; ++i)
    if (Get32(t.get() + i * sizeof(CHFONTENTRY)) == fontId) return WORD(i);
  return 0;
}

// FALSE also for a chunk outside any table, not just for a missing table or a chunk number past
// its end. The outputs are written on TRUE alone, and each may be null.
BOOL WrChunkTablePos(const WRSOURCE* src, WORD chunk, LONG* table, WORD* row, WORD* cell) {
  if (!src || !src->chunkTable) return FALSE;
  GlobalLocked<const BYTE> t(src->chunkTable);
  DWORD at = DWORD(chunk) * sizeof(CHCHUNKENTRY);
  if (at + sizeof(CHCHUNKENTRY) > t.bytes()) return FALSE;
  CHCHUNKENTRY e;
  memcpy(&e, t.get() + at, sizeof e);
  if (!(e.flags2 & CHCF_INTABLE)) return FALSE;
  if (table) *table = e.u.wp.table;
  if (row) *row = e.u.wp.row;
  if (cell) *cell = e.u.wp.cell;
  return TRUE;
}

// Copies handles without duplicating the blocks, so the section's blocks must outlive src. The
// memset also clears getChunk, which makes Fetch go to the chunker through hFilter.
void WrSourceFromSection(const CHSECTIONINFO* info, HGLOBAL hFilter, int16_t section, WRSOURCE* src) {
  memset(src, 0, sizeof *src);
  src->hFilter = hFilter;
  src->section = section;
  if (!info) return;
  src->chunkTable = info->chunkTable;
  src->fontTable = info->fontTable;
  src->fontCount = info->fontCount;
  src->tableData = info->hdr.wp.tableData;
  src->tableIndex = info->hdr.wp.tableIndex;
}

namespace wr {

// Walks the table's chain of row formats, each covering `count` rows from `first` on: counts of 3
// and 2 cover rows 0-2 and 3-4. A row past the chain's end gets the last record's format, with
// lastRow false and the cache unchanged.
bool RowFormats::Find(LONG table, WORD row, std::vector<BYTE>* format, bool* lastRow) {
  *lastRow = false;
  if (!src_->tableData || !src_->tableIndex || table < 0) return false;
  GlobalLocked<const BYTE> index(src_->tableIndex);
  if ((DWORD(table) + 1) * sizeof(CHTABLEINDEX) > index.bytes()) return false;
  DWORD off = DWORD(Get32(index.get() + DWORD(table) * sizeof(CHTABLEINDEX)));
  DWORD first = 0;
  // The chain runs forward only, so the cached record serves as a starting point for its own rows
  // and later ones; an earlier row starts again from the table index.
  if (cacheTable_ == table && row >= cacheFirst_) {
    off = cacheOffset_;
    first = cacheFirst_;
  }
  GlobalLocked<const BYTE> data(src_->tableData);
  for (int guard = 0; guard < 65536; ++guard) {
    if (!data.get() || off + sizeof(CHROWFORMAT) > data.bytes()) return false;
    const BYTE* f = data.get() + off;
    WORD count = Get16(f + 12), endFlags = Get16(f + 14), recSize = Get16(f + 22), cells = Get16(f + 24);
    DWORD need = CH_ROWFORMATSIZE(cells);
    if (off + need > data.bytes()) return false;
    bool within = row >= first && row < first + count;
    if (within || (endFlags & 1) || count == 0) {
      format->assign(f, f + need);
      if (within) {
        cacheTable_ = table;
        cacheFirst_ = WORD(first);
        cacheCount_ = count;
        cacheOffset_ = off;
        *lastRow = (endFlags & 1) && DWORD(row) == first + count - 1;
      }
      return true;
    }
    // A record size smaller than the record would not move the walk past it, and zero would repeat
    // it.
    if (recSize < sizeof(CHROWFORMAT)) return false;
    first += count;
    off += recSize;
  }
  return false;
}

// ---- The frame ------------------------------------------------------------------------------

Writer::Writer(WRJOB* job, const char* formatName, DWORD first, DWORD step, DWORD margin, bool zero)
    : job_(job), name_(formatName), first_(first), step_(step), margin_(margin), zero_(zero) {}

// family is written only when the font is found; on false it keeps the caller's value while face
// gets the default.
bool Writer::FaceOf(LONG fontId, std::string* face, WORD* family) const {
  ATOM atom = 0;
  if (fontId != -1 && WrFontLookup(&job_->source, fontId, &atom, family)) {
    *face = AtomText(atom);
    return true;
  }
  *face = job_->options.face;
  return false;
}

// Any operand other than 1 switches the attribute off. The token counts as handled even when its
// bit is 0.
bool Writer::ApplyAttr(const Step& s) {
  if (!s.token || s.code != CHT_ATTR) return false;
  WORD bit = AttrBit(s.op[0]);
  if (s.op[1] == 1) attrs_ |= bit;
  else attrs_ &= WORD(~bit);
  return true;
}

namespace {

// The caller's own getChunk goes before the chunker. With neither there is no data, and Run passes
// over the chunk.
HGLOBAL Fetch(const WRSOURCE& src, WORD chunk) {
  if (src.getChunk) return src.getChunk(src.user, chunk);
  if (src.hFilter) return _CHGETCHUNK(src.section, int16_t(chunk), src.hFilter);
  return 0;
}

// Size of the token whose 0xFF is at p (avail bytes from there); 0 when unknown or cut short.
WORD TokenSize(const BYTE* p, DWORD avail) {
  if (avail < 2) return 0;
  const size_t n = CHTOKENLENGTHAT(p, avail);
  return n && n <= avail && n <= 0xFFFF ? WORD(n) : 0;
}

}  // namespace

// Keeps the grow-before-a-step rule for each byte, so the block grows at the same points as if Run
// had handed the bytes over singly.
bool Writer::Chars(const BYTE* p, DWORD n, WORD offset) {
  for (DWORD i = 0; i < n; ++i) {
    Step s{};
    s.offset = WORD(offset + i);
    s.ch = p[i];
    out_.BeforeStep();
    if (!out_.failed()) Handle(s);
    if (out_.failed()) return false;
  }
  return true;
}

// Steps before the start point go to Handle as well, from the beginning of the first chunk, so
// that the writer knows the state there; started_ tells it when output may begin. The end offset
// is exclusive, but a token that begins before it is handled whole.
HGLOBAL Writer::Run(WRPOS start, WRPOS end, DWORD* textLength) {
  job_->status = WRS_RAN;
  snprintf(job_->formatName, sizeof job_->formatName, "%s", name_);
  auto fail = [this]() -> HGLOBAL {
    out_.Free();
    // A sink that failed is the caller's to report; memory was not what ran out.
    if (!out_.sinkFailed()) job_->status = WRS_NOMEMORY;
    return 0;
  };
  if (!out_.Open(first_, step_, margin_, zero_)) return fail();
  size_ = DefaultSize();
  Opening();
  if (out_.failed()) return fail();

  // A DWORD counter, since a WORD would wrap at 0xFFFF and never pass end.chunk.
  for (DWORD c = start.chunk; c <= end.chunk; ++c) {
    WORD chunk = WORD(c);
    ChunkStart(chunk);
    if (out_.failed()) return fail();
    DWORD startPoint = chunk == start.chunk ? start.offset : 0;
    DWORD endPoint = chunk == end.chunk ? end.offset : CH_CHUNKSIZE;
    // ChunkStart has already run for this chunk, as it has for one whose data cannot be had.
    if (endPoint == 0) continue;
    GlobalLocked<const BYTE> data(Fetch(job_->source, chunk));
    if (!data) continue;
    const BYTE* d = data.get();
    DWORD limit = DWORD(data.bytes());
    // Step offsets are WORDs.
    if (limit > 0xFFFF) limit = 0xFFFF;
    DWORD off = 0;
    bool stop = false;
    while (!stop && off < endPoint && off < limit) {
      // Only after the start: before it, each byte has to be checked against startPoint below.
      if (started_ && d[off] != CHT_ESCAPE) {
        // Plain characters up to the next token go as one run.
        DWORD e = endPoint < limit ? endPoint : limit;
        const void* esc = memchr(d + off, CHT_ESCAPE, e - off);
        DWORD runEnd = esc ? DWORD(static_cast<const BYTE*>(esc) - d) : e;
        if (!Chars(d + off, runEnd - off, WORD(off))) return fail();
        off = runEnd;
        continue;
      }
      Step s{};
      s.offset = WORD(off);
      WORD n = 1;
      if (d[off] == CHT_ESCAPE) {
        n = TokenSize(d + off, limit - off);
        if (!n) break;  // a code no chunk holds, or a token cut short: nothing after it is known
        s.token = true;
        s.code = d[off + 1];
        s.op = d + off + 2;
        s.opSize = WORD(n - 2);
        // The ending token is still handled, and it ends this chunk only; the outer loop goes on
        // with the next.
        stop = s.code == CHT_END || (s.code == CHT_BREAK && s.op[0] == SOBREAK_EOF);
      } else {
        s.ch = d[off];
      }
      out_.BeforeStep();
      // Output starts at the first whole step at or past the start point: with start 100 inside a
      // token at 98-102, that is offset 103. If the chunk ends earlier, the next chunk's first
      // step starts it.
      if (!out_.failed() && !started_ && off >= startPoint) {
        Start();
        started_ = true;
      }
      if (!out_.failed()) Handle(s);
      if (out_.failed()) return fail();
      off += n;
    }
  }

  // The order matters: the end is taken before the zero byte, so the length leaves it out, and
  // AfterZero can then fill in a head that depends on it. This runs even when nothing was started.
  Closing();
  DWORD text = out_.pos();
  out_.Ch(0);
  AfterZero(text);
  if (out_.failed()) return fail();
  if (textLength) *textLength = text - out_.flushed();
  return out_.Release();
}

}  // namespace wr
