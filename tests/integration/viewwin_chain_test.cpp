// The view window over the real reader access and the text reader, with the spy engine showing
// what it is given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fileid.h>

#include "view_kit.h"

namespace {

TEST(ViewOpen, PlainTextThroughTheRealChain) {
  ViewKitOptions o;
  o.realReaders = {"rdasc.so"};
  ViewKit kit(o);
  std::string path = kit.Write("notes.txt", "Plain words on a line.\r\nAnother line.\r\n");
  // Identified as nothing known, shown as text by the default option, read by the text reader.
  EXPECT_EQ(kit.View(path), PLXVWR_OK);
  EXPECT_TRUE(kit.Flags() & PLXVWF_CHUNKEROPEN);
  EXPECT_TRUE(Contains(kit.Spy(), "INITDISPLAY options=1 filter=yes section=0 file=yes format=1999"));
  ReadAll(kit.view());
  EXPECT_TRUE(kit.Flags() & PLXVWF_READCOMPLETE);
  PLXVWFILEINFO fi = {};
  fi.size = sizeof fi;
  ASSERT_EQ(SendMessage(kit.view(), PLXVW_GETFILEINFO, 0, reinterpret_cast<LPARAM>(&fi)), 1);
  EXPECT_EQ(fi.formatId, FIID_UNKNOWN);
  // With the hex view asked for, no reader is opened.
  EXPECT_EQ(kit.View(path, FIID_HEX), PLXVWR_OK);
  EXPECT_FALSE(kit.Flags() & PLXVWF_READEROPEN);
}

}  // namespace
