// The file-change watch in a temporary directory: which files are reported, the ring, the
// previous owner of the slot, and the hand-off to and from the file manager as programs are
// activated.
#include <cstring>

#include "macro_kit.h"
#include "tempfiles.h"

namespace {

// Holds the lParam of each change message; the tests compare it with the code of the file
// operation.
std::vector<LPARAM> g_changes;
LRESULT CALLBACK HostProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND && wParam == KWCMD_FILECHANGED) g_changes.push_back(lParam);
  return DefWindowProc(h, msg, wParam, lParam);
}

std::vector<std::pair<WORD, std::string>> g_ownerCalls;
DWORD OwnerProc(WORD code, LPCSTR path) {
  g_ownerCalls.push_back({code, path});
  // An arbitrary answer that a later test looks for when it calls FILECDRHOOKPROC directly.
  return 0x77;
}

const PLXEXPORT kNone[] = {PLX_EXPORT_END};

class FileWatchTest : public MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    g_changes.clear();
    g_ownerCalls.clear();
    WNDCLASS wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = lib_;
    wc.lpszClassName = "WatchHost";
    RegisterClass(&wc);
    watchHost_ = CreateWindow("WatchHost", "watch host", WS_POPUP, 0, 0, 10, 10, 0, 0, lib_, nullptr);
    std::memset(ring_, 0, sizeof ring_);
  }
  // The slot is shared by all tests, so it is emptied here after the hook is removed; otherwise
  // the next test would find an owner left over.
  void TearDown() override {
    REMOVEFILECDRHOOK();
    ENABLEFILECDR(0);
    PlxSetFileChangeSlot(nullptr, 0);
    DestroyWindow(watchHost_);
    MacroTest::TearDown();
  }
  void Watch(const char* extensions) {
    SETUPFILECDR(watchHost_, &index_, nullptr, ring_, (dir_.path() + "/*.*").c_str());
    ENABLEFILECDR(1);
    SELECTPINWHEELMENU(1, extensions);
    SETFILECDRHOOK();
  }
  std::string P(const char* name) { return dir_.path() + "/" + name; }
  void Create(const char* name) {
    HFILE f = _lcreat(P(name).c_str(), 0);
    ASSERT_NE(f, HFILE_ERROR) << name;
    _lclose(f);
  }
  // The ring entry written last.
  std::pair<std::string, std::string> Last() {
    // index_ is the entry to be written next, so the last one is three further on, modulo 4: index
    // 1 gives entry 0, index 0 gives entry 3. Each 256-byte entry holds two names of 128 bytes.
    const char* e = reinterpret_cast<const char*>(ring_ + ((index_ + 3) % 4) * 256);
    return {e, e + 128};
  }
  // The reports reach HostProc as messages, so the queue is emptied before they are counted.
  size_t Reported() {
    PlxPumpUntilIdle();
    return g_changes.size();
  }

  ScopedTempDir dir_;
  HWND watchHost_ = 0;
  WORD index_ = 0;
  BYTE ring_[4 * 256];
};

TEST_F(FileWatchTest, ExtensionsAndTemporaryFiles) {
  Watch(",doc,txt");
  // Covers a name without an extension, a match that ignores case, an extension not in the list,
  // and a "~$" name that is left out although its extension is listed.
  struct Case {
    const char* name;
    bool reported;
  } cases[] = {{"NOTES", true}, {"a.doc", true}, {"b.TXT", true}, {"c.bak", false}, {"~$a.doc", false}};
  for (const Case& c : cases) {
    // The count runs on through the whole test, so each case is measured against the value just
    // before it.
    size_t before = Reported();
    Create(c.name);
    EXPECT_EQ(Reported(), before + (c.reported ? 1 : 0)) << c.name;
    if (c.reported) {
      EXPECT_EQ(g_changes.back(), 0x3C00);
      // AnsiLower changes the temporary string in place; the string lives until the end of this
      // statement.
      EXPECT_EQ(Last().first, AnsiLower(const_cast<char*>(P(c.name).c_str())));
    }
  }
  // The same file twice in a row is one report; a deletion is another.
  size_t before = Reported();
  Create("twice.doc");
  Create("twice.doc");
  EXPECT_EQ(Reported(), ++before);
  OFSTRUCT of{};
  ASSERT_NE(OpenFile(P("twice.doc").c_str(), &of, OF_DELETE), HFILE_ERROR);
  EXPECT_EQ(Reported(), before + 1);
  EXPECT_EQ(g_changes.back(), 0x4100);
  // Outside the directory nothing is reported.
  ScopedTempDir elsewhere;
  HFILE f = _lcreat((elsewhere.path() + "/x.doc").c_str(), 0);
  _lclose(f);
  EXPECT_EQ(Reported(), before + 1);
}

TEST_F(FileWatchTest, Renames) {
  Watch(",doc,txt");
  Create("x.tmp");
  // Counted after x.tmp is made, so only the rename into a watched extension can raise it.
  size_t before = Reported();
  ASSERT_EQ(PlxRenameFile(P("x.tmp").c_str(), P("x.doc").c_str()), 0);
  ASSERT_EQ(Reported(), before + 1);
  EXPECT_EQ(g_changes.back(), 0x5600);
  EXPECT_EQ(Last().first, P("x.tmp"));
  EXPECT_EQ(Last().second, P("x.doc"));
  // Saved over by an editor: renamed to a backup, then made again: no news.
  ASSERT_EQ(PlxRenameFile(P("x.doc").c_str(), P("x.bak").c_str()), 0);
  // Neither the rename to .bak nor this creation may be reported, so the count stays at before +
  // 1.
  Create("x.doc");
  EXPECT_EQ(Reported(), before + 1);
  // Between two watched names it is reported.
  ASSERT_EQ(PlxRenameFile(P("x.doc").c_str(), P("y.doc").c_str()), 0);
  EXPECT_EQ(Reported(), before + 2);
  EXPECT_EQ(Last().second, P("y.doc"));
  // Into the directory from outside it counts; out of it to a name elsewhere it does not.
  ScopedTempDir elsewhere;
  std::string outside = elsewhere.path() + "/z.doc";
  ASSERT_EQ(PlxRenameFile(P("y.doc").c_str(), outside.c_str()), 0);
  EXPECT_EQ(Reported(), before + 2);
}

TEST_F(FileWatchTest, TheRingWrapsAfterFourAndLongPathsAreCut) {
  Watch("txt");
  for (int i = 0; i < 5; ++i) Create(("f" + std::to_string(i) + ".txt").c_str());
  EXPECT_EQ(Reported(), 5u);
  // Five entries in a ring of four leave the index at 5 % 4 = 1.
  EXPECT_EQ(index_, 1);
  // 135 bytes in all; below the directory it fits.
  ASSERT_GT(dir_.path().size(), 8u);
  std::string longName = std::string(130 - dir_.path().size(), 'n') + ".txt";
  Create(longName.c_str());
  ASSERT_EQ(Reported(), 6u);
  EXPECT_EQ(Last().first, "/" + longName);
}

TEST_F(FileWatchTest, ThePreviousOwnerHearsEverythingUntilItsTaskEnds) {
  HINSTANCE winfile = PlxRegisterModule("WINFILE.EXE", kNone, nullptr);
  HTASK task = PlxCreateTask(winfile);
  PlxSetFileChangeSlot(OwnerProc, task);
  // SETUPFILECDR returns the task that held the slot before it.
  EXPECT_EQ(SETUPFILECDR(watchHost_, &index_, nullptr, ring_, (dir_.path() + "/*.*").c_str()), task);
  ENABLEFILECDR(1);
  SELECTPINWHEELMENU(1, "doc");
  SETFILECDRHOOK();
  Create("a.doc");
  Create("b.bak");
  // The owner hears of b.bak as well, though its extension is not watched.
  ASSERT_EQ(g_ownerCalls.size(), 2u);
  EXPECT_EQ(g_ownerCalls[0].first, 0x3C00);
  EXPECT_EQ(FILECDRHOOKPROC(0x3C12, "q"), 0x77u) << "the owner's answer, the code unchanged";
  EXPECT_EQ(g_ownerCalls.back().first, 0x3C12);
  // The two creations and the direct call make three; c.doc, created after the task's end, must
  // not add a fourth.
  PlxEndTask(task);
  Create("c.doc");
  EXPECT_EQ(g_ownerCalls.size(), 3u);
  // The watcher's clean-up on a window's destruction empties a slot its dead owner held.
  REMOVEFILECDRHOOK();
  // Starts at 1 so that the 0 expected below shows it was really written.
  HTASK slotTask = 1;
  EXPECT_EQ(PlxGetFileChangeSlot(&slotTask), nullptr);
  EXPECT_EQ(slotTask, 0);
}

TEST_F(FileWatchTest, TheSlotFollowsActivation) {
  HINSTANCE winfile = PlxRegisterModule("WINFILE.EXE", kNone, nullptr);
  HINSTANCE other = PlxRegisterModule("EDITOR.EXE", kNone, nullptr);
  HTASK wfTask = PlxCreateTask(winfile), edTask = PlxCreateTask(other);
  PlxSetFileChangeSlot(OwnerProc, wfTask);
  for (HINSTANCE inst : {winfile, other}) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = inst;
    wc.lpszClassName = "WatchApp";
    RegisterClass(&wc);
  }
  HWND wf = CreateWindow("WatchApp", "File Manager", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, 0, 0, winfile,
                         nullptr);
  HWND ed = CreateWindow("WatchApp", "Editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, 0, 0, other, nullptr);
  HWND hostApp = CreateWindow("WatchHost", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, 0, 0, lib_,
                              nullptr);
  int lock = 0;
  // Two windows play the host here: hostApp is the one whose activation counts, while watchHost_
  // receives the file changes.
  SETUPPINWHEEL(hostApp, nullptr, &lock, "HOSTMACRO.DLL", nullptr);
  SETPINWHEELHOOK();
  SETUPFILECDR(watchHost_, &index_, nullptr, ring_, (dir_.path() + "/*.*").c_str());
  ENABLEFILECDR(1);
  // SETFILECDRHOOK is left out on purpose: the activation of another program has to take the slot
  // by itself.
  SELECTPINWHEELMENU(1, "doc");
  auto slot = [] { return PlxGetFileChangeSlot(nullptr); };
  SetActiveWindow(ed);
  EXPECT_EQ(slot(), FILECDRHOOKPROC) << "taken while another program is active";
  SetActiveWindow(wf);
  EXPECT_EQ(slot(), OwnerProc) << "given back to the file manager";
  SetActiveWindow(ed);
  EXPECT_EQ(slot(), FILECDRHOOKPROC);
  // The second visit differs from the first: the slot stays with the watch, and only the host's
  // activation below returns it.
  SetActiveWindow(wf);
  EXPECT_EQ(slot(), FILECDRHOOKPROC) << "given back once only";
  SetActiveWindow(hostApp);
  EXPECT_EQ(slot(), OwnerProc) << "the host's own activation gives it back";
  // quiet.doc has a watched extension, so a count of 0 shows that the selection is gone and not
  // just that the name failed to match.
  Create("quiet.doc");
  EXPECT_EQ(Reported(), 0u) << "and clears the watch";
  // The file manager ends: the next window destroyed anywhere empties the slot it held.
  PlxEndTask(wfTask);
  // Ending the task is not enough by itself; the hook's HCBT_DESTROYWND case does the clean-up, so
  // the pinwheel hook must still be in place here.
  DestroyWindow(wf);
  EXPECT_EQ(slot(), nullptr);
  REMOVEPINWHEELHOOK();
  for (HWND h : {ed, hostApp}) DestroyWindow(h);
  PlxEndTask(edTask);
}

}  // namespace
