// What plxview reads and writes outside the view: the inputs it hands the view (checked to be
// regular files the view can name) and the outputs it writes (never half-written, never the
// input).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

// The identity of an input file, so an output can be told apart from it.
struct PlxInputId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool known = false;
};

// Whether path can be handed to the view: a regular file that opens for reading ("-" standard
// input, when it is one), whose name fits the view's 144 bytes. Reports the reason on standard
// error when it cannot; fills *id otherwise.
bool PlxCheckInput(const std::string& path, PlxInputId* id);

// The directory the run started in, and a path named from there (absolute paths as they are):
// the run works in a document's folder while the view shows a long path.
const std::string& PlxStartDir();
std::string PlxAbsolute(const std::string& path);

// How the view is handed an input: the name it opens, from the folder the run works in
// ("" the start directory). A path over the view's 144 bytes is its file name, from its folder.
struct PlxViewName {
  std::string name;
  std::string folder;
};
bool PlxViewNameFor(const std::string& path, PlxViewName* out);
// Makes name's folder the current directory (the start directory for ""); false, reported,
// when it cannot be entered.
bool PlxEnterFolder(const PlxViewName& name);

// One output. A regular file is written to a temporary file beside it and renamed into place by
// Commit, so a failed run leaves no partial file and an existing one is untouched; a device or
// a pipe (/dev/null, /dev/stdout) is written as it stands; "" and "-" are standard output.
class PlxOutput {
 public:
  PlxOutput() = default;
  ~PlxOutput();
  PlxOutput(const PlxOutput&) = delete;
  PlxOutput& operator=(const PlxOutput&) = delete;

  // Refuses (reported) an output that is one of the inputs, or one that cannot be created.
  // With byPath the caller's writer opens WritePath() itself and Write is not used.
  bool Open(const std::string& path, const std::vector<PlxInputId>& inputs, bool byPath = false);
  bool Write(const void* data, size_t size);
  bool Write(const std::string& s) { return Write(s.data(), s.size()); }
  // Where a writer that takes a path writes: the temporary file, or the device itself.
  const std::string& WritePath() const { return temp_.empty() ? path_ : temp_; }
  // Puts the output in place; false (reported, with the cause) when any write failed. A writer
  // that stopped for a reason of its own (reported) passes whole false: nothing is put in place.
  bool Commit(bool whole = true);
  // A writer that took WritePath() failed: the output is abandoned and the failure reported
  // with the cause the writer left in errno when it left one.
  void Failed(const char* what, int err);
  // The name shown in messages.
  std::string Shown() const { return path_.empty() ? "standard output" : path_; }

 private:
  void Abandon();
  bool MakeTemp(const std::string& dir);
  bool Relay(int* err);

  std::string path_;   // the output as named ("" standard output)
  std::string final_;  // where the temporary file goes (links resolved)
  std::string temp_;   // "" when writing in place
  int tempSlot_ = -1;  // the signal handler's hold on temp_
  int fd_ = -1;
  int relay_ = -1;     // standard output or a device, written from temp_ by Commit
  bool failed_ = false;
  int error_ = 0;      // the errno of the first failed write
  bool replaceMode_ = false;
  mode_t mode_ = 0;
};

// The output for input in directory dir: its file name with ext added (report.doc ->
// dir/report.doc.txt).
std::string PlxOutputIn(const std::string& dir, const std::string& input, const char* ext);

// Whether path names an existing directory.
bool PlxIsDirectory(const std::string& path);

// Makes the directory path, and its missing parents (reported when it cannot); *made says
// whether path itself was made.
bool PlxMakeDirectory(const std::string& path, bool* made);

// The identities of the inputs of a run, where they can be had (silently: each input is
// checked and reported when its turn comes).
std::vector<PlxInputId> PlxInputIds(const std::vector<std::string>& files);

// The output path of each input: out itself for one input (or, when out is a directory, the
// input's name in it); for several, their names in the directory out, made when missing ("" for
// each when out is "" or "-": standard output, which takes several files only as text). Answers 0, or the exit status of a refusal (reported).
int PlxOutputsFor(const std::vector<std::string>& files, const std::string& out, const char* ext,
                  std::vector<std::string>* outs);

// The exit status of a run of several files: the worst of theirs.
inline int PlxWorse(int a, int b) { return a > b ? a : b; }
