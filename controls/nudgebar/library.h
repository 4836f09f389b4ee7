// What the control's window procedure and its dialog-editor interface share.
#pragma once

#include <nudgebar.h>

extern HINSTANCE g_nbInstance;

struct NbRange {
  WORD minimum, maximum, position;
};

// Reads "minimum,maximum,position" (unsigned decimals); false when the text does not parse.
bool NbParseRange(const char* text, NbRange* out);
