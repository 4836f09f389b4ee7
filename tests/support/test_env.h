// What every test can rely on from the shared test main.
#pragma once
#include <string>

#include "tempfiles.h"

// The fresh Windows directory of this test process (also in $PLX_WINDIR).
const char* PlxTestWinDir();

// Where the samples of other programs live; tests skip when a sample is absent.
#define PLX_SAMPLES_DIR PLX_SOURCE_DIR "/../shared/samples"

// A sample's bytes, empty when it is absent (the caller skips, naming SamplePath(name)).
std::string SamplePath(const std::string& name);
std::string ReadSampleBytes(const std::string& name);
