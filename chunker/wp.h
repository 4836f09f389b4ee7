// Shared helpers of the word-processing stream writers (wpstream.cpp, wptables.cpp).
#pragma once

#include <cstring>

#include "routines.h"
#include "state.h"

namespace chunker {

void WpChunkFull(ChState& st);
void WpResetParaProps(ChState& st);
void WpRecordRestart(ChState& st);
void WpClose(ChState& st);
// While skipping: whether this call is the first that belongs to the chunk being rebuilt (then
// skipping has ended and the call must be written), else false.
bool WpSkipReached(ChState& st);

// Makes room for n bytes: runs the chunk-full rule when they would pass the limit. False when
// nothing may be written (the chunk is closed, or no read is running).
inline bool WpRoom(ChState& st, WORD n) {
  if (st.discard || !st.buffer) return false;
  if (st.fill + n > CH_CHUNKLIMIT) {
    WpChunkFull(st);
    if (st.discard) return false;
  }
  return true;
}

inline void WpPut(ChState& st, const void* p, WORD n) {
  memcpy(st.buffer + st.fill, p, n);
  st.fill = static_cast<WORD>(st.fill + n);
}

inline void WpToken(ChState& st, BYTE code, const void* operand = nullptr, WORD n = 0) {
  BYTE head[2] = {CHT_ESCAPE, code};
  WpPut(st, head, 2);
  if (n) WpPut(st, operand, n);
}

// Calls are tracked by where they fall relative to the character count, so a rebuild finds
// the exact call at which a chunk begins or ends.
inline void WpCounted(ChState& st) {
  st.count++;
  st.wp.events = 0;
}
inline void WpUncounted(ChState& st) { st.wp.events++; }

// Writes a break token when there is room: false when nothing may be written.
inline bool WpBreakToken(ChState& st, BYTE kind) {
  if (!WpRoom(st, 3)) return false;
  WpToken(st, CHT_BREAK, &kind, 1);
  return true;
}

// While rebuilding: this break is the one at which the chunk's first build was cut.
inline bool WpAtRecordedEnd(ChState& st) {
  const ChunkAux& a = st.Aux(st.sectionIndex, st.chunk);
  return a.endEvents >= 0 && st.count == st.CurEntry()->u.wp.endCount && st.wp.events == a.endEvents;
}

inline bool Skipping(const ChState& st) { return (st.flags & CHF_SKIPPING) != 0; }

// A skipping form of a routine that does not move the character count: until the chunk's
// start it only counts the call, from there on it is the routine itself.
template <class... Own>
struct SkipUncounted {
  template <int16_t (*Normal)(Own..., int32_t, int32_t)>
  static int16_t Run(Own... own, int32_t user1, int32_t user2) {
    ChState* st = StateFor(user2);
    if (!st) return 0;
    if (WpSkipReached(*st)) return Normal(own..., user1, user2);
    WpUncounted(*st);
    return 0;
  }
};

}  // namespace chunker

// The state of the filter a content routine is called for; nothing is done without one.
#define WP_STATE(ret)            \
  ChState* st = StateFor(user2); \
  if (!st) return ret;           \
  (void)user1;

namespace chunker {

}  // namespace chunker
