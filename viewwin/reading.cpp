// Background reading: the shared timer, reading ahead, and recovery from a bail-out.
#include <background.h>
#include <utils.h>

#include "state.h"

// ---- Shared timer ---------------------------------------------------------------------------------

void VwStartTimer(PLXVIEWSTATE* vs) {
  if (vs->flags & PLXVWF_TIMER) return;
  if (g_lib.timerUsers == 0) g_lib.timerId = SetTimer(0, 0, 80, PLXVWTIMERFUNC);
  ++g_lib.timerUsers;
  vs->flags |= PLXVWF_TIMER;
}

void VwStopTimer(PLXVIEWSTATE* vs) {
  if (!(vs->flags & PLXVWF_TIMER)) return;
  vs->flags &= ~PLXVWF_TIMER;
  if (g_lib.timerUsers > 0 && --g_lib.timerUsers == 0 && g_lib.timerId) {
    KillTimer(0, g_lib.timerId);
    g_lib.timerId = 0;
  }
}

PLXAPI void PLXVWTIMERFUNC(HWND, UINT, UINT, DWORD) {
  if (!PLXBKNEEDBACKGROUND()) return;
  MSG m;
  if (PeekMessage(&m, 0, 0, 0, PM_NOREMOVE | PM_NOYIELD) && g_lib.timerSkip == 0) {
    g_lib.timerSkip = 1;
    return;
  }
  PLXBKDOBACKGROUND(0);
  g_lib.timerSkip = 0;
}

// ---- Reading ahead --------------------------------------------------------------------------------

bool VwReadAheadStep(PLXVIEWSTATE* vs) {
  // A file whose first section is empty has no display (class none) but is still read.
  const bool read = vs->displayClass == PLXDC_SECTIONS || vs->displayClass == PLXDC_NONE;
  if ((vs->flags & PLXVWF_READCOMPLETE) || !read || !(vs->flags & PLXVWF_CHUNKEROPEN)) {
    PLXBKBACKGROUNDOFF(vs->view);
    return false;
  }
  int16_t section = 0, isNew = 0;
  if (!_CHREADAHEAD(vs->filter, &section, &isNew)) {
    vs->flags |= PLXVWF_READCOMPLETE;
    vs->readSection = WORD(section);
    return false;
  }
  vs->readSection = WORD(section);
  if (isNew && !(vs->flags & PLXVWF_SECTIONTABS) && section > 0) {
    vs->flags |= PLXVWF_SECTIONTABS;
    VwLayout(vs);
  }
  VwNoteCut(vs, section);
  if (WORD(section) == vs->displayedSection && (vs->flags & PLXVWF_DISPLAY))
    SendMessage(vs->display, PLXD_READAHEADDONE, 0, 0);
  return true;
}

void VwNoteCut(PLXVIEWSTATE* vs, int16_t section) {
  CHSECTIONINFO info = {};
  _CHGETSECINFO(vs->filter, section, &info);
  // Shown and copied as far as it goes; the status says the rest is missing. An error the
  // view reports later still replaces it.
  if ((info.flags & CHSF_CUT) && vs->statusCaption == PLXVWS_NOERROR) VwSetStatus(vs, PLXVWS_NOERROR, PLXVWE_CUT);
}

bool VwEngineReadAhead(PLXVIEWSTATE* vs) {
  if (VwReadAheadStep(vs)) return true;
  // Nothing left to read while the shown section is not whole: the engine waiting for it
  // fails, and the view says why instead of letting it work on part of the section.
  if ((vs->flags & PLXVWF_DISPLAY) && (vs->flags & PLXVWF_CHUNKEROPEN)) {
    CHSECTIONINFO info = {};
    _CHGETSECINFO(vs->filter, int16_t(vs->displayedSection), &info);
    if (!(info.flags & CHSF_COMPLETE)) VwSetStatus(vs, PLXVWS_ERROR, PLXVWE_NOTVIEWED);
  }
  return false;
}

namespace {

struct BailStatus {
  int code;
  WORD caption, message;
};
const BailStatus kBailStatus[] = {
    {UTBAIL_NOMEMORY, PLXVWS_BAILOUT, PLXVWE_NOMEMORY},
    {UTBAIL_READERABORT, PLXVWS_BAILOUT, PLXVWE_CORRUPTFILE},
    {UTBAIL_TEMPFILE, PLXVWS_BAILOUT, PLXVWE_TEMPFULL},
    {UTBAIL_FILECHANGED, PLXVWS_BAILOUT, PLXVWE_FILECHANGED},
    {UTBAIL_GPFAULT, PLXVWS_FAULT, PLXVWE_CANNOTVIEW},
    {UTBAIL_DIVIDE, PLXVWS_FAULT, PLXVWE_NOTVIEWED},
};

}  // namespace

void VwRecover(PLXVIEWSTATE* vs, int code) {
  // The teardown itself must not bail out into nothing.
  UtRunArmed(
      [&] {
        if (vs->display) SendMessage(vs->display, PLXD_DEINITDISPLAY, 0, 0);
        vs->flags &= ~(PLXVWF_DISPLAY | PLXVWF_CANCOPY);
        VwNotifyParent(vs, PLXVN_FILECHANGED, 0);
        VwCloseFile(vs);
      },
      [&](int) { VwCloseFile(vs); });
  _UTSETCURSOR(UTCURSOR_ARROW);
  WORD caption = PLXVWS_BAILOUT, message = PLXVWE_UNKNOWN;
  for (const BailStatus& b : kBailStatus)
    if (b.code == code) {
      caption = b.caption;
      message = b.message;
    }
  VwSetStatus(vs, caption, message);
  if (vs->display) InvalidateRect(vs->display, nullptr, TRUE);
}
