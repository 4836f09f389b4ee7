// rdleg's exports ("Stream Filter DLL - LEG - Level:67"): the fixed reader ordinals, of which
// filterhub binds only 80 (VWGETRTNS), and VWBLOCKOPEN at ordinal 1.
#include <frame.h>

PLX_EXPORT_TABLE = {VW_FRAME_EXPORTS, PLX_EXPORT_END};
