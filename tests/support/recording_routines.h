// Recording routine table: content routines of every id that log each call compactly
// ("CHAR 48", "ATTR 2 1", "BREAK PARA") and answer breaks from a script, so a reader is tested
// without the chunker.
//
//   RecordingRoutines rec;
//   rec.InstallInto(rtns, hProc);          // every slot, and the user values
//   rec.AnswerBreaks({0, 0, 1});           // then the default answers
//   ... reader runs ...
//   EXPECT_EQ(rec.Joined(), "CHAR 97\nBREAK PARA\nCHAR 98\nBREAK EOF");
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <reader.h>

// What the recording bail-out routine (id 29) throws: the reader gave up.
struct SortnBailOut {
  int16_t code;
};

// One recorded call: its routine id, its log line, and the bytes of a record, text or line it
// was given (empty when none).
struct SortnRecord {
  int id;
  std::string text;
  std::vector<uint8_t> data;
};

class RecordingRoutines {
 public:
  RecordingRoutines();
  ~RecordingRoutines();
  RecordingRoutines(const RecordingRoutines&) = delete;
  RecordingRoutines& operator=(const RecordingRoutines&) = delete;

  // Installs a recording routine in every slot of the reader's table (through its VWSETSORTN)
  // and sets the user values that lead the routines back here (VWSETUSER).
  void InstallInto(const VWRTNS& rtns, HPROC proc);
  // The generic routine of an id, for a caller that installs slots one by one.
  static VWSORTNPROC RoutineFor(int id);
  // The user2 value the routines answer to (user1 is not read).
  int32_t User2() const { return token_; }

  // Break answers: scripted answers are used first, in order; after them the default policy
  // answers 1 for SOBREAK_EOF and SOBREAK_SECTION and 0 for everything else.
  void AnswerBreaks(std::initializer_list<int16_t> answers);
  // Answers 1 at the n-th break from now (counting from 1), 0 before it.
  void StopAtBreak(size_t n);
  void SetBreakPolicy(std::function<int16_t(int16_t code)> policy);

  // Request 1 of the information routine: the column range to deliver.
  void SetColumns(uint16_t first, uint16_t last);
  // Size of one user record (VWINFO_USERSIZE).
  void SetUserSize(uint16_t bytes) { userSize_ = bytes; }
  // While on, a string (_SOPUTSTRING) is recorded as one CHAR call per character, as the
  // chunker stores it: logs of a reader that sends runs read as the per-character calls.
  void SplitStrings(bool on) { splitStrings_ = on; }
  bool SplitsStrings() const { return splitStrings_; }

  const std::vector<SortnRecord>& Calls() const { return calls_; }
  std::vector<std::string> Log() const;
  std::string Joined(const char* separator = "\n") const;
  // The text content: characters and runs as bytes, tabs as '\t', hard pages as '\f',
  // paragraph ends as '\n'.
  std::string PlainText() const;
  size_t BreakCount() const { return breaks_; }
  bool SawEnd() const { return sawEnd_; }     // a SOBREAK_EOF was recorded
  int16_t LastBreak() const { return lastBreak_; }
  void Clear();

  // Called by the routines.
  static RecordingRoutines* FromUser(int32_t user2);
  void Add(int id, std::string text, const void* data = nullptr, size_t n = 0);
  int16_t AnswerBreak(int16_t code);
  int16_t GetInfo(int16_t request, void* out);
  int16_t UserSave(const void* record);
  int16_t UserRetrieve(int16_t index, void* dest);
  uint16_t UserSize() const { return userSize_; }
  size_t ScanLineBytes() const { return scanLineBytes_; }
  void SetScanLineBytes(size_t n) { scanLineBytes_ = n; }

 private:
  int32_t token_;
  std::vector<SortnRecord> calls_;
  std::deque<int16_t> script_;
  std::function<int16_t(int16_t)> policy_;
  size_t breaks_ = 0;
  bool sawEnd_ = false;
  int16_t lastBreak_ = 0;
  uint16_t firstColumn_ = 0, lastColumn_ = 255;
  uint16_t userSize_ = 0;
  std::vector<std::vector<uint8_t>> userRecords_;
  size_t scanLineBytes_ = 0;
  bool splitStrings_ = false;
};

// The name the log uses for a break code ("PARA", "EOF", ...; the number for others).
std::string SortnBreakName(int16_t code);
