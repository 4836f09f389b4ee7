// What bitmap readers' tests read from the recording routines: the calls of some kinds, the
// header call a bitmap header makes, and the check that every pass replays alike.
//
//   d.ReadToEnd();
//   EXPECT_EQ(LogStarting(d.Rec(), {"SCANLINE "}), ...);
//   EXPECT_EQ(LogStarting(d.Rec(), {"BITMAPHEADER "})[0], BitmapHeaderCall(CHBF_GREY, 8, 2, 1, 8));
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "reader_driver.h"
#include "recording_routines.h"

// The logged calls that begin with one of the prefixes, in arrival order.
inline std::vector<std::string> LogStarting(const RecordingRoutines& rec, const std::vector<std::string>& prefixes) {
  std::vector<std::string> out;
  for (const std::string& l : rec.Log()) {
    for (const std::string& p : prefixes) {
      if (l.rfind(p, 0) == 0) {
        out.push_back(l);
        break;
      }
    }
  }
  return out;
}

// The logged call of a CHBITMAPHEADER whose tile is the whole width.
inline std::string BitmapHeaderCall(uint16_t flags, uint16_t width, uint16_t height, uint16_t tileHeight, uint16_t bits,
                                    uint16_t resolution = 0) {
  std::string s = "BITMAPHEADER ";
  char x[5];
  for (uint16_t w : {uint16_t(20), flags, width, height, width, tileHeight, bits, uint16_t(1), resolution, resolution})
    std::snprintf(x, sizeof x, "%02X%02X", w & 0xFF, w >> 8), s += x;
  return s;
}

// Every pass, put back at its spot on a reopened file, makes the same calls again (last first).
inline void ExpectReplaysEqual(ReaderDriver& d, const std::vector<ReaderPass>& passes) {
  ASSERT_TRUE(d.Reopen());
  for (size_t i = passes.size(); i-- > 0;) {
    ReaderPass again = d.Replay(passes[i]);
    ASSERT_EQ(again.calls.size(), passes[i].calls.size()) << "pass " << i;
    for (size_t k = 0; k < again.calls.size(); ++k)
      ASSERT_EQ(again.calls[k].text, passes[i].calls[k].text) << "pass " << i << " call " << k;
  }
}
