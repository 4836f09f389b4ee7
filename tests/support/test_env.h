// What every test can rely on from the shared test main.
#pragma once
#include <string>

#include "tempfiles.h"

// The fresh Windows directory of this test process (also in $PLX_WINDIR).
const char* PlxTestWinDir();

// Where the samples of other programs live; tests skip when a sample is absent.
#define PLX_SAMPLES_DIR PLX_SOURCE_DIR "/../shared/samples"
