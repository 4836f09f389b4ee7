// rdwpg2: WordPerfect Graphics 2 files, and embedded graphics of that generation handed to it
// directly (no file header: the records start at offset 0).
#include <fileid.h>
#include <frame.h>

#include <cstring>

#include "rdwpg2.h"

namespace {

// The open copies its name out of row 0, and `formatCount` in the descriptor has to match the
// number of rows here.
const VWFORMATENTRY kFormats[] = {{FIID_WPG2, VWKIND_BITMAP, "WordPerfect 2 Graphic (WPG)"}};

// `FIID_WPG2` and `FIID_WPGB` share one path; the flag passed to `Wpg2Open` tells it whether a
// file header stands before the records.
int16_t Wpg2StreamOpen(HFILE file, int16_t id, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDWPG2PROC* p = VwProc<RDWPG2PROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  // Reset ahead of the id check, so the line record is in its empty state even when the id is
  // refused.
  p->st.line = WPGLINE{};
  if (id != FIID_WPG2 && id != FIID_WPGB) return VWERR_NOTMINE;
  if (info) {
    info->kind = VWKIND_BITMAP;
    info->charset = VWCHARSET_ANSI;
    std::strncpy(info->name, kFormats[0].name, sizeof info->name - 1);
  }
  const int16_t result = Wpg2Open(file, id == FIID_WPG2, &p->spot, &p->st, &p->frame);
  // The state is closed here on failure, since a failed open may have stopped halfway through its
  // setup.
  if (result != VWERR_OK) Wpg2Close(&p->st);
  return result;
}

int16_t Wpg2StreamSection(HFILE file, HPROC proc) {
  if (RDWPG2PROC* p = VwProc<RDWPG2PROC>(proc)) Wpg2Section(file, &p->spot, &p->st, &p->frame);
  return 0;
}

// Without an instance the answer is -1, not 0, so that a caller looping on reads stops.
int16_t Wpg2StreamRead(HFILE file, HPROC proc) {
  RDWPG2PROC* p = VwProc<RDWPG2PROC>(proc);
  return p ? Wpg2Read(file, &p->spot, &p->st, &p->frame) : -1;
}

int16_t Wpg2StreamTell(HFILE, HPROC proc) {
  if (RDWPG2PROC* p = VwProc<RDWPG2PROC>(proc)) RbStreamTell(&p->st.rb, &p->spot);
  return 0;
}

int16_t Wpg2StreamSeek(HFILE file, HPROC proc) {
  if (RDWPG2PROC* p = VwProc<RDWPG2PROC>(proc)) RbStreamSeek(file, &p->st.rb, &p->frame, &p->spot);
  return 0;
}

void Wpg2StreamClose(HFILE, HPROC proc) {
  if (RDWPG2PROC* p = VwProc<RDWPG2PROC>(proc)) Wpg2Close(&p->st);
}

}  // namespace

// `dynamicSize` is the offset of `frame`: it covers `spot` and `st` and leaves the frame out, so a
// field placed after `frame` would not be counted.
extern const VWREADERDESC VwReaderDesc = {
    .spotSize = sizeof(WPG2SPOT),
    .dynamicSize = offsetof(RDWPG2PROC, frame),
    .procSize = sizeof(RDWPG2PROC),
    .staticSize = 768,
    .filterLevel = VWFILTERLEVEL_360,
    .formats = kFormats,
    .formatCount = 1,
    .date = "Nov 23 1993",
    .time = "14:52:44",
    .streamOpen = Wpg2StreamOpen,
    .streamSection = Wpg2StreamSection,
    .streamRead = Wpg2StreamRead,
    .streamTell = Wpg2StreamTell,
    .streamSeek = Wpg2StreamSeek,
    .streamClose = Wpg2StreamClose,
};
