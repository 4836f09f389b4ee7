// Macro strings typed into an edit control; the events they make, seen by a record hook; the
// error boxes.
#include "macro_kit.h"

namespace {

// Plays macro strings through APPSENDKEYS and checks them from three sides: the text in the edit
// control, the raw events seen by a journal record hook, and the message boxes caught by a hook
// instead of being shown. The fixture empties both logs before each test, and tests that loop over
// cases clear what they compare.
std::vector<EVENTMSG> g_played;
HHOOK g_recorder = 0;
LRESULT CALLBACK Recorder(int code, WPARAM wParam, LPARAM lParam) {
  // Stores a copy of the event, so the list does not depend on the hook's pointer after the call.
  if (code == HC_ACTION) g_played.push_back(*reinterpret_cast<const EVENTMSG*>(lParam));
  return CallNextHookEx(g_recorder, code, wParam, lParam);
}

struct Box {
  std::string text, caption;
  UINT style;
};
std::vector<Box> g_boxes;
int BoxHook(HWND, LPCSTR text, LPCSTR caption, UINT style) {
  g_boxes.push_back({text, caption, style});
  // Answers at once, so an error box cannot stall the test.
  return IDOK;
}

class MacroStringTest : public MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    g_played.clear();
    g_boxes.clear();
    old_ = PlxSetMessageBoxHook(BoxHook);
    g_recorder = SetWindowsHookEx(WH_JOURNALRECORD, Recorder, lib_, 0);
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp, while the library that owns the hook is still loaded.
    UnhookWindowsHookEx(g_recorder);
    PlxSetMessageBoxHook(old_);
    MacroTest::TearDown();
  }
  // Types the macro; answers APPSENDKEYS's result.
  int Type(const char* macro, std::vector<LPCSTR> subs = {}) {
    // The substitution list ends with a null pointer; with no substitutions the list is that null
    // alone.
    subs.push_back(nullptr);
    WORD done = 1;
    int r = APPSENDKEYS(0, macro, subs.data(), 0, &done);
    // A result of 0 means nothing was started, so there is no playback to wait for.
    if (r) RunUntilDone(done);
    return r;
  }
  PLXMESSAGEBOXHOOK old_ = nullptr;
};

TEST_F(MacroStringTest, EventsOfThePartsExamples) {
  struct Case {
    const char* macro;
    std::vector<std::pair<UINT, WORD>> events;
  } cases[] = {
      {"{fast}%f", {{WM_SYSKEYDOWN, 0x3812}, {WM_SYSKEYDOWN, 'F'}, {WM_SYSKEYUP, 'F'}, {WM_KEYUP, 0x3812}}},
      {"{FAST}A", {{WM_KEYDOWN, 0x2A10}, {WM_KEYDOWN, 'A'}, {WM_KEYUP, 'A'}, {WM_KEYUP, 0x2A10}}},
      {"{fast}{EnTeR}", {{WM_KEYDOWN, 0x1C0D}, {WM_KEYUP, 0x1C0D}}},
      // Ctrl is pressed like Shift; a character with no key is skipped.
      {"{fast}\x01", {{WM_KEYDOWN, 0x1D11}, {WM_KEYDOWN, 'A'}, {WM_KEYUP, 'A'}, {WM_KEYUP, 0x1D11}}},
      {"{fast}\xB6z", {{WM_KEYDOWN, 'Z'}, {WM_KEYUP, 'Z'}}},
  };
  for (const Case& c : cases) {
    g_played.clear();
    ASSERT_EQ(Type(c.macro), 1) << c.macro;
    ASSERT_EQ(g_played.size(), c.events.size()) << c.macro;
    for (size_t i = 0; i < c.events.size(); ++i) {
      EXPECT_EQ(g_played[i].message, c.events[i].first) << c.macro << " " << i;
      // Expected values above 0xFF are compared with their scan code, smaller ones by virtual key
      // alone: 0x3812 is scan code 0x38 with Alt (0x12), while 'F' leaves the scan code open.
      EXPECT_EQ(g_played[i].paramL & (c.events[i].second > 0xFF ? 0xFFFF : 0xFF), c.events[i].second)
          << c.macro << " " << i;
    }
  }
  // The skipped character 0xB6 must not count as an error either.
  EXPECT_TRUE(g_boxes.empty());
}

TEST_F(MacroStringTest, NormalSpeedSpacesEventsBy25) {
  KeysSeen().clear();
  DWORD start = GetTickCount();
  ASSERT_EQ(Type("{normal}ab"), 1);
  EXPECT_EQ(Text(), "ab");
  std::vector<DWORD> downs = KeyDownTimes();
  ASSERT_EQ(downs.size(), 2u);
  EXPECT_NEAR(double(downs[0] - start), 0, 5);
  // Releases take a step too: a down 0, a up 25, b down 50, b up 75.
  EXPECT_NEAR(double(downs[1] - start), 50, 5);
}

TEST_F(MacroStringTest, SubstitutionsTypeInOrder) {
  // Each # takes the next string in the list: the first becomes 1, the second 2.
  ASSERT_EQ(Type("{fast}a#b#", {"1", "2"}), 1);
  EXPECT_EQ(Text(), "a1b2");
}

TEST_F(MacroStringTest, ErrorsShowTheirBoxAndAnswerZero) {
  // One half of 300 would fit within 511; two of them after the leading a make 601, although the
  // macro itself has only three characters.
  std::string longMacro(600, 'a'), half(300, 'x');
  struct Case {
    std::string macro;
    std::vector<LPCSTR> subs;
    const char* text;
  } cases[] = {
      {"a{FOO}", {}, "'FOO' is an invalid macro string keyword."},
      {"a#b#", {"1"}, "Insufficient number of parameters for a substitution string."},
      {"abc%", {}, "A 'shift' sequence is not allowed at the end of a macro string."},
      {"a}b", {}, "Invalid macro string."},
      {"a{ENTER", {}, "Invalid macro string."},
      {"a{x{ENTER}", {}, "Invalid macro string."},
      {longMacro, {}, "Invalid macro string."},
      {"a##", {half.c_str(), half.c_str()}, "Invalid macro string."},  // the expansion passes 511
  };
  for (Case& c : cases) {
    g_boxes.clear();
    SetWindowText(edit_, "");
    EXPECT_EQ(Type(c.macro.c_str(), c.subs), 0) << c.macro;
    ASSERT_EQ(g_boxes.size(), 1u) << c.macro;
    EXPECT_EQ(g_boxes[0].text, c.text);
    EXPECT_EQ(g_boxes[0].caption, "Keelway");
    EXPECT_TRUE(g_boxes[0].style & MB_ICONSTOP);
    // Pumping first gives any keys queued by mistake the chance to show up in the text.
    PlxPumpUntilIdle();
    EXPECT_EQ(Text(), "") << "nothing is played";
  }
}

}  // namespace
