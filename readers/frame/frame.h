// The reader frame: the entry points every reader carries around its format parser.
//
// A reader defines its instance record (spot first, the frame part last), its format code and
// one VWREADERDESC named VwReaderDesc; the frame does the rest: instance allocation, the
// routine table, user values, spot copying, information answers, default tell, seek and close,
// companion-file opening and number conversion. The reader's PlxExports table lists the
// frame's entry points (VW_FRAME_EXPORTS) and may add its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include <reader.h>
#include <streamio.h>
#include <windows.h>

// What a reader tells the frame about itself. Entry points left null take the frame's default
// (VWSTREAMOPEN, VWSTREAMSECTION and VWSTREAMREAD have none: every reader supplies them).
struct VWREADERDESC {
  uint16_t spotSize;                    // VWINFO_SAVESIZE: sizeof the reader's spot
  uint16_t dynamicSize;                 // VWINFO_DYNAMICSIZE: offsetof(proc, frame)
  uint32_t procSize;                    // sizeof the reader's whole VWPROC
  uint16_t staticSize = 0;              // VWINFO_STATICSIZE
  uint16_t filterLevel = VWFILTERLEVEL_350;  // or VWFILTERLEVEL_360 (60 routine slots)
  const VWFORMATENTRY* formats = nullptr;
  uint16_t formatCount = 0;
  uint16_t userSize = 0;                // VWINFO_USERSIZE
  uint16_t sectionSize = 0;             // VWINFO_SECTIONSIZE: nonzero fills slots 15 and 16
  uint16_t sectionOffset = 0;           // where the per-section block lies in VWPROC
  const char* date = nullptr;           // VWINFO_DATE ("Aug  2 1993" form), null for the frame's
  const char* time = nullptr;           // VWINFO_TIME ("13:23:52" form), null for the frame's

  VWSTREAMOPENPROC streamOpen = nullptr;
  VWSTREAMSECTIONPROC streamSection = nullptr;
  VWSTREAMREADPROC streamRead = nullptr;
  VWSTREAMTELLPROC streamTell = nullptr;              // null: VXTELL into the spot's first 4 bytes
  VWSTREAMSEEKPROC streamSeek = nullptr;              // null: new handle, VXSEEK to the spot's offset
  VWSTREAMCLOSEPROC streamClose = nullptr;            // null: nothing
  VWSTREAMREADRECORDPROC streamReadRecord = nullptr;  // null: nothing
  VWDOSPECIALPROC doSpecial = nullptr;                // null: nothing
  VWGETSECTIONDATAPROC getSectionData = nullptr;      // null: copy the block at sectionOffset out
  VWSETSECTIONDATAPROC setSectionData = nullptr;      // null: copy it back
};

// Defined by each reader.
extern const VWREADERDESC VwReaderDesc;

// A reader's instance record: standard layout, the spot at offset 0 (trivially copyable, so
// it holds its state by value and is copied as bytes), the frame part last.
template <class Proc>
constexpr bool VwProcLayoutOk() {
  using Spot = decltype(Proc::spot);
  return std::is_standard_layout_v<Proc> && std::is_trivially_copyable_v<Spot> &&
         offsetof(Proc, spot) == 0 && offsetof(Proc, frame) >= sizeof(Spot) &&
         offsetof(Proc, frame) + sizeof(VWPROCFRAME) == sizeof(Proc) &&
         std::is_same_v<decltype(Proc::frame), VWPROCFRAME>;
}

// The instance behind a handle, or null for a handle that is no instance.
void* VwProcPtr(HPROC proc);
template <class Proc>
inline Proc* VwProc(HPROC proc) {
  return static_cast<Proc*>(VwProcPtr(proc));
}
// The frame part of an instance.
inline VWPROCFRAME* VwFrame(void* proc) {
  return proc ? reinterpret_cast<VWPROCFRAME*>(static_cast<char*>(proc) + VwReaderDesc.dynamicSize)
              : nullptr;
}

// Calls content routine Id of the instance (own arguments; the user values are appended).
template <int Id, class... Args>
inline int16_t VwSortn(const VWPROCFRAME* f, Args&&... args) {
  return SortnCall<Id>(f->routines.slots[SortnSlot(Id, VWSORTN_MAX)], f->user1, f->user2,
                       static_cast<Args&&>(args)...);
}

// ---- Entry points (extern "C": the reader's export table lists them) ---------------------------
extern "C" {
int16_t VWGETRTNS(VWRTNS* rtns, uint16_t version);
HPROC VWALLOCPROC(void);
int16_t VWFREEPROC(HPROC proc);
int16_t VWLOCALUP(HFILE file, LPCSTR directory, HPROC proc);
void VWLOCALDOWN(HFILE file, HPROC proc);
int16_t VWSETSORTN(int16_t id, VWSORTNPROC routine, HPROC proc);
int16_t VWSETUSER(int32_t user1, int32_t user2, HPROC proc);
int16_t VWGETINFO(void* out, int16_t kind, HPROC proc);
void VWGETDATA(void* dest, HPROC proc);
void VWSETDATA(const void* src, HPROC proc);
// The reader's own routines where it has them, else the frame's defaults.
int16_t VWSTREAMOPEN(HFILE file, int16_t formatId, LPCSTR fileName, VWOPENINFO* info, HPROC proc);
int16_t VWSTREAMSECTION(HFILE file, HPROC proc);
int16_t VWSTREAMREAD(HFILE file, HPROC proc);
int16_t VWSTREAMTELL(HFILE file, HPROC proc);
int16_t VWSTREAMSEEK(HFILE file, HPROC proc);
void VWSTREAMCLOSE(HFILE file, HPROC proc);
void VWGETSECTIONDATA(void* dest, HPROC proc);
void VWSETSECTIONDATA(const void* src, HPROC proc);
int16_t VWSTREAMREADRECORD(HFILE file, int32_t record, HPROC proc);
void VWDOSPECIAL(HFILE file, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, HPROC proc);
// Opens a file that belongs with the document: the path as given, else its base name in the
// document's directory. A DOS handle, or -1.
HFILE VWBLOCKOPEN(LPCSTR directory, LPCSTR path, int16_t mode);
int16_t VWATOI(LPCSTR text);
int32_t VWATOL(LPCSTR text);
int WEP(int param);
}

// The frame defaults, for readers whose own routine adds to them.
int16_t VwDefaultStreamTell(HFILE file, HPROC proc);
int16_t VwDefaultStreamSeek(HFILE file, HPROC proc);

// The export-table entries of every reader: the fixed ordinals and VWBLOCKOPEN at ordinal 1.
// A reader that exports VWBLOCKOPEN elsewhere lists VW_FRAME_FIXED_EXPORTS and its own entry.
#define VW_FRAME_FIXED_EXPORTS                                                                  \
  PLX_EXPORT(VWORD_GETRTNS, VWGETRTNS), PLX_EXPORT(VWORD_STREAMOPEN, VWSTREAMOPEN),             \
      PLX_EXPORT(VWORD_STREAMSEEK, VWSTREAMSEEK), PLX_EXPORT(VWORD_STREAMTELL, VWSTREAMTELL),   \
      PLX_EXPORT(VWORD_STREAMREAD, VWSTREAMREAD), PLX_EXPORT(VWORD_ALLOCPROC, VWALLOCPROC),     \
      PLX_EXPORT(VWORD_FREEPROC, VWFREEPROC), PLX_EXPORT(VWORD_GETINFO, VWGETINFO),             \
      PLX_EXPORT(VWORD_GETDATA, VWGETDATA), PLX_EXPORT(VWORD_SETDATA, VWSETDATA),               \
      PLX_EXPORT(VWORD_LOCALUP, VWLOCALUP), PLX_EXPORT(VWORD_LOCALDOWN, VWLOCALDOWN),           \
      PLX_EXPORT(VWORD_SETSORTN, VWSETSORTN), PLX_EXPORT(VWORD_SETUSER, VWSETUSER),             \
      PLX_EXPORT(VWORD_STREAMSECTION, VWSTREAMSECTION),                                         \
      PLX_EXPORT(VWORD_STREAMCLOSE, VWSTREAMCLOSE),                                             \
      PLX_EXPORT(VWORD_GETSECTIONDATA, VWGETSECTIONDATA),                                       \
      PLX_EXPORT(VWORD_SETSECTIONDATA, VWSETSECTIONDATA),                                       \
      PLX_EXPORT(VWORD_STREAMREADRECORD, VWSTREAMREADRECORD),                                   \
      PLX_EXPORT(VWORD_DOSPECIAL, VWDOSPECIAL), PLX_EXPORT(VWORD_WEP, WEP)
#define VW_FRAME_EXPORTS VW_FRAME_FIXED_EXPORTS, PLX_EXPORT(VWORD_BLOCKOPEN, VWBLOCKOPEN)
