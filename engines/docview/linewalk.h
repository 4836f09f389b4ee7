// The walk over one line's items that layout, the line map and painting share: each item in
// order with the font in effect, the host's highlights met at it (a hidden range shows nothing,
// a marker stands before the item and takes room) and the room the item takes.
#pragma once

#include <cstddef>
#include <cstdint>

#include <windows.h>

#include <utils.h>

#include "highlights.h"
#include "tokens.h"

struct DocView;

class WPLINEWALK {
 public:
  // x counts in layout units (the layout, measuring on the measure context) or in pixels (the
  // line map and painting).
  enum Units { LAYOUT, PIXELS };

  // The line of `chunk` that starts at `start` in `font`, measured on dc; highlights false
  // walks without them (a table row's line).
  WPLINEWALK(DocView* v, int16_t chunk, const BYTE* p, size_t n, WORD start, const UTFONTSPEC& font, HDC dc, Units units,
             bool highlights = true);
  ~WPLINEWALK();
  WPLINEWALK(const WPLINEWALK&) = delete;
  WPLINEWALK& operator=(const WPLINEWALK&) = delete;

  // Goes on from offset `at` (a run's start).
  void Seek(size_t at) { next_ = at; }
  // Steps to the next item that starts before `end` and passes the highlights' boundaries at
  // it; a marker's room is added to x. False at `end` or at the end of the data.
  bool Next(size_t end = SIZE_MAX);
  // The last Next stopped at the end of the data, before `end`.
  bool AtDataEnd() const { return dataEnd_; }

  const DvItem& item() const { return it_; }
  const BYTE* token() const { return p_ + it_.at; }
  // What the highlights reported at this item (WPHLSTEP_*), and the scan itself.
  int steps() const { return steps_; }
  const WPHIGHLIGHTSCAN& scan() const { return hl_; }
  // A marker stands before this item at markerX(), markerRoom() wide.
  bool marker() const { return (steps_ & WPHLSTEP_MARKER) != 0; }
  LONG markerX() const { return markerX_; }
  LONG markerRoom() const { return markerRoom_; }
  // A hidden highlight covers the item: it takes no room and is neither mapped nor painted.
  bool hidden() const;
  // The character the item shows: a byte, or a CHT_CHARX its flags do not hide; -1 for others.
  int shown() const { return DvShownChar(p_, it_); }
  // The room of the character, hard space, hard hyphen or field the item shows, in the current
  // font; 0 for any other item.
  LONG Room() const;

  // Passes a font token (CHT_ATTR, CHT_HEIGHT, CHT_FONTID): the italic overhang owed when italic
  // ends is added to x. True when the font changed.
  bool FontToken();
  const UTFONTSPEC& key() const { return key_; }
  const UTFONTINFO* font() const { return font_; }

  LONG x = 0;                // where the walk stands, in its units

 private:
  DocView* v_;
  int16_t chunk_;
  const BYTE* p_;
  size_t n_;
  size_t next_;
  HDC dc_;
  UTFONTSPEC key_;
  const UTFONTINFO* font_;
  LONG markerRoom_;
  LONG markerX_ = 0;
  bool scanning_;
  WPHIGHLIGHTSCAN hl_{};
  DvItem it_{DvItem::END, 0, CHT_END, 0, 0};
  int steps_ = 0;
  bool dataEnd_ = false;
};
