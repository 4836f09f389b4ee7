// rdrft: DCA Revisable-Form-Text documents, one word-processing section.
//
// The file is the run of structured fields itself; the text engine is shared with DisplayWrite.
// The spot keeps the formatting state but not the tab stops: every read re-reads the tab and
// page formats whose positions the spot holds.
#include <cstring>

#include <chunker.h>
#include <frame.h>

#include "rdrft.h"

namespace {

const VWFORMATENTRY kFormats[] = {{1008, VWKIND_WP, "IBM DCA/RFT"}};

DCAPARTS Parts(RDRFTPROC* p) {
  return {DcaVariant::kRft, &p->spot.state, &p->tabs, &p->frame, nullptr, nullptr};
}

int16_t RftStreamOpen(HFILE, int16_t, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDRFTPROC* p = VwProc<RDRFTPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  return DcaStreamOpen(Parts(p), &p->spot.pos, info, kFormats[0].name);
}

int16_t RftStreamSection(HFILE file, HPROC proc) {
  RDRFTPROC* p = VwProc<RDRFTPROC>(proc);
  return DcaStreamSection(file, proc, p ? &p->frame : nullptr);
}

int16_t RftStreamRead(HFILE, HPROC proc) {
  RDRFTPROC* p = VwProc<RDRFTPROC>(proc);
  if (p) DcaStreamRead(Parts(p));
  return 0;
}

}  // namespace

extern const VWREADERDESC VwReaderDesc = {
    .spotSize = sizeof(RDRFTSPOT),
    .dynamicSize = offsetof(RDRFTPROC, frame),
    .procSize = sizeof(RDRFTPROC),
    .staticSize = 1480,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 1,
    .date = "Aug  2 1993",
    .time = "14:03:22",
    .streamOpen = RftStreamOpen,
    .streamSection = RftStreamSection,
    .streamRead = RftStreamRead,
};
