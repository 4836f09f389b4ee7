// The system's one bail-out slot, and the fault handler's user count.
//
// Arming is a try block in the arming frame; the slot only records whether some frame holds
// it, so that a nested frame leaves the bail-out to the outermost one.
#include <utils.h>

namespace {

struct BailOutSlot {
  bool armed = false;
  void* frame = nullptr;  // the token of the arming frame, meaningful while armed
};
BailOutSlot g_slot;

// Users of the fault handler. Nothing is registered (there is no TOOLHELP), but init and deinit
// stay paired: a release without a user changes nothing.
long g_faultHandlerUsers = 0;

}  // namespace

UtBailOut::~UtBailOut() = default;

PLXAPI int _UTPUSHBAILOUT(void* frame) {
  if (g_slot.armed) return 0;
  g_slot.armed = true;
  g_slot.frame = frame;
  return 1;
}

PLXAPI void _UTPOPBAILOUT(void) {
  g_slot.armed = false;
  g_slot.frame = nullptr;
}

PLXAPI void _UTBAILOUT(int code) {
  // 0 would be indistinguishable from "no bail-out" in the callers' status tables.
  if (code == 0) code = UTBAIL_GENERAL;
  if (g_slot.armed) _UTPOPBAILOUT();
  throw UtBailOut(code);
}

PLXAPI BOOL PlxUtBailOutArmed(void) { return g_slot.armed ? TRUE : FALSE; }

PLXAPI int _UTINITHANDLER(void) {
  ++g_faultHandlerUsers;
  return 0;
}

PLXAPI void _UTDEINITHANDLER(void) {
  if (g_faultHandlerUsers > 0) --g_faultHandlerUsers;
}

PLXAPI int EXCEPTIONHANDLER(WORD interruptNumber) {
  if ((interruptNumber & 0x8000) || !g_slot.armed) return 0;
  if (interruptNumber == 0) _UTBAILOUT(UTBAIL_DIVIDE);
  if (interruptNumber == 13) _UTBAILOUT(UTBAIL_GPFAULT);
  return 0;
}
