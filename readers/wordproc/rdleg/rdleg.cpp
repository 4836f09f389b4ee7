// rdleg's entry points: open, tell and seek, and what the reader tells the frame.
#include <cstring>

#include "rdleg.h"

namespace {

const VWFORMATENTRY kFormats[] = {{FIID_LEGACY, VWKIND_WP, "Legacy"},
                                  {FIID_WORDSTARWIN, VWKIND_WP, "WordStar for Windows"}};

// Every entry brings the handle the file has now; it may have been reopened since.
void TakeFile(LEGPROC* p, HFILE file) {
  p->work.file = file;
  p->work.in.file = static_cast<int16_t>(file);
  // The split is part of the spot, so it has to be back in the window record before a read or seek
  // chooses a window by offset.
  p->work.in.split = p->spot.split;
  p->work.in.windowSize = LEG_READSIZE;
}

int16_t LegStreamOpen(HFILE file, int16_t formatId, LPCSTR, VWOPENINFO* info, HPROC proc) {
  LEGPROC* p = VwProc<LEGPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  if (info) {
    info->charset = VWCHARSET_ANSI;
    std::memset(info->name, 0, sizeof info->name);
    std::strcpy(info->name, formatId == FIID_WORDSTARWIN ? kFormats[1].name : kFormats[0].name);
  }
  std::memset(&p->spot, 0, sizeof p->spot);
  // The work area is cleared before TakeFile fills in the file and windows, since the reset would
  // wipe them. Style 0 is a real number, so -1 marks that no style's values are loaded yet.
  p->work = LEGWORK{};
  p->work.applied = -1;
  TakeFile(p, file);
  return LegOpen(p);
}

int16_t LegStreamTell(HFILE file, HPROC proc) {
  LEGPROC* p = VwProc<LEGPROC>(proc);
  if (!p) return 0;
  TakeFile(p, file);
  // Only the position needs storing here; the other spot fields are kept current while reading.
  p->spot.position = BUFTELL(&p->work.in);
  return 0;
}

int16_t LegStreamSeek(HFILE file, HPROC proc) {
  LEGPROC* p = VwProc<LEGPROC>(proc);
  if (!p) return -1;
  p->frame.stream.handle = static_cast<int16_t>(file);
  TakeFile(p, file);
  int16_t result = BUFSEEK(&p->work.in, p->spot.position, 0);
  // The work area is not part of the spot, so a restored spot may name a style whose values are
  // not loaded.
  if (p->spot.style != p->work.applied) LegApplyStyle(p);
  return result;
}

}  // namespace

extern const VWREADERDESC VwReaderDesc = {
    .spotSize = LEG_SAVESIZE,
    .dynamicSize = offsetof(LEGPROC, frame),
    .procSize = sizeof(LEGPROC),
    .staticSize = 32,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 2,
    .streamOpen = LegStreamOpen,
    .streamSection = LegStreamSection,
    .streamRead = LegStreamRead,
    .streamTell = LegStreamTell,
    .streamSeek = LegStreamSeek,
};
