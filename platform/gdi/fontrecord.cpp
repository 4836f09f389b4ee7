/*
 * Keeps font matches, metrics and the list of families between runs in a text file of
 * tab-separated lines. Load comes first: it sets the path and stamp and fills the maps, but
 * accepts the file only if its header carries the same stamp. The Put methods change the maps and
 * queue a line in pending_, which Save appends; when onDisk_ is false, Save writes the whole
 * record anew instead. An empty stamp turns both loading and saving off.
 */
#include "gdi/fontrecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace plx::gdi {

namespace {

const char kHeader[] = "plx font matches 1\t";

// Tabs and line ends separate fields and lines, so a value that holds one could not be read back.
bool Clean(const std::string& s) { return s.find_first_of("\t\n\r") == std::string::npos; }

// Gives "Arial\t700\t0" for bold Arial. Load rebuilds the same shape from the fields of a line, so
// the two must change together.
std::string Key(const std::string& family, int weight, bool italic) {
  return family + "\t" + std::to_string(weight) + "\t" + (italic ? "1" : "0");
}

// Splits at tabs.
std::vector<std::string> Fields(const std::string& s) {
  // Empty fields are kept, and even an empty string gives one field, so callers may read f[0]
  // without a check.
  std::vector<std::string> out;
  size_t at = 0;
  for (;;) {
    size_t tab = s.find('\t', at);
    out.push_back(s.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
    if (tab == std::string::npos) return out;
    at = tab + 1;
  }
}

}  // namespace

std::string FontRecord::FileDate(const std::string& path) {
  struct stat st;
  // A missing file has a mark of its own, so its appearing or vanishing changes the result too.
  if (::stat(path.c_str(), &st) != 0) return "-";
  return std::to_string((long long)st.st_mtim.tv_sec) + "." + std::to_string(long(st.st_mtim.tv_nsec)) + "." +
         std::to_string((long long)st.st_size);
}

// Joins the font settings from the environment with the dates of the configuration, cache and font
// paths. A change in any of these parts makes the stored record invalid as a whole.
std::string FontRecord::ConfigStamp() {
  std::vector<std::string> paths = {"/etc/fonts/fonts.conf", "/etc/fonts/conf.d", "/var/cache/fontconfig",
                                    "/usr/share/fonts", "/usr/local/share/fonts"};
  auto env = [](const char* name) -> std::string {
    const char* v = std::getenv(name);
    return v ? v : "";
  };
  const std::string home = env("HOME");
  auto xdg = [&](const char* name, const char* fallback) {
    std::string v = env(name);
    return v.empty() ? home + fallback : v;
  };
  paths.push_back(xdg("XDG_CONFIG_HOME", "/.config") + "/fontconfig");
  paths.push_back(xdg("XDG_CACHE_HOME", "/.cache") + "/fontconfig");
  paths.push_back(xdg("XDG_DATA_HOME", "/.local/share") + "/fonts");
  paths.push_back(home + "/.fonts");
  std::string stamp;
  for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"}) {
    std::string v = env(name);
    // Unset variables still add their separator, so a value cannot be taken for that of another
    // variable.
    stamp += v + "|";
    if (!v.empty()) paths.push_back(v);
  }
  for (const std::string& p : paths) stamp += FileDate(p) + "|";
  // The stamp must fit on the header line.
  return Clean(stamp) ? stamp : std::string();
}

// Everything is reset before reading, so a missing or outdated file leaves an empty record that
// the next Save writes whole.
void FontRecord::Load(const std::string& path, const std::string& stamp) {
  path_ = path;
  stamp_ = stamp;
  matches_.clear();
  metrics_.clear();
  families_.clear();
  haveFamilies_ = false;
  onDisk_ = false;
  pending_.clear();
  std::ifstream in(path);
  std::string line;
  if (stamp.empty() || !std::getline(in, line) || line != kHeader + stamp) return;
  // Lines added later come later: the last of a key holds.
  onDisk_ = true;
  std::vector<std::string> families;
  while (std::getline(in, line)) {
    // A last line cut short (a crash while adding it): the record is written whole next time,
    // not added to after it.
    if (in.eof()) onDisk_ = false;
    std::vector<std::string> f = Fields(line);
    // Eight fields: the mark, three of the key (family, weight, italic) and four of the value
    // (file, date, index, family found). Lines of another shape are skipped.
    if (f[0] == "M" && f.size() == 8) {
      matches_[f[1] + "\t" + f[2] + "\t" + f[3]] = f[4] + "\t" + f[5] + "\t" + f[6] + "\t" + f[7];
    } else if (f[0] == "T" && f.size() == 3) {
      metrics_[f[1]] = f[2];
    } else if (f[0] == "F" && f.size() == 2) {
      families.push_back(f[1]);
    } else if (f[0] == "L" && f.size() == 1) {
      // The families' list is whole only when its end mark was written.
      families_ = families;
      haveFamilies_ = true;
    }
  }
}

bool FontRecord::Save() {
  if (path_.empty() || stamp_.empty()) return false;
  if (onDisk_) {
    if (pending_.empty()) return true;
    // One write at the end: a line cut short by a crash is read as damaged and left out.
    int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    // A short write counts as failure. The full rewrite below then loses nothing, as the maps
    // already hold what is pending.
    bool ok = fd >= 0 && ::write(fd, pending_.data(), pending_.size()) == ssize_t(pending_.size());
    if (fd >= 0) ::close(fd);
    if (ok) {
      pending_.clear();
      return true;
    }
  }
  // The process number keeps two running programs from writing the same temporary file. It lies
  // beside the record, so the rename replaces the old file in one step.
  const std::string tmp = path_ + "." + std::to_string(int(::getpid()));
  {
    std::ofstream out(tmp, std::ios::trunc);
    if (!out) return false;
    out << kHeader << stamp_ << "\n";
    for (const auto& [k, v] : matches_) out << "M\t" << k << "\t" << v << "\n";
    for (const auto& [k, v] : metrics_) out << "T\t" << k << "\t" << v << "\n";
    if (haveFamilies_) {
      for (const std::string& f : families_) out << "F\t" << f << "\n";
      out << "L\n";
    }
    // Write errors must show before the rename, or a partial file would replace a good one.
    if (!out.flush()) {
      out.close();
      ::unlink(tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path_.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  onDisk_ = true;
  pending_.clear();
  return true;
}

std::optional<FontMatch> FontRecord::Find(const std::string& family, int weight, bool italic) const {
  auto it = matches_.find(Key(family, weight, italic));
  if (it == matches_.end()) return std::nullopt;
  std::vector<std::string> f = Fields(it->second);
  // A match holds only while its font file keeps the date and size it had at Put; otherwise the
  // caller has to match again.
  if (f.size() != 4 || FileDate(f[0]) != f[1]) return std::nullopt;
  return FontMatch{f[0], f[3], std::atoi(f[2].c_str())};
}

void FontRecord::Put(const std::string& family, int weight, bool italic, const FontMatch& m) {
  // A match that cannot be stored is dropped silently; Find then reports nothing new for it.
  if (m.file.empty() || !Clean(family) || !Clean(m.file) || !Clean(m.family)) return;
  const std::string key = Key(family, weight, italic);
  const std::string value = m.file + "\t" + FileDate(m.file) + "\t" + std::to_string(m.index) + "\t" + m.family;
  matches_[key] = value;
  pending_ += "M\t" + key + "\t" + value + "\n";
}

// The pointer leads into the map, so it must not be kept across Load or PutMetrics, which can
// clear it.
const std::string* FontRecord::FindMetrics(const std::string& key) const {
  auto it = metrics_.find(key);
  return it == metrics_.end() ? nullptr : &it->second;
}

void FontRecord::PutMetrics(const std::string& key, const std::string& metrics) {
  if (key.empty() || metrics.empty() || !Clean(key) || !Clean(metrics)) return;
  // Sizes a document never uses again would grow the record without end: past a bound it
  // starts again from what runs ask for now.
  if (metrics_.size() >= 512) {
    metrics_.clear();
    // Appending would leave the old lines in the file to be loaded again, so the next Save has to
    // rewrite it.
    onDisk_ = false;
  }
  metrics_[key] = metrics;
  pending_ += "T\t" + key + "\t" + metrics + "\n";
}

void FontRecord::SetFamilies(const std::vector<std::string>& families) {
  // One unusable name rejects the whole new list, and the previous one stays.
  if (!std::all_of(families.begin(), families.end(), Clean)) return;
  families_ = families;
  haveFamilies_ = true;
  onDisk_ = false;  // the list is read whole between its lines and its end mark
}

}  // namespace plx::gdi
