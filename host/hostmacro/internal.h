// State hostmacro's parts share.
#pragma once

#include <string>
#include <vector>

#include "hostmacro.h"

namespace hostmacro {

extern HINSTANCE g_instance;

// The speed of the coming playback (a keyword of a macro string sets it; it stays).
extern int g_speed;
// The notification window of the last SETUPPLAYBACK.
extern HWND g_notify;
bool PlaybackRunning();

// A macro string turned into journal events; error is a string id (0: none) with its argument.
struct Expansion {
  std::vector<EVENTMSG> events;
  int speed = -1;  // set by a speed keyword
  UINT error = 0;
  std::string argument;
};
Expansion ExpandMacro(const char* macro, LPCSTR const* substitutions);

}  // namespace hostmacro

namespace hostmacro {
// The file-change watch as the activation watcher drives it.
void WatchActivated(const std::string& fileTitle);  // a plain application window of that program
void WatchHostActivated();
void WatchWindowDestroyed();
void WatchSelect(int watch, LPCSTR extensions);
// The file title (after the last separator, lower case) of a window's module.
std::string ModuleTitle(HINSTANCE module);
}  // namespace hostmacro
