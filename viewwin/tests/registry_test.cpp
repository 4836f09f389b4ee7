// The engine registry, the outside component's redirect, MDI children and timer-driven reading.
#include <filesystem>

#include <gtest/gtest.h>

#include <background.h>

#include "script_reader.h"
#include "view_kit.h"

namespace {

// Looks the export up by name on each call, so it reads whichever copy of the module is loaded
// after a restart. A missing export gives -1, which cannot be mistaken for a registry of 0
// engines.
int EngineCount() {
  HMODULE lib = GetModuleHandle("VIEWWIN");
  auto count = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(lib, "PlxVwEngineCount")));
  return count ? count() : -1;
}

const std::string kDoc = "text Hello\npara\neof\n";

TEST(ViewRegistry, TenEnginesAtMostAndOnlyThoseWithTheProcedure) {
  ViewKitOptions o;
  o.engines.clear();
  // Makes spy10view.so to spy20view.so, eleven candidates for ten places. The two-digit numbers
  // make alphabetical and numeric order agree.
  for (int i = 0; i < 11; ++i) o.engines.push_back({"spy" + std::to_string(10 + i) + "view.so", "spy"});
  // Named like an engine, but without ordinal 100.
  o.engines.push_back({"aaaview.so", std::string(PLX_TESTMODS_DIR) + "/fakehub.so"});
  ViewKit kit(o);
  ASSERT_TRUE(kit.loaded());
  EXPECT_EQ(EngineCount(), 10);
  PLXENGINEREC first = {};
  auto get = reinterpret_cast<BOOL (*)(int, PLXENGINEREC*)>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandle("VIEWWIN"), "PlxVwGetEngine")));
  get(0, &first);
  // The registry reports spy10view.so in upper case with .DLL as its extension. Entry 0 also shows
  // that aaaview.so did not take the first place.
  EXPECT_STREQ(first.fileName, "SPY10VIEW.DLL");
  // The same over the engine table kept in the cache, with nothing loaded to be asked.
  kit.Restart();
  EXPECT_EQ(EngineCount(), 10);
  get(0, &first);
  EXPECT_STREQ(first.fileName, "SPY10VIEW.DLL");
  EXPECT_EQ(GetModuleHandle("SPY10VIEW"), 0);
  EXPECT_EQ(GetModuleHandle("AAAVIEW"), 0);
}

TEST(ViewRegistry, AnEngineThatNoLongerLoadsIsNoEngine) {
  ViewKit kit;
  // The file goes only after the kit has started, so the registry was filled while the engine
  // still existed and the failure surfaces when a view asks for it.
  std::filesystem::remove(kit.dir() + "/viewer/spyview.so");
  EXPECT_EQ(kit.View(kit.Write("d.script", kDoc), SCRIPT_FORMAT_ID), PLXVWR_UNKNOWN);
  EXPECT_EQ(LOWORD(kit.Status()), PLXVWS_ERROR);
  EXPECT_EQ(HIWORD(kit.Status()), PLXVWE_UNKNOWN);
  EXPECT_EQ(kit.OpenReaders(), 0);
}

// The outside component: answers nonzero while g_redirect is set.
bool g_redirect = false;
int16_t Redirect(int16_t, LPCSTR) { return g_redirect ? 1 : 0; }
const PLXEXPORT kNamedExports[] = {{1, "VarEvirazRedirect", reinterpret_cast<void*>(&Redirect)}, PLX_EXPORT_END};

TEST(ViewStartup, OutsideComponentThatServesTheViewer) {
  PlxRegisterModule("VA3RU", kNamedExports, nullptr);
  g_redirect = true;
  {
    // g_redirect has to be set before the kit is built, because startup is where the component is
    // asked. The inner scope ends this kit before the flag is cleared for the next one.
    ViewKit kit;
    EXPECT_TRUE(kit.loaded());
    EXPECT_EQ(kit.view(), 0);  // no class was registered
  }
  g_redirect = false;
  ViewKit kit;
  EXPECT_NE(kit.view(), 0);
}

TEST(ViewStartup, MdiChildInAnyLetterCase) {
  ViewKit kit;
  CLIENTCREATESTRUCT ccs = {0, 100};
  HWND client = CreateWindow("mdiclient", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, kit.host(), 0, 0, &ccs);
  ASSERT_NE(client, 0);
  HWND child = CreateWindow(PLXVW_VIEWCLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 150, client, 0, 0, nullptr);
  ASSERT_NE(child, 0);
  EXPECT_TRUE(SendMessage(child, PLXVW_GETFLAGS, 0, 0) & PLXVWF_MDICHILD);
  EXPECT_FALSE(kit.Flags() & PLXVWF_MDICHILD);
  // A new view's option flags are its own.
  SendMessage(kit.view(), PLXVW_SETOPTIONFLAGS, 0x4321, 0);
  // 0x4321 went to the kit's own view, so a child still holding the default PLXVWO_CARET shows
  // that the flags are kept per window.
  EXPECT_EQ(SendMessage(child, PLXVW_GETOPTIONFLAGS, 0, 0), PLXVWO_CARET);
}

TEST(ViewReading, TheSharedTimerReadsInTheBackground) {
  PlxUseVirtualClock(TRUE);
  ViewKit kit;
  ScriptWriter w;
  for (int i = 0; i < 20; ++i) w.LongText(900).Para();
  w.Eof();
  HWND second = kit.NewView();
  for (HWND v : {kit.view(), second}) SendMessage(v, PLXVW_SETOPTIONFLAGS, PLXVWO_TIMERREAD, 0);
  ASSERT_EQ(kit.View(kit.Write("long.script", w.str()), SCRIPT_FORMAT_ID), PLXVWR_OK);
  ASSERT_EQ(kit.View(kit.Write("long2.script", w.str()), SCRIPT_FORMAT_ID, second), PLXVWR_OK);
  EXPECT_TRUE(kit.Flags() & PLXVWF_TIMER);
  EXPECT_FALSE(kit.Flags() & PLXVWF_READCOMPLETE);
  // The two flag words are ANDed, so the loop ends early only when both views have finished. The
  // limit of 400 rounds of 80 lets the clock advance by 32000 at most, and each advance is pumped
  // so that due timer messages arrive.
  for (int i = 0; i < 400 && !((kit.Flags() & kit.Flags(second)) & PLXVWF_READCOMPLETE); ++i) {
    PlxClockAdvance(80);
    PlxPumpUntilIdle();
  }
  EXPECT_TRUE(kit.Flags() & PLXVWF_READCOMPLETE);
  EXPECT_TRUE(kit.Flags(second) & PLXVWF_READCOMPLETE);
  SendMessage(kit.view(), PLXVW_CLOSEFILE, 0, 0);
  EXPECT_FALSE(kit.Flags() & PLXVWF_TIMER);
  // Closing one view's file must not stop the timer for the other view, which keeps its own flag.
  EXPECT_TRUE(kit.Flags(second) & PLXVWF_TIMER);
  PlxUseVirtualClock(FALSE);
}

}  // namespace
