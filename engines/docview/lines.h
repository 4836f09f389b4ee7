// Laid-out lines: a line and its runs, tagged runs, the positions of one line (the line map),
// a formatted chunk or cell, and the cursor of a formatting pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <windows.h>

#include <utils.h>

#include "docview.h"

#define WPLF_FIRST 0x01
#define WPLF_LAST 0x02
#define WPLF_ROW 0x04
#define WPLF_PAGEBREAK 0x08

// Widths and positions are 32-bit: in Preview and printing a unit is a twip.
struct WPLINE {
  UTFONTSPEC font;           // font at the line's start
  WORD start;                // offset of the line's first byte
  LONG width;                // layout units of text, trailing spaces excluded
  LONG xOffset;              // from the layout's left to the first run
  WORD firstRun;
  WORD runCount;
  WORD flags;                // WPLF_*
  DWORD tag;                 // tag in effect at the line's start
  WORD state;                // index of the line's WPPARASTATE
  LONG height;
  LONG ascent;
  WORD row;                  // row lines: the table row
  LONG table;                // row lines: the table number
};

struct WPRUN {
  WORD start, end;           // offsets in the chunk
  LONG x;                    // from the line's x offset
};

struct WPTAGSPAN {
  DWORD tag;
  int16_t beginChunk;
  WORD beginOffset;          // the byte after the begin token
  int16_t endChunk;
  WORD endOffset;            // the FF of the end token
};

// Map codes.
#define WPMAP_TAB 0x1001
#define WPMAP_FIELD 0x1000
#define WPMAP_WRAP 0x2000
#define WPMAP_BREAK 0x2001
#define WPMAP_ICON 0x4000
#define WPMAP_GRAPHIC 0x8000

struct WPMAPENTRY {
  WORD offset;
  LONG x;                    // pixels from the layout's left
  WORD code;
  int16_t slot;              // highlight slot, -1 none
};

struct WPLINEMAP {
  int16_t chunk = -1;
  int16_t cellKey = 0;
  int line = -1;
  int count = 0;
  // Every position of the line, the final entry last. A word is never split, so one line
  // may hold a whole chunk's characters: the map grows to hold them all.
  std::vector<WPMAPENTRY> entries;
};

// The content of one table cell being formatted or painted on its own.
struct WPCELLCONTEXT {
  WORD start;                // offset where the content starts
  LONG height;               // out: layout units
  WPPARASTATE state;         // in and out
  WPLINE line;               // in: the record to start with; out: the one after the cell
  LONG table;
  WORD row, cell;
  BYTE lastBreak;            // out
};

// One slot of the formatted-chunk cache.
struct WPCHUNKLAYOUT {
  int16_t chunk = -1;
  WORD cellKey = 0;
  bool cell = false;
  std::vector<WPPARASTATE> states;
  std::vector<WPLINE> lines;
  std::vector<WPRUN> runs;
  std::vector<WPTAGSPAN> tags;
  void Clear() {
    chunk = -1;
    cellKey = 0;
    cell = false;
    states.clear();
    lines.clear();
    runs.clear();
    tags.clear();
  }
};

// The cursor of one formatting or counting pass.
struct WPLAYOUTCURSOR {
  int16_t chunk = 0;
  const BYTE* data = nullptr;
  size_t size = 0;
  WPPARASTATE state{};
  WPLINE line{};
  WPLINE next{};
  std::vector<WPRUN>* runs = nullptr;   // the line's runs go at its end
  std::vector<WPTAGSPAN>* tags = nullptr;
  int tagCount = 0;
  bool tagOpen = false;                 // a begin was met in this chunk and its end not yet
  bool measureOnly = false;
  bool cellContent = false;             // formatting one cell's content: breaks end it
  bool inTable = false;
  LONG table = 0;
  WORD row = 0, cell = 0;
  BYTE lastBreak = 0;
};
