// The clipboard.
#include "user_fixture.h"

#include <cstring>

using namespace usertest;

namespace {

// Walks the clipboard through registering a format, refusing data while closed, storing two
// blocks, listing them and emptying it. The steps build on each other, so their order matters.
TEST(Clipboard, OwnsWhatItIsGivenAndNamesFormats) {
  UINT rtf = RegisterClipboardFormat("Rich Text Format");
  EXPECT_GE(rtf, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormat("Rich Text Format"), rtf);
  EXPECT_NE(RegisterClipboardFormat("rich text format"), rtf);  // names compare as bytes
  char name[32];
  // The returned length leaves out the terminating null.
  EXPECT_EQ(GetClipboardFormatName(rtf, name, sizeof name), 16);
  EXPECT_STREQ(name, "Rich Text Format");
  EXPECT_EQ(SetClipboardData(CF_TEXT, 1), 0);  // not open
  ASSERT_TRUE(OpenClipboard(0));
  EXPECT_FALSE(OpenClipboard(0));
  EXPECT_TRUE(EmptyClipboard());
  // Five letters and the null.
  HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 6);
  memcpy(GlobalLock(text), "hello", 6);
  GlobalUnlock(text);
  HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, 4);
  // From here the clipboard owns both blocks, so the test must not free them.
  SetClipboardData(CF_TEXT, text);
  SetClipboardData(rtf, data);
  EXPECT_EQ(CountClipboardFormats(), 2);
  EXPECT_EQ(EnumClipboardFormats(0), UINT(CF_TEXT));
  // Enumeration follows the order in which the formats were set, and 0 ends it.
  EXPECT_EQ(EnumClipboardFormats(CF_TEXT), rtf);
  EXPECT_EQ(EnumClipboardFormats(rtf), 0u);
  EXPECT_TRUE(IsClipboardFormatAvailable(rtf));
  EXPECT_EQ(GetClipboardData(CF_TEXT), text);
  EXPECT_TRUE(CloseClipboard());
  ASSERT_TRUE(OpenClipboard(0));
  EmptyClipboard();  // frees both blocks
  EXPECT_EQ(GlobalSize(text), 0u);
  EXPECT_EQ(CountClipboardFormats(), 0);
  CloseClipboard();
}

}  // namespace
