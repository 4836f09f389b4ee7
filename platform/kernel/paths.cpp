// Paths and directory search: DOS names over native files.
#include <windows.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/charset.h"
#include "kernel/paths.h"

namespace plx {

namespace {

bool Exists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

bool EqualNoCase(const char* a, const char* b) { return lstrcmpi(a, b) == 0; }

using Names = std::shared_ptr<const std::vector<std::string>>;

// Directory listings kept for the lookups of a run: a directory's names are read once and
// reused while it is the same directory with the same modification and change times. A
// listing is kept only when the directory had not changed for a while before it was read, so
// a change within the file system's time granularity cannot hide behind an unchanged stamp.
struct Listing {
  dev_t dev;
  ino_t ino;
  timespec mtime;
  timespec ctime;
  Names names;
};
constexpr size_t kKeptListings = 8;
constexpr size_t kKeptNames = 4096;  // a larger directory is read again for each lookup
constexpr long long kSettledNs = 2000000000;  // FAT keeps times in 2-second steps

std::mutex g_listingsMutex;
std::vector<Listing> g_listings;  // the latest used last

long long Ns(const timespec& t) { return (long long)t.tv_sec * 1000000000 + t.tv_nsec; }
bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

Names ReadNames(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return nullptr;
  auto names = std::make_shared<std::vector<std::string>>();
  while (dirent* e = ::readdir(d)) names->push_back(e->d_name);
  ::closedir(d);
  return names;
}

// The names in dir (st: its stat), or null when it cannot be read.
Names DirNames(const std::string& dir, const struct stat& st) {
  std::lock_guard<std::mutex> lock(g_listingsMutex);
  for (size_t i = 0; i < g_listings.size(); ++i) {
    Listing& l = g_listings[i];
    if (l.dev != st.st_dev || l.ino != st.st_ino) continue;
    if (SameTime(l.mtime, st.st_mtim) && SameTime(l.ctime, st.st_ctim)) {
      std::rotate(g_listings.begin() + i, g_listings.begin() + i + 1, g_listings.end());
      return g_listings.back().names;
    }
    g_listings.erase(g_listings.begin() + i);
    break;
  }
  Names names = ReadNames(dir);
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  if (names && names->size() <= kKeptNames && Ns(now) - std::max(Ns(st.st_mtim), Ns(st.st_ctim)) > kSettledNs) {
    if (g_listings.size() >= kKeptListings) g_listings.erase(g_listings.begin());
    g_listings.push_back({st.st_dev, st.st_ino, st.st_mtim, st.st_ctim, names});
  }
  return names;
}

Names DirNames(const std::string& dir) {
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  return DirNames(dir, st);
}

// The entry of the listing equal to name without regard to case; the smallest such name when
// several.
bool FindNoCase(const Names& names, const std::string& name, std::string& found) {
  if (!names || name.empty()) return false;
  bool any = false;
  for (const std::string& n : *names) {
    if (EqualNoCase(n.c_str(), name.c_str()) && (!any || n < found)) {
      found = n;
      any = true;
    }
  }
  return any;
}

// The shared object a module file name stands for ("RDASC.DLL" is "rdasc.so"), so that the names
// directory search answers can be opened; empty for other names.
std::string ModuleObjectName(const std::string& name) {
  if (name.size() <= 4 || lstrcmpi(name.c_str() + name.size() - 4, ".DLL") != 0) return {};
  return name.substr(0, name.size() - 4) + ".so";
}

// The entry of a directory that stands for comp: its name in any case, else for the last
// component of a path the module file it names.
bool FindEntry(const Names& names, const std::string& comp, bool last, std::string& found) {
  if (comp == "." || comp == "..") return false;
  return FindNoCase(names, comp, found) || (last && FindNoCase(names, ModuleObjectName(comp), found));
}

}  // namespace

bool ResolvePath(const char* path, std::string& out) {
  out.clear();
  if (!path) return false;
  std::string p(path);
  if (p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')))
    p.erase(0, 2);
  std::replace(p.begin(), p.end(), '\\', '/');
  if (p.empty()) return false;
  if (Exists(p)) {
    out = p;
    return true;
  }
  // Mostly the directory is there and only the file's name differs: look in it at once.
  if (p.back() != '/') {
    size_t cut = p.rfind('/');
    std::string dir = cut == std::string::npos ? "." : cut == 0 ? "/" : p.substr(0, cut);
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      std::string comp = cut == std::string::npos ? p : p.substr(cut + 1);
      std::string found;
      bool ok = FindEntry(DirNames(dir, st), comp, true, found);
      out = (cut == std::string::npos ? std::string() : p.substr(0, cut + 1)) + (ok ? found : comp);
      return ok;
    }
  }
  // Walk the components, keeping each one that exists and looking up the others.
  std::string cur = p[0] == '/' ? "/" : "";
  size_t i = p[0] == '/' ? 1 : 0;
  bool ok = true;
  while (i <= p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    std::string comp = p.substr(i, j - i);
    i = j + 1;
    if (comp.empty()) continue;
    std::string dir = cur.empty() ? "." : cur;
    std::string next = cur.empty() || cur.back() == '/' ? cur + comp : cur + "/" + comp;
    if (ok && !Exists(next)) {
      std::string found;
      if (FindEntry(DirNames(dir), comp, j == p.size(), found)) {
        next = cur.empty() || cur.back() == '/' ? cur + found : cur + "/" + found;
      } else {
        ok = false;
      }
    }
    cur = next;
  }
  if (!p.empty() && p.back() == '/' && (cur.empty() || cur.back() != '/')) cur += '/';
  out = cur;
  return ok;
}

void DosDateTime(long long seconds, unsigned short* date, unsigned short* time) {
  time_t t = time_t(seconds);
  struct tm tm;
  localtime_r(&t, &tm);
  int year = tm.tm_year + 1900;
  if (year < 1980) {
    *date = (1 << 5) | 1;  // the DOS epoch, 1 January 1980
    *time = 0;
    return;
  }
  if (year > 2107) year = 2107;
  *date = (unsigned short)(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  *time = (unsigned short)((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

}  // namespace plx

PLXAPI BOOL PlxResolvePath(LPCSTR path, LPSTR out, UINT outSize) {
  std::string r;
  bool ok = plx::ResolvePath(path, r);
  if (!out || outSize == 0) return FALSE;
  if (r.size() + 1 > outSize) {
    out[0] = 0;
    return FALSE;
  }
  std::memcpy(out, r.c_str(), r.size() + 1);
  return ok;
}

PLXAPI LPCSTR PlxPathFileName(LPCSTR path) {
  if (!path) return nullptr;
  LPCSTR name = path;
  if (path[0] && path[1] == ':') name = path + 2;
  for (LPCSTR p = name; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  return name;
}

PLXAPI BOOL PlxGetFileDateTime(LPCSTR path, WORD* date, WORD* time) {
  std::string r;
  struct stat st;
  if (!plx::ResolvePath(path, r) || ::stat(r.c_str(), &st) != 0) return FALSE;
  WORD d, t;
  plx::DosDateTime(st.st_mtime, &d, &t);
  if (date) *date = d;
  if (time) *time = t;
  return TRUE;
}

// ---- Directory search ----------------------------------------------------------------------

namespace {

struct FoundFile {
  std::string name;
  DWORD size;
  WORD date, time;
  BYTE attrib;
  int64_t mtime;
};

struct FindState {
  std::vector<FoundFile> files;
  size_t next = 0;
};

// DOS wildcards over the whole name: '*' any run, '?' one character, without regard to case.
bool Match(const char* pat, const char* name) {
  for (;;) {
    if (*pat == '*') {
      while (*pat == '*') ++pat;
      if (!*pat) return true;
      for (const char* n = name;; ++n) {
        if (Match(pat, n)) return true;
        if (!*n) return false;
      }
    }
    if (!*pat) return !*name;
    if (!*name) {
      // A trailing ".*" or "." matches the end of a name that has no extension.
      return (pat[0] == '.' && (pat[1] == 0 || (pat[1] == '*' && pat[2] == 0)));
    }
    if (*pat != '?' && plx::ToUpper1252(BYTE(*pat)) != plx::ToUpper1252(BYTE(*name))) return false;
    ++pat;
    ++name;
  }
}

// "rdasc.so" answers as "RDASC.DLL"; other names answer as they are.
std::string DosName(const std::string& native) {
  if (native.size() > 3 && native.compare(native.size() - 3, 3, ".so") == 0) {
    std::string s = native.substr(0, native.size() - 3) + ".DLL";
    for (char& c : s) c = char(plx::ToUpper1252(BYTE(c)));
    return s;
  }
  return native;
}

void Fill(PLXFINDDATA* find, const FoundFile& f) {
  size_t n = std::min(f.name.size(), size_t(PLX_MAXPATH - 1));
  std::memcpy(find->name, f.name.data(), n);
  find->name[n] = 0;
  find->size = f.size;
  find->date = f.date;
  find->time = f.time;
  find->attrib = f.attrib;
  find->plxMtime = f.mtime;
}

}  // namespace

// Only regular files are found, as a DOS search with normal attributes finds them; names that
// start with a dot are hidden unless the pattern asks for them.
PLXAPI BOOL PlxFindFirst(LPCSTR pattern, PLXFINDDATA* find) {
  if (!find) return FALSE;
  find->plxState = nullptr;
  if (!pattern) return FALSE;
  LPCSTR filePart = PlxPathFileName(pattern);
  std::string dirPart(pattern, size_t(filePart - pattern));
  std::string dir;
  if (dirPart.empty() || dirPart == "C:" || (dirPart.size() == 2 && dirPart[1] == ':')) {
    dir = ".";
  } else if (!plx::ResolvePath(dirPart.c_str(), dir)) {
    return FALSE;
  }
  std::string pat = *filePart ? filePart : "*";
  plx::Names names = plx::DirNames(dir);
  if (!names) return FALSE;
  auto state = std::make_unique<FindState>();
  for (const std::string& native : *names) {
    if (native[0] == '.' && pat[0] != '.') continue;
    std::string dos = DosName(native);
    if (!Match(pat.c_str(), dos.c_str()) && !Match(pat.c_str(), native.c_str())) continue;
    std::string full = dir.back() == '/' ? dir + native : dir + "/" + native;
    struct stat st;
    if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    FoundFile f;
    f.name = dos;
    f.size = st.st_size > 0xFFFFFFFFll ? 0xFFFFFFFFu : DWORD(st.st_size);
    plx::DosDateTime(st.st_mtime, &f.date, &f.time);
    f.attrib = (st.st_mode & S_IWUSR) ? PLX_FA_NORMAL : PLX_FA_RDONLY;
    f.mtime = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    state->files.push_back(std::move(f));
  }
  if (state->files.empty()) return FALSE;
  std::sort(state->files.begin(), state->files.end(), [](const FoundFile& a, const FoundFile& b) {
    int r = lstrcmpi(a.name.c_str(), b.name.c_str());
    return r ? r < 0 : a.name < b.name;
  });
  Fill(find, state->files[0]);
  state->next = 1;
  find->plxState = state.release();
  return TRUE;
}

PLXAPI BOOL PlxFindNext(PLXFINDDATA* find) {
  if (!find || !find->plxState) return FALSE;
  auto* state = static_cast<FindState*>(find->plxState);
  if (state->next >= state->files.size()) return FALSE;
  Fill(find, state->files[state->next++]);
  return TRUE;
}

PLXAPI void PlxFindClose(PLXFINDDATA* find) {
  if (!find) return;
  delete static_cast<FindState*>(find->plxState);
  find->plxState = nullptr;
}
