// Recording injected input, playback at each speed into an edit control, SENDKEYS.
#include "macro_kit.h"

namespace {

// Drives recording, playback and key sending on the virtual clock. Some tests go through the
// installed hooks and the message queue, others call a hook procedure directly to reach a limit or
// a due time without waiting. A done word given at setup drops to 0 when a playback ends. Because
// the clock is advanced explicitly, recorded times can be compared exactly.
int g_nextSeen = 0;
HHOOK g_counter = 0;
LRESULT CALLBACK CountingRecord(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) ++g_nextSeen;
  return CallNextHookEx(g_counter, code, wParam, lParam);
}

TEST_F(MacroTest, RecordingByModeDropsTheFirstKeyUpAndPassesEverythingOn) {
  struct Case {
    int mode;
    std::vector<UINT> expected;
  } cases[] = {
      {0, {WM_KEYDOWN, WM_KEYUP}},
      {1, {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}},
      {2, {WM_KEYDOWN, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYUP}},
  };
  for (const Case& c : cases) {
    g_nextSeen = 0;
    g_counter = SetWindowsHookEx(WH_JOURNALRECORD, CountingRecord, lib_, 0);  // after ours in the chain
    EVENTMSG buf[16] = {};
    // A wrong starting value: the count check below passes only if recording starts again from
    // zero.
    WORD count = 99;
    SETUPRECORD(buf, &count, c.mode);
    SETRECORDHOOK();
    PlxInjectKey(VK_MENU, FALSE);  // the release of the key that started the recording
    PlxPumpUntilIdle();
    PlxClockAdvance(40);
    PlxInjectKey('A', TRUE);
    PlxPumpUntilIdle();
    PlxClockAdvance(60);
    PlxInjectMouse(WM_MOUSEMOVE, 20, 12);
    PlxInjectMouse(WM_LBUTTONDOWN, 20, 12);
    PlxInjectMouse(WM_LBUTTONUP, 20, 12);
    PlxPumpUntilIdle();
    PlxClockAdvance(100);
    PlxInjectKey('A', FALSE);
    PlxPumpUntilIdle();
    REMOVERECORDHOOK();
    UnhookWindowsHookEx(g_counter);
    ASSERT_EQ(count, c.expected.size()) << c.mode;
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(buf[i].message, c.expected[i]) << c.mode << " " << i;
    EXPECT_EQ(buf[0].time, 0u);
    // Times count from the first event kept, not from the dropped release. A goes down at 0 and up
    // after 60 + 100 = 160; in mode 1 the three mouse events share one clock value, so the last is
    // still 0.
    EXPECT_EQ(buf[count - 1].time, c.mode == 1 ? 0u : 160u);
    // Six are injected: the Alt release, A down, three mouse events and A up. Events that a mode
    // leaves out must still be passed on.
    EXPECT_EQ(g_nextSeen, 6) << "every event reaches the next hook, mode " << c.mode;
  }
}

TEST_F(MacroTest, RecordingKeepsTheFirst6000) {
  std::vector<EVENTMSG> buf(6001);
  // A marker in the one slot past the 6000 allowed; an overrun would overwrite it.
  buf[6000].message = 0x1234;
  WORD count = 0;
  SETUPRECORD(buf.data(), &count, 0);
  EVENTMSG key{WM_KEYDOWN, 0x1E41, 1, 0};
  for (int i = 0; i < 6005; ++i) RECORDHOOKPROC(HC_ACTION, 0, reinterpret_cast<LPARAM>(&key));
  REMOVERECORDHOOK();
  EXPECT_EQ(count, 6000);
  EXPECT_EQ(buf[6000].message, 0x1234);
}

// "hi" as recorded: H down 0, H up 100, I down 300, I up 400.
std::vector<EVENTMSG> Hi() {
  // The low byte of paramL is the virtual key and the high byte the scan code: 0x2348 is H (0x48).
  return {{WM_KEYDOWN, 0x2348, 1, 0}, {WM_KEYUP, 0x2348, 1, 100}, {WM_KEYDOWN, 0x1749, 1, 300},
          {WM_KEYUP, 0x1749, 1, 400}};
}

TEST_F(MacroTest, PlaybackSpeedsIntoAnEditControl) {
  struct Case {
    int speed;
    std::vector<DWORD> downs;  // key-down times from the start
  } cases[] = {{KWSPEED_NORMAL, {0, 300}}, {KWSPEED_SLOW, {0, 1000}}, {KWSPEED_FAST, {0, 0}}, {7, {0, 0}}};
  for (const Case& c : cases) {
    SetWindowText(edit_, "");
    KeysSeen().clear();
    std::vector<EVENTMSG> events = Hi();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, DWORD(events.size() * sizeof(EVENTMSG)));
    auto* p = static_cast<EVENTMSG*>(GlobalLock(block));
    std::copy(events.begin(), events.end(), p);
    WORD done = 1;
    // The counter runs on across the cases, so each case checks for one more than before.
    int notes = PlaybackDone();
    DWORD start = GetTickCount();
    SETUPPLAYBACK(host_, block, p, int(events.size()), c.speed, &done);
    SETPLAYBACKHOOK();
    RunUntilDone(done);
    EXPECT_EQ(done, 0) << c.speed;
    EXPECT_EQ(PlaybackDone(), notes + 1);
    EXPECT_EQ(Text(), "hi") << c.speed;
    std::vector<DWORD> downs = KeyDownTimes();
    ASSERT_EQ(downs.size(), 2u) << c.speed;
    // The tolerance matches the 5 ms clock step of RunUntilDone.
    for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(double(downs[i] - start), double(c.downs[i]), 5.0) << c.speed;
    EXPECT_EQ(GlobalSize(block), 0u) << "the playback frees its buffer";
  }
}

TEST_F(MacroTest, SlowPlaybackDueTimesPastTheHundredThirtyFirstEvent) {
  std::vector<EVENTMSG> events(140, EVENTMSG{WM_KEYDOWN, 0x1E41, 1, 0});
  WORD done = 1;
  SETUPPLAYBACK(host_, 0, events.data(), int(events.size()), KWSPEED_SLOW, &done);
  EVENTMSG out{};
  PLAYBACKHOOKPROC(HC_GETNEXT, 0, reinterpret_cast<LPARAM>(&out));
  DWORD start = out.time;
  for (int i = 0; i < 133; ++i) PLAYBACKHOOKPROC(HC_SKIP, 0, 0);
  LRESULT wait = PLAYBACKHOOKPROC(HC_GETNEXT, 0, reinterpret_cast<LPARAM>(&out));
  // 133 * 500 = 66500 no longer fits 16 bits and would wrap to 964. The clock has not moved since
  // the first HC_GETNEXT, so the wait is the full distance.
  EXPECT_EQ(wait, 133 * 500);
  EXPECT_EQ(out.time - start, 133u * 500u);
  REMOVEPLAYBACKHOOK();
  // Removing the hook with events still left must also drop the done word, or a waiting caller
  // would never finish.
  EXPECT_EQ(done, 0);
}

TEST_F(MacroTest, SendKeysTypesAndIgnoresASecondCallMeanwhile) {
  KB_EVENT keys[] = {{WM_KEYDOWN, 'O', 0}, {WM_KEYUP, 'O', 0}, {WM_KEYDOWN, 'K', 0}, {WM_KEYUP, 'K', 0}};
  KB_EVENT other[] = {{WM_KEYDOWN, 'X', 0}, {WM_KEYUP, 'X', 0}};
  SENDKEYS(keys, 4);
  // No messages are pumped between the two calls, so the first sequence is still pending here.
  SENDKEYS(other, 2);
  PlxPumpUntilIdle();
  EXPECT_EQ(Text(), "ok");
  SENDKEYS(other, 2);  // the first one is over
  PlxPumpUntilIdle();
  EXPECT_EQ(Text(), "okx");
}

}  // namespace
