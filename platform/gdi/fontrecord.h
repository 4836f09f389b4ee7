// The font matches kept between runs: which file fontconfig chose for a family, weight and
// slant, and the installed families, trusted while fontconfig's configuration stamp and the
// matched file's date stay as they were recorded; and the metrics of faces realized, keyed by
// everything their realization read (the face file's date among it).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// Exported (default visibility) so the layer's own test programs can reach it.
#pragma GCC visibility push(default)
namespace plx::gdi {

struct FontMatch {
  std::string file, family;
  int index = 0;
};

class FontRecord {
 public:
  // Reads the record at path; nothing of it is kept when it was made under another stamp.
  void Load(const std::string& path, const std::string& stamp);
  // Writes what changed: new matches and realizations are added at the end of the record read,
  // anything else writes it whole (a temporary file renamed over the old one, which a file
  // system may make wait for the disk). False when it could not.
  bool Save();
  // The recorded match, when its file still carries the date it had.
  std::optional<FontMatch> Find(const std::string& family, int weight, bool italic) const;
  void Put(const std::string& family, int weight, bool italic, const FontMatch& m);
  // The installed families, when recorded.
  const std::vector<std::string>* Families() const { return haveFamilies_ ? &families_ : nullptr; }
  void SetFamilies(const std::vector<std::string>& families);
  bool Known() const { return !path_.empty(); }
  // A realization's metrics, as the font code writes them (no tabs or line ends in either).
  const std::string* FindMetrics(const std::string& key) const;
  void PutMetrics(const std::string& key, const std::string& metrics);

  // The date of a file as the record keeps it ("-" when there is no such file).
  static std::string FileDate(const std::string& path);
  // The dates of fontconfig's configuration files and folders, its caches and the font folders,
  // with the variables that move them.
  static std::string ConfigStamp();

 private:
  std::string path_, stamp_;
  std::map<std::string, std::string> matches_;  // family, weight, italic -> file, date, index, family
  std::map<std::string, std::string> metrics_;
  bool onDisk_ = false;       // the file holds everything but pending_
  std::string pending_;       // lines to add to it
  bool haveFamilies_ = false;
  std::vector<std::string> families_;
};

}  // namespace plx::gdi
#pragma GCC visibility pop
