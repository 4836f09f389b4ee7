// Profiles: INI files in the Windows directory, read and rewritten as lines so that comments,
// order and spelling of everything not touched survive a write.
#include <windows.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kernel/paths.h"

namespace {

std::mutex g_profileMutex;

const char kWinIni[] = "WIN.INI";
const char kWinIniDefault[] =
    "[windows]\ndevice=PDF Printer,PLXPDF,FILE:\n\n[devices]\nPDF Printer=PLXPDF,FILE:\n";

bool MakeDirs(const std::string& dir) {
  if (dir.empty()) return false;
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);  // mostly made long ago
  std::string cur;
  size_t i = 0;
  while (i <= dir.size()) {
    size_t j = dir.find('/', i);
    if (j == std::string::npos) j = dir.size();
    cur = dir.substr(0, j);
    i = j + 1;
    if (cur.empty()) continue;
    if (::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Without a home, a directory of the user's own in the shared temporary directory: created
// 0700 and taken only when it is a real directory owned by the user that nobody else can
// write ("" otherwise), so another user cannot plant profiles or the cache there.
std::string PrivateTempDir() {
  std::string dir = "/tmp/plx-" + std::to_string(unsigned(::getuid()));
  ::mkdir(dir.c_str(), 0700);
  struct stat st;
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077))
    return "";
  return dir;
}

// $PLX_WINDIR, else $XDG_CONFIG_HOME/plx, else ~/.config/plx (the password file's home when
// HOME is unset); made when first asked for.
std::string WindowsDir() {
  std::string dir;
  if (const char* w = std::getenv("PLX_WINDIR"); w && *w) {
    dir = w;
  } else if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
    dir = std::string(x) + "/plx";
  } else {
    const char* home = std::getenv("HOME");
    std::string own;
    if (home && *home) {
      own = home;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
      struct stat st;
      if (::stat(pw->pw_dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && !(st.st_mode & 022))
        own = pw->pw_dir;
    }
    if (!own.empty()) dir = own + "/.config/plx";
    else if (std::string priv = PrivateTempDir(); !priv.empty()) dir = priv + "/config";
    else return "";
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  MakeDirs(dir);
  return dir;
}

bool HasDirectory(const char* name) {
  return std::strchr(name, '/') || std::strchr(name, '\\') || (name[0] && name[1] == ':');
}

// The native path of a profile; a bare name lives in the Windows directory. A missing WIN.INI
// there is created with the default printer.
std::optional<std::string> ProfilePath(LPCSTR file) {
  if (!file || !*file) return std::nullopt;
  std::string native;
  if (HasDirectory(file)) {
    plx::ResolvePath(file, native);
  } else {
    const std::string windows = WindowsDir();
    if (windows.empty()) return std::nullopt;
    bool exists = plx::ResolvePath((windows + "/" + file).c_str(), native);
    if (!exists && lstrcmpi(file, kWinIni) == 0) {
      if (FILE* f = std::fopen(native.c_str(), "wx")) {
        std::fputs(kWinIniDefault, f);
        std::fclose(f);
      }
    }
  }
  if (native.empty() || native.size() >= PLX_MAXPATH) return std::nullopt;
  return native;
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

struct Ini {
  std::vector<std::string> lines;  // without line ends
  bool crlf = false;

  // st, when given, receives the identity of the file read.
  bool Load(const std::string& path, struct stat* st = nullptr) {
    lines.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    if (st && ::fstat(fileno(f), st) != 0) st->st_ino = 0;
    std::string data;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    std::fclose(f);
    size_t i = 0;
    while (i < data.size()) {
      size_t j = data.find('\n', i);
      if (j == std::string::npos) j = data.size();
      std::string line = data.substr(i, j - i);
      if (!line.empty() && line.back() == '\r') {
        line.pop_back();
        crlf = true;
      }
      lines.push_back(std::move(line));
      i = j + 1;
    }
    return true;
  }

  bool Save(const std::string& path) const {
    std::string tmp = path + ".plxtmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    const char* eol = crlf ? "\r\n" : "\n";
    bool ok = true;
    for (const std::string& l : lines) ok = ok && std::fputs(l.c_str(), f) >= 0 && std::fputs(eol, f) >= 0;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
      std::remove(tmp.c_str());
      return false;
    }
    return true;
  }

  // The section name of a header line, or nothing.
  static std::optional<std::string> Header(const std::string& line) {
    std::string t = Trim(line);
    if (t.size() < 2 || t[0] != '[') return std::nullopt;
    size_t close = t.find(']');
    if (close == std::string::npos) return std::nullopt;
    return Trim(t.substr(1, close - 1));
  }

  // Key and value of a key line ("key = value"), or nothing for comments and other lines.
  static bool KeyLine(const std::string& line, std::string* key, std::string* value) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '[') return false;
    size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    if (key) *key = Trim(t.substr(0, eq));
    if (value) {
      std::string v = Trim(t.substr(eq + 1));
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      *value = v;
    }
    return true;
  }

  // Lines [begin, end) of the section's body; begin is the header line.
  bool FindSection(const char* section, size_t* begin, size_t* end) const {
    for (size_t i = 0; i < lines.size(); ++i) {
      auto h = Header(lines[i]);
      if (!h || lstrcmpi(h->c_str(), section) != 0) continue;
      size_t j = i + 1;
      while (j < lines.size() && !Header(lines[j])) ++j;
      *begin = i;
      *end = j;
      return true;
    }
    return false;
  }

  // The line of the key in the section, or npos.
  size_t FindKey(size_t begin, size_t end, const char* key) const {
    for (size_t i = begin + 1; i < end; ++i) {
      std::string k;
      if (KeyLine(lines[i], &k, nullptr) && lstrcmpi(k.c_str(), key) == 0) return i;
    }
    return std::string::npos;
  }
};

// The profiles read last, each with the identity of the file it came from (device, inode, size,
// modification and change times): reading an unchanged profile again parses nothing, which a
// run over many files does several times a file. A file changed within the last seconds is
// read afresh every time, as its times cannot tell two writes in one clock tick apart.
struct CachedIni {
  struct stat st {};
  Ini ini;
};
std::map<std::string, CachedIni> g_cache;

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The profile at path as it is now (empty when there is none); scratch holds it when it is not
// kept.
const Ini& Current(const std::string& path, Ini* scratch) {
  struct stat now;
  if (::stat(path.c_str(), &now) != 0) {
    g_cache.erase(path);
    scratch->lines.clear();
    return *scratch;
  }
  auto it = g_cache.find(path);
  if (it != g_cache.end() && SameFile(it->second.st, now)) return it->second.ini;
  struct stat read;
  if (!scratch->Load(path, &read)) return *scratch;
  const time_t settled = std::time(nullptr) - 2;
  if (read.st_ino == 0 || read.st_mtim.tv_sec >= settled || read.st_ctim.tv_sec >= settled) {
    g_cache.erase(path);
    return *scratch;
  }
  CachedIni& c = g_cache[path];
  c.st = read;
  c.ini = std::move(*scratch);
  return c.ini;
}

// Copies s cut to size - 1 bytes; answers the length copied.
int CopyOut(const std::string& s, LPSTR out, int size) {
  size_t n = s.size() < size_t(size - 1) ? s.size() : size_t(size - 1);
  std::memcpy(out, s.data(), n);
  out[n] = 0;
  return int(n);
}

// Names each ended by a NUL, the list ended by a second NUL. When the buffer is too small the
// list is cut and the answer is size - 2, as Windows answers it.
int CopyList(const std::vector<std::string>& names, LPSTR out, int size) {
  if (size < 2) {
    if (size == 1) out[0] = 0;
    return 0;
  }
  size_t pos = 0;
  const size_t limit = size_t(size) - 1;  // room for the closing NUL
  for (const std::string& n : names) {
    if (pos + n.size() + 1 > limit) {
      size_t room = limit - pos;
      if (room > 0) {
        std::memcpy(out + pos, n.data(), room - 1);
        out[pos + room - 1] = 0;
      }
      out[limit] = 0;
      return size - 2;
    }
    std::memcpy(out + pos, n.c_str(), n.size() + 1);
    pos += n.size() + 1;
  }
  out[pos] = 0;
  if (pos == 0 && size > 1) out[1] = 0;
  return int(pos);
}

int GetString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, int size, LPCSTR file) {
  if (!out || size <= 0) return 0;
  std::lock_guard<std::mutex> lock(g_profileMutex);
  Ini scratch;
  auto path = ProfilePath(file);
  const Ini& ini = path ? Current(*path, &scratch) : scratch;
  if (!section) {
    std::vector<std::string> names;
    for (const std::string& l : ini.lines)
      if (auto h = Ini::Header(l)) names.push_back(*h);
    return CopyList(names, out, size);
  }
  size_t b, e;
  bool haveSection = ini.FindSection(section, &b, &e);
  if (!key) {
    std::vector<std::string> names;
    if (haveSection) {
      for (size_t i = b + 1; i < e; ++i) {
        std::string k;
        if (Ini::KeyLine(ini.lines[i], &k, nullptr)) names.push_back(k);
      }
    }
    return CopyList(names, out, size);
  }
  if (haveSection) {
    if (size_t i = ini.FindKey(b, e, key); i != std::string::npos) {
      std::string v;
      Ini::KeyLine(ini.lines[i], nullptr, &v);
      return CopyOut(v, out, size);
    }
  }
  std::string d = def ? def : "";
  while (!d.empty() && (d.back() == ' ' || d.back() == '\t')) d.pop_back();
  return CopyOut(d, out, size);
}

UINT GetInt(LPCSTR section, LPCSTR key, int def, LPCSTR file) {
  if (!section || !key) return UINT(def);
  char buf[64];
  // A sentinel default tells a missing key from an empty value.
  const char kMissing[] = "\x01";
  GetString(section, key, kMissing, buf, sizeof buf, file);
  if (std::strcmp(buf, kMissing) == 0) return UINT(def);
  const char* p = buf;
  bool neg = false;
  if (*p == '-') {
    neg = true;
    ++p;
  }
  long v = 0;
  while (*p >= '0' && *p <= '9' && v < 0x7FFFFFFF) v = v * 10 + (*p++ - '0');
  return UINT(neg ? -v : v);
}

BOOL WriteString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  if (!section) return !key && !value;  // all null: flush, and every write is already in the file
  std::lock_guard<std::mutex> lock(g_profileMutex);
  auto path = ProfilePath(file);
  if (!path) return FALSE;
  g_cache.erase(*path);
  Ini ini;
  ini.Load(*path);
  size_t b, e;
  bool haveSection = ini.FindSection(section, &b, &e);
  if (!key) {
    if (!haveSection) return TRUE;
    ini.lines.erase(ini.lines.begin() + long(b), ini.lines.begin() + long(e));
    return ini.Save(*path);
  }
  size_t at = haveSection ? ini.FindKey(b, e, key) : std::string::npos;
  if (!value) {
    if (at == std::string::npos) return TRUE;
    ini.lines.erase(ini.lines.begin() + long(at));
    return ini.Save(*path);
  }
  std::string line = std::string(key) + "=" + value;
  if (at != std::string::npos) {
    std::string oldKey;  // the key keeps the spelling it has in the file
    Ini::KeyLine(ini.lines[at], &oldKey, nullptr);
    ini.lines[at] = oldKey + "=" + value;
  } else if (haveSection) {
    size_t pos = e;
    while (pos > b + 1 && Trim(ini.lines[pos - 1]).empty()) --pos;
    ini.lines.insert(ini.lines.begin() + long(pos), line);
  } else {
    if (!ini.lines.empty() && !Trim(ini.lines.back()).empty()) ini.lines.push_back("");
    ini.lines.push_back("[" + std::string(section) + "]");
    ini.lines.push_back(line);
  }
  return ini.Save(*path);
}

}  // namespace

PLXAPI UINT GetWindowsDirectory(LPSTR out, UINT size) {
  std::string dir = WindowsDir();
  if (!out || size < dir.size() + 1) return UINT(dir.size() + 1);  // the size needed
  std::memcpy(out, dir.c_str(), dir.size() + 1);
  return UINT(dir.size());
}

PLXAPI UINT GetSystemDirectory(LPSTR out, UINT size) { return GetWindowsDirectory(out, size); }

PLXAPI int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, int size, LPCSTR file) {
  return GetString(section, key, def, out, size, file);
}

PLXAPI UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file) {
  return GetInt(section, key, def, file);
}

PLXAPI BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  return WriteString(section, key, value, file);
}

PLXAPI int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, int size) {
  return GetString(section, key, def, out, size, kWinIni);
}

PLXAPI UINT GetProfileInt(LPCSTR section, LPCSTR key, int def) { return GetInt(section, key, def, kWinIni); }

PLXAPI BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
  return WriteString(section, key, value, kWinIni);
}
