// The host side of plxview: one headless view window inside a host window, loaded from beside
// the binary and driven through the view's messages as any host drives it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <windows.h>

class PlxViewHost;

// The document engine's display modes through the items it adds to the view's engine menu:
// "draft", "normal", "preview" are 1 to 3 (0 for any other name); the mode whose item is
// checked (0 without the menu); choosing one as the user does.
int PlxModeNumber(const char* name);
// What a dialog draws for item index of its owner-drawn list or combo box (control id, ODT_*),
// as the trace of a memory DC: a headless host reads the items' texts from it.
std::string PlxDrawnItem(HWND dlg, int id, UINT type, int index);
const char* PlxModeName(int mode);
int PlxShownMode(HWND view);
void PlxSetMode(HWND view, int mode);

// Steps the view to section n with the section bar's next button, as a user would: kExitOk,
// or kExitViewFailed (reported) when the file the view shows has no section n.
int PlxGoToSection(const PlxViewHost& host, const std::string& path, int n);

// What the view's engine shows, in words ("word processing", "hex view" ...).
const char* PlxShownName(DWORD shown);
// PLXVWSHOWN_* of the engine showing the file.
DWORD PlxShown(HWND view);

// The texts of the message boxes the view and its engines showed since the last call, in order
// (a headless host has no one to show them to: each is also printed on standard error, after
// the name of the file the view shows, as it comes).
std::vector<std::string> PlxTakeMessages();

// kExitOk while the view shows path without error (a cut file is shown: its message is printed,
// and the output is cut there), else kExitViewFailed with the view's status text reported.
int PlxCheckShown(const PlxViewHost& host, const std::string& path);
// Shows path in a fresh view of host with the host option flags given and reads it to its end:
// kExitOk, or the exit status of the failure (reported with the view's status text).
int PlxOpenAndRead(PlxViewHost& host, const std::string& path, WORD options);
// The same without the reading: kExitOk once the view has the file (its status is checked
// after the reading).
int PlxOpen(PlxViewHost& host, const std::string& path, WORD options);
// The status of a run whose output is written: kExitCut when the view cut the file (it said so
// when the reading ended), else kExitOk.
int PlxFinished(const PlxViewHost& host);

class PlxViewHost {
 public:
  PlxViewHost() = default;
  ~PlxViewHost();
  PlxViewHost(const PlxViewHost&) = delete;
  PlxViewHost& operator=(const PlxViewHost&) = delete;

  // Loads the view library (once) and makes a fresh view window of width x height, destroying
  // the one before (and so closing its file): nothing of one file reaches the next. A view
  // whose pixels nobody looks at stays hidden, so nothing is painted for it. False, reported on
  // standard error, when that fails.
  bool Start(int width, int height, bool visible = false);
  LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const { return SendMessage(view_, msg, wParam, lParam); }
  // PLXVW_VIEWFILE of path (id as its wParam); the view's messages from now on are about name.
  LRESULT ViewFile(const std::string& path, WPARAM id, const std::string& name);
  WORD Flags() const;
  // Background reading as a host drives it, until the input is over (or a limit), with a
  // progress line on standard error when it is a terminal. afterStep runs after each step;
  // false stops the reading.
  void ReadAll(const std::function<bool()>& afterStep = nullptr) const;
  // A text of the view library's string table ("" for 0 or a missing one).
  std::string Text(UINT id) const;
  // The status pair as texts; true while it is "No Error".
  bool Status(std::string* caption, std::string* message) const;
  HWND view() const { return view_; }
  HWND window() const { return host_; }

 private:
  HINSTANCE lib_ = 0;
  HWND host_ = 0;
  HWND view_ = 0;
};
