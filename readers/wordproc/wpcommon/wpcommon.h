// Routines shared by the word-processor readers that read one section and keep their character
// attributes as flag bits in the spot.
#pragma once

#include <cstdint>

#include <frame.h>

// One attribute of a reader's set: the bit that holds it and the attribute code it is sent as.
struct WPATTRBIT {
  uint8_t bit;
  uint16_t attr;  // SOATTR_*
};

// A reader's attribute set, in the order its attributes are sent.
struct WPATTRLIST {
  const WPATTRBIT* bits;
  uint8_t count;
};

extern const WPATTRLIST kWpAttrsPfs;
extern const WPATTRLIST kWpAttrsWordStar;     // WordStar 4 to 7, Enable
extern const WPATTRLIST kWpAttrsWordStar2000;
extern const WPATTRLIST kWpAttrsWordStar2000Word;  // underline mode '0': words only
extern const WPATTRLIST kWpAttrsSamna;
extern const WPATTRLIST kWpAttrsQa;

// The single-section VWSTREAMSECTION: one unnamed word-processing section, the chunker's
// defaults standing.
int16_t WpStreamSection(HFILE file, HPROC proc);

// Describes a word-processing document in the DOS code page by its format name; info may be
// null.
void WpOpenInfo(VWOPENINFO* info, const char* name);

// Sends every attribute of the list, on or off as its bit in attrs, whether or not it changed:
// a chunk rebuilt from its spot starts with the attributes in force there.
int16_t WPPUTATTRS(const VWPROCFRAME* frame, uint8_t attrs, const WPATTRLIST& list);
