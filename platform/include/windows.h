// The Windows 3.x layer: the one public header of libplatform.so.
// Each area keeps its declarations in its own header under plx/.
#pragma once

#include "plx/wintypes.h"
#include "plx/kernel.h"
#include "plx/keyboard.h"
#include "plx/user.h"
#include "plx/gdi.h"
#include "plx/ole.h"
#include "plx/locked.h"
