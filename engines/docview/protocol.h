// The display-engine protocol as the document engine uses it: the view window's messages and
// records under the engine's names.
#pragma once

#include <windows.h>

#include <background.h>
#include <chunker.h>
#include <viewwin.h>

using DVHEADER = PLXDISPLAYHEADER;
using DVFONTINFO = PLXFONTINFO;
using DVCHUNKTEXTINFO = PLXCHUNKTEXTINFO;
using DVOPTIONSPROC = PLXVWOPTIONSPROC;
using DVGRAPHICINFO = PLXGRAPHICINFO;
