// The reader document kit: a reader module loaded once for the test program, a document written
// to a file of its own and opened by that module through the recording routines, and the calls
// a whole read makes.
//
//   const ReaderModule kReader(PLX_BIN_DIR "/RDWPF.DLL");
//   ReaderDoc doc(kReader, Wp42Codes().Text("x"), "TEST.WP", FIID_WP42);
//   EXPECT_EQ(ReadBody(doc, kPreamble), "CHAR 120");
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <reader.h>
#include <windows.h>

#include "bytebuilder.h"
#include "reader_driver.h"
#include "recording_routines.h"
#include "tempfiles.h"

// A reader module by its path, loaded on first use and kept loaded.
class ReaderModule {
 public:
  explicit ReaderModule(const char* path) : path_(path) {}
  HINSTANCE Handle() const;
  // The export at ordinal, as an address (null when there is none).
  void* Export(int ordinal) const;
  VWGETRTNSPROC GetRtns() const { return reinterpret_cast<VWGETRTNSPROC>(Export(VWORD_GETRTNS)); }

 private:
  const char* path_;
  mutable HINSTANCE module_ = 0;
};

// One document: its bytes written as name into a fresh directory (removed with the document),
// read by the reader as formatId.
class ReaderDoc {
 public:
  ReaderDoc(const ReaderModule& reader, const ByteBuilder& bytes, const std::string& name, int16_t formatId);

  int16_t Open() { return drv_.Open(path_, formatId_); }
  int16_t Open(int16_t formatId) { return drv_.Open(path_, formatId); }
  // Opens, declares the section and forgets what that recorded.
  void Start();
  // Reads to the end break; false when the reader bailed out or never ended.
  bool ReadToEnd() { return drv_.ReadToEnd() > 0; }

  ReaderDriver& Driver() { return drv_; }
  RecordingRoutines& Rec() { return drv_.Rec(); }
  const std::string& Path() const { return path_; }
  const VWOPENINFO& Info() const { return drv_.OpenInfo(); }
  HFILE File() const { return drv_.File(); }
  HPROC Proc() const { return drv_.Proc(); }

 private:
  ScopedTempDir dir_;  // outlives the reader's hold on the file
  std::string path_;
  int16_t formatId_;
  ReaderDriver drv_;
};

// Lines [from, to) joined with "; ".
std::string JoinLog(const std::vector<std::string>& lines, size_t from, size_t to);

// The calls of a whole read of doc after the formatting every read sends first (preamble) and
// before the end break; both are checked.
std::string ReadBody(ReaderDoc& doc, const std::vector<std::string>& preamble);

// Runs of characters cut by a byte that is not one, wherever the cut falls: for k at every
// place of a 16-byte block and around the end of a 512-byte stream buffer, bodyCalls(k) gives
// the calls of a body of k characters 'a', the cutting byte and 20 characters 'b'; they must be
// the characters one by one around stopCalls (the calls the cutting byte makes, may be empty).
// Answers a line for each k that differs.
std::vector<std::string> CheckRunCuts(const std::function<std::string(size_t k)>& bodyCalls,
                                      const std::string& stopCalls);
