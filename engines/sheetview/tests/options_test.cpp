// The option block: defaults, what a damaged stored block turns into, and the requests that
// have no dialog.
#include <cstring>

#include <gtest/gtest.h>

#include "sheet_host.h"

namespace {

// Keeps the library's block as it was around a test.
struct ScopedOptions {
  // Both globals are copied when the guard is made, so declare it before a test touches either
  // one. The destructor then puts them back on every exit from the test, an early return from a
  // failed assertion included.
  PLXDOPTIONS saved = g_ssOptions;
  WORD print = g_ssPrintOptions;
  ~ScopedOptions() {
    g_ssOptions = saved;
    g_ssPrintOptions = print;
  }
};

// Takes the place of the host's storage: Store fills it on a save and Load hands it back on a
// load.
PLXDOPTIONS g_stored;
// The library passes the block and its byte count; a count above sizeof g_stored would overrun the
// copy.
int Store(int16_t, int16_t size, void* block) {
  std::memcpy(&g_stored, block, size_t(size));
  return 1;
}
int Load(int16_t, int16_t size, void* block) {
  std::memcpy(block, &g_stored, size_t(size));
  return 1;
}

// The 0x5A fill makes a byte the save skipped stand out. Five little-endian words come first (size
// 127, display 1, formats 7, layouts 3 and 3), then the face name at offset 10. Its 32 bytes put
// the point size at 42 and the print flags at 44.
TEST(SheetOptions, DefaultsAreSavedAsOneBlock) {
  ScopedOptions keep;
  g_ssOptions = SsDefaultOptions();
  std::memset(&g_stored, 0x5A, sizeof g_stored);
  EXPECT_EQ(LVSHEETWNDPROC(0, PLXD_SAVEOPTIONS, 3, reinterpret_cast<LPARAM>(&Store), nullptr), 0);
  const BYTE* b = reinterpret_cast<const BYTE*>(&g_stored);
  const BYTE head[] = {127, 0, 1, 0, 7, 0, 3, 0, 3, 0, 'H', 'e', 'l', 'v', 0};
  EXPECT_EQ(std::memcmp(b, head, sizeof head), 0);
  EXPECT_EQ(b[42], 10);
  EXPECT_EQ(b[44], 3);
  EXPECT_EQ(LVSHEETWNDPROC(0, PLXD_GETINFO, PLXDGI_FEATURES, 0, nullptr), 7);
}

TEST(SheetOptions, DamagedFieldsTakeTheirDefaults) {
  ScopedOptions keep;
  // A wrong size discards the whole block, so formats 1 and point size 30 also fall back to 7 and
  // 10. Otherwise fields are judged one by one and replaced rather than masked: print flags 0x8001
  // become 3, not 1. Formats 0 is a valid choice and stays. A face name without a terminator is
  // cut to 31 characters.
  struct Case {
    const char* name;
    void (*damage)(PLXDOPTIONS*);
    void (*check)(const PLXDOPTIONS&);
  } cases[] = {
      {"size", [](PLXDOPTIONS* o) { o->size = 90; o->clipFormats = 1; o->pointSize = 30; },
       [](const PLXDOPTIONS& o) { EXPECT_EQ(o.clipFormats, 7); EXPECT_EQ(o.pointSize, 10); }},
      {"display", [](PLXDOPTIONS* o) { o->displayFlags = 6; }, [](const PLXDOPTIONS& o) { EXPECT_EQ(o.displayFlags, 1); }},
      {"formats", [](PLXDOPTIONS* o) { o->clipFormats = 0x30; }, [](const PLXDOPTIONS& o) { EXPECT_EQ(o.clipFormats, 7); }},
      {"no formats", [](PLXDOPTIONS* o) { o->clipFormats = 0; }, [](const PLXDOPTIONS& o) { EXPECT_EQ(o.clipFormats, 0); }},
      {"layouts", [](PLXDOPTIONS* o) { o->rtfLayout = 0; o->amiLayout = 9; },
       [](const PLXDOPTIONS& o) { EXPECT_EQ(o.rtfLayout, 3); EXPECT_EQ(o.amiLayout, 3); }},
      {"kept layouts", [](PLXDOPTIONS* o) { o->rtfLayout = 1; o->amiLayout = 2; },
       [](const PLXDOPTIONS& o) { EXPECT_EQ(o.rtfLayout, 1); EXPECT_EQ(o.amiLayout, 2); }},
      {"face", [](PLXDOPTIONS* o) { std::memset(o->faceName, 'A', sizeof o->faceName); },
       [](const PLXDOPTIONS& o) { EXPECT_EQ(std::strlen(o.faceName), 31u); }},
      {"empty face", [](PLXDOPTIONS* o) { o->faceName[0] = 0; }, [](const PLXDOPTIONS& o) { EXPECT_STREQ(o.faceName, "Helv"); }},
      {"size 0", [](PLXDOPTIONS* o) { o->pointSize = 0; }, [](const PLXDOPTIONS& o) { EXPECT_EQ(o.pointSize, 10); }},
      {"size 500", [](PLXDOPTIONS* o) { o->pointSize = 500; }, [](const PLXDOPTIONS& o) { EXPECT_EQ(o.pointSize, 10); }},
      {"print", [](PLXDOPTIONS* o) { o->printFlags = 0x8001; }, [](const PLXDOPTIONS& o) { EXPECT_EQ(o.printFlags, 3); }},
      {"print kept", [](PLXDOPTIONS* o) { o->printFlags = 2; }, [](const PLXDOPTIONS& o) { EXPECT_EQ(o.printFlags, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from clean defaults, so damage from the case before cannot leak in.
    g_stored = SsDefaultOptions();
    c.damage(&g_stored);
    LVSHEETWNDPROC(0, PLXD_LOADOPTIONS, 0, reinterpret_cast<LPARAM>(&Load), nullptr);
    c.check(g_ssOptions);
    EXPECT_EQ(g_ssOptions.size, 127);
    // Printing reads the loaded flags.
    EXPECT_EQ(g_ssPrintOptions, g_ssOptions.printFlags);
  }
}

TEST(SheetOptions, KindsWithoutADialogAnswerZero) {
  for (DWORD kind : {0u, 3u, 8u, 0x10001u, 0x10004u}) {
    PLXDOPTIONSREQ req{kind, 0, 0};
    EXPECT_EQ(LVSHEETWNDPROC(0, PLXD_DOOPTIONS, 0, reinterpret_cast<LPARAM>(&req), nullptr), 0) << kind;
  }
  // A null request is answered with zero as well.
  EXPECT_EQ(LVSHEETWNDPROC(0, PLXD_DOOPTIONS, 0, 0, nullptr), 0);
}

TEST(SheetOptions, GridlinesFollowTheDisplayFlag) {
  ScopedOptions keep;
  SheetSection s;
  s.Column(9, "A").Column(9, "B");
  s.Chunk(0, 0, 1, 1).Text(0, 0, "a");
  SheetHost host;
  host.Show(s);
  // The flag is set straight in the global and read at paint time, so the same window shows both
  // states without a reload.
  g_ssOptions.displayFlags = SSDO_GRIDLINES;
  std::string with = host.PaintTrace();
  g_ssOptions.displayFlags = 0;
  std::string without = host.PaintTrace();
  auto count = [](const std::string& t, const char* what) {
    size_t n = 0;
    for (size_t at = t.find(what); at != std::string::npos; at = t.find(what, at + 1)) n++;
    return n;
  };
  // Grey areas and the selection are also drawn with PatBlt, so only the difference counts, not a
  // total of zero.
  EXPECT_GT(count(with, "PatBlt"), count(without, "PatBlt"));
}

}  // namespace
