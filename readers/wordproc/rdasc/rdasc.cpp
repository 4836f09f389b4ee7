// rdasc: any file as plain text, one word-processing section of lines.
//
// The whole state is the spot: the stream position (the frame's default tell and seek keep it)
// and the previous byte, so a chunk rebuilt from a spot taken between CR and LF swallows the LF
// exactly as the first reading did.
#include <byterun.h>
#include <chunker.h>
#include <fileid.h>
#include <frame.h>

#include <cstring>

#include "rdasc.h"

namespace {

// A line holds at most this many counted characters plus one, and this many tabs plus one.
constexpr int kLineChars = 2048;
constexpr int kLineTabs = 10;

const VWFORMATENTRY kFormats[] = {{FIID_ASCII, VWKIND_WP, "ASCII or Other"}};

int16_t AscStreamOpen(HFILE, int16_t, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDASCPROC* p = VwProc<RDASCPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  if (info) {
    // Bytes 128 to 255 are DOS code page text (accented letters, box drawing): the chunker
    // translates them. The kind is left to the caller.
    info->charset = VWCHARSET_PC;
    std::memset(info->name, 0, sizeof info->name);
    std::strcpy(info->name, kFormats[0].name);
  }
  p->spot.pos = 0;
  p->spot.prev = 0;
  return VWERR_OK;
}

int16_t AscStreamSection(HFILE, HPROC proc) {
  VWPROCFRAME* f = VwFrame(VwProcPtr(proc));
  if (f) VwSortn<SORTN_PUTSECTIONTYPE>(f, int16_t(CHSEC_WP));
  return 0;
}

// Bytes that are not text (text: 32 to 126, and 128 to 255 in the DOS code page), for a byte
// or for sixteen at once.
constexpr auto kNotText = [](auto b) { return (b < 32) | (b == 127); };
inline bool IsText(int c) { return !kNotText(c); }

int16_t AscStreamRead(HFILE, HPROC proc) {
  RDASCPROC* p = VwProc<RDASCPROC>(proc);
  if (!p) return 0;
  VWPROCFRAME* f = &p->frame;
  VXBUFFER* vx = &f->stream;
  int16_t prev = p->spot.prev;
  // A line's text goes to the chunker in runs, one call for each stretch between the bytes
  // that need a call of their own; a run never spans a line end, so the runs do not depend on
  // where the stream buffer was refilled.
  char run[kLineChars + 1];
  for (;;) {
    int chars = 0, tabs = 0, pending = 0;
    int16_t breakType = SOBREAK_PARA;
    bool lineEnds = false;
    auto flush = [&] {
      if (pending) VwSortn<SORTN_PUTSTRING>(f, static_cast<LPCSTR>(run), uint16_t(pending));
      pending = 0;
    };
    do {
      if (vx->count > 0) {
        // Text bytes still buffered join the run without the get-byte rule for each.
        int room = kLineChars + 1 - chars;
        int avail = vx->count < room ? vx->count : room;
        const BYTE* q = vx->next;
        int k = int(ByteRun(q, size_t(avail), kNotText));
        std::memcpy(run + pending, q, size_t(k));
        if (k) {
          vx->next += k;
          vx->count = static_cast<int16_t>(vx->count - k);
          pending += k;
          chars += k;
          prev = q[k - 1];
          if (chars > kLineChars) break;
        }
      }
      int c = VxGetByte(vx);
      int16_t handled = static_cast<int16_t>(c);
      if (IsText(c)) {
        run[pending++] = static_cast<char>(c);
        ++chars;
      } else if (c == 9) {
        flush();
        VwSortn<SORTN_PUTSPECIALCHARX>(f, uint16_t(SOSPECIAL_TAB), uint16_t(SOCF_COUNT));
        ++chars, ++tabs;
      } else if (c == 12) {
        flush();
        VwSortn<SORTN_PUTSPECIALCHARX>(f, uint16_t(SOSPECIAL_HARDPAGE), uint16_t(SOCF_COUNT));
        ++chars;
      } else if (c == 10 || c == 13) {
        // CR LF and LF CR end one line; the partner byte is swallowed.
        if (prev == (c == 10 ? 13 : 10)) {
          handled = 0;
        } else {
          lineEnds = true;
        }
      } else if (c < 0) {
        breakType = SOBREAK_EOF;
        handled = -1;
        lineEnds = true;
      }
      // Every other byte (control characters, 127) is dropped and not counted.
      if (chars > kLineChars || tabs > kLineTabs) lineEnds = true;
      prev = handled;
    } while (!lineEnds);
    flush();
    p->spot.prev = prev;
    int16_t answer = VwSortn<SORTN_PUTBREAK>(f, breakType, int32_t(0));
    // Nothing follows the end of the input, whatever the answer: asking again would only
    // repeat the end break forever.
    if (answer == 1 || breakType == SOBREAK_EOF) return 0;
  }
}

}  // namespace

extern const VWREADERDESC VwReaderDesc = {
    .spotSize = RDASC_SAVESIZE,
    .dynamicSize = offsetof(RDASCPROC, frame),
    .procSize = sizeof(RDASCPROC),
    .staticSize = 0,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 1,
    .streamOpen = AscStreamOpen,
    .streamSection = AscStreamSection,
    .streamRead = AscStreamRead,
};
