// The progress bar of a long read, on standard error when it is a terminal: the share of the
// file the reader has read, as the reader's own position in it shows.
#pragma once

#include <chrono>
#include <string>

#include <windows.h>

class PlxProgress {
 public:
  // A bar for the view's file, shown under name once the read has lasted a moment.
  PlxProgress(HWND view, const std::string& name);
  ~PlxProgress();
  PlxProgress(const PlxProgress&) = delete;
  PlxProgress& operator=(const PlxProgress&) = delete;
  // After each reading step: redrawn a few times a second.
  void Step();

 private:
  // Per mille of the file read, -1 while the reader has no file open.
  int Share() const;

  HWND view_;
  std::string name_;
  bool tty_;
  bool shown_ = false;
  int share_ = 0;  // the furthest seen: the bar never moves back on a seek
  std::chrono::steady_clock::time_point start_, next_;
};
