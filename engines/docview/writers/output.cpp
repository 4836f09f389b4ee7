// Where the writers' blocks go: the clipboard (a copy runs every chosen writer, then shows
// their warnings), and an RTF file saved whole or not at all.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frame.h"

namespace wr {

HANDLE ToClipboard(HGLOBAL h, const char* name) {
  UINT format = CF_TEXT;
  if (name) format = RegisterClipboardFormat(name);
  HANDLE r = format ? SetClipboardData(format, h) : 0;
  if (!r) GlobalFree(h);
  return r;
}

}  // namespace wr

using namespace wr;

// ---- The job's options -----------------------------------------------------------------------

void WrDefaultOptions(WROPTIONS* o) {
  memset(o, 0, sizeof *o);
  o->formats = WRFMT_TEXT | WRFMT_RTF | WRFMT_AMI;
  o->contents = 0x3F;
  strcpy(o->face, "Helv");
  o->pointSize = 10;
}

void WrOptionsFromBlock(const void* block, WORD blockSize, WROPTIONS* o) {
  const BYTE* b = static_cast<const BYTE*>(block);
  if (!b || blockSize < 40) return;
  o->formats = Get16(b + 2);
  o->contents = Get16(b + 4);
  memcpy(o->face, b + 6, 32);
  o->face[31] = 0;
  o->pointSize = Get16(b + 38);
  // tmPitchAndFamily: byte 23 of the 31-byte TEXTMETRIC at 92.
  if (blockSize > 92 + 23) o->pitchAndFamily = b[92 + 23];
}

// ---- Copy, warnings and the file save --------------------------------------------------------

namespace {

std::string Text(const WRJOB* job, UINT id, const char* builtin) {
  if (job->strings) {
    char buf[256];
    int n = LoadString(job->strings, id, buf, sizeof buf);
    if (n > 0) return std::string(buf, size_t(n));
  }
  return builtin;
}

bool After(WRPOS a, WRPOS b) { return a.chunk != b.chunk ? a.chunk > b.chunk : a.offset > b.offset; }

}  // namespace

WORD WrWarn(WRJOB* job, WORD status, WORD reported) {
  WORD shown = status;
  if (reported & WRS_GRAPHIC) shown &= WORD(~WRS_GRAPHIC);
  if (shown == WRS_RAN) return status;
  std::string caption = Text(job, 5, "Format: ") + job->formatName;
  const UINT style = MB_ICONSTOP | MB_OK;
  if (shown & WRS_NOMEMORY)
    MessageBox(job->owner, Text(job, 102, "Not enough memory to copy selection.").c_str(), caption.c_str(), style);
  if (shown & WRS_GRAPHIC)
    MessageBox(job->owner,
               Text(job, 105,
                    "The selected graphic objects have not been placed on the clipboard.  Graphic objects can "
                    "be opened by double clicking on the graphic.")
                   .c_str(),
               caption.c_str(), style);
  if (shown & WRS_TABLE)
    MessageBox(job->owner,
               Text(job, 104,
                    "The Ami Text clipboard format does not support tables.  It is recommended that AmiPro 3.x "
                    "users choose the RTF clipboard format for this purpose. This requires that the RTF filter "
                    "is installed in AmiPro.")
                   .c_str(),
               caption.c_str(), style);
  return status;
}

void WrCopy(WRJOB* job, WRPOS anchor, WRPOS activeEnd) {
  WRPOS start = anchor, end = activeEnd;
  if (After(anchor, activeEnd)) {
    start = activeEnd;
    end = anchor;
  }
  if (!OpenClipboard(job->owner)) return;
  EmptyClipboard();
  // Each writer's result, shown once the clipboard is closed again: a message box runs a modal
  // loop, and other programs must not find the clipboard held open all that time.
  struct Ran {
    WORD status;
    char formatName[sizeof job->formatName];
  };
  std::vector<Ran> ran;
  auto note = [&] {
    Ran r{job->status, {}};
    memcpy(r.formatName, job->formatName, sizeof r.formatName);
    ran.push_back(r);
  };
  WORD formats = job->options.formats;
  if (!job->options.copyTextOnly) {
    if (formats & WRFMT_RTF) {
      WrWriteRtf(job, start, end, TRUE);
      note();
    }
    static const struct { WORD bit; int variant; } ami[] = {
        {WRFMT_AMI, WRAMI_AMI}, {WRFMT_AMI12, WRAMI_AMI12}, {WRFMT_PWP, WRAMI_PWP}};
    for (const auto& a : ami)
      if (formats & a.bit) {
        WrWriteAmi(job, start, end, a.variant);
        note();
      }
    static const struct { WORD bit; int variant; } ws[] = {{WRFMT_WSWIN, WRWS_WSWIN}, {WRFMT_LEGACY, WRWS_LEGACY}};
    for (const auto& w : ws)
      if (formats & w.bit) {
        WrWriteWsWin(job, start, end, w.variant);
        note();
      }
  }
  // A host that asks for the text alone gets it, whatever formats the user chose to copy.
  if ((formats & WRFMT_TEXT) || job->options.copyTextOnly) {
    WrWriteText(job, start, end);
    note();
    // The same content again: its warnings are those the plain text just gave.
    if (job->options.utf8Text) {
      const WORD status = job->status;
      WrWriteUtf8Text(job, start, end);
      job->status = status;
    }
  }
  CloseClipboard();
  WORD reported = 0;
  for (const Ran& r : ran) {
    memcpy(job->formatName, r.formatName, sizeof r.formatName);
    reported |= WrWarn(job, r.status, reported);
  }
  if (!ran.empty()) job->status = ran.back().status;
}

namespace {

// The save's file, made at the first write so that a document that fails before any text is
// ready leaves no file; every write checked, in pieces of 10 KB.
class FileSink : public wr::Sink {
 public:
  explicit FileSink(LPCSTR path) : path_(path) {}
  bool Write(const BYTE* p, DWORD n) override {
    if (result_ != WRSAVE_OK) return false;
    if (f_ == HFILE_ERROR) {
      f_ = _lcreat(path_, 0);
      if (f_ == HFILE_ERROR) {
        result_ = WRSAVE_CREATEFAILED;
        return false;
      }
    }
    const DWORD kPiece = 10240;
    for (DWORD at = 0; at < n; at += kPiece) {
      UINT k = UINT(n - at < kPiece ? n - at : kPiece);
      if (_lwrite(f_, p + at, k) != k) {
        result_ = WRSAVE_WRITEFAILED;
        return false;
      }
    }
    return true;
  }
  // Closes the file (made now if nothing was written) and removes it unless it is whole.
  int Finish(int result) {
    if (result == WRSAVE_OK && result_ == WRSAVE_OK && f_ == HFILE_ERROR) Write(nullptr, 0);
    if (result_ != WRSAVE_OK) result = result_;
    if (f_ != HFILE_ERROR) {
      if (_lclose(f_) != 0 && result == WRSAVE_OK) result = WRSAVE_WRITEFAILED;
      if (result != WRSAVE_OK) {
        OFSTRUCT of;
        OpenFile(path_, &of, OF_DELETE);
      }
    }
    return result;
  }

 private:
  LPCSTR path_;
  HFILE f_ = HFILE_ERROR;
  int result_ = WRSAVE_OK;
};

}  // namespace

// Text only (not the block's zero padding). The text streams to the file once it passes a
// threshold, so the block never holds a large document whole; a file that could not be
// written whole is removed, so no truncated document is left looking like a good one.
int WrSaveAsRtf(WRJOB* job, WRPOS start, WRPOS end, LPCSTR path) {
  const DWORD kStreamAt = 256 * 1024;
  FileSink file(path);
  DWORD length = 0;
  // A saved document keeps its hard page breaks whatever the clipboard's contents option says:
  // it is the document, not a piece pasted into another one.
  const WORD contents = job->options.contents;
  job->options.contents |= WRC_HARDPAGE;
  HGLOBAL h = wr::WriteRtfBlock(job, start, end, &length, &file, kStreamAt);
  job->options.contents = contents;
  if (!h) return file.Finish(WRSAVE_NOMEMORY);
  int result = WRSAVE_OK;
  if (GlobalLocked<const BYTE> p{h}) {
    file.Write(p.get(), length);
  } else {
    result = WRSAVE_NOMEMORY;
  }
  GlobalFree(h);
  return file.Finish(result);
}
