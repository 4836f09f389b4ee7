// System information: the layer reports Windows 3.10 in enhanced mode on a 386.
#include <windows.h>

PLXAPI DWORD GetVersion(void) { return 0x0A03; }
PLXAPI DWORD GetWinFlags(void) { return WF_PMODE | WF_CPU386 | WF_ENHANCED; }
