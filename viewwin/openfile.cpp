// A view request from the host's path to the first section on show, closing a file again,
// switching sections, and the sleep and wake routines of a reader's file.
#include <cstring>

#include <background.h>
#include <fileid.h>
#include <utils.h>

#include "hub.h"
#include "state.h"

namespace {

// Internal failure codes of a view request.
enum Failure : int16_t {
  kNone = 0,
  kOpenFailed = 1,
  kReaderRefused = 2,
  kChunkerFailed = 3,
  kDisplayFailed = 4,
  kNoMemory = 7,
  kNoReader = 8,
  kLoadFailed = 9,
  kNoEngine = 10,
};

struct OpenRequest {
  int16_t id = 0;
  bool failed = false;
  bool closeOnFailure = false;
  Failure failure = kNone;
  int16_t readerCode = 0;
  LONG displayClass = PLXDC_NONE;
  LONG sectionType = 0;
  bool fallbackWanted = false;
  int16_t fallbackId = 0;
  OFSTRUCT of = {};
};

LONG ClassOf(int16_t id) {
  if (id == FIID_EMPTY) return PLXDC_NONE;
  if (id == FIID_SOUND) return PLXDC_SOUND;
  if (id == FIID_HEX) return PLXDC_HEX;
  return PLXDC_SECTIONS;
}

void Fail(OpenRequest& r, Failure f) {
  r.failed = true;
  r.closeOnFailure = true;
  r.failure = f;
}

void OpenReader(PLXVIEWSTATE* vs, LPCSTR path, OpenRequest& r) {
  int16_t error = 0;
  HGLOBAL filter = VwLvFaOpen(vs->dosHandle, path, r.id, &r.readerCode, &error);
  if (!filter) {
    switch (error) {
      case LVFAERR_NOMEMORY: Fail(r, kNoMemory); break;
      case LVFAERR_NOREADER: Fail(r, kNoReader); break;
      case LVFAERR_OPENFAILED: Fail(r, kReaderRefused); break;
      default: Fail(r, kLoadFailed); break;
    }
    return;
  }
  vs->flags |= PLXVWF_READEROPEN;
  vs->filter = filter;
  vs->displayedSection = 0;
  VwTrackFilter(filter, vs->view);
  VwLvFaSetReopen(filter, &r.of);
  if (vs->optionFlags & PLXVWO_READERSLEEP)
    VwLvFaSetSleepAndWake(filter, PLXVWFILTERSLEEP, PLXVWFILTERWAKE);
  else
    VwLvFaSetSleepAndWake(filter, nullptr, nullptr);

  vs->flags |= PLXVWF_CHUNKEROPEN;
  if (!_CHINIT(filter)) {
    Fail(r, kChunkerFailed);
    vs->flags &= ~PLXVWF_CHUNKEROPEN;
    return;
  }
  int16_t section = 0, isNew = 0;
  bool more = _CHREADAHEAD(filter, &section, &isNew) != 0;
  CHSECTIONINFO info = {};
  _CHGETSECINFO(filter, 0, &info);
  // A first step that gave nothing may have read only empty rows of a sheet whose first cell
  // lies further down: the first section is empty only once its reading has shown nothing.
  while (more && section == 0 && (info.flags & CHSF_EMPTY)) {
    more = _CHREADAHEAD(filter, &section, &isNew) != 0;
    _CHGETSECINFO(filter, 0, &info);
  }
  vs->readSection = WORD(section);
  vs->flags |= PLXVWF_READING;
  if (!more) vs->flags |= PLXVWF_READCOMPLETE;
  VwNoteCut(vs, section);
  if (info.flags & CHSF_EMPTY) {
    r.displayClass = PLXDC_NONE;
    VwSetStatus(vs, PLXVWS_EMPTY, PLXVWE_NODATA);
    // Reading still runs to the end (later sections may hold data), so that a host waiting
    // for completion is not left waiting.
    if (more) PLXBKBACKGROUNDON(vs->view, 1000);
    return;
  }
  r.sectionType = info.type;
  PLXBKBACKGROUNDON(vs->view, 1000);
  VwCopy(vs->sectionName, info.name, sizeof vs->sectionName);
}

struct StatusResult {
  WORD caption, message;
  int result;
};

StatusResult Outcome(const OpenRequest& r, const PLXVIEWSTATE* vs) {
  switch (r.failure) {
    case kNone: return {vs->statusCaption, vs->statusMessage, PLXVWR_OK};
    case kOpenFailed: return {PLXVWS_ERROR, PLXVWE_OPENFAILED, PLXVWR_OPENFAILED};
    case kReaderRefused:
      switch (r.readerCode) {
        case -2: return {PLXVWS_ERROR, PLXVWE_BADFILE, PLXVWR_BADFILE};
        case -3: return {PLXVWS_EMPTY, PLXVWE_NODATA, PLXVWR_NODATA};
        case -4: return {PLXVWS_PROTECTED, PLXVWE_PROTECTED, PLXVWR_PROTECTED};
        case -5: return {PLXVWS_EMPTY, PLXVWE_NOEXTRAFILES, PLXVWR_NOEXTRAFILES};
        case -6: return {PLXVWS_ERROR, PLXVWE_NOMEMORY, PLXVWR_READERNOMEMORY};
        case -7: return {PLXVWS_ERROR, PLXVWE_VERSION, PLXVWR_VERSION};
        // Any other refusal still failed: the view says so rather than "No Error".
        default: return {PLXVWS_ERROR, PLXVWE_CANNOTVIEW, PLXVWR_NODLLS};
      }
    case kChunkerFailed: return {PLXVWS_ERROR, PLXVWE_NOMEMORY, PLXVWR_CHUNKERFAILED};
    case kDisplayFailed: return {PLXVWS_ERROR, PLXVWE_NOMEMORY, PLXVWR_DISPLAYFAILED};
    case kNoMemory: return {PLXVWS_ERROR, PLXVWE_NOMEMORY, PLXVWR_NOMEMORY};
    case kNoReader: return {PLXVWS_NOVIEWER, PLXVWE_NOVIEWER, PLXVWR_NOVIEWER};
    case kLoadFailed: return {PLXVWS_ERROR, PLXVWE_NODLLS, PLXVWR_NODLLS};
    case kNoEngine: return {PLXVWS_ERROR, PLXVWE_UNKNOWN, PLXVWR_UNKNOWN};
  }
  return {PLXVWS_ERROR, PLXVWE_UNKNOWN, PLXVWR_UNKNOWN};
}

// Creates the display for the bound engine and starts it: false when the engine refused.
bool CreateDisplay(PLXVIEWSTATE* vs) {
  if (!SendMessage(vs->display, PLXD_CREATEDISPLAY, 0, reinterpret_cast<LPARAM>(vs))) return false;
  vs->flags |= PLXVWF_DISPLAY;
  SendMessage(vs->display, PLXD_SETSCREENFONT, 1, reinterpret_cast<LPARAM>(&vs->screenFont));
  SendMessage(vs->display, PLXD_SETPRINTERFONT, 1, reinterpret_cast<LPARAM>(&vs->printFont));
  SendMessage(vs->display, PLXD_INITDISPLAY, 0, 0);
  return true;
}

void DisableBars(PLXVIEWSTATE* vs) {
  EnableScrollBar(vs->hScroll, SB_CTL, ESB_DISABLE_BOTH);
  EnableScrollBar(vs->vScroll, SB_CTL, ESB_DISABLE_BOTH);
}

// Leaves the display the engine shows: the engine lets go of it and the copy state goes with it.
void CloseDisplay(PLXVIEWSTATE* vs) {
  vs->flags &= ~(PLXVWF_DISPLAY | PLXVWF_CANCOPY);
  SendMessage(vs->display, PLXD_CLOSEDISPLAY, 0, 0);
}

}  // namespace

void VwTrackFilter(HGLOBAL filter, HWND view) { g_lib.filters.push_back({filter, view}); }

void VwUntrackFilter(HGLOBAL filter) {
  for (size_t i = 0; i < g_lib.filters.size(); ++i)
    if (g_lib.filters[i].filter == filter) {
      g_lib.filters.erase(g_lib.filters.begin() + long(i));
      return;
    }
}

namespace {

// The view whose reader the block serves keeps the handle the block now holds, so nothing of
// the view's goes on naming a descriptor that sleep closed.
void RefreshViewHandle(HGLOBAL filter, int16_t handle) {
  for (const VwFilterView& fv : g_lib.filters) {
    if (fv.filter != filter) continue;
    VwLockedState locked(fv.view);
    PLXVIEWSTATE* vs = locked.get();
    if (!vs) return;
    vs->dosHandle = handle;
    // The engine's header names the file too.
    if (HGLOBAL block = vs->display ? GetWindowWord(vs->display, VW_DISPLAYBLOCK) : 0) {
      if (auto* hdr = static_cast<PLXDISPLAYHEADER*>(GlobalLock(block))) {
        hdr->dosFile = handle;
        GlobalUnlock(block);
      }
    }
    return;
  }
}

}  // namespace

PLXAPI void PLXVWFILTERSLEEP(HGLOBAL hFilter) {
  auto* fb = static_cast<PLXFILTERBLOCK*>(GlobalLock(hFilter));
  if (!fb) return;
  bool closed = false;
  if (fb->fileOpen) {
    _lclose(fb->hFile);
    fb->hFile = int16_t(HFILE_ERROR);
    fb->fileOpen = 0;
    closed = true;
  }
  GlobalUnlock(hFilter);
  if (closed) RefreshViewHandle(hFilter, int16_t(HFILE_ERROR));
}

PLXAPI HFILE PLXVWFILTERWAKE(HGLOBAL hFilter) {
  auto* fb = static_cast<PLXFILTERBLOCK*>(GlobalLock(hFilter));
  if (!fb) return HFILE_ERROR;
  if (fb->fileOpen) {
    HFILE h = fb->hFile;
    GlobalUnlock(hFilter);
    return h;
  }
  HFILE h = OpenFile(nullptr, &fb->reopen, OF_REOPEN | OF_VERIFY | OF_SHARE_DENY_NONE | OF_READ);
  if (h != HFILE_ERROR) {
    fb->hFile = int16_t(h);
    fb->fileOpen = 1;
    GlobalUnlock(hFilter);
    RefreshViewHandle(hFilter, int16_t(h));
    return h;
  }
  GlobalUnlock(hFilter);
  if (PlxUtBailOutArmed()) _UTBAILOUT(UTBAIL_FILECHANGED);
  return HFILE_ERROR;
}

int VwViewRequest(PLXVIEWSTATE* vs, WORD hostId, LPCSTR path, bool deleteWhenClosed) {
  _UTSETCURSOR(UTCURSOR_WAIT);
  VwSetStatus(vs, PLXVWS_NOERROR, 0);
  VwCloseFile(vs);

  OpenRequest r;
  if (hostId & PLXVW_FALLBACK) {
    r.fallbackWanted = true;
    r.fallbackId = int16_t(hostId & 0x7FFF);
    r.id = 0;
  } else {
    r.id = int16_t(hostId);
  }
  if (vs->optionFlags & PLXVWO_TIMERREAD) VwStartTimer(vs);

  // A path longer than the view keeps is refused: cut short it could name another file.
  char pathCopy[PLXVW_PATHSIZE];
  VwCopy(pathCopy, path, sizeof pathCopy);
  bool fits = path && std::strlen(pathCopy) == strnlen(path, sizeof pathCopy);
  HFILE h = fits ? OpenFile(pathCopy, &r.of, OF_READ | OF_SHARE_DENY_NONE) : HFILE_ERROR;
  if (h == HFILE_ERROR) {
    Fail(r, kOpenFailed);
    vs->flags &= ~PLXVWF_FILEKNOWN;
    vs->path[0] = 0;
  } else {
    vs->flags |= PLXVWF_FILEKNOWN | PLXVWF_FILEOPEN;
    VwCopy(vs->path, pathCopy, sizeof vs->path);
    vs->dosHandle = int16_t(h);
    // The delete request belongs to this file before anything reaches the host: whatever
    // closes it from here on deletes it, and no other file.
    vs->deleteWhenClosed = deleteWhenClosed ? 1 : 0;
  }

  if (!r.failed) {
    if (r.id == 0) {
      int16_t id = FIID_UNKNOWN;
      _FIIDHANDLE(vs->dosHandle, vs->path, &id);
      r.id = id;
    }
    vs->formatId = r.id;
    if (r.id == FIID_UNKNOWN) {
      if (r.fallbackWanted)
        r.id = r.fallbackId;
      else if (vs->options.unknownFiles == PLXVWOPT_ASTEXT)
        r.id = FIID_ASCII;
      else if (vs->options.unknownFiles == PLXVWOPT_ASHEX)
        r.id = FIID_HEX;
      else
        r.id = FIID_EMPTY;
    }
    r.displayClass = ClassOf(r.id);
    r.sectionType = 0;
  }

  if (!r.failed && r.displayClass == PLXDC_SECTIONS) {
    OpenReader(vs, vs->path, r);
    if (r.failed && r.failure == kNoReader && r.fallbackWanted) {
      r.failed = r.closeOnFailure = false;
      r.failure = kNone;
      r.id = r.fallbackId;
      r.displayClass = ClassOf(r.id);
      r.sectionType = 0;
      if (r.displayClass == PLXDC_SECTIONS) OpenReader(vs, vs->path, r);
    }
  }

  if (!r.failed) {
    if (r.displayClass != PLXDC_NONE) {
      PLXDISPLAYPROC engine = VwBindEngine(vs, r.displayClass, r.sectionType);
      if (engine)
        VwSetDisplayProc(vs, engine);
      else
        Fail(r, kNoEngine);
    } else {
      VwSetDisplayProc(vs, nullptr);
    }
  }
  if (!r.failed && r.displayClass != PLXDC_NONE) {
    // The display's header records the class and type it was made for.
    vs->displayClass = r.displayClass;
    vs->sectionType = r.sectionType;
    if (!CreateDisplay(vs)) Fail(r, kDisplayFailed);
  }

  if (r.failed) {
    if (r.closeOnFailure) VwCloseFile(vs);
    vs->displayClass = 0;
    vs->sectionType = 0;
  } else {
    vs->displayClass = r.displayClass;
    vs->sectionType = r.sectionType;
  }
  if (!r.failed) VwNotifyParent(vs, PLXVN_FILECHANGED, 0);

  StatusResult out = Outcome(r, vs);
  VwSetStatus(vs, out.caption, out.message);

  InvalidateRect(vs->display, nullptr, TRUE);
  UpdateWindow(vs->display);
  HWND focus = GetFocus();
  if (focus == 0 || focus == vs->display) VwFocusRule(vs, focus);
  VwNotifyParent(vs, PLXVN_VIEWDONE, 0);
  _UTSETCURSOR(UTCURSOR_ARROW);
  return out.result;
}

void VwCloseFile(PLXVIEWSTATE* vs) {
  if (vs->flags & PLXVWF_TIMER) VwStopTimer(vs);
  PLXBKBACKGROUNDOFF(vs->view);
  vs->flags &= ~(PLXVWF_READING | PLXVWF_READCOMPLETE);
  if (vs->flags & PLXVWF_DISPLAY) {
    CloseDisplay(vs);
    VwNotifyParent(vs, PLXVN_FILECHANGED, 0);
    InvalidateRect(vs->display, nullptr, TRUE);
    DisableBars(vs);
  }
  vs->flags &= ~PLXVWF_CANCOPY;
  VwSetDisplayProc(vs, nullptr);
  VwDropGraphics(vs);
  if (vs->flags & PLXVWF_CHUNKEROPEN) {
    vs->flags &= ~PLXVWF_CHUNKEROPEN;
    _CHDEINIT(vs->filter);
  }
  if (vs->flags & PLXVWF_READEROPEN) {
    if (vs->flags & PLXVWF_FILEOPEN) {
      // Closes the handle the block holds, which after a wake is no longer the view's.
      PLXVWFILTERSLEEP(vs->filter);
      vs->flags &= ~PLXVWF_FILEOPEN;
    }
    VwUntrackFilter(vs->filter);
    VwLvFaClose(vs->filter);
    vs->filter = 0;
  }
  if (vs->flags & PLXVWF_FILEOPEN) _lclose(vs->dosHandle);
  vs->dosHandle = int16_t(HFILE_ERROR);
  if ((vs->flags & PLXVWF_FILEKNOWN) && vs->deleteWhenClosed) {
    OFSTRUCT of;
    OpenFile(vs->path, &of, OF_DELETE);
    vs->flags &= ~PLXVWF_FILEKNOWN;
  }
  vs->flags &= ~(PLXVWF_FILEOPEN | PLXVWF_READEROPEN | PLXVWF_CHUNKEROPEN | PLXVWF_DISPLAY);
  vs->deleteWhenClosed = 0;
  if (vs->flags & PLXVWF_SECTIONTABS) {
    vs->flags &= ~PLXVWF_SECTIONTABS;
    VwLayout(vs);
  }
  if (vs->statusCaption != PLXVWS_NOERROR || vs->statusMessage) {
    VwSetStatus(vs, PLXVWS_NOERROR, 0);
    InvalidateRect(vs->display, nullptr, TRUE);
  }
}

void VwShowSection(PLXVIEWSTATE* vs, WORD section) {
  if (section == vs->displayedSection) return;
  if (vs->flags & PLXVWF_DISPLAY) {
    CloseDisplay(vs);
    VwSetDisplayProc(vs, nullptr);
  }
  vs->displayedSection = section;
  CHSECTIONINFO info = {};
  _CHGETSECINFO(vs->filter, int16_t(section), &info);
  vs->sectionType = info.type;
  bool shown = false;
  if (info.flags & CHSF_EMPTY) {
    VwSetDisplayProc(vs, nullptr);
    VwUnbindEngine(vs);
    VwSetStatus(vs, PLXVWS_EMPTY, PLXVWE_NODATA);
  } else if (PLXDISPLAYPROC engine = VwBindEngine(vs, PLXDC_SECTIONS, info.type)) {
    VwCopy(vs->sectionName, info.name, sizeof vs->sectionName);
    VwSetDisplayProc(vs, engine);
    VwSetStatus(vs, PLXVWS_NOERROR, 0);
    shown = true;
  } else {
    // A section no engine serves says so, instead of a blank window reading "No Error", and
    // no engine is reported as showing it.
    VwSetDisplayProc(vs, nullptr);
    VwUnbindEngine(vs);
    VwSetStatus(vs, PLXVWS_ERROR, PLXVWE_UNKNOWN);
  }
  if (shown ? CreateDisplay(vs) : SendMessage(vs->display, PLXD_CREATEDISPLAY, 0, reinterpret_cast<LPARAM>(vs)) != 0) {
    if (!shown) vs->flags |= PLXVWF_DISPLAY;
    VwNotifyParent(vs, PLXVN_FILECHANGED, 0);
  } else if (shown) {
    VwSetDisplayProc(vs, nullptr);
    VwSetStatus(vs, PLXVWS_ERROR, PLXVWE_NOMEMORY);
  }
  InvalidateRect(vs->view, nullptr, FALSE);
  InvalidateRect(vs->display, nullptr, TRUE);
}

void VwHostClose(PLXVIEWSTATE* vs) {
  VwCloseFile(vs);
  vs->flags &= ~PLXVWF_FILEKNOWN;
  vs->path[0] = 0;
}

namespace {

// The engine is inside a call of this view's display.
bool DisplayBusy(const PLXVIEWSTATE* vs) {
  HGLOBAL block = vs->display ? GetWindowWord(vs->display, VW_DISPLAYBLOCK) : 0;
  if (!block) return false;
  GlobalLocked<const PLXDISPLAYHEADER> hdr(block);
  return hdr && hdr->depth > 0;
}

// A request never shown still owes its delete.
void DeleteUnshown(const VWPENDING& p) {
  if (p.kind != VWPEND_VIEW || !p.deleteWhenClosed || !p.pathValid || !p.path[0]) return;
  OFSTRUCT of;
  OpenFile(p.path, &of, OF_DELETE);
}

}  // namespace

bool VwMustDefer(const PLXVIEWSTATE* vs) { return vs->depth > 1 || DisplayBusy(vs); }

void VwDefer(PLXVIEWSTATE* vs, WORD kind, WORD id, LPCSTR path, LPCSTR title, bool deleteWhenClosed) {
  DeleteUnshown(vs->pending);
  VWPENDING& p = vs->pending;
  p = {};
  p.kind = kind;
  p.id = id;
  p.pathValid = path ? 1 : 0;
  p.deleteWhenClosed = deleteWhenClosed ? 1 : 0;
  VwCopy(p.path, path, sizeof p.path);
  VwCopy(p.title, title, sizeof p.title);
}

bool VwPendingReady(const PLXVIEWSTATE* vs) {
  return vs->pending.kind != VWPEND_NONE && vs->depth == 0 && !DisplayBusy(vs);
}

void VwRunPending(PLXVIEWSTATE* vs) {
  // A request may itself be answered with another one from its notifications: each runs in turn.
  while (vs->pending.kind != VWPEND_NONE && !DisplayBusy(vs)) {
    const VWPENDING p = vs->pending;
    vs->pending = {};
    if (p.kind == VWPEND_CLOSE) {
      VwHostClose(vs);
    } else {
      VwCopy(vs->title, p.title, sizeof vs->title);
      VwViewRequest(vs, p.id, p.pathValid ? p.path : nullptr, p.deleteWhenClosed != 0);
    }
  }
}

void VwDropPending(PLXVIEWSTATE* vs) {
  DeleteUnshown(vs->pending);
  vs->pending = {};
}
