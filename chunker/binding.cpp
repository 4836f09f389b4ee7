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

// Section types whose chunks this build does not lay out yet: a read only has to end, so the
// break routine closes the chunk at the end of the section or the input.
int16_t OtherBreak(ChState& st, int16_t code) {
  if (code != SOBREAK_EOF && code != SOBREAK_SECTION) return st.discard ? 1 : 0;
  if (st.discard) return 1;
  if (st.Building()) {
    CHSECTIONINFO& s = st.Section();
    s.flags |= CHSF_COMPLETE;
    if (code == SOBREAK_SECTION) {
      CreateSectionRecord(st);
    } else {
      st.atEnd = true;
    }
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

bool SetupChunk(ChState& st) {
  if (st.Section().type == CHSEC_WP) {
    WpSetup(st);
    return true;
  }
  // Chunks of these types carry nothing yet: they are blank, whatever the buffer held before.
  st.discard = false;
  st.fill = 0;
  if (st.buffer) memset(st.buffer, 0, GlobalSize(st.bufferHandle));
  UnbindTextSet(st);
  st.Bind<SORTN_PUTBREAK>(&_SOPUTBREAK);
  return true;
}

void EndRead(ChState& st) {
  if (st.Section().type == CHSEC_WP) {
    WpEndRead(st);
  } else if (!st.discard) {
    // The reader returned without ending the chunk: its input is over.
    OtherBreak(st, SOBREAK_EOF);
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
      NameSection(s, "Sheet", ++st->sheetCount);
      break;
    case CHSEC_DATABASE:
      memset(s.hdr.raw, 0, 12);
      NameSection(s, "Database", ++st->databaseCount);
      break;
    case CHSEC_BITMAP:
    case CHSEC_VECTOR:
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
  CHSECTIONINFO& s = st->Section();
  if (st->Building()) {
    range[1] = static_cast<WORD>(s.hdr.sheet.count - 1);
  } else {
    CHCHUNKENTRY* e = st->CurEntry();
    range[0] = e->u.sheet.firstCol;
    range[1] = e->u.sheet.lastCol;
  }
  memcpy(out, range, sizeof(range));
  return 0;
}

int16_t _SOBAILOUT(int16_t, int32_t, int32_t) { Bail(UTBAIL_READERABORT); }

int16_t _SOPUTBREAK(int16_t code, int32_t, int32_t, int32_t user2) {
  ChState* st = StateFor(user2);
  // Outside a chunker operation there is nothing to fill: the reader should return.
  if (!st) return 1;
  if (st->Section().type == CHSEC_WP) return WpBreak(*st, code);
  return OtherBreak(*st, code);
}
