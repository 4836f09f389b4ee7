// rdwpg: WordPerfect Graphics 1 files (1507) and graphics embedded in documents (5001). An
// embedded graphic may be of either generation: one with the 16-byte file header says so in its
// major version; one without starts with the first generation's start record (type 15) or with
// the second's class byte and start type 1. The second generation is read with wpgcommon.
#include <fileid.h>
#include <frame.h>

#include <cstring>

#include "rdwpg.h"

namespace {

const VWFORMATENTRY kFormats[] = {
    {FIID_WPG, VWKIND_BITMAP, "WordPerfect Graphic (WPG)"},
    {FIID_WPGB, VWKIND_BITMAP, "WordPerfect Graphic (WPG)"},
};

struct Start {
  uint8_t bytes[16];
  SHORT size;
};

// Reads up to 16 bytes from the front of the file; size says how many arrived and the rest stay
// zero. A failed seek or read, or a negative count, becomes size 0, which the open routine treats
// like an empty file. The file goes back to offset 0 either way.
Start ReadStart(HFILE file) {
  Start s{};
  if (_llseek(file, 0, 0) != 0 || VXBLOCKREAD(file, s.bytes, sizeof s.bytes, &s.size) != 0 || s.size < 0) s.size = 0;
  _llseek(file, 0, 0);
  return s;
}

bool HasFileHeader(const Start& s) {
  return s.size >= 16 && s.bytes[0] == 0xFF && s.bytes[1] == 'W' && s.bytes[2] == 'P' && s.bytes[3] == 'C';
}

int16_t WpgStreamOpen(HFILE file, int16_t id, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDWPGPROC* p = VwProc<RDWPGPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  // WpgStreamClose closes both states whichever generation was opened, so both lines are emptied
  // before the first return.
  p->one.line = WPGLINE{};
  p->two.line = WPGLINE{};
  p->generation = 1;
  if (id != FIID_WPG && id != FIID_WPGB) return VWERR_NOTMINE;
  if (info) {
    info->kind = VWKIND_BITMAP;
    info->charset = VWCHARSET_ANSI;
    std::strncpy(info->name, kFormats[0].name, sizeof info->name - 1);
  }
  const Start s = ReadStart(file);
  int32_t first = 0;
  // A first byte of 15 rules out the second generation, so a first-generation start record whose
  // length byte happens to be 1 stays generation 1. The bytes 3, 3, 3, 3 match neither form and
  // give VWERR_BADFILE.
  if (id == FIID_WPGB) {
    if (HasFileHeader(s)) {
      p->generation = s.bytes[10] == 2 ? 2 : 1;
    } else if (s.size >= 2 && s.bytes[1] == 1 && s.bytes[0] != 15) {
      p->generation = 2;
    } else if (s.size < 1 || s.bytes[0] != 15) {
      return VWERR_BADFILE;
    }
    if (p->generation == 2) {
      int16_t result = Wpg2Open(file, HasFileHeader(s), &p->spot.two, &p->two, &p->frame);
      if (result != VWERR_OK) Wpg2Close(&p->two);
      return result;
    }
  }
  // The header holds the offset of the first record in bytes 4 to 7 and a word at 12 that must be
  // zero. The size test comes first because ReadStart leaves missing bytes zero, and they would
  // pass for real values. An embedded graphic without a header keeps first at 0.
  if (id == FIID_WPG || HasFileHeader(s)) {
    if (s.size < 16) return VWERR_BADFILE;
    std::memcpy(&first, s.bytes + 4, 4);
    if (s.bytes[12] != 0 || s.bytes[13] != 0) return VWERR_PROTECTED;
    if (first < 0) return VWERR_BADFILE;
  }
  const int16_t result = Wpg1Open(file, first, &p->spot.one, &p->one, &p->frame);
  if (result != VWERR_OK) Wpg1Close(&p->one);
  return result;
}

int16_t WpgStreamSection(HFILE file, HPROC proc) {
  RDWPGPROC* p = VwProc<RDWPGPROC>(proc);
  if (!p) return 0;
  if (p->generation == 2) Wpg2Section(file, &p->spot.two, &p->two, &p->frame);
  else Wpg1Section(file, &p->spot.one, &p->one, &p->frame);
  return 0;
}

int16_t WpgStreamRead(HFILE file, HPROC proc) {
  RDWPGPROC* p = VwProc<RDWPGPROC>(proc);
  if (!p) return -1;
  return p->generation == 2 ? Wpg2Read(file, &p->spot.two, &p->two, &p->frame)
                            : Wpg1Read(file, &p->spot.one, &p->one, &p->frame);
}

// Tell and Seek must work on the buffer of the generation chosen at open; the other state has not
// been opened.
RBBUFFER* Buffer(RDWPGPROC* p) { return p->generation == 2 ? &p->two.rb : &p->one.rb; }

int16_t WpgStreamTell(HFILE, HPROC proc) {
  if (RDWPGPROC* p = VwProc<RDWPGPROC>(proc)) RbStreamTell(Buffer(p), &p->spot);
  return 0;
}

int16_t WpgStreamSeek(HFILE file, HPROC proc) {
  if (RDWPGPROC* p = VwProc<RDWPGPROC>(proc)) RbStreamSeek(file, Buffer(p), &p->frame, &p->spot);
  return 0;
}

void WpgStreamClose(HFILE, HPROC proc) {
  if (RDWPGPROC* p = VwProc<RDWPGPROC>(proc)) {
    Wpg1Close(&p->one);
    Wpg2Close(&p->two);
  }
}

}  // namespace

// The spot is a union, so its size is that of the larger generation. dynamicSize stops at the
// frame and so covers the spot, the generation and both states.
extern const VWREADERDESC VwReaderDesc = {
    .spotSize = sizeof(RDWPGSPOT),
    .dynamicSize = offsetof(RDWPGPROC, frame),
    .procSize = sizeof(RDWPGPROC),
    .staticSize = 768,
    .filterLevel = VWFILTERLEVEL_360,
    .formats = kFormats,
    .formatCount = 2,
    .date = "Nov 17 1993",
    .time = "14:25:52",
    .streamOpen = WpgStreamOpen,
    .streamSection = WpgStreamSection,
    .streamRead = WpgStreamRead,
    .streamTell = WpgStreamTell,
    .streamSeek = WpgStreamSeek,
    .streamClose = WpgStreamClose,
};
