// Which content routine sits in which slot of the reader's table, the section-level routines
// and the break routine's dispatch by section type.
#include <cstdio>
#include <cstring>

#include "routines.h"
#include "state.h"

namespace chunker {

namespace {

void NameSection(CHSECTIONINFO& s, const char* kind, WORD number) {
  snprintf(s.name, sizeof(s.name), "%s %u", kind, static_cast<unsigned>(number));
}

// Routines of every section type but word processing: a set-up binds those of its own type.
void UnbindTypeRoutines(ChState& st) {
  static const int ids[] = {14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                            36, 37, 38, 39, 40, 47, 51, 52, 53};
  for (int id : ids) st.Unbind(id);
}

int16_t OtherBreak(ChState& st, int16_t code) {
  if (code != SOBREAK_EOF && code != SOBREAK_SECTION) return st.discard ? 1 : 0;
  if (st.discard) return 1;
  if (st.Building()) {
    CloseSection(st, code);
    CompleteChunk(st, st.chunk, false);
  }
  st.discard = true;
  return 1;
}

}  // namespace

void InstallInitRoutines(ChState& st) {
  st.Bind<SORTN_PUTSECTIONTYPE>(&_SOPUTSECTIONTYPE);
  st.Bind<SORTN_BAILOUT>(&_SOBAILOUT);
  st.Bind<SORTN_GETINFO>(&_SOGETINFO);
  if (st.userSize) {
    st.Bind<SORTN_USERSAVEDATA>(&_SUUSERSAVEDATA);
    st.Bind<SORTN_USERRETRIEVEDATA>(&_SUUSERRETRIEVEDATA);
  }
}

void UnbindAllContent(ChState& st) {
  UnbindTextSet(st);
  UnbindTypeRoutines(st);
}

void CloseSection(ChState& st, int16_t code) {
  st.Section().flags |= CHSF_COMPLETE;
  if (code == SOBREAK_SECTION) {
    CreateSectionRecord(st);
  } else {
    st.atEnd = true;
  }
}

bool SetupChunk(ChState& st) {
  int type = st.Section().type;
  if (type == CHSEC_WP) {
    UnbindTypeRoutines(st);
    WpSetup(st);
    return true;
  }
  // Every chunk starts from zero bytes, whatever the buffer held before: a rebuild then gives
  // the bytes of the first build, gaps included.
  st.discard = false;
  st.fill = 0;
  if (st.buffer) memset(st.buffer, 0, GlobalSize(st.bufferHandle));
  UnbindTextSet(st);
  UnbindTypeRoutines(st);
  st.Bind<SORTN_PUTBREAK>(&_SOPUTBREAK);
  switch (type) {
    case CHSEC_SHEET: SheetSetup(st); break;
    case CHSEC_DATABASE: DbSetup(st); break;
    case CHSEC_ARCHIVE: ArchiveSetup(st); break;
    case CHSEC_BITMAP: BitmapSetup(st); break;
    case CHSEC_VECTOR: VectorSetup(st); break;
    default: break;
  }
  return true;
}

void EndRead(ChState& st) {
  if (st.Section().type == CHSEC_BITMAP) BitmapEndRead(st);
  if (st.Section().type == CHSEC_WP) {
    WpEndRead(st);
  } else if (!st.discard) {
    // The reader returned without ending the chunk: its input is over.
    st.Bind<SORTN_PUTBREAK>(&_SOPUTBREAK);
    _SOPUTBREAK(SOBREAK_EOF, 0, 0, static_cast<int32_t>(static_cast<DWORD>(st.hFilter)));
  }
}

void UnbindTextSet(ChState& st) {
  static const int ids[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 30, 31, 33,
                            44, 45, 46, 54, 55, 56, 57, 58};
  for (int id : ids) st.Unbind(id);
}

}  // namespace chunker

using namespace chunker;

int16_t _SOPUTSECTIONTYPE(int16_t type, int32_t, int32_t user2) {
  ChState* st = StateFor(user2);
  if (!st) return 0;
  CHSECTIONINFO& s = st->Section();
  // Only a section being declared takes a type: re-entering a section, or a type sent again
  // while its first chunk is read, changes nothing (it would renumber the section and reset
  // its tables half-way through a chunk).
  if (!(s.flags & CHSF_FIRSTPASS) || !st->declaring) return 0;
  // A type given again while declaring starts the section's type afresh.
  FreeTypeBlocks(s);
  st->Bind<SORTN_PUTSECTIONNAME>(&_SOPUTSECTIONNAME);
  st->Bind<SORTN_SETDATEBASE>(&_SOSETDATEBASE);
  st->Bind<SORTN_STARTHDRINFO>(&_SOSTARTHDRINFO);
  st->Bind<SORTN_ENDHDRINFO>(&_SOENDHDRINFO);
  st->Bind<SORTN_PUTHDRENTRY>(&_SOPUTHDRENTRY);
  switch (type) {
    case CHSEC_WP:
      s.type = CHSEC_WP;
      WpDeclare(*st);
      NameSection(st->Section(), "Document", ++st->documentCount);
      break;
    case CHSEC_SHEET:
      memset(s.hdr.raw, 0, 12);
      SheetDeclare(*st);
      NameSection(s, "Sheet", ++st->sheetCount);
      break;
    case CHSEC_DATABASE:
      memset(s.hdr.raw, 0, 12);
      DbDeclare(*st);
      NameSection(s, "Database", ++st->databaseCount);
      break;
    case CHSEC_BITMAP:
      BitmapDeclare(*st);
      NameSection(s, "Image", ++st->imageCount);
      break;
    case CHSEC_ARCHIVE:
      st->archive = ArchiveState{};
      break;
    case CHSEC_VECTOR:
      VectorDeclare(*st);
      NameSection(s, "Image", ++st->imageCount);
      break;
    default:
      break;
  }
  st->Section().type = type;
  return 0;
}

int16_t _SOPUTSECTIONNAME(LPCSTR name, int32_t, int32_t user2) {
  ChState* st = StateFor(user2);
  if (!st || !name) return 0;
  CHSECTIONINFO& s = st->Section();
  size_t n = strnlen(name, sizeof(s.name) - 1);
  memcpy(s.name, name, n);
  s.name[n] = 0;
  return 0;
}

int16_t _SOSETDATEBASE(int32_t base, uint16_t flags, int32_t, int32_t user2) {
  ChState* st = StateFor(user2);
  if (!st) return 0;
  st->Section().hdr.sheet.dateBase = base;
  st->Section().hdr.sheet.dateFlags = flags;
  return 0;
}

int16_t _SOGETINFO(int16_t request, void* out, int32_t, int32_t user2) {
  if (request != 1) return static_cast<int16_t>(request - 1);
  ChState* st = StateFor(user2);
  if (!st || !out) return 0;
  WORD range[2] = {0, 0};
  int16_t r = SheetGetInfo(*st, range);
  memcpy(out, range, sizeof(range));
  return r;
}

int16_t _SOBAILOUT(int16_t, int32_t, int32_t) { Bail(UTBAIL_READERABORT); }

int16_t _SOPUTBREAK(int16_t code, int32_t, int32_t, int32_t user2) {
  ChState* st = StateFor(user2);
  // Outside a chunker operation there is nothing to fill: the reader should return.
  if (!st) return 1;
  switch (st->Section().type) {
    case CHSEC_WP: return WpBreak(*st, code);
    case CHSEC_SHEET: return SheetBreak(*st, code);
    case CHSEC_DATABASE: return DbBreak(*st, code);
    case CHSEC_ARCHIVE: return ArchiveBreak(*st, code);
    case CHSEC_BITMAP: return BitmapBreak(*st, code);
    case CHSEC_VECTOR: return VectorBreak(*st, code);
    default: return OtherBreak(*st, code);
  }
}
