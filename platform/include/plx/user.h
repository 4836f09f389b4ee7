// USER: windows, messages, timers, painting, input, controls, dialogs, menus, clipboard.
#pragma once
#include "wintypes.h"
