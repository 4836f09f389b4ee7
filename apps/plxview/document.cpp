// plxview text, rtf, copy and find: a document converted or searched through the view window's
// messages (select all, copy, save as RTF, find), as a host drives it.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

#include <viewwin.h>


#include "commands.h"
#include "encoding.h"
#include "files.h"
#include "signals.h"
#include "values.h"
#include "viewhost.h"

namespace {

// A headless view window showing one file at a time, read to its end. The view library stays
// loaded from one file to the next; each file gets a fresh view.
class DocumentHost {
 public:
  explicit DocumentHost(PlxEncoding encoding = PlxEncoding::kUtf8) : encoding_(encoding) {}
  // Opens the file with the host options given and shows its section `section`: kExitOk, or
  // the status of the failure (reported).
  int Open(const std::string& path, WORD options, int section = 0) {
    section_ = section;
    int s = PlxOpenAndRead(host_, path, WORD(options | PlxEncodingOptions(encoding_)));
    if (s != kExitOk || section <= 0) return s;
    if (int missing = PlxGoToSection(host_, path, section)) return missing;
    return PlxCheckShown(host_, path);
  }
  // Open without the reading, which Read then drives (afterStep as PlxViewHost::ReadAll's);
  // Check reports the view's status once it is done.
  int Start(const std::string& path, WORD options) {
    section_ = 0;
    return PlxOpen(host_, path, WORD(options | PlxEncodingOptions(encoding_)));
  }
  PlxEncoding encoding() const { return encoding_; }
  // Whether the section shown is a sheet or a database (its text is rows of cells).
  bool Sheet() const {
    PLXVWSECTIONINFO info = {};
    if (host_.Send(PLXVW_GETSECTIONINFO) <= section_) return false;
    host_.Send(PLXVW_GETSECTIONINFO, WPARAM(section_), reinterpret_cast<LPARAM>(&info));
    return info.type == 1 || info.type == 2;
  }
  void Read(const std::function<bool()>& afterStep) const { host_.ReadAll(afterStep); }
  int Check(const std::string& path) const { return PlxCheckShown(host_, path); }
  bool StatusOk() const {
    std::string caption, message;
    return host_.Status(&caption, &message);
  }

  LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return host_.Send(msg, wp, lp); }
  HWND window() const { return host_.window(); }
  HWND view() const { return host_.view(); }
  const PlxViewHost& host() const { return host_; }

 private:
  PlxViewHost host_;
  PlxEncoding encoding_;
  int section_ = 0;
};

// The bytes of a word-processor clipboard format's head (a lead byte and a binary length
// field), which may hold zero bytes; 0 for formats that are text from their first byte.
size_t ClipHeadSize(UINT format) {
  char name[80] = {};
  if (!GetClipboardFormatName(format, name, sizeof name)) return 0;
  if (std::strcmp(name, "ProWrite Plus Text Format") == 0) return 5;
  if (std::strcmp(name, "Ami Frame Format") == 0) return 4;
  if (std::strcmp(name, "Ami Text Format") == 0 || std::strcmp(name, "Am\xED Text Format") == 0) return 3;
  return 0;
}

// One clipboard format's bytes within its block: the head whole, then the text up to the zero
// byte that ends the writers' output.
std::string ClipData(UINT format) {
  std::string out;
  if (HGLOBAL h = GetClipboardData(format)) {
    if (auto* p = static_cast<const char*>(GlobalLock(h))) {
      size_t size = GlobalSize(h);
      size_t head = std::min(ClipHeadSize(format), size);
      out.assign(p, head + strnlen(p + head, size - head));
      GlobalUnlock(h);
    }
  }
  return out;
}

void PutLE(std::string* s, DWORD v, int bytes) {
  for (int i = 0; i < bytes; i++) s->push_back(char((v >> (8 * i)) & 0xFF));
}

// The 14-byte file header of a .bmp holding a device-independent bitmap block up to its last
// row; *total is how much of the block that is.
std::string BmpHeader(const BYTE* dib, size_t size, size_t* total) {
  *total = 0;
  if (size < sizeof(BITMAPINFOHEADER)) return "";
  BITMAPINFOHEADER h;
  std::memcpy(&h, dib, sizeof h);
  size_t colours = h.biBitCount < 16 ? (h.biClrUsed && h.biClrUsed < (1u << h.biBitCount) ? h.biClrUsed : 1u << h.biBitCount) : 0;
  size_t bits = sizeof h + 4 * colours;
  size_t rows = size_t((int64_t(h.biWidth) * h.biBitCount + 31) / 32 * 4) * size_t(h.biHeight < 0 ? -h.biHeight : h.biHeight);
  *total = std::min(size, bits + rows);
  std::string out = "BM";
  PutLE(&out, DWORD(14 + *total), 4);
  PutLE(&out, 0, 4);
  PutLE(&out, DWORD(14 + std::min(bits, *total)), 4);
  return out;
}

// A metafile picture as a placeable metafile file.
std::string PlaceableFile(const METAFILEPICT& pict) {
  HGLOBAL bits = PlxPlaceableMetaFile(HMETAFILE(pict.hMF), pict.xExt, pict.yExt);
  auto* data = bits ? static_cast<const char*>(GlobalLock(bits)) : nullptr;
  std::string out = data ? std::string(data, GlobalSize(bits)) : "";
  if (data) GlobalUnlock(bits);
  if (bits) GlobalFree(bits);
  return out;
}

// Takes a file's bytes piece by piece, as they are made.
using PlxPut = std::function<void(const void* data, size_t size)>;

// The picture formats as files: CF_DIB as it stands, CF_BITMAP read back at 24 bits,
// CF_PALETTE one "R G B" line per entry, CF_METAFILEPICT as a placeable metafile. A large
// picture is written from the clipboard's block, or read back a band of rows at a time, never
// copied whole.
bool PictureData(UINT format, HWND owner, const PlxPut& put) {
  HANDLE h = GetClipboardData(format);
  if (format == CF_METAFILEPICT) {
    if (auto* p = h ? static_cast<const METAFILEPICT*>(GlobalLock(h)) : nullptr) {
      std::string file = PlaceableFile(*p);
      GlobalUnlock(h);
      put(file.data(), file.size());
    }
    return true;
  }
  if (format == CF_DIB) {
    if (auto* p = h ? static_cast<const BYTE*>(GlobalLock(h)) : nullptr) {
      size_t total = 0;
      std::string head = BmpHeader(p, GlobalSize(h), &total);
      put(head.data(), head.size());
      put(p, total);
      GlobalUnlock(h);
    }
    return true;
  }
  if (format == CF_BITMAP) {
    BITMAP bm = {};
    if (!h || !GetObject(h, sizeof bm, &bm)) return true;
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = bm.bmWidth;
    info.biHeight = bm.bmHeight;
    info.biPlanes = 1;
    info.biBitCount = 24;
    const size_t stride = size_t((bm.bmWidth * 3 + 3) / 4 * 4), height = size_t(bm.bmHeight);
    HDC dc = GetDC(owner);
    GetDIBits(dc, HBITMAP(h), 0, UINT(height), nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    info.biSizeImage = DWORD(stride * height);
    std::string head(sizeof info, '\0');
    std::memcpy(head.data(), &info, sizeof info);
    size_t total = 0;
    head.insert(0, BmpHeader(reinterpret_cast<const BYTE*>(head.data()), sizeof info + stride * height, &total));
    put(head.data(), head.size());
    // Rows from the bottom, as the file holds them, about a megabyte at a time.
    const size_t band = std::max<size_t>(1, (size_t(1) << 20) / std::max<size_t>(stride, 1));
    std::vector<BYTE> rows(band * stride);
    for (size_t first = 0; first < height; first += band) {
      const size_t n = std::min(band, height - first);
      BITMAPINFOHEADER scratch = info;
      std::fill(rows.begin(), rows.end(), BYTE(0));
      GetDIBits(dc, HBITMAP(h), UINT(first), UINT(n), rows.data(), reinterpret_cast<BITMAPINFO*>(&scratch), DIB_RGB_COLORS);
      put(rows.data(), n * stride);
    }
    ReleaseDC(owner, dc);
    return true;
  }
  if (format == CF_PALETTE) {
    WORD count = 0;
    if (!h || !GetObject(h, sizeof count, &count)) return true;
    std::vector<PALETTEENTRY> e(count ? count : 1);
    count = WORD(GetPaletteEntries(HPALETTE(h), 0, count, e.data()));
    char line[16];
    for (WORD i = 0; i < count; i++) {
      int n = std::snprintf(line, sizeof line, "%u %u %u\n", e[i].peRed, e[i].peGreen, e[i].peBlue);
      put(line, size_t(n));
    }
    return true;
  }
  return false;
}

// The text of the current selection after a copy, in the encoding given; empty when nothing
// was copied (*had says whether the view put any text on the clipboard at all).
std::string CopiedText(const DocumentHost& host, PlxEncoding encoding, bool sheet, bool* had = nullptr) {
  if (had) *had = false;
  if (!OpenClipboard(host.window())) return "";
  EmptyClipboard();
  CloseClipboard();
  host.Send(PLXVW_COPY);
  if (!OpenClipboard(host.window())) return "";
  if (had) *had = GetClipboardData(CF_TEXT) != 0;
  std::string t = PlxClipboardText(encoding, sheet);
  CloseClipboard();
  return t;
}
// The same in the host's encoding, for the section shown.
std::string CopiedText(const DocumentHost& host, bool* had = nullptr) {
  return CopiedText(host, host.encoding(), host.Sheet(), had);
}

// A section that has no text (a picture, a drawing) gives no text file: that is a failure, told
// in the view's own message boxes when it showed any, else named here.
int NoText(const DocumentHost& host, const std::string& path) {
  if (PlxTakeMessages().empty())
    std::fprintf(stderr, "plxview: %s: the section shown has no text (the view shows it as %s)\n", path.c_str(),
                 PlxShownName(PlxShown(host.view())));
  return kExitViewFailed;
}

// Text on its way to the output, written up to its last line end: a section the view cut
// (the chunk limit) ends at its last whole line instead of in the middle of one.
class TextOutput {
 public:
  TextOutput(PlxOutput* out, PlxEncoding encoding) : out_(out), end_(encoding) {}
  bool Write(const std::string& s) {
    end_.Saw(s);
    const size_t end = s.rfind('\n');
    if (end == std::string::npos) {
      tail_ += s;
      // A "line" this long is no line: it goes as it is.
      if (tail_.size() < kLongestLine) return true;
      bool ok = out_->Write(tail_);
      tail_.clear();
      return ok;
    }
    if (!tail_.empty() && !out_->Write(tail_)) return false;
    tail_.assign(s, end + 1, std::string::npos);
    return out_->Write(s.data(), end + 1);
  }
  // The last line: written (ended by a line end in UTF-8), or dropped when the view cut it.
  bool Finish(bool cut) {
    bool ok = cut || (out_->Write(tail_) && out_->Write(end_.Tail()));
    tail_.clear();
    return ok;
  }

 private:
  static constexpr size_t kLongestLine = 1 << 20;
  PlxOutput* out_;
  std::string tail_;
  PlxTextEnd end_;
};

// Ranges taken once the reading is over are read from the file again: large ones (up to 1 MB
// of text each) keep the messages few while the memory stays flat.
constexpr DWORD kChunksPerRange = 256;

// Selects chunks first up to end (offset 0 there; last: to the end of the section) as the
// view's one highlight: false when the view cannot select it.
bool SelectChunks(const DocumentHost& host, DWORD first, DWORD end, bool last) {
  PLXHIGHLIGHTINFO h = {};
  h.value = 1;
  h.startChunk = WORD(first);
  h.startOffset = 0;
  // The last range ends at the end of the section, wherever that is in its last chunk.
  h.endChunk = last ? WORD(0x7FFF) : WORD(end);
  h.endOffset = last ? WORD(0xFFFF) : WORD(0);
  h.data = PLXHLCOLOR_NOBACK | PLXHLCOLOR_NOTEXT;
  // One highlight at a time: every line laid out walks the list.
  host.Send(PLXVW_CLEARHIGHLIGHTS);
  host.Send(PLXVW_ADDHIGHLIGHT, PLXHL_COLORS, reinterpret_cast<LPARAM>(&h));
  return host.Send(PLXVW_FINDHIGHLIGHT, PLXHLF_FIRST | PLXHLF_EXACT, 1) == 3;
}

void CannotSelect(const std::string& path, DWORD first) {
  std::fprintf(stderr, "plxview: %s: the text from chunk %lu on cannot be selected\n", path.c_str(),
               static_cast<unsigned long>(first));
}

// The text of a single word-processing section from chunk `from` on, written range by range
// (selected as a highlight through the view and copied), so no block ever holds the whole
// document. False when the section cannot be taken that way and nothing was written (from 0);
// else *status is the outcome.
bool WriteTextByRanges(const DocumentHost& host, const std::string& path, DWORD from, TextOutput* out, int* status) {
  PLXVWSECTIONINFO info = {};
  if (host.Send(PLXVW_GETSECTIONINFO) < 1) return false;
  host.Send(PLXVW_GETSECTIONINFO, 0, reinterpret_cast<LPARAM>(&info));
  if (from == 0 && (host.Send(PLXVW_GETSECTIONINFO) != 1 || info.type != 0 || info.chunks == 0 || info.chunks > 0x7FFF))
    return false;
  *status = kExitOk;
  for (DWORD first = from; first == from || first < info.chunks; first += kChunksPerRange) {
    const bool last = first + kChunksPerRange >= info.chunks;
    if (!SelectChunks(host, first, first + kChunksPerRange, last)) {
      if (first == 0) return false;  // nothing written yet: the whole copy serves
      CannotSelect(path, first);
      *status = kExitCannotOpen;
      break;
    }
    bool had = false;
    const std::string text = CopiedText(host, &had);
    if (!had && first == 0) {
      *status = NoText(host, path);
      break;
    }
    if (!out->Write(text)) {
      *status = kExitCannotOpen;
      break;
    }
  }
  host.Send(PLXVW_CLEARHIGHLIGHTS);
  return true;
}

// The document's plain text into out, from chunk `from` of its section on: kExitOk, or the
// failure (reported, or a failed write out reports).
int WriteText(const DocumentHost& host, const std::string& path, TextOutput* out, DWORD from = 0) {
  int status = kExitOk;
  if (!WriteTextByRanges(host, path, from, out, &status)) {
    host.Send(PLXVW_SELECTALL);
    bool had = false;
    const std::string text = CopiedText(host, &had);
    if (!had && from == 0) return NoText(host, path);
    if (!out->Write(text)) return kExitCannotOpen;
  }
  if (status == kExitOk && !out->Finish(PlxFinished(host.host()) == kExitCut)) status = kExitCannotOpen;
  return status;
}

// Puts the text in place after WriteText's status: the run's exit status.
int CommitText(const DocumentHost& host, PlxOutput* out, int status) {
  if (!out->Commit(status == kExitOk)) return status == kExitOk ? kExitCannotOpen : status;
  return PlxFinished(host.host());
}

// Text copied as the reading goes is written in pieces of about this size.
constexpr size_t kWriteAt = 256 * 1024;
// Chunks copied at a time as the reading goes: fewer than the view keeps.
constexpr DWORD kChunksPerPiece = 6;

// `plxview text` of section 0 into a file: after each reading step, pieces of chunks that end
// at a complete chunk are selected and copied while the view still keeps them, so the document
// is read once; what is left at the end goes by ranges. kExitOk, or the failure (reported).
int WriteTextWhileReading(DocumentHost& host, const std::string& path, const std::string& outPath,
                          const std::vector<PlxInputId>& inputs) {
  if (int s = host.Start(path, PLXVWO_COPYTEXTONLY)) return s;
  PlxOutput out;
  TextOutput text(&out, host.encoding());
  DWORD next = 0;  // the first chunk not yet copied
  bool taking = true, opened = false;
  int failure = kExitOk;
  std::string pending;
  host.Read([&] {
    if (!taking || host.Send(PLXVW_GETSECTIONINFO) < 1) return true;
    PLXVWSECTIONINFO info = {};
    host.Send(PLXVW_GETSECTIONINFO, 0, reinterpret_cast<LPARAM>(&info));
    if (info.type != 0) {
      taking = false;
      return true;
    }
    // The section's last chunk may still be filling: the one before it is complete, and so is
    // the end of a range that stops there. The view keeps the last eight chunks read.
    while (next + kChunksPerPiece + 2 <= info.chunks && next + kChunksPerPiece < 0x7FFF) {
      if (!opened) {
        if (!host.StatusOk()) {
          taking = false;
          return true;
        }
        if (!out.Open(outPath, inputs)) {
          failure = kExitCannotOpen;
          return false;
        }
        opened = true;
      }
      if (!SelectChunks(host, next, next + kChunksPerPiece, false)) {
        taking = false;
        if (next == 0) return true;  // the whole copy serves, once the reading is over
        CannotSelect(path, next);
        failure = kExitCannotOpen;
        return false;
      }
      // Chunks are only taken while the section is word processing.
      pending += CopiedText(host, host.encoding(), false);
      next += kChunksPerPiece;
      if (pending.size() >= kWriteAt) {
        if (!text.Write(pending)) {
          failure = kExitCannotOpen;
          return false;
        }
        pending.clear();
      }
    }
    return true;
  });
  if (failure) {
    out.Commit(false);  // a failed write is reported with its cause
    return failure;
  }
  if (int s = host.Check(path)) return s;
  if (!opened && !out.Open(outPath, inputs)) return kExitCannotOpen;
  if (!text.Write(pending)) return CommitText(host, &out, kExitCannotOpen);
  pending = std::string();
  return CommitText(host, &out, WriteText(host, path, &text, next));
}

// FILE [-o OUT] [extra flags]: false on anything else.
struct Args {
  std::vector<std::string> plain;
  std::string out;
  bool ignoreCase = false;
  int section = 0;  // --section N: the section shown (from 0)
  PlxEncoding encoding = PlxEncoding::kUtf8;  // --encoding utf-8|ansi
};

bool Parse(int argc, char** argv, Args* a, bool caseFlag) {
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (!options) {
      a->plain.push_back(arg);
    } else if (arg == "--") {
      options = false;  // what follows is a file or a text, even when it starts with '-'
    } else if (arg == "-o") {
      if (i + 1 >= argc) return PlxBadValue(arg, nullptr, "a file, a directory or - (standard output)");
      a->out = argv[++i];
    } else if (caseFlag && (arg == "-i" || arg == "--ignore-case")) {
      a->ignoreCase = true;
    } else if (arg == "--encoding") {
      if (i + 1 >= argc || !PlxParseEncoding(argv[++i], &a->encoding)) return false;
    } else if (arg == "--section") {
      const char* wanted = "a section number, 0 to 65535";
      if (i + 1 >= argc) return PlxBadValue(arg, nullptr, wanted);
      char* end = nullptr;
      long n = std::strtol(argv[++i], &end, 10);
      if (!*argv[i] || *end || n < 0 || n > 0xFFFF) return PlxBadValue(arg, argv[i], wanted);
      a->section = int(n);
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "plxview: %s: unknown option '%s'\n", argv[0], arg.c_str());
      return false;
    } else {
      a->plain.push_back(arg);
    }
  }
  return true;
}

// A text's lines, without their line ends.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

bool IsUtf8TextFormat(UINT format) {
  char name[40] = {};
  return format >= 0xC000 && GetClipboardFormatName(format, name, sizeof name) && std::strcmp(name, "UTF-8 Text") == 0;
}

// A file name for a clipboard format: CF_TEXT is "text.txt", registered formats their name
// with everything but letters and digits made '_'.
std::string FormatFileName(UINT format) {
  if (format == CF_TEXT) return "text.txt";
  if (format == CF_DIB) return "dib.bmp";
  if (format == CF_BITMAP) return "bitmap.bmp";
  if (format == CF_PALETTE) return "palette.txt";
  if (format == CF_METAFILEPICT) return "picture.wmf";
  char name[80] = {};
  if (!GetClipboardFormatName(format, name, sizeof name)) std::snprintf(name, sizeof name, "format-%u", format);
  std::string s;
  for (const char* p = name; *p; ++p) s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return s + (std::strcmp(name, "Rich Text Format") == 0 ? ".rtf" : ".txt");
}

}  // namespace

int RunText(int argc, char** argv) {
  Args a;
  if (!Parse(argc, argv, &a, false) || a.plain.empty()) {
    std::fprintf(stderr, "usage: plxview text FILE... [-o OUT|DIR] [--section N] [--encoding utf-8|ansi]\n");
    return kExitUsage;
  }
  std::vector<std::string> outs;
  if (int refused = PlxOutputsFor(a.plain, a.out, ".txt", &outs)) return refused;
  const std::vector<PlxInputId> inputs = PlxInputIds(a.plain);
  DocumentHost host(a.encoding);
  int status = kExitOk;
  for (size_t i = 0; i < a.plain.size(); ++i) {
    // A file's text is written while the document is read; standard output gets nothing from
    // a document that fails part way.
    if (a.section == 0 && !outs[i].empty()) {
      status = PlxWorse(status, WriteTextWhileReading(host, a.plain[i], outs[i], inputs));
      continue;
    }
    // Only CF_TEXT is wanted: the other writers need not run.
    int s = host.Open(a.plain[i], PLXVWO_COPYTEXTONLY, a.section);
    PlxOutput out;
    if (s == kExitOk && !out.Open(outs[i], inputs)) s = kExitCannotOpen;
    if (s == kExitOk) {
      TextOutput text(&out, a.encoding);
      s = CommitText(host, &out, WriteText(host, a.plain[i], &text));
    }
    status = PlxWorse(status, s);
  }
  return status;
}

int RunRtf(int argc, char** argv) {
  Args a;
  if (!Parse(argc, argv, &a, false) || a.plain.empty() || a.out.empty()) {
    std::fprintf(stderr, "usage: plxview rtf FILE... -o OUT|DIR [--section N]\n");
    return kExitUsage;
  }
  std::vector<std::string> outs;
  if (int refused = PlxOutputsFor(a.plain, a.out, ".rtf", &outs)) return refused;
  const std::vector<PlxInputId> inputs = PlxInputIds(a.plain);
  DocumentHost host;
  int status = kExitOk;
  for (size_t i = 0; i < a.plain.size(); ++i) {
    int s = host.Open(a.plain[i], 0, a.section);
    PlxOutput out;
    if (s == kExitOk && !out.Open(outs[i], inputs, true)) s = kExitCannotOpen;
    if (s == kExitOk) {
      errno = 0;
      LRESULT r = host.Send(PLXVW_SAVEASRTF, 0, reinterpret_cast<LPARAM>(out.WritePath().c_str()));
      struct stat st;
      if (r != 0) {
        out.Failed("the RTF file", errno);
        s = kExitCannotOpen;
      } else if (::stat(out.WritePath().c_str(), &st) == 0 && st.st_size == 0) {
        out.Commit(false);
        s = NoText(host, a.plain[i]);
      } else {
        s = out.Commit() ? PlxFinished(host.host()) : kExitCannotOpen;
      }
    }
    status = PlxWorse(status, s);
  }
  return status;
}

int RunCopy(int argc, char** argv) {
  Args a;
  if (!Parse(argc, argv, &a, false) || a.plain.size() != 1 || a.out.empty()) {
    std::fprintf(stderr, "usage: plxview copy FILE -o DIR [--section N] [--encoding utf-8|ansi]\n");
    return kExitUsage;
  }
  if (a.out == "-") {
    std::fprintf(stderr, "plxview: copy writes a file for each clipboard format: -o names a directory, not standard output\n");
    return kExitUsage;
  }
  // A folder made for this run goes again if a signal stops it before anything is in it.
  struct Made {
    int slot = -1;
    ~Made() { PlxUntrackTemp(slot); }
  } tracked;
  {
    PlxHoldSignals hold;
    bool made = false;
    if (!PlxMakeDirectory(a.out, &made)) return kExitCannotOpen;
    if (made) tracked.slot = PlxTrackTemp(a.out.c_str());
  }
  const std::vector<PlxInputId> inputs = PlxInputIds(a.plain);
  DocumentHost host(a.encoding);
  if (int s = host.Open(a.plain[0], 0, a.section)) return s;
  const bool sheet = host.Sheet();
  host.Send(PLXVW_SELECTALL);
  if (OpenClipboard(host.window())) {
    EmptyClipboard();
    CloseClipboard();
  }
  host.Send(PLXVW_COPY);
  if (!OpenClipboard(host.window())) {
    std::fprintf(stderr, "plxview: the clipboard cannot be opened\n");
    return kExitViewFailed;
  }
  if (!EnumClipboardFormats(0)) {
    CloseClipboard();
    // The engine's message box said why (on standard error), when it showed one.
    if (PlxTakeMessages().empty())
      std::fprintf(stderr, "plxview: %s: the view put nothing on the clipboard (are all its clipboard formats off? plxview options lists them)\n", a.plain[0].c_str());
    return kExitViewFailed;
  }
  int status = kExitOk;
  for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) {
    // The text's UTF-8 form is what text.txt holds, not a format of its own.
    if (IsUtf8TextFormat(f)) continue;
    std::string path = a.out + "/" + FormatFileName(f);
    PlxOutput out;
    if (!out.Open(path, inputs)) {
      status = kExitCannotOpen;
      continue;
    }
    size_t bytes = 0;
    bool written = true;
    auto put = [&](const void* data, size_t size) {
      written = out.Write(data, size) && written;
      bytes += size;
    };
    if (f == CF_TEXT) {
      std::string data = PlxClipboardText(a.encoding, sheet);
      PlxTextEnd end(a.encoding);
      end.Saw(data);
      data += end.Tail();
      put(data.data(), data.size());
    } else if (!PictureData(f, host.window(), put)) {
      std::string data = ClipData(f);
      put(data.data(), data.size());
    }
    if (!out.Commit(written)) {
      status = kExitCannotOpen;
      continue;
    }
    std::printf("%s: %zu bytes\n", path.c_str(), bytes);
  }
  CloseClipboard();
  return PlxWorse(status, PlxFinished(host.host()));
}

int RunFind(int argc, char** argv) {
  Args a;
  // The text as the document's characters (typed in UTF-8 unless --encoding ansi).
  std::string text;
  const bool parsed = Parse(argc, argv, &a, true) && a.plain.size() == 2;
  if (parsed && !(a.encoding == PlxEncoding::kAnsi ? (text = a.plain[1], true) : PlxUtf8ToDocument(a.plain[1], &text))) {
    std::fprintf(stderr, "plxview: \"%s\" holds characters no document character set has\n0 matches\n", a.plain[1].c_str());
    return kExitNotFound;
  }
  if (!parsed || text.empty() || text.size() > 80) {
    std::fprintf(stderr, "usage: plxview find FILE [-i] [--section N] [--encoding utf-8|ansi] [--] TEXT   (TEXT: 1 to 80 characters)\n");
    return kExitUsage;
  }
  DocumentHost host(a.encoding);
  if (int s = host.Open(a.plain[0], PLXVWO_COPYTEXTONLY, a.section)) return s;
  PLXSEARCHINFO s = {};
  std::memcpy(s.text, text.data(), text.size());
  s.length = WORD(text.size());
  s.matchCase = a.ignoreCase ? 2 : 1;
  s.origin = 1;
  s.direction = 1;
  // A text the document does not hold needs none of the document's text: the view's own search
  // walks the chunks as they come, and nothing is copied.
  PLXSEARCHINFO probe = s;
  if (host.Send(PLXVW_FINDTEXT, 0, reinterpret_cast<LPARAM>(&probe)) != 0) {
    std::fprintf(stderr, "0 matches\n");
    return PlxWorse(kExitNotFound, PlxFinished(host.host()));
  }
  // The view reports no positions itself: each match it selects is placed in the document's
  // plain text (select all, copy), after the previous one, as line and column. The places are
  // found in the view's own characters; the lines printed are those of the text in the host's
  // encoding (the same lines).
  host.Send(PLXVW_SELECTALL);
  const std::string all = CopiedText(host, PlxEncoding::kAnsi, false);
  const std::vector<std::string> shown = a.encoding == PlxEncoding::kAnsi ? std::vector<std::string>() : Lines(CopiedText(host));
  auto shownLine = [&](size_t line, size_t start, size_t end) {
    if (a.encoding == PlxEncoding::kAnsi || line - 1 >= shown.size()) return all.substr(start, end - start);
    return shown[line - 1];
  };
  size_t from = 0, line = 1, lineStart = 0, scanned = 0;
  int found = 0;
  for (LRESULT r = host.Send(PLXVW_FINDTEXT, 0, reinterpret_cast<LPARAM>(&s)); r == 0; r = host.Send(PLXVW_FINDNEXT, 1)) {
    std::string match = CopiedText(host, PlxEncoding::kAnsi, false);
    // A sheet's match is one cell, copied as TAB, text, CR LF: it sits in the select-all text
    // as TAB and text before the next TAB or the row's end, and is reported as row:column.
    const bool cell = match.size() >= 3 && match[0] == '\t' && match.find('\n') == match.size() - 1 &&
                      match.compare(match.size() - 2, 2, "\r\n") == 0;
    if (cell) match.resize(match.size() - 2);
    size_t at = match.empty() ? std::string::npos : all.find(match, from);
    while (cell && at != std::string::npos && at + match.size() < all.size() && all[at + match.size()] != '\t' &&
           all[at + match.size()] != '\r')
      at = all.find(match, at + 1);
    if (at == std::string::npos) break;  // the copy and the text disagree: stop rather than guess
    for (; scanned < at; ++scanned)
      if (all[scanned] == '\n') {
        ++line;
        lineStart = scanned + 1;
      }
    size_t end = all.find_first_of("\r\n", at);
    if (cell)
      std::printf("%zu:%zu: %s\n", line, size_t(std::count(all.begin() + lineStart, all.begin() + at + 1, '\t')),
                  (a.encoding == PlxEncoding::kAnsi ? match.substr(1) : PlxAnsiToUtf8(match.substr(1))).c_str());
    else
      std::printf("%zu:%zu: %s\n", line, at - lineStart + 1, shownLine(line, lineStart, end == std::string::npos ? all.size() : end).c_str());
    ++found;
    from = at + match.size();
  }
  std::fprintf(stderr, "%d match%s\n", found, found == 1 ? "" : "es");
  return PlxWorse(found ? kExitOk : kExitNotFound, PlxFinished(host.host()));
}
