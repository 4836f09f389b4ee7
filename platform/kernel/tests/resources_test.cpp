/*
 * Checks resource lookup in modules loaded from disk and in a table registered from code, then the
 * dialog template builder and parser. The module tests load a DLL, pass its handle to each lookup
 * and free it at the end. The builder is first compared with bytes written out by hand, so the
 * round trip through the parser rests on a known layout. The last test joins both halves by
 * parsing a dialog resource found in a module.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "plx/dlgtemplate.h"

namespace {

const std::string kModA = std::string(PLX_TESTMODS_DIR) + "/KTMODA.DLL";
const std::string kModB = std::string(PLX_TESTMODS_DIR) + "/KTMODB.DLL";

}  // namespace

TEST(KernelResources, StringsComeFromTheirOwnModule) {
  HINSTANCE a = LoadLibrary(kModA.c_str());
  HINSTANCE b = LoadLibrary(kModB.c_str());
  // LoadLibrary reports failure as a value below 32, and the later checks need real handles, so
  // the test stops here.
  ASSERT_GE(a, 32);
  ASSERT_GE(b, 32);
  char buf[40];
  EXPECT_EQ(LoadString(a, 1, buf, sizeof buf), 12);
  EXPECT_STREQ(buf, "Alpha module");
  EXPECT_EQ(LoadString(b, 1, buf, sizeof buf), 11);
  EXPECT_STREQ(buf, "Beta module");
  // The size counts the terminator: 6 leaves room for 5 characters, so "Alpha module" is cut to
  // "Alpha".
  EXPECT_EQ(LoadString(a, 1, buf, 6), 5);
  EXPECT_STREQ(buf, "Alpha");
  EXPECT_EQ(LoadString(a, 2, buf, sizeof buf), 0);
  EXPECT_EQ(LoadString(a, 77, buf, sizeof buf), 0);
  // A lookup that fails leaves an empty string, not the "Alpha" of the earlier call.
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(LoadString(0x7777, 1, buf, sizeof buf), 0);
  EXPECT_EQ(LoadString(a, 1, buf, 0), 0);
  FreeLibrary(a);
  FreeLibrary(b);
}

TEST(KernelResources, FindLoadLockSizeFree) {
  HINSTANCE a = LoadLibrary(kModA.c_str());
  ASSERT_GE(a, 32);
  HRSRC r = FindResource(a, MAKEINTRESOURCE(1), MAKEINTRESOURCE(300));
  ASSERT_NE(r, 0);
  // A name of '#' and decimal digits means the same as the integer id.
  EXPECT_EQ(FindResource(a, "#1", "#300"), r);
  EXPECT_EQ(SizeofResource(a, r), 8u);
  HGLOBAL h = LoadResource(a, r);
  ASSERT_NE(h, 0);
  BYTE* p = static_cast<BYTE*>(LockResource(h));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[7], 8);
  p[0] = 42;  // a loaded resource is writable memory
  UnlockResource(h);
  EXPECT_EQ(LoadResource(a, r), h);  // loaded twice: the same block
  EXPECT_EQ(static_cast<BYTE*>(LockResource(h))[0], 42);
  UnlockResource(h);
  // Two LoadResource calls returned this one block, so it takes two FreeResource calls to release
  // it. FALSE means success; GlobalSize shows that the block survives the first call and is gone
  // after the second.
  EXPECT_FALSE(FreeResource(h));
  EXPECT_NE(GlobalSize(h), 0u);
  EXPECT_FALSE(FreeResource(h));
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_TRUE(FreeResource(h));  // already freed

  HRSRC pic = FindResource(a, "PIC", MAKEINTRESOURCE(RT_BITMAP));
  ASSERT_NE(pic, 0);
  EXPECT_EQ(SizeofResource(a, pic), 4u);
  // The type is part of the key: the picture exists as a bitmap but is not found as an icon.
  EXPECT_EQ(FindResource(a, "Pic", MAKEINTRESOURCE(RT_ICON)), 0);
  EXPECT_EQ(FindResource(a, MAKEINTRESOURCE(2), MAKEINTRESOURCE(300)), 0);
  EXPECT_EQ(FindResource(a, "Pic", "CUSTOM"), 0);
  EXPECT_EQ(FindResource(a, nullptr, MAKEINTRESOURCE(RT_BITMAP)), 0);
  EXPECT_EQ(FindResource(0x7777, MAKEINTRESOURCE(1), MAKEINTRESOURCE(300)), 0);
  FreeLibrary(a);
  // The module is gone: its resource handle is refused.
  EXPECT_EQ(SizeofResource(a, r), 0u);
  EXPECT_EQ(LoadResource(a, r), 0);
}

TEST(KernelResources, RegisteredModuleTables) {
  static const PLXRESOURCE table[] = {{RT_STRING, 5, nullptr, "five", 0}, PLX_RESOURCE_END};
  HINSTANCE m = PlxRegisterModule("RESPROG", nullptr, table);
  char buf[8];
  EXPECT_EQ(LoadString(m, 5, buf, sizeof buf), 4);  // size 0 takes the text's length
  EXPECT_STREQ(buf, "five");
}

TEST(KernelDlgTemplate, ByteLayout) {
  // The style has bits set in its lowest and highest bytes, which makes the byte order visible.
  // Bit 0x40 is DS_SETFONT, which announces the point size and face after the caption.
  plx::DlgTemplate t = plx::DlgTemplate(0x80000000 | 0x40, 1, 2, 3, 4)
                           .Caption("Hi")
                           .Font(8, "Helv")
                           .Item(plx::kDlgEdit, 5, 6, 7, 8, 0x1234, 0x50000000, "x", {0xAA})
                           .Item("nudgebar", 9, 10, 11, 12, 2, 0x1, "");
  // Fields are packed without alignment, low byte first. A predefined class is one byte (0x81), a
  // named one a zero-terminated string. Each item ends with a count of extra bytes: 1 and 0xAA for
  // the first, 0 for the second.
  const std::vector<BYTE> want = {
      0x40, 0, 0, 0x80, 2, 1, 0, 2, 0, 3, 0, 4, 0,   // style, count, x, y, cx, cy
      0, 0, 'H', 'i', 0,                             // menu, class, caption
      8, 0, 'H', 'e', 'l', 'v', 0,                   // point size, face
      5, 0, 6, 0, 7, 0, 8, 0, 0x34, 0x12, 0, 0, 0, 0x50, 0x81, 'x', 0, 1, 0xAA,
      9, 0, 10, 0, 11, 0, 12, 0, 2, 0, 1, 0, 0, 0, 'n', 'u', 'd', 'g', 'e', 'b', 'a', 'r', 0, 0, 0,
  };
  EXPECT_EQ(t.bytes(), want);
}

TEST(KernelDlgTemplate, ParseRoundTripAndTruncation) {
  plx::DlgTemplate t = plx::DlgTemplate(0x10000000, -1, 2, 300, 200)
                           .Menu(WORD(7))
                           .Class("MyDlg")
                           .Caption("Options")
                           .Item(plx::kDlgStatic, 1, 1, 50, 10, 101, 0, "Label")
                           .ItemWithResource(plx::kDlgStatic, 1, 12, 16, 16, 102, 3, 900);
  plx::DlgTemplateInfo info;
  ASSERT_TRUE(plx::ParseDlgTemplate(t.data(), t.size(), &info));
  EXPECT_EQ(info.length, t.size());
  EXPECT_EQ(info.x, -1);
  EXPECT_EQ(info.menu.id, 7);
  EXPECT_EQ(info.className, "MyDlg");
  EXPECT_EQ(info.caption, "Options");
  // The style lacks 0x40 and Font was not called, so no point size is present.
  EXPECT_EQ(info.pointSize, 0);
  ASSERT_EQ(info.items.size(), 2u);
  EXPECT_EQ(info.items[0].classByte, plx::kDlgStatic);
  EXPECT_EQ(info.items[0].text.text, "Label");
  // ItemWithResource stores a number in place of the text.
  EXPECT_EQ(info.items[1].text.id, 900);
  EXPECT_EQ(info.items[1].style, 3u);
  // Each shorter prefix, from empty to one byte missing, must be refused.
  for (DWORD cut = 0; cut < t.size(); ++cut)
    EXPECT_FALSE(plx::ParseDlgTemplate(t.data(), cut, &info)) << cut;

  HINSTANCE a = LoadLibrary(kModA.c_str());
  HRSRC r = FindResource(a, MAKEINTRESOURCE(100), MAKEINTRESOURCE(RT_DIALOG));
  ASSERT_NE(r, 0);
  HGLOBAL h = LoadResource(a, r);
  ASSERT_TRUE(plx::ParseDlgTemplate(LockResource(h), SizeofResource(a, r), &info));
  EXPECT_EQ(info.face, "Helv");
  // The same info held two items before, so a count of one also shows that parsing does not
  // append.
  ASSERT_EQ(info.items.size(), 1u);
  EXPECT_EQ(info.items[0].text.text, "OK");
  UnlockResource(h);
  FreeResource(h);
  FreeLibrary(a);
}
