// The entry points of the frame: instance, routine table, user values, spot and information.
// The frame keeps no state between calls: everything lives in the instance or is constant.
#include "frame.h"

#include <cstring>

namespace {

const VWREADERDESC& Desc() { return VwReaderDesc; }

// The count VWSETSORTN checks an id against. VWLOCALUP fills the table up to VWSORTN_MAX whatever
// the level.
int SlotCount() {
  return Desc().filterLevel == VWFILTERLEVEL_360 ? VWSORTN_COUNT360 : VWSORTN_COUNT;
}

// memcpy because out may lie at any address; a store through a uint16_t pointer would need
// alignment.
void PutWord(void* out, uint16_t v) { std::memcpy(out, &v, sizeof v); }

// Writes a text into a fixed field of n bytes, cut and always terminated.
void PutText(void* out, const char* text, size_t n) {
  char* o = static_cast<char*>(out);
  size_t len = std::strlen(text);
  // n must be at least 1, or n - 1 wraps. With n = 9, an 11-character text keeps 8 characters and
  // the memset writes the one closing zero.
  if (len > n - 1) len = n - 1;
  std::memcpy(o, text, len);
  std::memset(o + len, 0, n - len);
}


// The section block lies inside the instance; a descriptor that says otherwise copies nothing.
bool SectionBlockFits() {
  const VWREADERDESC& d = Desc();
  // The sum is taken in 32 bits: offset 65000 with size 1000 gives 66000 and fails, where 16 bits
  // would wrap to 464 and pass. The limit is dynamicSize because the frame part starts there, so a
  // section copy cannot overwrite it.
  return d.sectionSize && uint32_t(d.sectionOffset) + d.sectionSize <= d.dynamicSize;
}

void DefaultGetSectionData(void* dest, HPROC proc) {
  char* p = static_cast<char*>(VwProcPtr(proc));
  if (p && dest && SectionBlockFits()) std::memcpy(dest, p + Desc().sectionOffset, Desc().sectionSize);
}

void DefaultSetSectionData(const void* src, HPROC proc) {
  char* p = static_cast<char*>(VwProcPtr(proc));
  if (p && src && SectionBlockFits()) std::memcpy(p + Desc().sectionOffset, src, Desc().sectionSize);
}

}  // namespace

void* VwProcPtr(HPROC proc) {
  if (!proc) return nullptr;
  // The block is fixed and stays locked from VWALLOCPROC on; this lock only finds it.
  void* p = LocalLock(proc);
  if (p) LocalUnlock(proc);
  return p;
}

// The position goes into the instance's own spot, so a caller saving its place calls this before
// VWGETDATA. Going back is the reverse: VWSETDATA first, then the seek.
int16_t VwDefaultStreamTell(HFILE, HPROC proc) {
  char* p = static_cast<char*>(VwProcPtr(proc));
  if (!p) return 0;
  int32_t pos = VXTELL(&VwFrame(p)->stream);
  std::memcpy(p, &pos, sizeof pos);
  return 0;
}

int16_t VwDefaultStreamSeek(HFILE file, HPROC proc) {
  char* p = static_cast<char*>(VwProcPtr(proc));
  if (!p) return -1;
  // The file may have been closed and reopened under another handle since the spot was taken.
  VXBUFFER* vx = &VwFrame(p)->stream;
  // Must come before VXSEEK, which gets the stream alone and no file handle.
  vx->handle = static_cast<int16_t>(file);
  int32_t pos;
  std::memcpy(&pos, p, sizeof pos);
  return VXSEEK(vx, pos, 0);
}

extern "C" {

int16_t VWGETRTNS(VWRTNS* rtns, uint16_t version) {
  if (!rtns) return 0;
  const VWREADERDESC& d = Desc();
  rtns->VWSTREAMOPEN = VWSTREAMOPEN;
  rtns->VWSTREAMSECTION = VWSTREAMSECTION;
  rtns->VWSTREAMREAD = VWSTREAMREAD;
  rtns->VWSTREAMTELL = VWSTREAMTELL;
  rtns->VWSTREAMSEEK = VWSTREAMSEEK;
  rtns->VWGETINFO = VWGETINFO;
  rtns->VWGETDATA = VWGETDATA;
  rtns->VWSETDATA = VWSETDATA;
  rtns->VWLOCALUP = VWLOCALUP;
  rtns->VWLOCALDOWN = VWLOCALDOWN;
  rtns->VWALLOCPROC = VWALLOCPROC;
  rtns->VWFREEPROC = VWFREEPROC;
  rtns->VWSETUSER = VWSETUSER;
  rtns->VWSETSORTN = VWSETSORTN;
  rtns->VWSTREAMCLOSE = VWSTREAMCLOSE;
  // The section size decides here, not the reader's own routines: with size 0 both members are
  // null even if the descriptor supplies getSectionData.
  rtns->VWGETSECTIONDATA = d.sectionSize ? VWGETSECTIONDATA : nullptr;
  rtns->VWSETSECTIONDATA = d.sectionSize ? VWSETSECTIONDATA : nullptr;
  rtns->VWSTREAMREADRECORD = VWSTREAMREADRECORD;
  // For lower versions the member is left unwritten, not cleared, so the caller must not read it.
  if (version > VWRTNS_VERSION_INFO) rtns->VWDOSPECIAL = VWDOSPECIAL;
  return 0;
}

HPROC VWALLOCPROC(void) {
  // Zero filling matters: user values start at 0, and the block buffers of input.h count as empty
  // when zeroed.
  HLOCAL h = LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, Desc().procSize);
  if (!h) return 0;
  // This lock is held for the life of the instance and released in VWFREEPROC.
  if (!LocalLock(h)) {
    LocalFree(h);
    return 0;
  }
  return h;
}

int16_t VWFREEPROC(HPROC proc) {
  if (VwProcPtr(proc)) {
    LocalUnlock(proc);
    LocalFree(proc);
  }
  return 0;
}

// Must run before VWSETSORTN, since it puts every slot back to its default and would discard
// routines already installed. The user values are left alone.
int16_t VWLOCALUP(HFILE file, LPCSTR directory, HPROC proc) {
  VWPROCFRAME* f = VwFrame(VwProcPtr(proc));
  if (!f) return 0;
  VXINIT(&f->stream, file);
  if (directory) {
    // A directory that does not fit is left out rather than cut: a cut one names another place.
    size_t len = std::strlen(directory);
    // Strictly less, to leave room for the terminator copied by len + 1.
    if (len < sizeof f->directory) {
      std::memcpy(f->directory, directory, len + 1);
    } else {
      f->directory[0] = '\0';
    }
  }
  for (int id = 1; id <= VWSORTN_MAX; ++id) f->routines.slots[SortnSlot(id, VWSORTN_MAX)] = SortnDefaultFor(id);
  return 0;
}

void VWLOCALDOWN(HFILE, HPROC) {}

int16_t VWSETSORTN(int16_t id, VWSORTNPROC routine, HPROC proc) {
  VWPROCFRAME* f = VwFrame(VwProcPtr(proc));
  // VwSortn looks slots up with VWSORTN_MAX instead, so SortnSlot must give an accepted id the
  // same slot under either count.
  int slot = SortnSlot(id, SlotCount());
  if (!f || slot < 0) return 0;
  // A null routine restores the default. A refused id also returns 0, so the caller cannot tell
  // the two apart.
  f->routines.slots[slot] = routine ? routine : SortnDefaultFor(id);
  return 0;
}

int16_t VWSETUSER(int32_t user1, int32_t user2, HPROC proc) {
  VWPROCFRAME* f = VwFrame(VwProcPtr(proc));
  if (!f) return 0;
  // VwSortn reads both values from the instance at each call, so a change applies from the next
  // content routine on.
  f->user1 = user1;
  f->user2 = user2;
  return 0;
}

// Answers from the descriptor alone, so no instance is needed. The caller must size out by kind:
// two bytes for a word, four for the marker, the fixed field size for date and time.
int16_t VWGETINFO(void* out, int16_t kind, HPROC) {
  const VWREADERDESC& d = Desc();
  if (!out || kind < VWINFO_FIRST || kind > VWINFO_LAST) return 0;
  switch (kind) {
    case VWINFO_SAVESIZE: PutWord(out, d.spotSize); break;
    case VWINFO_DYNAMICSIZE: PutWord(out, d.dynamicSize); break;
    case VWINFO_STATICSIZE: PutWord(out, d.staticSize); break;
    case VWINFO_SPECLEVEL: PutWord(out, VWSPECLEVEL); break;
    case VWINFO_FILTERLEVEL: PutWord(out, d.filterLevel); break;
    case VWINFO_IDCOUNT: PutWord(out, d.formatCount); break;
    case VWINFO_IDS:
      // Ids are packed two bytes apart, so three formats fill 6 bytes; VWINFO_IDCOUNT tells the
      // caller how much room to provide.
      for (uint16_t i = 0; i < d.formatCount; ++i) PutWord(static_cast<char*>(out) + 2 * i, d.formats[i].id);
      break;
    case VWINFO_DATE: PutText(out, d.date ? d.date : __DATE__, VWINFO_DATESIZE); break;
    case VWINFO_TIME: PutText(out, d.time ? d.time : __TIME__, VWINFO_TIMESIZE); break;
    case VWINFO_USERSIZE: PutWord(out, d.userSize); break;
    case VWINFO_SECTIONSIZE: PutWord(out, d.sectionSize); break;
    case VWINFO_MARKER: {
      uint32_t m = VWREADERMARKER;
      std::memcpy(out, &m, sizeof m);
      break;
    }
  }
  return 1;
}

void VWGETDATA(void* dest, HPROC proc) {
  void* p = VwProcPtr(proc);
  if (p && dest) std::memcpy(dest, p, Desc().spotSize);
}

// Restores only the spot's bytes. The stream does not move until VWSTREAMSEEK is called.
void VWSETDATA(const void* src, HPROC proc) {
  void* p = VwProcPtr(proc);
  if (p && src) std::memcpy(p, src, Desc().spotSize);
}

int16_t VWSTREAMOPEN(HFILE file, int16_t formatId, LPCSTR fileName, VWOPENINFO* info, HPROC proc) {
  // Without an open routine the reader declines every file, rather than reporting the 0 that the
  // other missing routines give.
  return Desc().streamOpen ? Desc().streamOpen(file, formatId, fileName, info, proc) : VWERR_NOTMINE;
}

int16_t VWSTREAMSECTION(HFILE file, HPROC proc) {
  return Desc().streamSection ? Desc().streamSection(file, proc) : 0;
}

int16_t VWSTREAMREAD(HFILE file, HPROC proc) {
  return Desc().streamRead ? Desc().streamRead(file, proc) : 0;
}

int16_t VWSTREAMTELL(HFILE file, HPROC proc) {
  return (Desc().streamTell ? Desc().streamTell : VwDefaultStreamTell)(file, proc);
}

int16_t VWSTREAMSEEK(HFILE file, HPROC proc) {
  return (Desc().streamSeek ? Desc().streamSeek : VwDefaultStreamSeek)(file, proc);
}

// Closing does not release the instance; that is left to VWFREEPROC.
void VWSTREAMCLOSE(HFILE file, HPROC proc) {
  if (Desc().streamClose) Desc().streamClose(file, proc);
}

void VWGETSECTIONDATA(void* dest, HPROC proc) {
  (Desc().getSectionData ? Desc().getSectionData : DefaultGetSectionData)(dest, proc);
}

void VWSETSECTIONDATA(const void* src, HPROC proc) {
  (Desc().setSectionData ? Desc().setSectionData : DefaultSetSectionData)(src, proc);
}

int16_t VWSTREAMREADRECORD(HFILE file, int32_t record, HPROC proc) {
  return Desc().streamReadRecord ? Desc().streamReadRecord(file, record, proc) : 0;
}

void VWDOSPECIAL(HFILE file, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, HPROC proc) {
  if (Desc().doSpecial) Desc().doSpecial(file, a, b, c, d, e, proc);
}

int WEP(int) { return 1; }

}  // extern "C"
