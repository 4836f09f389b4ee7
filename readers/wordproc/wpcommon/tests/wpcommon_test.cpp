// The attribute re-send of the word-processor readers: every attribute of a reader's list, in
// the list's order, on or off as its bit says.
#include <gtest/gtest.h>

#include <chunker.h>

#include "recording_routines.h"
#include "wpcommon.h"

namespace {

// Puts a recorder in every routine slot from 1 to VWSORTN_MAX, so a call to another routine would
// also have somewhere to go. The recorder is local, so each row starts with an empty log.
std::string Sent(const WPATTRLIST& list, uint8_t attrs) {
  RecordingRoutines rec;
  VWPROCFRAME frame{};
  for (int id = 1; id <= VWSORTN_MAX; ++id) frame.routines.slots[SortnSlot(id, VWSORTN_MAX)] = RecordingRoutines::RoutineFor(id);
  frame.user2 = rec.User2();
  EXPECT_EQ(WPPUTATTRS(&frame, attrs, list), 0);
  return rec.Joined(" | ");
}

// The same bit means different things in different lists: 0x04 is italic for WordStar but
// subscript for Samna. Samna's 0x50 is 0x40 + 0x10, bold and double underline; Q&A's 0x24 is 0x20
// + 0x04, strike-out and italic, sent in table order with italic first.
TEST(WpPutAttrs, EachReaderSendsItsWholeListInOrder) {
  const struct {
    const char* name;
    const WPATTRLIST& list;
    uint8_t attrs;
    const char* log;
  } cases[] = {
      {"PFS: bold is 0x02, underline 0x01", kWpAttrsPfs, 0x03, "ATTR 2 1 | ATTR 4 1 | ATTR 3 0 | ATTR 11 0 | ATTR 10 0"},
      {"WordStar: italic before underline", kWpAttrsWordStar, 0x04, "ATTR 2 0 | ATTR 3 1 | ATTR 4 0 | ATTR 11 0 | ATTR 10 0"},
      {"nothing set still sends every attribute off", kWpAttrsWordStar, 0,
       "ATTR 2 0 | ATTR 3 0 | ATTR 4 0 | ATTR 11 0 | ATTR 10 0"},
      {"WordStar 2000 word underline", kWpAttrsWordStar2000Word, 0x02,
       "ATTR 2 0 | ATTR 3 0 | ATTR 13 1 | ATTR 11 0 | ATTR 10 0"},
      {"Samna sends double underline, not italic", kWpAttrsSamna, 0x50,
       "ATTR 2 1 | ATTR 4 0 | ATTR 5 1 | ATTR 11 0 | ATTR 10 0"},
      {"Q&A sends six, strike-out last", kWpAttrsQa, 0x24,
       "ATTR 2 0 | ATTR 4 0 | ATTR 11 0 | ATTR 10 0 | ATTR 3 1 | ATTR 12 1"},
      {"bits outside the list are ignored", kWpAttrsPfs, 0xE0, "ATTR 2 0 | ATTR 4 0 | ATTR 3 0 | ATTR 11 0 | ATTR 10 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Sent(c.list, c.attrs), c.log) << c.name;
}

}  // namespace
