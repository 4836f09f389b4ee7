// Paths and directory search: DOS names over native files.
#include <windows.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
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

// The entry of dir equal to name without regard to case; the smallest such name when several.
bool FindNoCase(const std::string& dir, const std::string& name, std::string& found) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  bool any = false;
  while (dirent* e = ::readdir(d)) {
    if (EqualNoCase(e->d_name, name.c_str()) && (!any || std::strcmp(e->d_name, found.c_str()) < 0)) {
      found = e->d_name;
      any = true;
    }
  }
  ::closedir(d);
  return any;
}

// The shared object a module file name stands for ("RDASC.DLL" is "rdasc.so"), so that the names
// directory search answers can be opened; empty for other names.
std::string ModuleObjectName(const std::string& name) {
  if (name.size() <= 4 || lstrcmpi(name.c_str() + name.size() - 4, ".DLL") != 0) return {};
  return name.substr(0, name.size() - 4) + ".so";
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
      if ((comp != "." && comp != ".." && FindNoCase(dir, comp, found)) ||
          (j == p.size() && FindNoCase(dir, ModuleObjectName(comp), found))) {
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
  DIR* d = ::opendir(dir.c_str());
  if (!d) return FALSE;
  auto state = std::make_unique<FindState>();
  while (dirent* e = ::readdir(d)) {
    std::string native = e->d_name;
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
  ::closedir(d);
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
