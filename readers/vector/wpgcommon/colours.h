// The colour table of a WordPerfect graphic: 256 RGB triples, starting from the fixed default
// for every file; palette records overwrite entries.
#pragma once

#include <cstdint>

struct WPGCOLOURS {
  uint8_t rgb[256][3];  // red, green, blue
};

// The default: the 16 display colours, 16 greys, 216 hue ramps (24 hues at three saturations
// and three intensities) and 8 blacks.
void WpgDefaultColours(WPGCOLOURS* table);
