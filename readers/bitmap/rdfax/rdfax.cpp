// rdfax: files that hold nothing but a Group 3 one-dimensional coded fax page, bits of each
// byte least significant first, lines after end-of-line codes, the page ended by six of them.
// The page width (2432, 2048 or 1728 pixels) and the number of lines are found by reading.
//
// The input is a window of the file, bit-reversed, that slides as decoding moves on; the spot
// holds the window's offset and the decoding position, so a chunk rebuilds from it alone.
#include <chunker.h>
#include <fileid.h>
#include <frame.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "bitmapio.h"
#include "ccitt.h"
#include "rdfax.h"

struct FaxState {
  uint32_t width = 0, lines = 0, lineBytes = 0;
  int64_t loadedWindow = -1;  // file offset of the window held, -1 none
  uint32_t windowValid = 0;   // bytes of the window the file filled
  uint8_t window[RDFAX_WINDOW];
  uint8_t line[432];
  CCITTTABLES tables;
  uint8_t reverse[256];
};

namespace {

const VWFORMATENTRY kFormats[] = {{FIID_CCITTFAX, VWKIND_BITMAP, "CCITT Group 3"}};

constexpr uint32_t kProbeLimit = 1024;  // the first good line must start in these bytes
constexpr uint32_t kWidths[] = {2432, 2048, 1728};

void LoadWindow(HFILE file, FaxState& s, uint32_t offset) {
  if (s.loadedWindow == int64_t(offset)) return;
  s.windowValid = BitmapReadAt(file, offset, s.window, RDFAX_WINDOW);
  TRANSLATEBYTES(s.window, int16_t(RDFAX_WINDOW), s.reverse);
  s.loadedWindow = offset;
}

// Slides the window on while the position is more than a slide past its start.
void Slide(HFILE file, FaxState& s, RDFAXSPOT& spot) {
  while (spot.pos - spot.windowOffset > RDFAX_SLIDE) spot.windowOffset += RDFAX_SLIDE;
  LoadWindow(file, s, spot.windowOffset);
}

CCITTINPUT Input(const FaxState& s, const RDFAXSPOT& spot) {
  return CCITTINPUT{s.window, s.windowValid, spot.pos - spot.windowOffset, uint8_t(spot.bit & 7)};
}

void Store(RDFAXSPOT& spot, const CCITTINPUT& in) {
  spot.pos = spot.windowOffset + in.byte;
  spot.bit = in.bit;
}

// Reads one line at width into the line buffer: 0, -1 when no end-of-line code is found (the
// position stays), or the decoder's answer (the position stays just after the code).
int16_t FaxReadLine(HFILE file, FaxState& s, RDFAXSPOT& spot, uint32_t width) {
  Slide(file, s, spot);
  std::memset(s.line, 0, sizeof s.line);
  CCITTINPUT in = Input(s, spot);
  if (in.byte >= s.windowValid) return -1;
  if (CCITTFINDEOL(in, s.windowValid - in.byte, true) == 0) return -1;
  Store(spot, in);
  int16_t r = CCITTDECODELINE(s.tables, in, s.line, width, true, kCcittFaxAnswers);
  if (r == 0) Store(spot, in);
  return r;
}

// Finds the page width and the lines of the page; the spot is left at the first line.
int16_t FaxProbePage(HFILE file, FaxState& s, RDFAXSPOT& spot) {
  const RDFAXSPOT start = spot;
  int16_t last = -1;
  RDFAXSPOT first{};
  bool found = false;
  for (uint32_t width : kWidths) {
    spot = start;
    for (;;) {
      RDFAXSPOT before = spot;
      last = FaxReadLine(file, s, spot, width);
      if (last == 0) {
        found = true;
        first = before;
        break;
      }
      if ((spot.pos == before.pos && spot.bit == before.bit) || spot.pos >= kProbeLimit) break;
    }
    if (found) {
      s.width = width;
      break;
    }
  }
  if (!found) return last ? last : -1;
  // Count the lines: an end-of-line code after coded bits ends a line, six in a row end the page.
  uint32_t count = 1, eols = 0;
  for (;;) {
    Slide(file, s, spot);
    CCITTINPUT in = Input(s, spot);
    if (in.byte >= s.windowValid) break;
    int16_t r = CCITTFINDEOL(in, s.windowValid - in.byte, true);
    if (r == 0) {
      ++count;
      break;
    }
    Store(spot, in);
    if (r == 1) {
      if (++eols == 6) break;
    } else {
      eols = 1;
      ++count;
    }
    if (count >= 0xFFFF) break;
  }
  s.lines = count;
  s.lineBytes = (s.width + 7) / 8;
  spot = first;
  spot.windowOffset = first.pos;
  LoadWindow(file, s, spot.windowOffset);
  return 0;
}

int16_t FaxStreamOpen(HFILE, int16_t, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDFAXPROC* p = VwProc<RDFAXPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  p->state = nullptr;  // whatever an earlier life of the instance held is not ours
  std::memset(&p->spot, 0, sizeof p->spot);
  FaxState* s = new (std::nothrow) FaxState;
  if (!s) return VWERR_NOTMINE;
  BITREVERSETABLE(s->reverse);
  CcittBuildTables(&s->tables);
  p->state = s;
  if (info) {
    info->kind = VWKIND_BITMAP;
    info->charset = VWCHARSET_PC;
    std::memset(info->name, 0, sizeof info->name);
    std::memcpy(info->name, "CCITT Group 3", 13);
  }
  return VWERR_OK;
}

int16_t FaxStreamSection(HFILE file, HPROC proc) {
  RDFAXPROC* p = VwProc<RDFAXPROC>(proc);
  FaxState* s = p ? p->state : nullptr;
  if (!s) return VWERR_BADFILE;
  VWPROCFRAME* f = &p->frame;
  std::memset(&p->spot, 0, sizeof p->spot);
  s->loadedWindow = -1;
  if (FaxProbePage(file, *s, p->spot) != 0) {
    VwSortn<SORTN_BAILOUT>(f, int16_t(1));
    return VWERR_BADFILE;
  }
  VwSortn<SORTN_PUTSECTIONTYPE>(f, int16_t(CHSEC_BITMAP));
  CHBITMAPHEADER h{};
  h.size = sizeof h;
  h.flags = CHBF_BILEVEL | CHBF_WHITEZERO;
  h.width = h.tileWidth = uint16_t(s->width);
  h.height = uint16_t(s->lines);
  h.tileHeight = 1;
  h.bitsPerPixel = 1;
  h.planes = 1;
  VwSortn<SORTN_PUTBITMAPHEADER>(f, &h);
  return VWERR_OK;
}

int16_t FaxStreamRead(HFILE file, HPROC proc) {
  RDFAXPROC* p = VwProc<RDFAXPROC>(proc);
  FaxState* s = p ? p->state : nullptr;
  if (!s) return 0;
  VWPROCFRAME* f = &p->frame;
  RDFAXSPOT& spot = p->spot;
  for (;;) {
    if (spot.line >= s->lines) {
      VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_EOF), int32_t(0));
      return 0;
    }
    FaxReadLine(file, *s, spot, s->width);  // a line that fails shows what was decoded of it
    ++spot.line;
    VwSortn<SORTN_PUTSCANLINEDATA>(f, static_cast<const BYTE*>(s->line));
    if (spot.line >= s->lines) {
      VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_EOF), int32_t(0));
      return 0;
    }
    if (VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_SCANLINE), int32_t(0)) == 1) return 0;
  }
}

int16_t FaxStreamTell(HFILE, HPROC proc) {
  RDFAXPROC* p = VwProc<RDFAXPROC>(proc);
  if (p) p->spot.streamPos = p->spot.windowOffset + RDFAX_WINDOW;
  return 0;
}

int16_t FaxStreamSeek(HFILE file, HPROC proc) {
  RDFAXPROC* p = VwProc<RDFAXPROC>(proc);
  FaxState* s = p ? p->state : nullptr;
  if (!s) return -1;
  LoadWindow(file, *s, p->spot.windowOffset);
  return 0;
}

void FaxStreamClose(HFILE, HPROC proc) {
  RDFAXPROC* p = VwProc<RDFAXPROC>(proc);
  if (!p) return;
  delete p->state;
  p->state = nullptr;
}

}  // namespace

extern const VWREADERDESC VwReaderDesc = {
    .spotSize = sizeof(RDFAXSPOT),
    .dynamicSize = offsetof(RDFAXPROC, frame),
    .procSize = sizeof(RDFAXPROC),
    .staticSize = 443,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 1,
    .streamOpen = FaxStreamOpen,
    .streamSection = FaxStreamSection,
    .streamRead = FaxStreamRead,
    .streamTell = FaxStreamTell,
    .streamSeek = FaxStreamSeek,
    .streamClose = FaxStreamClose,
};
