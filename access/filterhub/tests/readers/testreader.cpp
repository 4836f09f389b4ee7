// A small reader for filterhub's tests; its behaviour comes from compile definitions:
//   TR_IDS          the format ids it describes itself with
//   TR_NO_GETRTNS   exports no ordinal 80
//   TR_BAD_MARKER   answers a wrong VWINFO_MARKER
//   TR_NO_INSTANCE  VWALLOCPROC makes no instance
// Every variant refuses (VWERR_BADFILE) a file that begins with "REFUSE", bails out
// (UTBAIL_READERABORT) on one that begins with "BAILOUT", and counts what it is asked in TrStats
// so tests can see instances, opens and closes.
#include <cstring>

#include <reader.h>
#include <utils.h>
#include <windows.h>

#include "trstats.h"

namespace {

const uint16_t kIds[] = {TR_IDS};

TrStatsRec g_stats;

int16_t StreamOpen(HFILE file, int16_t formatId, LPCSTR fileName, VWOPENINFO* info, HPROC) {
  ++g_stats.opens;
  g_stats.lastFormatId = formatId;
  lstrcpyn(g_stats.fileName, fileName ? fileName : "(null)", sizeof g_stats.fileName);
  char head[7] = {};
  _llseek(file, 0, 0);
  _lread(file, head, sizeof head);
  if (std::memcmp(head, "REFUSE", 6) == 0) return VWERR_BADFILE;
  if (std::memcmp(head, "BAILOUT", 7) == 0) _UTBAILOUT(UTBAIL_READERABORT);
  info->kind = VWKIND_WP;
  info->charset = VWCHARSET_ANSI;
  lstrcpy(info->name, "Test format");
  return 0;
}

int16_t StreamSection(HFILE, HPROC) { return 0; }
int16_t StreamRead(HFILE, HPROC) { return 0; }
int16_t StreamTell(HFILE, HPROC) { return 0; }
int16_t StreamSeek(HFILE, HPROC) { return 0; }

int16_t GetInfo(void* out, int16_t kind, HPROC) {
  auto word = [&](uint16_t v) {
    std::memcpy(out, &v, sizeof v);
    return int16_t(1);
  };
  switch (kind) {
    case VWINFO_MARKER: {
#ifdef TR_BAD_MARKER
      DWORD marker = 0x12345678;
#else
      DWORD marker = VWREADERMARKER;
#endif
      std::memcpy(out, &marker, sizeof marker);
      return 1;
    }
    case VWINFO_SAVESIZE: return word(4);
    case VWINFO_DYNAMICSIZE: return word(8);
    case VWINFO_STATICSIZE: return word(12);
    case VWINFO_SPECLEVEL: return word(VWSPECLEVEL);
    case VWINFO_FILTERLEVEL: return word(VWFILTERLEVEL_350);
    case VWINFO_IDCOUNT: return word(uint16_t(sizeof kIds / sizeof kIds[0]));
    case VWINFO_IDS: std::memcpy(out, kIds, sizeof kIds); return 1;
    case VWINFO_DATE: std::memcpy(out, "Dec 21 2026", VWINFO_DATESIZE); return 1;
    case VWINFO_TIME: std::memcpy(out, "20:00:00", VWINFO_TIMESIZE); return 1;
    case VWINFO_USERSIZE: return word(0);
    default: return 0;
  }
}

void GetData(void*, HPROC) {}
void SetData(const void*, HPROC) {}

int16_t LocalUp(HFILE, LPCSTR directory, HPROC) {
  ++g_stats.localUps;
  g_stats.directoryWasNull = directory == nullptr;
  lstrcpyn(g_stats.directory, directory ? directory : "", sizeof g_stats.directory);
  return 0;
}
void LocalDown(HFILE, HPROC) {}

HPROC AllocProc() {
#ifdef TR_NO_INSTANCE
  return 0;
#else
  ++g_stats.allocs;
  return LocalAlloc(LHND, 16);
#endif
}

int16_t FreeProc(HPROC proc) {
  ++g_stats.frees;
  LocalFree(proc);
  return 0;
}

int16_t SetUser(int32_t, int32_t, HPROC) { return 0; }
int16_t SetSortn(int16_t, VWSORTNPROC, HPROC) { return 0; }
void StreamClose(HFILE, HPROC) { ++g_stats.closes; }
int16_t ReadRecord(HFILE, int32_t, HPROC) { return 0; }
void DoSpecial(HFILE, int32_t, int32_t, int32_t, int32_t, int32_t, HPROC) {}

}  // namespace

extern "C" int16_t VWGETRTNS(VWRTNS* r, uint16_t version) {
  r->VWSTREAMOPEN = StreamOpen;
  r->VWSTREAMSECTION = StreamSection;
  r->VWSTREAMREAD = StreamRead;
  r->VWSTREAMTELL = StreamTell;
  r->VWSTREAMSEEK = StreamSeek;
  r->VWGETINFO = GetInfo;
  r->VWGETDATA = GetData;
  r->VWSETDATA = SetData;
  r->VWLOCALUP = LocalUp;
  r->VWLOCALDOWN = LocalDown;
  r->VWALLOCPROC = AllocProc;
  r->VWFREEPROC = FreeProc;
  r->VWSETUSER = SetUser;
  r->VWSETSORTN = SetSortn;
  r->VWSTREAMCLOSE = StreamClose;
  r->VWGETSECTIONDATA = nullptr;
  r->VWSETSECTIONDATA = nullptr;
  r->VWSTREAMREADRECORD = ReadRecord;
  if (version > VWRTNS_VERSION_INFO) r->VWDOSPECIAL = DoSpecial;
  return 0;
}

// What the tests read back (found by name).
PLXAPI const TrStatsRec* TrStats() { return &g_stats; }

PLX_EXPORT_TABLE = {
#ifdef TR_NO_GETRTNS
    {81, "VWGETRTNS", reinterpret_cast<void*>(&VWGETRTNS)},
#else
    PLX_EXPORT(VWORD_GETRTNS, VWGETRTNS),
#endif
    PLX_EXPORT(200, TrStats),
    PLX_EXPORT_END,
};
