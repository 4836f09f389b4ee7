// Reader driver: runs a reader as the chunker would, through its VWRTNS only, with the
// recording routine table in its slots; saves and restores its spot.
//
//   ReaderDriver d(VWGETRTNS);                      // a reader linked into the test
//   ASSERT_EQ(d.Open(path, 4000), VWERR_OK);
//   d.Section();
//   d.ReadToEnd();
//   EXPECT_EQ(d.Rec().Joined(), "...");
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <reader.h>
#include <windows.h>

#include "recording_routines.h"

// One VWSTREAMREAD: the spot it started from, the calls it made and how many breaks it saw.
struct ReaderPass {
  std::vector<uint8_t> spot;
  std::vector<SortnRecord> calls;
  size_t breaks = 0;
  size_t scanLineBytes = 0;  // the logged width of a scan line when the pass began
  std::vector<uint8_t> section;  // the reader's section block as saved when its section began
};

class ReaderDriver {
 public:
  explicit ReaderDriver(VWGETRTNSPROC getRtns, uint16_t version = VWRTNS_VERSION_OPEN);
  ~ReaderDriver();
  ReaderDriver(const ReaderDriver&) = delete;
  ReaderDriver& operator=(const ReaderDriver&) = delete;

  // Opens the file for reading and the reader on it, as filterhub does: VWALLOCPROC,
  // VWLOCALUP (with the file's directory), VWSTREAMOPEN (with the file-name part); then the
  // recording routines and user values. Answers VWSTREAMOPEN's result, or VWERR_NOMEMORY when
  // the instance cannot be made and VWERR_NOEXTRAFILE when the file cannot be opened.
  int16_t Open(const std::string& path, int16_t formatId);
  void Section();
  // One VWSTREAMREAD; false when the reader bailed out (its code in BailOutCode()).
  bool Read();
  // VWSTREAMREAD until the end break; after a section break VWSTREAMSECTION declares the next
  // section, as the chunker does. The number of reads, or -1 when the reader bailed out or did
  // not end within maxReads.
  int ReadToEnd(int maxReads = 100000);
  // Reads the whole input as the chunker does on its first pass: the spot at the start of each
  // read, and the answer 1 at every breaksPerRead-th break (and at every section break).
  // Stops after maxReads reads or once the reads have made maxCalls calls in all.
  std::vector<ReaderPass> ReadPasses(size_t breaksPerRead, int maxReads = 100000, size_t maxCalls = SIZE_MAX);
  // Puts the reader back at a pass's spot and reads it again with the same break answers.
  ReaderPass Replay(const ReaderPass& pass);

  // VWSTREAMTELL + VWGETDATA.
  std::vector<uint8_t> SaveSpot();
  // VWSETDATA + VWSTREAMSEEK on the current handle.
  void RestoreSpot(const std::vector<uint8_t>& spot);
  // Opens the file again under a new handle and closes the old one (sleep and wake).
  bool Reopen();
  // VWSTREAMCLOSE, VWFREEPROC, and the file closed; also done by the destructor.
  void Close();

  RecordingRoutines& Rec() { return rec_; }
  const VWRTNS& Rtns() const { return rtns_; }
  HPROC Proc() const { return proc_; }
  HFILE File() const { return file_; }
  const VWOPENINFO& OpenInfo() const { return info_; }
  uint16_t InfoWord(int16_t kind);
  bool BailedOut() const { return bailedOut_; }
  int16_t BailOutCode() const { return bailOutCode_; }

 private:
  VWRTNS rtns_{};
  VWOPENINFO info_{};
  HPROC proc_ = 0;
  HFILE file_ = HFILE_ERROR;
  std::string path_;
  RecordingRoutines rec_;
  std::vector<uint8_t> sectionBlock_;  // saved after each VWSTREAMSECTION, as the chunker saves it
  bool bailedOut_ = false;
  int16_t bailOutCode_ = 0;
};

// What a read shows, as the chunker keeps it: the characters of CHAR and STRING calls joined
// into one "TEXT c c ..." entry per run (so a string may be cut anywhere), every other call's
// log line as it stands, in order.
std::vector<std::string> PassContent(const std::vector<SortnRecord>& calls);

// Puts the reader back at each pass's spot, last to first, on a new handle, and compares what
// each replay shows with its first reading. Describes the first pass that differs ("pass 3 entry
// 12: ..., first ...", or a replay that bails out); empty when every replay agrees, and when the
// first reading bailed out.
std::string ReplayDifference(ReaderDriver& d, const std::vector<ReaderPass>& passes);

// Opens path as formatId, reads it as the chunker's first pass does with a break answered 1
// every breaksPerRead breaks (within maxReads reads and maxCalls calls), then replays every read:
// ReplayDifference's answer, "" too when the reader does not open the file. A sheet section is
// read in a band of 8 columns within sheetCalls calls: every row sends a call for each cell
// of the band, empty or not, so a sheet stretched by one far cell would spend any budget on
// empty rows.
std::string ReadAndReplayDifference(VWGETRTNSPROC getRtns, const std::string& path, int16_t formatId,
                                    size_t breaksPerRead, int maxReads = 20000, size_t maxCalls = 300000,
                                    size_t sheetCalls = 1500);

// Inputs a fuzz target found, kept as files in dir: each is read and replayed as the reader's fuzz
// target does, for reads of 1 to 5 breaks, by the reader module at modulePath. One line per input
// and cut whose replay differs ("NAME every N: ..."); "" when every one agrees.
std::string FoundInputsReplayDifference(const std::string& modulePath, const std::string& dir, int16_t formatId);

// Loads a reader module (LoadLibrary) and binds export ordinal 80; null when either fails.
// The module stays loaded until FreeLibrary(*module).
VWGETRTNSPROC LoadReaderModule(const std::string& path, HINSTANCE* module);
