// What the Word for DOS and Works readers share: reading the file, the property-page run
// cursors and the character differences they send.
//
// Both formats keep
// their character and paragraph runs on 128-byte pages that follow one another; a Word page
// holds 6-byte entries (run end, record offset) from byte 4, a Works page the run boundaries
// fc[0] to fc[n] from byte 0. Byte 127 is the run count on both.
//
// The walk never runs away: a count above what a page holds is cut, runs that end before the
// position are passed over, and when no page with runs follows (the file ends, or the page
// numbers do) the last run holds to the end of the text.
#pragma once

#include <cstddef>
#include <cstdint>

#include <reader.h>
#include <windows.h>

#define MSW_PAGE 128

struct MSWRUNS {
  uint8_t page[MSW_PAGE];
  uint32_t loaded;    // page number; 0 none
  int cur;            // -1: no run
  int left;           // runs after the current one on the page
  uint8_t exhausted;  // no page follows: the last run holds to the end of the text
  uint8_t works;      // the Works page layout
};

// The little-endian uint32 at a pointer.
uint32_t FETCHDWORD(const void* p);
// n bytes of a file at offset; what the file does not hold reads as 0.
void MswReadAt(HFILE file, uint32_t offset, void* buffer, size_t n);

int MswRunCount(const MSWRUNS& r);
uint32_t MswRunEndAt(const MSWRUNS& r, int i);
// The current run's end; past all ends when there is none or the run holds to the end.
uint32_t MswRunEnd(const MSWRUNS& r);
// The first run ending after pos on the spot's page, or on the next page when pos is past the
// page's last run; the page number moves with it.
void MswPlaceRuns(HFILE file, uint32_t fileSize, MSWRUNS& r, uint16_t& spotPage, uint32_t pos);
// The next run ending after pos becomes current; false when none follows (the current one then
// holds). *newPage is set when a page was loaded.
bool MswNextRun(HFILE file, uint32_t fileSize, MSWRUNS& r, uint16_t& spotPage, uint32_t pos, bool* newPage);

// The character properties as sent (Works has no double underline or capitals).
struct MSWCHARPROPS {
  uint16_t font, size;
  uint8_t caps, underline, dunderline, italic, hidden, strike, special, smallcaps, sub, super, bold;
};

// Sends what differs from sent to n (attributes, then size, then font) and makes sent n.
void MswSendCharDiff(const VWPROCFRAME* frame, MSWCHARPROPS& sent, const MSWCHARPROPS& n);
