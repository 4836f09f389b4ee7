// The CCITT Group 3 and 4 decoder: Modified Huffman lines, two-dimensional lines coded against
// a reference line, uncompressed mode and the end-of-line search. Lines are one bit per pixel,
// first pixel in the top bit, black 1; the caller clears a line before it is decoded.
//
// Every read is bounded by the coded data's size: bits past its end read as 0, and a line whose
// codes reach past the end answers the caller's cut-short code.
#pragma once

#include <cstdint>

// Coded input: the data, its size, and the position of the next bit (bit 0 is the top bit).
struct CCITTINPUT {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  uint32_t byte = 0;
  uint8_t bit = 0;
};

// The answers of a decoder. The TIFF reader's are 34 and 35, the fax reader's 200 and 201.
struct CCITTANSWERS {
  int16_t noCode;    // no code matches the input
  int16_t tooLong;   // a run would pass the width
  int16_t cutShort;  // the data ended inside the line
};
inline constexpr CCITTANSWERS kCcittTiffAnswers{34, 35, 36};
inline constexpr CCITTANSWERS kCcittFaxAnswers{200, 201, 200};

// The T.4 code tables: 104 entries per colour (terminating codes of runs 0 to 63, make-up codes
// of 64 to 1728, the extended make-up codes of 1792 to 2560); each code right-aligned, with its
// length in bits.
extern const uint16_t kCcittWhiteCodes[104], kCcittBlackCodes[104];
extern const uint8_t kCcittWhiteLengths[104], kCcittBlackLengths[104];

// Lookup tables indexed by the next 13 input bits: the entry of the code they begin, or 255.
struct CCITTTABLES {
  uint8_t white[8192];
  uint8_t black[8192];
};

int16_t CCITTBUILDTABLE(int count, const uint16_t* codes, const uint8_t* lengths, int windowBits, uint8_t* lookup);
// Both lookup tables from the T.4 code tables.
void CcittBuildTables(CCITTTABLES* t);

// One one-dimensional line of width pixels into line (with write false it is only parsed).
// Moves the input to the first bit after the line; 0 or an answer of `answers`.
int16_t CCITTDECODELINE(const CCITTTABLES& t, CCITTINPUT& in, uint8_t* line, uint32_t width, bool write,
                        const CCITTANSWERS& answers);

// Moves the input past the next end-of-line code (000000000001) within bytesLeft bytes:
// 0 none found (the input unchanged), 1 it stood at the position, 2 bits were skipped first.
int16_t CCITTFINDEOL(CCITTINPUT& in, uint32_t bytesLeft);
// The same; with fillIsAtPosition a code after nothing but 0 bits (fill) answers 1 as well.
int16_t CCITTFINDEOL(CCITTINPUT& in, uint32_t bytesLeft, bool fillIsAtPosition);

// Counts the bits of line from pixel x up to the first bit equal to colour, at most limit.
uint32_t CCITTNEXTCHANGE(int colour, const uint8_t* line, uint32_t x, uint32_t limit);

// One two-dimensional line against reference (width pixels). A second end-of-line code in the
// line is the end-of-data mark: it sets *endOfData and ends the line, the input left at it.
int16_t CCITTDECODE2DLINE(uint16_t* endOfData, const CCITTTABLES& t, CCITTINPUT& in, uint8_t* line, uint32_t width,
                          const uint8_t* reference, const CCITTANSWERS& answers);
