// Reader access: the filter block of one open reader.
#include <cstring>
#include <string>

#include <utils.h>

#include "hub.h"

using namespace filterhub;

namespace {

// Undoes a half-made open, whichever way it ends (an error, or a reader that bails out).
struct OpenUndo {
  HGLOBAL block = 0;
  HINSTANCE module = 0;
  VWFREEPROCPROC freeProc = nullptr;
  HPROC proc = 0;
  ~OpenUndo() {
    if (proc && freeProc) freeProc(proc);
    if (module) FreeLibrary(module);
    if (block) {
      while (GlobalUnlock(block)) {
      }
      GlobalFree(block);
    }
  }
};

}  // namespace

PLXAPI HGLOBAL _LVFAOPEN(HFILE file, LPCSTR path, int16_t formatId, int16_t* status, int16_t* error) {
  int16_t dummyStatus = 0, dummyError = 0;
  if (!status) status = &dummyStatus;
  if (!error) error = &dummyError;
  *status = 0;
  *error = 0;

  OpenUndo undo;
  undo.block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(PLXFILTERBLOCK));
  if (!undo.block) {
    *error = LVFAERR_NOMEMORY;
    return 0;
  }
  GlobalLocked<PLXFILTERBLOCK> fb(undo.block);
  if (!fb) {
    *error = LVFAERR_NOMEMORY;
    return 0;
  }
  fb->hFile = int16_t(file);
  fb->formatId = formatId;
  fb->wake = nullptr;
  fb->sleep = nullptr;
  fb->fileOpen = 1;

  char readerName[PLXFILTERNAMESIZE] = {};
  if (!FAGETREADERNAME(formatId, readerName)) {
    *error = LVFAERR_NOREADER;
    return 0;
  }
  LoadedReader reader;
  if (!LoadReader(readerName, &reader)) {
    *error = LVFAERR_LOADFAILED;
    return 0;
  }
  undo.module = reader.module;
  fb->module = reader.module;

  reader.getRtns(&fb->rtns, VWRTNS_VERSION_OPEN);
  const VWRTNS& r = fb->rtns;
  // A table without the entries every open needs is no reader.
  if (!r.VWSTREAMOPEN || !r.VWALLOCPROC) {
    *error = LVFAERR_LOADFAILED;
    return 0;
  }
  undo.freeProc = r.VWFREEPROC;
  HPROC proc = r.VWALLOCPROC();
  if (!proc) {
    *error = LVFAERR_LOADFAILED;
    return 0;
  }
  undo.proc = proc;
  fb->hProc = proc;

  // The reader gets the file-name part and, for companion files, the directory with its
  // trailing separator; a null path gives an empty name and no directory.
  std::string name, directory;
  if (path) {
    LPCSTR base = _UTGETFILENAMEFROMPATH(path);
    if (!base) base = path;
    name = base;
    directory.assign(path, size_t(base - path));
  }
  if (r.VWLOCALUP) r.VWLOCALUP(file, path ? directory.c_str() : nullptr, proc);
  *status = r.VWSTREAMOPEN(file, formatId, name.c_str(), &fb->openInfo, proc);
  if (*status < 0) {
    *error = LVFAERR_OPENFAILED;
    return 0;
  }
  HGLOBAL h = undo.block;
  undo = OpenUndo{};  // the block keeps the instance and the library now
  return h;
}

PLXAPI int _LVFACLOSE(HGLOBAL hFilter) {
  HINSTANCE module = 0;
  {
    GlobalLocked<PLXFILTERBLOCK> fb(hFilter);
    if (!fb) return 0;
    const VWRTNS& r = fb->rtns;
    if (fb->hProc) {
      if (r.VWSTREAMCLOSE) r.VWSTREAMCLOSE(fb->hFile, fb->hProc);
      if (r.VWFREEPROC) r.VWFREEPROC(fb->hProc);
    }
    module = fb->module;
  }
  if (module) FreeLibrary(module);
  GlobalFree(hFilter);
  return 0;
}

PLXAPI HPROC _LVFAGETHPROC(HGLOBAL hFilter) {
  GlobalLocked<PLXFILTERBLOCK> fb(hFilter);
  return fb ? fb->hProc : HPROC(0);
}

PLXAPI void _LVFASETBAILOUT(HGLOBAL hFilter, const void* data) {
  GlobalLocked<PLXFILTERBLOCK> fb(hFilter);
  if (fb && data) std::memcpy(fb->bailout, data, sizeof fb->bailout);
}

PLXAPI void _LVFASETREOPEN(HGLOBAL hFilter, const OFSTRUCT* reopen) {
  GlobalLocked<PLXFILTERBLOCK> fb(hFilter);
  if (fb && reopen) fb->reopen = *reopen;
}

PLXAPI void _LVFASETSLEEPANDWAKE(HGLOBAL hFilter, PLXFILTERSLEEPPROC sleep, PLXFILTERWAKEPROC wake) {
  GlobalLocked<PLXFILTERBLOCK> fb(hFilter);
  if (!fb) return;
  fb->sleep = sleep;
  fb->wake = wake;
}
