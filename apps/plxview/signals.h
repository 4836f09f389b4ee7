// How a run of plxview ends on a signal: SIGINT, SIGTERM, SIGHUP and SIGQUIT (and, quietly,
// SIGPIPE) remove every temporary file the run holds (an output not yet in place, the printer's
// file, the built-in sample) and exit with 128 + the signal's number, whatever the command is
// doing.
#pragma once

#include <csignal>

// Installs the handlers and gives the run a temporary directory of its own (as $TMPDIR),
// removed with what is in it when the run ends. The file-size signal is ignored, so a write past
// the limit fails with its reason instead of killing the run.
void PlxHandleSignals();

// A temporary file (or a folder the run made, removed when empty) removed if a signal ends the run: a slot, -1 when the table is full (the
// file is then only removed by its owner).
int PlxTrackTemp(const char* path);
// The file is in place or gone: a signal no longer removes it.
void PlxUntrackTemp(int slot);

// While one lives, the four signals wait: a temporary file is made and tracked as one step, so a
// signal cannot come between them and leave it.
class PlxHoldSignals {
 public:
  PlxHoldSignals();
  ~PlxHoldSignals();
  PlxHoldSignals(const PlxHoldSignals&) = delete;
  PlxHoldSignals& operator=(const PlxHoldSignals&) = delete;

 private:
  sigset_t old_;
};
