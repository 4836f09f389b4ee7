// What the Word for DOS and Works readers share.
#include "mswcommon.h"

#include <cstring>

#include <chunker.h>
#include <streamio.h>

#include "frame.h"

namespace {

// Reads file bytes with a zero fill, walks the property runs on 128-byte pages and sends changes
// in character properties. MswPlaceRuns sets a cursor for a text position and MswNextRun then
// moves it forward; both keep the caller's page number in step with the page held in the cursor.
// MswRunEnd tells the caller where the current run stops.
bool Usable(uint32_t fileSize, uint32_t page) { return page <= 0xFFFF && uint64_t(page) * MSW_PAGE < fileSize; }

void LoadPage(HFILE file, MSWRUNS& r, uint32_t page) {
  // Page 0 is read again on each call, because 0 in loaded means that no page is held.
  if (r.loaded == page && page) return;
  if (page > 0xFFFF) std::memset(r.page, 0, sizeof r.page);
  else MswReadAt(file, page * MSW_PAGE, r.page, MSW_PAGE);
  r.loaded = page;
}

// The page after the spot's when it holds runs.
bool LoadNext(HFILE file, uint32_t fileSize, const MSWRUNS& r, uint16_t spotPage, MSWRUNS& next) {
  uint32_t page = uint32_t(spotPage) + 1;
  if (!Usable(fileSize, page)) return false;
  // next arrives uninitialised: loaded must be cleared before LoadPage compares it, and works set
  // before MswRunCount picks its cap by it.
  next.loaded = 0;
  next.works = r.works;
  LoadPage(file, next, page);
  return MswRunCount(next) > 0;
}

}  // namespace

uint32_t FETCHDWORD(const void* ptr) {
  const uint8_t* b = static_cast<const uint8_t*>(ptr);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void MswReadAt(HFILE file, uint32_t offset, void* buffer, size_t n) {
  SHORT done = 0;
  if (offset > INT32_MAX || VXBLOCKSEEK(file, LONG(offset), 0) != 0 ||
      VXBLOCKREAD(file, buffer, SHORT(n), &done) != 0 || done < 0)
    done = 0;
  if (size_t(done) < n) std::memset(static_cast<uint8_t*>(buffer) + done, 0, n - size_t(done));
}

int MswRunCount(const MSWRUNS& r) {
  int cap = r.works ? 24 : 20;
  return r.page[127] > cap ? cap : r.page[127];
}

// Run 2 ends at byte 4 + 6 * 2 = 16 on a Word page. On a Works page fc[0] is the first run's
// start, so run 2 ends at fc[3], byte 12.
uint32_t MswRunEndAt(const MSWRUNS& r, int i) { return FETCHDWORD(r.page + (r.works ? 4 * (i + 1) : 4 + 6 * i)); }

uint32_t MswRunEnd(const MSWRUNS& r) { return r.cur < 0 || r.exhausted ? 0xFFFFFFFF : MswRunEndAt(r, r.cur); }

void MswPlaceRuns(HFILE file, uint32_t fileSize, MSWRUNS& r, uint16_t& spotPage, uint32_t pos) {
  LoadPage(file, r, spotPage);
  int n = MswRunCount(r);
  MSWRUNS next;
  if (n > 0 && pos >= MswRunEndAt(r, n - 1) && LoadNext(file, fileSize, r, spotPage, next)) {
    r = next;
    spotPage = uint16_t(spotPage + 1);
    n = MswRunCount(r);
  }
  r.exhausted = 0;
  r.cur = -1;
  for (int i = 0; i < n && r.cur < 0; ++i)
    if (MswRunEndAt(r, i) > pos) r.cur = i;
  // No run ends after pos, so the last one is kept; exhausted makes MswRunEnd answer 0xFFFFFFFF,
  // which is never the nearest boundary.
  if (r.cur < 0 && n > 0) r.cur = n - 1, r.exhausted = 1;
  r.left = r.cur < 0 ? 0 : n - 1 - r.cur;
}

bool MswNextRun(HFILE file, uint32_t fileSize, MSWRUNS& r, uint16_t& spotPage, uint32_t pos, bool* newPage) {
  for (;;) {
    if (r.left > 0) {
      ++r.cur;
      --r.left;
    } else {
      MSWRUNS next;
      if (!LoadNext(file, fileSize, r, spotPage, next)) {
        r.exhausted = 1;
        return false;
      }
      r = next;
      spotPage = uint16_t(spotPage + 1);
      r.cur = 0;
      r.left = MswRunCount(r) - 1;
      r.exhausted = 0;
      if (newPage) *newPage = true;
    }
    if (MswRunEndAt(r, r.cur) > pos) return true;
  }
}

void MswSendCharDiff(const VWPROCFRAME* f, MSWCHARPROPS& s, const MSWCHARPROPS& n) {
  auto attr = [f](uint8_t was, uint8_t now, uint16_t a) {
    if (was != now) VwSortn<SORTN_PUTCHARATTR>(f, a, uint16_t(now ? 1 : 0));
  };
  attr(s.bold, n.bold, SOATTR_BOLD);
  attr(s.italic, n.italic, SOATTR_ITALIC);
  attr(s.strike, n.strike, SOATTR_STRIKEOUT);
  attr(s.underline, n.underline, SOATTR_UNDERLINE);
  attr(s.dunderline, n.dunderline, SOATTR_DUNDERLINE);
  attr(s.caps, n.caps, SOATTR_CAPS);
  attr(s.smallcaps, n.smallcaps, SOATTR_SMALLCAPS);
  attr(s.sub, n.sub, SOATTR_SUBSCRIPT);
  attr(s.super, n.super, SOATTR_SUPERSCRIPT);
  if (s.size != n.size) VwSortn<SORTN_PUTCHARHEIGHT>(f, n.size);
  if (s.font != n.font) VwSortn<SORTN_PUTCHARFONTBYID>(f, int32_t(n.font));
  // The copy also carries hidden and special, which are not sent above.
  s = n;
}
