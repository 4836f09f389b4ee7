// The chunker's content routines, exported under their names: each has the one signature of its
// routine id (reader.h), its own arguments followed by the two user values.
#pragma once

#include <chunker.h>
#include <reader.h>

// Declares the callbacks through which a reader delivers a section's content; setup code binds
// them to routine ids to suit the section type and the pass. The record, sheet and header-list
// routines find their state from user2, leave user1 unread and do nothing when there is no state.
// They return 0 even when an item is dropped or the chunk has just ended, so the reader cannot
// learn of either from them. Lists are declared first, then values arrive, and breaks close each
// cell or record.
#define SO_USER int32_t user1, int32_t user2

// Section level
PLXAPI int16_t _SOPUTSECTIONTYPE(int16_t type, SO_USER);
PLXAPI int16_t _SOPUTSECTIONNAME(LPCSTR name, SO_USER);
// InitialiseSection unbinds this routine as soon as the reader's declaring call returns, so the
// date base has to be given during that call.
PLXAPI int16_t _SOSETDATEBASE(int32_t base, uint16_t flags, SO_USER);
PLXAPI int16_t _SOGETINFO(int16_t request, void* out, SO_USER);
PLXAPI int16_t _SOBAILOUT(int16_t code, SO_USER);
// SheetMeasureSetup binds this again after clearing the content routines, since measuring moves to
// the next column or row at a cell break, just as storing does.
PLXAPI int16_t _SOPUTBREAK(int16_t code, int32_t reserved, SO_USER);
PLXAPI int16_t _SOSUBDOCPUTBREAK(int16_t code, int32_t reserved, SO_USER);
PLXAPI int16_t _SOSTARTHDRINFO(SO_USER);
PLXAPI int16_t _SOENDHDRINFO(SO_USER);
PLXAPI int16_t _SOPUTHDRENTRY(LPCSTR name, LPCSTR value, uint16_t id, SO_USER);

// Word-processing text
PLXAPI int16_t _SOPUTCHAR(uint16_t ch, SO_USER);
PLXAPI int16_t _SOPUTCHARX(uint16_t ch, uint16_t flags, SO_USER);
PLXAPI int16_t _SOPUTSPECIALCHARX(uint16_t kind, uint16_t flags, SO_USER);
PLXAPI int16_t _SOPUTSTRING(LPCSTR text, uint16_t count, SO_USER);
PLXAPI int16_t _SOPUTCHARATTR(uint16_t attr, uint16_t on, SO_USER);
PLXAPI int16_t _SOPUTCHARHEIGHT(uint16_t halfPoints, SO_USER);
PLXAPI int16_t _SOTAGBEGIN(int32_t tag, SO_USER);
PLXAPI int16_t _SOTAGEND(SO_USER);
PLXAPI int16_t _SOPUTPARAALIGN(uint16_t align, SO_USER);
PLXAPI int16_t _SOUPDATEPARAALIGN(uint16_t align, SO_USER);
PLXAPI int16_t _SOPUTPARAINDENTS(int32_t left, int32_t right, int32_t first, SO_USER);
PLXAPI int16_t _SOUPDATEPARAINDENTS(int32_t left, int32_t right, int32_t first, SO_USER);
PLXAPI int16_t _SOPUTPARASPACING(uint16_t kind, int32_t line, int32_t before, int32_t after, SO_USER);
PLXAPI int16_t _SOUPDATEPARASPACING(uint16_t kind, int32_t line, int32_t before, int32_t after, SO_USER);
PLXAPI int16_t _SOPUTMARGINS(int32_t left, int32_t right, SO_USER);
PLXAPI int16_t _SOUPDATEPAGEMARGINS(int32_t left, int32_t right, SO_USER);
PLXAPI int16_t _SOSTARTTABSTOPS(SO_USER);
PLXAPI int16_t _SOPUTTABSTOP(const CHTABSTOP* stop, SO_USER);
PLXAPI int16_t _SOENDTABSTOPS(SO_USER);

// Skipping forms (rebuilding the part of a paragraph that earlier chunks hold)
PLXAPI int16_t _SOPUTDELETEDCHAR(uint16_t ch, SO_USER);
PLXAPI int16_t _SOPUTDELETEDCHARX(uint16_t ch, uint16_t flags, SO_USER);
PLXAPI int16_t _SOPUTDELETEDCHARATTR(uint16_t attr, uint16_t on, SO_USER);
PLXAPI int16_t _SOPUTDELETEDCHARHEIGHT(uint16_t halfPoints, SO_USER);
PLXAPI int16_t _SOPUTDELETEDBREAK(int16_t code, int32_t reserved, SO_USER);

// Fonts, tables and graphic objects
PLXAPI int16_t _SOSTARTFONTTABLE(SO_USER);
PLXAPI int16_t _SOPUTFONTTABLEENTRY(int32_t id, uint16_t family, LPCSTR face, SO_USER);
PLXAPI int16_t _SOENDFONTTABLE(SO_USER);
PLXAPI int16_t _SOPUTCHARFONTBYID(int32_t id, SO_USER);
PLXAPI int16_t _SOPUTCHARFONTBYNAME(uint16_t family, LPCSTR face, SO_USER);
PLXAPI int16_t _SOBEGINTABLE(SO_USER);
PLXAPI int16_t _SOENDTABLE(SO_USER);
PLXAPI int16_t _SOBEGINTABLEAGAIN(SO_USER);
PLXAPI int16_t _SOENDTABLEAGAIN(SO_USER);
PLXAPI int16_t _SOPUTTABLEROWFORMAT(int32_t left, uint16_t height, uint16_t rule, uint16_t gap,
                                    uint16_t align, uint16_t cells, SO_USER);
PLXAPI int16_t _SOPUTTABLECELLINFO(const CHCELLFORMAT* cell, SO_USER);
PLXAPI int16_t _SOPUTGRAPHICOBJECT(const CHGRAPHICOBJECT* object, SO_USER);

// User records (stores.cpp)
PLXAPI int16_t _SUUSERSAVEDATA(const void* record, SO_USER);
PLXAPI int16_t _SUUSERRETRIEVEDATA(int16_t index, void* dest, SO_USER);

// Spreadsheet sections (sheet.cpp); the NOT forms measure without storing.
PLXAPI int16_t _SOSTARTCELLINFO(SO_USER);
// Ignored except in the first pass of a sheet section, while its reader is declaring it: the
// number of columns sent by then decides the bands.
PLXAPI int16_t _SOPUTCOLUMNINFO(const CHCOLUMNINFO* column, SO_USER);
PLXAPI int16_t _SOPUTDATACELL(const CHCELL* cell, SO_USER);
// A nonzero more keeps the record open for _SOPUTMORETEXT. A null text counts as zero bytes, and
// the column does not move until the cell break.
PLXAPI int16_t _SOPUTTEXTCELL(const CHTEXTCELLHDR* header, uint16_t count, LPCSTR text, uint16_t more, SO_USER);
PLXAPI int16_t _SOPUTMORETEXT(uint16_t count, LPCSTR text, uint16_t more, SO_USER);
// Runs the same code as the storing form with the store flag off, so that fill levels grow by the
// same amounts.
PLXAPI int16_t _SOPUTDATACELLNOT(const CHCELL* cell, SO_USER);
PLXAPI int16_t _SOPUTTEXTCELLNOT(const CHTEXTCELLHDR* header, uint16_t count, LPCSTR text, uint16_t more, SO_USER);
PLXAPI int16_t _SOPUTMORETEXTNOT(uint16_t count, LPCSTR text, uint16_t more, SO_USER);

// Database and archive sections (records.cpp)
PLXAPI int16_t _SOSTARTFIELDINFO(SO_USER);
PLXAPI int16_t _SOPUTFIELDINFO(const CHFIELDINFO* field, SO_USER);
// No size is passed: it comes from the declared field at the current position, so value must point
// to that many bytes. A field of type 6 reads 10 bytes; a null value leaves an empty slot.
PLXAPI int16_t _SOPUTFIELD(const void* value, SO_USER);
// The value stops at its first zero byte after the first one: bytes 41 00 42 with count 3 store a
// length word of 1 and one byte, 3 bytes in all.
PLXAPI int16_t _SOPUTVARFIELD(const void* bytes, uint16_t count, uint16_t more, SO_USER);
PLXAPI int16_t _SOPUTMOREVARFIELD(const void* bytes, uint16_t count, uint16_t more, SO_USER);
// An item takes 4 bytes plus its data, so a count of 10 uses 14. Null data is stored with a count
// of 0.
PLXAPI int16_t _SOPUTARCHIVEFIELD(uint16_t id, uint16_t count, const void* data, SO_USER);

// Bitmap sections (bitmap.cpp)
PLXAPI int16_t _SOPUTBITMAPHEADER(const CHBITMAPHEADER* header, SO_USER);
PLXAPI int16_t _SOSTARTPALETTE(SO_USER);
PLXAPI int16_t _SOPUTPALETTEENTRY(uint16_t red, uint16_t green, uint16_t blue, SO_USER);
PLXAPI int16_t _SOENDPALETTE(SO_USER);
PLXAPI int16_t _SOPUTSCANLINEDATA(const BYTE* line, SO_USER);
PLXAPI int16_t _SOPUTREVERSEDRGBDATA(const BYTE* line, SO_USER);
PLXAPI int16_t _SOPUTCONTINUATIONBITMAPBREAK(int16_t code, int32_t reserved, SO_USER);
PLXAPI int16_t _CHINITBITMAPSECTION(HGLOBAL hFilter);
PLXAPI int16_t _CHINITBITMAPDISPLAYINFO();
PLXAPI int16_t _CHSETUPBITMAPCHUNKTABLE();

// Vector sections (vector.cpp)
PLXAPI int16_t _SOPUTVECTORHEADER(const CHVECTORHEADER* header, SO_USER);
PLXAPI int16_t _SOSTARTVECTORPALETTE(SO_USER);
PLXAPI int16_t _SOPUTVECTORPALETTEENTRY(uint16_t red, uint16_t green, uint16_t blue, SO_USER);
PLXAPI int16_t _SOVECTOROBJECT(uint16_t id, uint16_t count, const void* data, SO_USER);
PLXAPI int16_t _SOVECTORATTR(uint16_t id, uint16_t count, const void* data, SO_USER);
PLXAPI int16_t _SOPUTVECTORCONTINUATIONITEM(uint16_t id, uint16_t count, const void* data, SO_USER);
