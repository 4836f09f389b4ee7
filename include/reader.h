// The reader interface: what a format reader offers filterhub and the chunker, and what it
// calls back.
//
//  - VWRTNS: the reader's entry points, filled by VWGETRTNS (export ordinal 80, the only one
//    anyone binds by ordinal);
//  - VWPROC: the reader instance. It begins with the spot (the reader's resumable position, a
//    packed record of VWINFO_SAVESIZE bytes holding no pointer or handle), then the reader's
//    private state, then the frame part VWPROCFRAME: the content routine table, the two user
//    values, the document's directory and the reader's input stream;
//  - the content routines: each routine id has exactly one signature (SortnType<Id> below). A
//    slot stores a generic pointer; routines are installed (SortnErase) and called (SortnCall)
//    only through their exact type, and an empty slot holds a do-nothing routine of the slot's
//    own signature that answers 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include <windows.h>

#include "streamio.h"

// The reader instance handle: a 16-bit local handle of the reader library's heap.
typedef WORD HPROC;

// ---- Codes ------------------------------------------------------------------------------------

// Results of VWSTREAMOPEN.
#define VWERR_OK 0
#define VWERR_NOTMINE (-1)      // not this format, or a format id the reader does not handle
#define VWERR_BADFILE (-2)      // a structure or signature check failed
#define VWERR_NODATA (-3)       // nothing to show
#define VWERR_PROTECTED (-4)    // password-protected or encrypted (graphics: no picture data)
#define VWERR_NOEXTRAFILE (-5)  // a companion file could not be opened
#define VWERR_NOMEMORY (-6)
#define VWERR_VERSION (-7)      // format version not supported

// Document kinds (word in VWOPENINFO, byte in VWFORMATENTRY).
#define VWKIND_WP 0x78
#define VWKIND_SHEET 0x79
#define VWKIND_DATABASE 0x7A
#define VWKIND_BITMAP 4
#define VWKIND_VECTOR 6

// Character sets of a document's text; any other value counts as VWCHARSET_PC.
#define VWCHARSET_PC 1      // DOS (OEM) code page
#define VWCHARSET_MAC 2     // Macintosh Roman
#define VWCHARSET_ANSI 3    // Windows ANSI
#define VWCHARSET_EBCDIC 4

// Kinds of VWGETINFO (answer 1 and write the value, or 0 and write nothing).
#define VWINFO_SAVESIZE 1      // uint16: spot size
#define VWINFO_DYNAMICSIZE 2   // uint16: spot plus private state (where the frame part begins)
#define VWINFO_STATICSIZE 3    // uint16: shown only
#define VWINFO_SPECLEVEL 4     // uint16: 350
#define VWINFO_FILTERLEVEL 5   // uint16: 350, or 360 for 60-slot readers
#define VWINFO_IDCOUNT 6       // uint16: number of format ids
#define VWINFO_IDS 7           // that many uint16 format ids, in format-table order
#define VWINFO_DATE 8          // 12-byte text "Aug  2 1993"
#define VWINFO_TIME 9          // 9-byte text "13:23:52"
#define VWINFO_USERSIZE 10     // uint16: one user record (_SUUSERSAVEDATA), 0 when none
#define VWINFO_SECTIONSIZE 11  // uint16: per-section block, 0 when none
#define VWINFO_MARKER 12       // uint32: VWREADERMARKER
#define VWINFO_FIRST VWINFO_SAVESIZE
#define VWINFO_LAST VWINFO_MARKER

#define VWINFO_DATESIZE 12
#define VWINFO_TIMESIZE 9

// The value every reader answers for VWINFO_MARKER.
#define VWREADERMARKER 0x52445650u

#define VWSPECLEVEL 350
#define VWFILTERLEVEL_350 350
#define VWFILTERLEVEL_360 360

// The version argument of VWGETRTNS: 18 fills slots 0 to 17 (reader information only), 19 and
// above also slot 18.
#define VWRTNS_VERSION_INFO 18
#define VWRTNS_VERSION_OPEN 19

// Export ordinals, the same in every reader.
#define VWORD_BLOCKOPEN 1
#define VWORD_GETRTNS 80
#define VWORD_STREAMOPEN 81
#define VWORD_STREAMSEEK 82
#define VWORD_STREAMTELL 83
#define VWORD_STREAMREAD 84
#define VWORD_ALLOCPROC 91
#define VWORD_FREEPROC 92
#define VWORD_GETINFO 93
#define VWORD_GETDATA 94
#define VWORD_SETDATA 95
#define VWORD_LOCALUP 96
#define VWORD_LOCALDOWN 97
#define VWORD_SETSORTN 98
#define VWORD_SETUSER 99
#define VWORD_STREAMSECTION 100
#define VWORD_STREAMCLOSE 101
#define VWORD_GETSECTIONDATA 102
#define VWORD_SETSECTIONDATA 103
#define VWORD_STREAMREADRECORD 104
#define VWORD_DOSPECIAL 105
#define VWORD_WEP 999

// ---- Records that cross the interface ----------------------------------------------------------

#pragma pack(push, 1)
// Filled by VWSTREAMOPEN; the caller provides it zero-filled.
struct VWOPENINFO {
  int16_t kind;     // VWKIND_*, may stay 0
  int16_t charset;  // VWCHARSET_*: the chunker builds its translation table from it
  char name[32];    // display name of the format, zero-terminated
};
// One entry of a reader's format table.
struct VWFORMATENTRY {
  uint16_t id;      // format id (FIID_*)
  uint8_t kind;     // VWKIND_*
  char name[40];    // display name, zero-terminated
};
#pragma pack(pop)
static_assert(sizeof(VWOPENINFO) == 36);
static_assert(offsetof(VWOPENINFO, charset) == 2);
static_assert(offsetof(VWOPENINFO, name) == 4);
static_assert(sizeof(VWFORMATENTRY) == 43);
static_assert(offsetof(VWFORMATENTRY, kind) == 2);
static_assert(offsetof(VWFORMATENTRY, name) == 3);

// ---- Entry points: VWRTNS ----------------------------------------------------------------------
// Results marked "none read" are answered (0) but no caller reads them.

typedef int16_t (*VWSTREAMOPENPROC)(HFILE file, int16_t formatId, LPCSTR fileName, VWOPENINFO* info,
                                    HPROC proc);
typedef int16_t (*VWSTREAMSECTIONPROC)(HFILE file, HPROC proc);  // none read
typedef int16_t (*VWSTREAMREADPROC)(HFILE file, HPROC proc);     // none read
typedef int16_t (*VWSTREAMTELLPROC)(HFILE file, HPROC proc);     // none read; position to the spot
typedef int16_t (*VWSTREAMSEEKPROC)(HFILE file, HPROC proc);     // none read; position from the spot
typedef int16_t (*VWGETINFOPROC)(void* out, int16_t kind, HPROC proc);
typedef void (*VWGETDATAPROC)(void* dest, HPROC proc);
typedef void (*VWSETDATAPROC)(const void* src, HPROC proc);
typedef int16_t (*VWLOCALUPPROC)(HFILE file, LPCSTR directory, HPROC proc);  // none read
typedef void (*VWLOCALDOWNPROC)(HFILE file, HPROC proc);
typedef HPROC (*VWALLOCPROCPROC)(void);
typedef int16_t (*VWFREEPROCPROC)(HPROC proc);  // none read
typedef int16_t (*VWSETUSERPROC)(int32_t user1, int32_t user2, HPROC proc);  // none read

// A content routine as a slot stores it; only SortnErase makes one and SortnCall calls one.
typedef void (*VWSORTNPROC)();
typedef int16_t (*VWSETSORTNPROC)(int16_t id, VWSORTNPROC routine, HPROC proc);  // none read

typedef void (*VWSTREAMCLOSEPROC)(HFILE file, HPROC proc);
typedef void (*VWGETSECTIONDATAPROC)(void* dest, HPROC proc);
typedef void (*VWSETSECTIONDATAPROC)(const void* src, HPROC proc);
typedef int16_t (*VWSTREAMREADRECORDPROC)(HFILE file, int32_t record, HPROC proc);  // none read
typedef void (*VWDOSPECIALPROC)(HFILE file, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                                HPROC proc);

// The caller owns the table; VWGETRTNS fills it. Fields in slot order.
struct VWRTNS {
  VWSTREAMOPENPROC VWSTREAMOPEN;              // 0
  VWSTREAMSECTIONPROC VWSTREAMSECTION;        // 1
  VWSTREAMREADPROC VWSTREAMREAD;              // 2
  VWSTREAMTELLPROC VWSTREAMTELL;              // 3
  VWSTREAMSEEKPROC VWSTREAMSEEK;              // 4
  VWGETINFOPROC VWGETINFO;                    // 5
  VWGETDATAPROC VWGETDATA;                    // 6
  VWSETDATAPROC VWSETDATA;                    // 7
  VWLOCALUPPROC VWLOCALUP;                    // 8
  VWLOCALDOWNPROC VWLOCALDOWN;                // 9
  VWALLOCPROCPROC VWALLOCPROC;                // 10
  VWFREEPROCPROC VWFREEPROC;                  // 11
  VWSETUSERPROC VWSETUSER;                    // 12
  VWSETSORTNPROC VWSETSORTN;                  // 13
  VWSTREAMCLOSEPROC VWSTREAMCLOSE;            // 14
  VWGETSECTIONDATAPROC VWGETSECTIONDATA;      // 15: null unless the reader keeps section data
  VWSETSECTIONDATAPROC VWSETSECTIONDATA;      // 16: null unless the reader keeps section data
  VWSTREAMREADRECORDPROC VWSTREAMREADRECORD;  // 17
  VWDOSPECIALPROC VWDOSPECIAL;                // 18: filled only for version 19 and above
};
static_assert(sizeof(VWRTNS) == 19 * sizeof(void*));

// Export ordinal 80. Fills slots 0 to 17, and slot 18 when version > 18; answers 0.
typedef int16_t (*VWGETRTNSPROC)(VWRTNS* rtns, uint16_t version);

// ---- Content routines ---------------------------------------------------------------------------
// Records the routines take by pointer belong to the chunk formats (the chunker's headers).
struct CHTABSTOP;
struct CHCELL;
struct CHTEXTCELLHDR;
struct CHCOLUMNINFO;
struct CHFIELDINFO;
struct CHBITMAPHEADER;
struct CHVECTORHEADER;
struct CHCELLFORMAT;
struct CHGRAPHICOBJECT;

// Routine ids (the chunker's routine in brackets).
enum : int16_t {
  SORTN_PUTCHAR = 1,            // (_SOPUTCHAR) character
  SORTN_PUTCHARX = 2,           // (_SOPUTCHARX) character, flags
  SORTN_PUTSPECIALCHARX = 3,    // (_SOPUTSPECIALCHARX) SOSPECIAL_* kind, flags
  SORTN_PUTCHARATTR = 4,        // (_SOPUTCHARATTR) attribute, 1 on / 0 off
  SORTN_PUTCHARHEIGHT = 5,      // (_SOPUTCHARHEIGHT) half points
  SORTN_PUTPARAALIGN = 6,       // (_SOPUTPARAALIGN) alignment
  SORTN_PUTPARAINDENTS = 7,     // (_SOPUTPARAINDENTS) left, right, first line
  SORTN_STARTTABSTOPS = 8,      // (_SOSTARTTABSTOPS)
  SORTN_ENDTABSTOPS = 9,        // (_SOENDTABSTOPS)
  SORTN_PUTTABSTOP = 10,        // (_SOPUTTABSTOP) CHTABSTOP
  SORTN_PUTMARGINS = 11,        // (_SOPUTMARGINS) left, right
  SORTN_SUBDOCINFO = 12,        // never bound: sub-document kind, which
  SORTN_PUTBREAK = 13,          // (_SOPUTBREAK) SOBREAK_* code, reserved 0 -> 1 return now
  SORTN_PUTDATACELL = 14,       // (_SOPUTDATACELL) CHCELL or null
  SORTN_PUTTEXTCELL = 15,       // (_SOPUTTEXTCELL) header, length, text, more
  SORTN_PUTMORETEXT = 16,       // (_SOPUTMORETEXT) length, text, more
  SORTN_PUTFIELD = 17,          // (_SOPUTFIELD) value or null
  SORTN_PUTVARFIELD = 18,       // (_SOPUTVARFIELD) bytes, length, more
  SORTN_PUTMOREVARFIELD = 19,   // (_SOPUTMOREVARFIELD) bytes, length, more
  SORTN_STARTCELLINFO = 20,     // (_SOSTARTCELLINFO)
  SORTN_STARTFIELDINFO = 21,    // (_SOSTARTFIELDINFO)
  SORTN_PUTCOLUMNINFO = 22,     // (_SOPUTCOLUMNINFO) CHCOLUMNINFO
  SORTN_PUTFIELDINFO = 23,      // (_SOPUTFIELDINFO) CHFIELDINFO
  SORTN_ENDCELLINFO = 24,       // always the do-nothing routine
  SORTN_ENDFIELDINFO = 25,      // always the do-nothing routine
  SORTN_PUTSECTIONTYPE = 26,    // (_SOPUTSECTIONTYPE) CHSEC_*
  SORTN_PUTSECTIONNAME = 27,    // (_SOPUTSECTIONNAME) name
  SORTN_SETDATEBASE = 28,       // (_SOSETDATEBASE) base, flags
  SORTN_BAILOUT = 29,           // (_SOBAILOUT) code; does not return
  SORTN_TAGBEGIN = 30,          // (_SOTAGBEGIN) tag
  SORTN_TAGEND = 31,            // (_SOTAGEND)
  SORTN_GETINFO = 32,           // (_SOGETINFO) request, output
  SORTN_PUTSTRING = 33,         // (_SOPUTSTRING) characters, count
  SORTN_USERSAVEDATA = 34,      // (_SUUSERSAVEDATA) record -> index, or -1
  SORTN_USERRETRIEVEDATA = 35,  // (_SUUSERRETRIEVEDATA) index, destination -> 0, or 1
  SORTN_PUTBITMAPHEADER = 36,   // (_SOPUTBITMAPHEADER) CHBITMAPHEADER
  SORTN_STARTPALETTE = 37,      // (_SOSTARTPALETTE, _SOSTARTVECTORPALETTE)
  SORTN_PUTPALETTEENTRY = 38,   // (_SOPUTPALETTEENTRY, _SOPUTVECTORPALETTEENTRY) red, green, blue
  SORTN_ENDPALETTE = 39,        // (_SOENDPALETTE)
  SORTN_PUTSCANLINEDATA = 40,   // (_SOPUTSCANLINEDATA, _SOPUTREVERSEDRGBDATA) line
  SORTN_STARTFONTTABLE = 41,    // (_SOSTARTFONTTABLE)
  SORTN_PUTFONTTABLEENTRY = 42, // (_SOPUTFONTTABLEENTRY) font id, family, face name
  SORTN_ENDFONTTABLE = 43,      // (_SOENDFONTTABLE)
  SORTN_PUTCHARFONTBYID = 44,   // (_SOPUTCHARFONTBYID) font id
  SORTN_PUTCHARFONTBYNAME = 45, // (_SOPUTCHARFONTBYNAME) family, face name
  SORTN_PUTPARASPACING = 46,    // (_SOPUTPARASPACING) kind, line, before, after
  SORTN_PUTARCHIVEFIELD = 47,   // (_SOPUTARCHIVEFIELD) id, length, data
  SORTN_STARTHDRINFO = 48,      // (_SOSTARTHDRINFO)
  SORTN_ENDHDRINFO = 49,        // (_SOENDHDRINFO)
  SORTN_PUTHDRENTRY = 50,       // (_SOPUTHDRENTRY) name, value, id
  SORTN_PUTVECTORHEADER = 51,   // (_SOPUTVECTORHEADER) CHVECTORHEADER
  SORTN_VECTOROBJECT = 52,      // (_SOVECTOROBJECT) id, length, data
  SORTN_VECTORATTR = 53,        // (_SOVECTORATTR) id, length, data
  SORTN_BEGINTABLE = 54,        // (_SOBEGINTABLE)
  SORTN_ENDTABLE = 55,          // (_SOENDTABLE)
  SORTN_PUTTABLEROWFORMAT = 56, // (_SOPUTTABLEROWFORMAT) left, height, rule, gap, align, cells
  SORTN_PUTTABLECELLINFO = 57,  // (_SOPUTTABLECELLINFO) CHCELLFORMAT
  SORTN_PUTGRAPHICOBJECT = 58,  // (_SOPUTGRAPHICOBJECT) CHGRAPHICOBJECT
  SORTN_POSITIONRECORD = 59,    // level 360 only, never bound: 12-byte position record
  SORTN_LINERECORD = 60,        // level 360 only, never bound: graphics line record
};

#define VWSORTN_COUNT 58     // slots of an interface-350 reader
#define VWSORTN_COUNT360 60  // slots of an interface-360 reader
#define VWSORTN_MAX VWSORTN_COUNT360

// The slot of a routine id in a table of `slots` slots, or -1 for an id outside it.
// Ids 14, 15 and 16 live in slots 15, 13 and 14; every other id n in slot n - 1.
constexpr int SortnSlot(int id, int slots = VWSORTN_COUNT) {
  if (id < 1 || id > slots) return -1;
  switch (id) {
    case SORTN_PUTDATACELL: return 15;
    case SORTN_PUTTEXTCELL: return 13;
    case SORTN_PUTMORETEXT: return 14;
    default: return id - 1;
  }
}

// A content routine: its own arguments, then user1 and user2; it answers a 16-bit value (0
// where the routine has nothing to say).
template <class... Own>
using SORTNPROC = int16_t (*)(Own..., int32_t user1, int32_t user2);

// The one signature of each routine id. An id without a specialisation does not compile.
template <int Id> struct SortnSignature;
#define PLX_SORTN_SIGNATURE(id, ...) \
  template <> struct SortnSignature<id> { using type = SORTNPROC<__VA_ARGS__>; }
PLX_SORTN_SIGNATURE(SORTN_PUTCHAR, uint16_t);
PLX_SORTN_SIGNATURE(SORTN_PUTCHARX, uint16_t, uint16_t);
PLX_SORTN_SIGNATURE(SORTN_PUTSPECIALCHARX, uint16_t, uint16_t);
PLX_SORTN_SIGNATURE(SORTN_PUTCHARATTR, uint16_t, uint16_t);
PLX_SORTN_SIGNATURE(SORTN_PUTCHARHEIGHT, uint16_t);
PLX_SORTN_SIGNATURE(SORTN_PUTPARAALIGN, uint16_t);
PLX_SORTN_SIGNATURE(SORTN_PUTPARAINDENTS, int32_t, int32_t, int32_t);
PLX_SORTN_SIGNATURE(SORTN_STARTTABSTOPS);
PLX_SORTN_SIGNATURE(SORTN_ENDTABSTOPS);
PLX_SORTN_SIGNATURE(SORTN_PUTTABSTOP, const CHTABSTOP*);
PLX_SORTN_SIGNATURE(SORTN_PUTMARGINS, int32_t, int32_t);
PLX_SORTN_SIGNATURE(SORTN_SUBDOCINFO, uint16_t, uint16_t);
PLX_SORTN_SIGNATURE(SORTN_PUTBREAK, int16_t, int32_t);
PLX_SORTN_SIGNATURE(SORTN_PUTDATACELL, const CHCELL*);
PLX_SORTN_SIGNATURE(SORTN_PUTTEXTCELL, const CHTEXTCELLHDR*, uint16_t, LPCSTR, uint16_t);
PLX_SORTN_SIGNATURE(SORTN_PUTMORETEXT, uint16_t, LPCSTR, uint16_t);
PLX_SORTN_SIGNATURE(SORTN_PUTFIELD, const void*);
PLX_SORTN_SIGNATURE(SORTN_PUTVARFIELD, const void*, uint16_t, uint16_t);
PLX_SORTN_SIGNATURE(SORTN_PUTMOREVARFIELD, const void*, uint16_t, uint16_t);
PLX_SORTN_SIGNATURE(SORTN_STARTCELLINFO);
PLX_SORTN_SIGNATURE(SORTN_STARTFIELDINFO);
PLX_SORTN_SIGNATURE(SORTN_PUTCOLUMNINFO, const CHCOLUMNINFO*);
PLX_SORTN_SIGNATURE(SORTN_PUTFIELDINFO, const CHFIELDINFO*);
PLX_SORTN_SIGNATURE(SORTN_ENDCELLINFO);
PLX_SORTN_SIGNATURE(SORTN_ENDFIELDINFO);
PLX_SORTN_SIGNATURE(SORTN_PUTSECTIONTYPE, int16_t);
PLX_SORTN_SIGNATURE(SORTN_PUTSECTIONNAME, LPCSTR);
PLX_SORTN_SIGNATURE(SORTN_SETDATEBASE, int32_t, uint16_t);
PLX_SORTN_SIGNATURE(SORTN_BAILOUT, int16_t);
PLX_SORTN_SIGNATURE(SORTN_TAGBEGIN, int32_t);
PLX_SORTN_SIGNATURE(SORTN_TAGEND);
PLX_SORTN_SIGNATURE(SORTN_GETINFO, int16_t, void*);
PLX_SORTN_SIGNATURE(SORTN_PUTSTRING, LPCSTR, uint16_t);
PLX_SORTN_SIGNATURE(SORTN_USERSAVEDATA, const void*);
PLX_SORTN_SIGNATURE(SORTN_USERRETRIEVEDATA, int16_t, void*);
PLX_SORTN_SIGNATURE(SORTN_PUTBITMAPHEADER, const CHBITMAPHEADER*);
PLX_SORTN_SIGNATURE(SORTN_STARTPALETTE);
PLX_SORTN_SIGNATURE(SORTN_PUTPALETTEENTRY, uint16_t, uint16_t, uint16_t);
PLX_SORTN_SIGNATURE(SORTN_ENDPALETTE);
PLX_SORTN_SIGNATURE(SORTN_PUTSCANLINEDATA, const BYTE*);
PLX_SORTN_SIGNATURE(SORTN_STARTFONTTABLE);
PLX_SORTN_SIGNATURE(SORTN_PUTFONTTABLEENTRY, int32_t, uint16_t, LPCSTR);
PLX_SORTN_SIGNATURE(SORTN_ENDFONTTABLE);
PLX_SORTN_SIGNATURE(SORTN_PUTCHARFONTBYID, int32_t);
PLX_SORTN_SIGNATURE(SORTN_PUTCHARFONTBYNAME, uint16_t, LPCSTR);
PLX_SORTN_SIGNATURE(SORTN_PUTPARASPACING, uint16_t, int32_t, int32_t, int32_t);
PLX_SORTN_SIGNATURE(SORTN_PUTARCHIVEFIELD, uint16_t, uint16_t, const void*);
PLX_SORTN_SIGNATURE(SORTN_STARTHDRINFO);
PLX_SORTN_SIGNATURE(SORTN_ENDHDRINFO);
PLX_SORTN_SIGNATURE(SORTN_PUTHDRENTRY, LPCSTR, LPCSTR, uint16_t);
PLX_SORTN_SIGNATURE(SORTN_PUTVECTORHEADER, const CHVECTORHEADER*);
PLX_SORTN_SIGNATURE(SORTN_VECTOROBJECT, uint16_t, uint16_t, const void*);
PLX_SORTN_SIGNATURE(SORTN_VECTORATTR, uint16_t, uint16_t, const void*);
PLX_SORTN_SIGNATURE(SORTN_BEGINTABLE);
PLX_SORTN_SIGNATURE(SORTN_ENDTABLE);
PLX_SORTN_SIGNATURE(SORTN_PUTTABLEROWFORMAT, int32_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t);
PLX_SORTN_SIGNATURE(SORTN_PUTTABLECELLINFO, const CHCELLFORMAT*);
PLX_SORTN_SIGNATURE(SORTN_PUTGRAPHICOBJECT, const CHGRAPHICOBJECT*);
PLX_SORTN_SIGNATURE(SORTN_POSITIONRECORD, const void*);
PLX_SORTN_SIGNATURE(SORTN_LINERECORD, const void*);
#undef PLX_SORTN_SIGNATURE

template <int Id>
using SortnType = typename SortnSignature<Id>::type;

// The generic form of a routine of id Id. The parameter is not deduced, so a routine of any
// other signature does not compile: rtns.VWSETSORTN(SORTN_PUTCHAR, SortnErase<SORTN_PUTCHAR>(fn), h).
template <int Id>
inline VWSORTNPROC SortnErase(std::type_identity_t<SortnType<Id>> routine) {
  return reinterpret_cast<VWSORTNPROC>(routine);
}

// Calls a stored routine of id Id through its exact type: own arguments, then user1 and user2.
template <int Id, class... Args>
inline int16_t SortnCall(VWSORTNPROC stored, int32_t user1, int32_t user2, Args&&... args) {
  return reinterpret_cast<SortnType<Id>>(stored)(std::forward<Args>(args)..., user1, user2);
}

// The do-nothing routine of a signature: answers 0.
template <class Proc> struct SortnNothing;
template <class... A>
struct SortnNothing<int16_t (*)(A...)> {
  static int16_t Run(A...) { return 0; }
};
template <int Id>
inline VWSORTNPROC SortnDefault() {
  return SortnErase<Id>(&SortnNothing<SortnType<Id>>::Run);
}

// The do-nothing routine of a routine id, in its generic form; null for an id outside 1 to
// VWSORTN_MAX.
namespace sortn_detail {
template <int... Ids>
inline const VWSORTNPROC* DefaultsFor(std::integer_sequence<int, Ids...>) {
  static const VWSORTNPROC byId[] = {nullptr, SortnDefault<Ids + 1>()...};
  return byId;
}
}  // namespace sortn_detail
inline VWSORTNPROC SortnDefaultFor(int id) {
  if (id < 1 || id > VWSORTN_MAX) return nullptr;
  return sortn_detail::DefaultsFor(std::make_integer_sequence<int, VWSORTN_MAX>{})[id];
}

// The content-routine table inside VWPROC: a stored routine per slot (58 used at level 350).
struct VWSORTNTABLE {
  VWSORTNPROC slots[VWSORTN_MAX];
};

// ---- The frame part of VWPROC ---------------------------------------------------------------------
// A reader's VWPROC is { spot, private state, VWPROCFRAME }: the frame part begins at
// VWINFO_DYNAMICSIZE bytes. Only the reader's code and the frame touch it.
struct VWPROCFRAME {
  VWSORTNTABLE routines;
  int32_t user1;                  // VWSETUSER's first value, passed back to every routine
  int32_t user2;                  // VWSETUSER's second value (the chunker's filter block)
  char directory[PLX_MAXPATH];    // the document's directory, with its trailing separator
  VXBUFFER stream;                // the reader's input over the document
};
static_assert(std::is_trivially_copyable_v<VWPROCFRAME>);
static_assert(std::is_standard_layout_v<VWPROCFRAME>);
