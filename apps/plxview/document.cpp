// plxview text, rtf, copy and find: a document converted or searched through the view window's
// messages (select all, copy, save as RTF, find), as a host drives it.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include <viewwin.h>

#include "commands.h"
#include "viewhost.h"

namespace {

constexpr int kExitViewFailed = 3;
constexpr int kExitNotFound = 4;

// One headless view window showing one file, read to its end.
class DocumentHost {
 public:
  // Opens the file with the host options given; false (reported) when it cannot be shown.
  bool Open(const std::string& path, WORD options) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
      std::fprintf(stderr, "plxview: %s: %s\n", path.c_str(), std::strerror(errno ? errno : EISDIR));
      return false;
    }
    if (!host_.Start(800, 600)) return false;
    host_.Send(PLXVW_SETOPTIONFLAGS, options);
    host_.Send(PLXVW_VIEWFILE, 0, reinterpret_cast<LPARAM>(path.c_str()));
    host_.ReadAll();
    std::string caption, message;
    if (!host_.Status(&caption, &message)) {
      std::fprintf(stderr, "plxview: %s: %s\n", path.c_str(), message.empty() ? caption.c_str() : message.c_str());
      return false;
    }
    return true;
  }

  LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return host_.Send(msg, wp, lp); }
  HWND window() const { return host_.window(); }

 private:
  PlxViewHost host_;
};

// One clipboard format's bytes, up to the zero byte that ends the writers' text.
std::string ClipData(UINT format) {
  std::string out;
  if (HGLOBAL h = GetClipboardData(format)) {
    if (auto* p = static_cast<const char*>(GlobalLock(h))) {
      out.assign(p, strnlen(p, GlobalSize(h)));
      GlobalUnlock(h);
    }
  }
  return out;
}

// The CF_TEXT of the current selection after a copy; empty when nothing was copied.
std::string CopiedText(const DocumentHost& host) {
  if (!OpenClipboard(host.window())) return "";
  EmptyClipboard();
  CloseClipboard();
  host.Send(PLXVW_COPY);
  if (!OpenClipboard(host.window())) return "";
  std::string t = ClipData(CF_TEXT);
  CloseClipboard();
  return t;
}

bool WriteFile(const std::string& path, const std::string& data) {
  FILE* f = path.empty() ? stdout : std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "plxview: %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  if (f == stdout) ok = std::fflush(f) == 0 && ok;
  else ok = std::fclose(f) == 0 && ok;
  if (!ok) std::fprintf(stderr, "plxview: %s: write failed\n", path.empty() ? "standard output" : path.c_str());
  return ok;
}

// FILE [-o OUT] [extra flags]: false on anything else.
struct Args {
  std::vector<std::string> plain;
  std::string out;
  bool ignoreCase = false;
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
      if (i + 1 >= argc) return false;
      a->out = argv[++i];
    } else if (caseFlag && (arg == "-i" || arg == "--ignore-case")) {
      a->ignoreCase = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return false;
    } else {
      a->plain.push_back(arg);
    }
  }
  return true;
}

// A file name for a clipboard format: CF_TEXT is "text.txt", registered formats their name
// with everything but letters and digits made '_'.
std::string FormatFileName(UINT format) {
  if (format == CF_TEXT) return "text.txt";
  char name[80] = {};
  if (!GetClipboardFormatName(format, name, sizeof name)) std::snprintf(name, sizeof name, "format-%u", format);
  std::string s;
  for (const char* p = name; *p; ++p) s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return s + (std::strcmp(name, "Rich Text Format") == 0 ? ".rtf" : ".txt");
}

}  // namespace

int RunText(int argc, char** argv) {
  Args a;
  if (!Parse(argc, argv, &a, false) || a.plain.size() != 1) {
    std::fprintf(stderr, "usage: plxview text FILE [-o OUT]\n");
    return kExitUsage;
  }
  DocumentHost host;
  // Only CF_TEXT is wanted: the other writers need not run.
  if (!host.Open(a.plain[0], PLXVWO_COPYTEXTONLY)) return kExitViewFailed;
  host.Send(PLXVW_SELECTALL);
  return WriteFile(a.out, CopiedText(host)) ? kExitOk : kExitCannotOpen;
}

int RunRtf(int argc, char** argv) {
  Args a;
  if (!Parse(argc, argv, &a, false) || a.plain.size() != 1 || a.out.empty()) {
    std::fprintf(stderr, "usage: plxview rtf FILE -o OUT\n");
    return kExitUsage;
  }
  DocumentHost host;
  if (!host.Open(a.plain[0], 0)) return kExitViewFailed;
  std::remove(a.out.c_str());
  LRESULT r = host.Send(PLXVW_SAVEASRTF, 0, reinterpret_cast<LPARAM>(a.out.c_str()));
  struct stat st;
  if (r != 0 || ::stat(a.out.c_str(), &st) != 0) {
    std::fprintf(stderr, "plxview: %s: the RTF file could not be written\n", a.out.c_str());
    return kExitCannotOpen;
  }
  return kExitOk;
}

int RunCopy(int argc, char** argv) {
  Args a;
  if (!Parse(argc, argv, &a, false) || a.plain.size() != 1 || a.out.empty()) {
    std::fprintf(stderr, "usage: plxview copy FILE -o DIR\n");
    return kExitUsage;
  }
  if (::mkdir(a.out.c_str(), 0777) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "plxview: %s: %s\n", a.out.c_str(), std::strerror(errno));
    return kExitCannotOpen;
  }
  DocumentHost host;
  if (!host.Open(a.plain[0], 0)) return kExitViewFailed;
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
  int status = kExitOk;
  for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) {
    std::string path = a.out + "/" + FormatFileName(f);
    std::string data = ClipData(f);
    if (!WriteFile(path, data)) {
      status = kExitCannotOpen;
      continue;
    }
    std::printf("%s: %zu bytes\n", path.c_str(), data.size());
  }
  CloseClipboard();
  return status;
}

int RunFind(int argc, char** argv) {
  Args a;
  if (!Parse(argc, argv, &a, true) || a.plain.size() != 2 || a.plain[1].empty() || a.plain[1].size() > 80) {
    std::fprintf(stderr, "usage: plxview find FILE [-i] [--] TEXT   (TEXT: 1 to 80 bytes)\n");
    return kExitUsage;
  }
  DocumentHost host;
  if (!host.Open(a.plain[0], PLXVWO_COPYTEXTONLY)) return kExitViewFailed;
  // The view reports no positions itself: each match it selects is placed in the document's
  // plain text (select all, copy), after the previous one, as line and column.
  host.Send(PLXVW_SELECTALL);
  const std::string all = CopiedText(host);
  PLXSEARCHINFO s = {};
  std::memcpy(s.text, a.plain[1].data(), a.plain[1].size());
  s.length = WORD(a.plain[1].size());
  s.matchCase = a.ignoreCase ? 2 : 1;
  s.origin = 1;
  s.direction = 1;
  size_t from = 0, line = 1, lineStart = 0, scanned = 0;
  int found = 0;
  for (LRESULT r = host.Send(PLXVW_FINDTEXT, 0, reinterpret_cast<LPARAM>(&s)); r == 0; r = host.Send(PLXVW_FINDNEXT, 1)) {
    std::string match = CopiedText(host);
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
      std::printf("%zu:%zu: %s\n", line, size_t(std::count(all.begin() + lineStart, all.begin() + at + 1, '\t')), match.c_str() + 1);
    else
      std::printf("%zu:%zu: %s\n", line, at - lineStart + 1, all.substr(lineStart, (end == std::string::npos ? all.size() : end) - lineStart).c_str());
    ++found;
    from = at + match.size();
  }
  std::fprintf(stderr, "%d match%s\n", found, found == 1 ? "" : "es");
  return found ? kExitOk : kExitNotFound;
}
