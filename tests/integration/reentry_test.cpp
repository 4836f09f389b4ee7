// A host that closes the file, or opens another, from inside a notification of the view: the
// view and the document engine finish the call that sent it first. Run under AddressSanitizer
// this shows any use of a display or engine instance freed under a running call.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <background.h>
#include <viewwin.h>

#include "test_env.h"
#include "view_kit.h"

namespace {

namespace fs = std::filesystem;

// The document engine's highlight record and numbers, as a host passes them.
#pragma pack(push, 1)
struct Highlight {
  DWORD value;
  WORD startOffset, startChunk, endOffset, endChunk;
  DWORD click;
  DWORD data;
};
#pragma pack(pop)
constexpr WORD kHighlightColours = 1;
constexpr DWORD kClickSingle = 1;

enum class Action { kClose, kOpen, kOpenDeleting };

struct Reentry {
  HWND view = 0;
  UINT notice = 0;     // the notification to answer
  Action action = Action::kClose;
  std::string other;   // the file the host opens instead
  int done = 0;
};
Reentry g_re;

void Act() {
  if (g_re.action == Action::kClose) {
    SendMessage(g_re.view, PLXVW_CLOSEFILE, 0, 0);
    return;
  }
  PLXVWVIEWFILEREQ req = {};
  std::snprintf(req.path, sizeof req.path, "%s", g_re.other.c_str());
  req.deleteWhenClosed = g_re.action == Action::kOpenDeleting ? 1 : 0;
  SendMessage(g_re.view, PLXVW_VIEWFILEEX, 0, reinterpret_cast<LPARAM>(&req));
}

LRESULT ReenteringHost(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == PLXVN_CHUNKTEXT || msg == PLXVN_FILECHANGED || msg == PLXVN_VIEWDONE || msg == PLXVN_HIGHLIGHTHIT ||
      msg == PLXVN_CANCOPYCHANGED || msg == PLXVN_TEXTNOTIFY) {
    // The receiver owns the blocks these notices hand over.
    if (msg == PLXVN_TEXTNOTIFY) GlobalFree(HGLOBAL(wParam));
    if (msg == PLXVN_CHUNKTEXT && lParam) {
      const auto* info = reinterpret_cast<const PLXCHUNKTEXTINFO*>(lParam);
      GlobalFree(info->text);
      GlobalFree(info->map);
    }
    if (msg == g_re.notice && g_re.view && g_re.done++ == 0) Act();
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

std::string Lines(int n, const std::string& word) {
  std::string text;
  for (int i = 0; i < n; i++) text += word + " line " + std::to_string(i) + " of a text file read in many chunks\r\n";
  return text;
}

struct Case {
  const char* name;
  UINT notice;
  Action action;
};

class HostReentry : public ::testing::TestWithParam<Case> {};

TEST_P(HostReentry, FromEachNotice) {
  const Case c = GetParam();
  PlxSetFixedMetricFonts(TRUE);
  ViewKit kit(DocviewOverText());
  ASSERT_TRUE(kit.loaded());
  WNDCLASS wc = {};
  wc.lpfnWndProc = ReenteringHost;
  wc.lpszClassName = "ReentryHost";
  RegisterClass(&wc);
  HWND host = CreateWindow("ReentryHost", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 400, 0, 0, 0, nullptr);
  HWND view = CreateWindow(PLXVW_VIEWCLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, 480, 380, host, 0, 0, nullptr);
  ASSERT_NE(view, 0);
  SendMessage(view, PLXVW_SETOPTIONFLAGS, PLXVWO_CARET | PLXVWO_CHUNKTEXT, 0);
  // The first file is the host's temporary copy, to be deleted when it is closed.
  const std::string temp = kit.Write("temp.txt", Lines(3000, "first"));
  const std::string other = kit.Write("other.txt", Lines(3000, "second"));
  g_re = {};
  g_re.notice = c.notice;
  g_re.action = c.action;
  g_re.other = other;
  const bool onOpen = c.notice == PLXVN_FILECHANGED || c.notice == PLXVN_VIEWDONE || c.notice == PLXVN_CHUNKTEXT;
  if (onOpen) g_re.view = view;
  PLXVWVIEWFILEREQ req = {};
  std::snprintf(req.path, sizeof req.path, "%s", temp.c_str());
  req.deleteWhenClosed = 1;
  SendMessage(view, PLXVW_VIEWFILEEX, 0, reinterpret_cast<LPARAM>(&req));
  if (!onOpen) {
    g_re.view = view;
    HWND display = HWND(HIWORD(SendMessage(view, PLXVW_GETHANDLES, 0, 0)));
    if (c.notice == PLXVN_HIGHLIGHTHIT) {
      Highlight h{7, 0, 0, 400, 0, kClickSingle, 0x9E};
      SendMessage(view, PLXVW_ADDHIGHLIGHT, kHighlightColours, reinterpret_cast<LPARAM>(&h));
      SendMessage(display, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 4));
      SendMessage(display, WM_LBUTTONUP, 0, MAKELPARAM(30, 4));
    } else if (c.notice == PLXVN_CANCOPYCHANGED) {
      SendMessage(view, PLXVW_SELECTALL, 0, 0);
    }
  }
  PlxPumpUntilIdle();
  ReadAll(view);
  PlxPumpUntilIdle();
  EXPECT_EQ(g_re.done > 0, true) << c.name;

  PLXVWFILEINFO fi = {};
  fi.size = sizeof fi;
  const bool known = SendMessage(view, PLXVW_GETFILEINFO, 0, reinterpret_cast<LPARAM>(&fi)) != 0;
  if (c.action == Action::kClose) {
    EXPECT_FALSE(known) << fi.path;
    EXPECT_EQ(WORD(SendMessage(view, PLXVW_GETFLAGS, 0, 0)) & PLXVWF_DISPLAY, 0);
  } else {
    ASSERT_TRUE(known);
    EXPECT_EQ(std::string(fi.path), other);
    EXPECT_TRUE(WORD(SendMessage(view, PLXVW_GETFLAGS, 0, 0)) & PLXVWF_DISPLAY);
  }
  // The temporary file went with its own close; the other file only when it asked for that.
  EXPECT_FALSE(fs::exists(temp));
  g_re.view = 0;
  SendMessage(view, PLXVW_CLOSEFILE, 0, 0);
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_EQ(fs::exists(other), c.action != Action::kOpenDeleting);
  DestroyWindow(host);
  UnregisterClass("ReentryHost", 0);
  PlxSetFixedMetricFonts(FALSE);
}

INSTANTIATE_TEST_SUITE_P(
    Notices, HostReentry,
    ::testing::Values(Case{"FileChangedClose", PLXVN_FILECHANGED, Action::kClose},
                      Case{"FileChangedOpen", PLXVN_FILECHANGED, Action::kOpen},
                      Case{"ViewDoneClose", PLXVN_VIEWDONE, Action::kClose},
                      Case{"ViewDoneOpen", PLXVN_VIEWDONE, Action::kOpenDeleting},
                      Case{"ChunkTextClose", PLXVN_CHUNKTEXT, Action::kClose},
                      Case{"ChunkTextOpen", PLXVN_CHUNKTEXT, Action::kOpen},
                      Case{"ChunkTextOpenDeleting", PLXVN_CHUNKTEXT, Action::kOpenDeleting},
                      Case{"HighlightHitClose", PLXVN_HIGHLIGHTHIT, Action::kClose},
                      Case{"HighlightHitOpen", PLXVN_HIGHLIGHTHIT, Action::kOpen},
                      Case{"CanCopyClose", PLXVN_CANCOPYCHANGED, Action::kClose},
                      Case{"CanCopyOpen", PLXVN_CANCOPYCHANGED, Action::kOpen}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
