// rdtxt: DisplayWrite 3, 4 and 5 documents, one word-processing section.
//
// The structured fields lie in text pieces of a 512-byte block file, listed by a chain of index
// blocks; every block begins with two bytes that are not text. The text engine is shared with
// DCA/RFT. The spot keeps the whole formatting state, the tab stops and where the read stands in
// the piece index.
#include <chunker.h>
#include <frame.h>

#include "rdtxt.h"

namespace {

const VWFORMATENTRY kFormats[] = {
    {1009, VWKIND_WP, "IBM DisplayWrite 3"},
    {1036, VWKIND_WP, "IBM DisplayWrite 4"},
    {1053, VWKIND_WP, "IBM DisplayWrite 5"},
};

DCAPARTS Parts(RDTXTPROC* p) {
  return {DcaVariant::kDisplayWrite, &p->spot.state, &p->spot.tabs, &p->frame, &p->index, &p->spot.cursor};
}

int16_t TxtStreamOpen(HFILE, int16_t, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDTXTPROC* p = VwProc<RDTXTPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  // Every DisplayWrite version is named as the first.
  return DcaStreamOpen(Parts(p), &p->spot.pos, info, kFormats[0].name);
}

int16_t TxtStreamSection(HFILE file, HPROC proc) {
  RDTXTPROC* p = VwProc<RDTXTPROC>(proc);
  return DcaStreamSection(file, proc, p ? &p->frame : nullptr);
}

int16_t TxtStreamRead(HFILE, HPROC proc) {
  RDTXTPROC* p = VwProc<RDTXTPROC>(proc);
  if (p) DcaStreamRead(Parts(p));
  return 0;
}

}  // namespace

extern const VWREADERDESC VwReaderDesc = {
    .spotSize = sizeof(RDTXTSPOT),
    .dynamicSize = offsetof(RDTXTPROC, frame),
    .procSize = sizeof(RDTXTPROC),
    .staticSize = 1480,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 3,
    .date = "Aug  2 1993",
    .time = "14:40:01",
    .streamOpen = TxtStreamOpen,
    .streamSection = TxtStreamSection,
    .streamRead = TxtStreamRead,
};
