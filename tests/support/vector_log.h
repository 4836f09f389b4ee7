// The calls a vector reader made through the recording routines, as readable lines: each item
// as the item dumper prints it ("SOVO_LINE 0,0 10,10"), every other call as the recorder logged
// it ("BREAK VECTORGROUP", "SECTIONTYPE 6").
#pragma once

#include <string>
#include <vector>

#include "recording_routines.h"

std::vector<std::string> VectorLog(const RecordingRoutines& rec);
// VectorLog joined with the separator.
std::string VectorLogJoined(const RecordingRoutines& rec, const char* separator = "\n");
