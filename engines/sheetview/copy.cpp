// Copies of the selection: plain text, each cell after a TAB, each row ended by CR LF.
#include <cstring>

#include "sheetview.h"

std::string SsPlainText(SSINFO* ss, DWORD r1, DWORD r2, WORD c1, WORD c2) {
  std::string out;
  SSCELLSOURCE src;
  for (uint64_t r = r1; r <= r2; r++) {
    DWORD row = SSLISTROW(ss, DWORD(r));
    for (DWORD c = c1; c <= c2; c++) {
      out += '\t';
      // Records of unknown kinds add nothing to the text.
      if (SsReadCell(ss, SSGETCELL(ss, row, SSLISTCOLUMN(ss, c)), &src) && src.kind) out += src.text;
    }
    out += "\r\n";
  }
  return out;
}

LRESULT SSCOPY(SSINFO* ss) {
  DWORD r1, r2;
  WORD c1, c2;
  if (!SSSELECTEDRANGE(ss, &r1, &r2, &c1, &c2)) return 0;
  if (!OpenClipboard(ss->header.display)) return 0;
  EmptyClipboard();
  const WORD formats = g_ssOptions.clipFormats;
  // The rich forms first; a copy asked for as text only leaves them out.
  if (!(ss->header.options & PLXVWO_COPYTEXTONLY)) {
    if (formats & SSCF_RTF) SSWRITERTF(ss, r1, r2, c1, c2, true);
    if (formats & SSCF_AMI) SSWRITEAMI(ss, r1, r2, c1, c2, SSAMI_AMI);
    if (formats & SSCF_AMI12) SSWRITEAMI(ss, r1, r2, c1, c2, SSAMI_AMI12);
    if (formats & SSCF_PWP) SSWRITEAMI(ss, r1, r2, c1, c2, SSAMI_PWP);
    if (formats & SSCF_WSWIN) SSWRITEWS(ss, r1, r2, c1, c2, 0);
    if (formats & SSCF_LEGACY) SSWRITEWS(ss, r1, r2, c1, c2, 1);
  }
  // A host that asks for the text alone gets it, whatever formats the user chose to copy.
  if ((formats & SSCF_TEXT) || (ss->header.options & PLXVWO_COPYTEXTONLY)) SSWRITETEXT(ss, r1, r2, c1, c2);
  CloseClipboard();
  return 0;
}

void SSWRITETEXT(SSINFO* ss, DWORD r1, DWORD r2, WORD c1, WORD c2) {
  std::string text = SsPlainText(ss, r1, r2, c1, c2);
  // The whole text in one block of its size: no cell can run past the end.
  if (HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
    if (auto* p = static_cast<char*>(GlobalLock(h))) {
      std::memcpy(p, text.c_str(), text.size() + 1);
      GlobalUnlock(h);
      SetClipboardData(CF_TEXT, h);
    } else {
      GlobalFree(h);
    }
  }
}
