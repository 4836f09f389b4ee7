// Test module: bails out from inside a loaded shared object.
#include <utils.h>

PLXAPI void UtTestThrow(int code) { _UTBAILOUT(code); }
