// Loading a reader library and reading its self-description.
#include <algorithm>
#include <cstring>
#include <vector>

#include "hub.h"

namespace filterhub {

bool LoadReader(LPCSTR readerName, LoadedReader* out) {
  *out = LoadedReader{};
  if (!ReaderNameFits(readerName)) return false;
  std::string path = ReaderDirectory() + readerName;
  if (path.size() >= PLX_MAXPATH) return false;
  OFSTRUCT of{};
  if (OpenFile(path.c_str(), &of, OF_EXIST) == HFILE_ERROR) return false;
  HINSTANCE module = LoadLibrary(path.c_str());
  if (module < 32) return false;
  FARPROC entry = GetProcAddress(module, MAKEINTRESOURCE(VWORD_GETRTNS));
  if (!entry) {
    FreeLibrary(module);
    return false;
  }
  out->module = module;
  // Export ordinal 80 is VWGETRTNS in every reader.
  out->getRtns = reinterpret_cast<VWGETRTNSPROC>(reinterpret_cast<void*>(entry));
  return true;
}

namespace {

// Frees the library however the description ends (a reader may bail out).
struct ReaderGuard {
  HINSTANCE module;
  ~ReaderGuard() { FreeLibrary(module); }
};

// One item into a scratch area large enough for whatever the reader writes, so that a reader
// answering more than the record holds cannot write past it.
bool AskItem(VWGETINFOPROC getInfo, int16_t kind, std::vector<BYTE>& scratch) {
  std::fill(scratch.begin(), scratch.end(), 0);
  return getInfo(scratch.data(), kind, 0) != 0;
}

template <class T>
T ValueOf(const std::vector<BYTE>& scratch) {
  T v;
  std::memcpy(&v, scratch.data(), sizeof v);
  return v;
}

void CopyText(char* dest, size_t size, const std::vector<BYTE>& scratch) {
  std::memcpy(dest, scratch.data(), size - 1);
  dest[size - 1] = 0;
}

}  // namespace

}  // namespace filterhub

using namespace filterhub;

PLXAPI int _LVFAGETINFO(LPCSTR readerName, PLXFILTERINFO* info) {
  if (!info) return 0;
  std::memset(info, 0, sizeof *info);
  LoadedReader reader;
  if (!LoadReader(readerName, &reader)) return 0;
  ReaderGuard guard{reader.module};
  VWRTNS rtns{};
  reader.getRtns(&rtns, VWRTNS_VERSION_INFO);
  if (!rtns.VWGETINFO) return 0;

  // Ids are 16-bit counts; a reader claiming more than it may serve still gets room for all.
  std::vector<BYTE> scratch(256);
  if (!AskItem(rtns.VWGETINFO, VWINFO_MARKER, scratch) || ValueOf<DWORD>(scratch) != VWREADERMARKER)
    return 0;  // not a reader of this system
  info->marker = VWREADERMARKER;
  if (AskItem(rtns.VWGETINFO, VWINFO_SAVESIZE, scratch)) info->saveSize = ValueOf<uint16_t>(scratch);
  if (AskItem(rtns.VWGETINFO, VWINFO_DYNAMICSIZE, scratch)) info->dynamicSize = ValueOf<uint16_t>(scratch);
  if (AskItem(rtns.VWGETINFO, VWINFO_STATICSIZE, scratch)) info->staticSize = ValueOf<uint16_t>(scratch);
  if (AskItem(rtns.VWGETINFO, VWINFO_SPECLEVEL, scratch)) info->specLevel = ValueOf<uint16_t>(scratch);
  if (AskItem(rtns.VWGETINFO, VWINFO_FILTERLEVEL, scratch)) info->filterLevel = ValueOf<uint16_t>(scratch);
  uint16_t claimed = 0;
  if (AskItem(rtns.VWGETINFO, VWINFO_IDCOUNT, scratch)) claimed = ValueOf<uint16_t>(scratch);
  if (claimed > 0) {
    std::vector<BYTE> ids(size_t(claimed) * 2 + 256);
    if (AskItem(rtns.VWGETINFO, VWINFO_IDS, ids)) {
      int16_t count = int16_t(std::min<int>(claimed, PLXFILTERMAXIDS));
      info->idCount = count;
      std::memcpy(info->ids, ids.data(), size_t(count) * 2);
    }
  }
  if (AskItem(rtns.VWGETINFO, VWINFO_DATE, scratch)) CopyText(info->date, sizeof info->date, scratch);
  if (AskItem(rtns.VWGETINFO, VWINFO_TIME, scratch)) CopyText(info->time, sizeof info->time, scratch);
  if (AskItem(rtns.VWGETINFO, VWINFO_USERSIZE, scratch)) info->userSize = ValueOf<uint16_t>(scratch);
  return 1;
}
