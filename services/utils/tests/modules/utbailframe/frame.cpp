// Test module: an arming frame in its own shared object. Answers the code that reached it, or
// 0 when work returned normally; a bail-out this frame did not arm for passes on.
#include <utils.h>

PLXAPI int UtTestArmedFrame(void (*work)(int), int code) {
  int caught = 0;
  UtRunArmed([&] { work(code); }, [&](int c) { caught = c; });
  return caught;
}
