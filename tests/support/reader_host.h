// A reader opened on a file and handed to the chunker, the way reader access does it: load the
// reader module, fill the routine table, make the instance, let it open the file, then _CHINIT.
// For tests of the chunker, the engines and the readers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <chunker.h>
#include <filterblock.h>

class ReaderHost {
 public:
  // modulePath: the reader's module file (".so" or DOS ".DLL" form).
  // adapt, when given, may change the reader's routine table before anything calls it (a test
  // can put its own routine between the chunker and the reader).
  ReaderHost(const std::string& modulePath, const std::string& file, int16_t formatId,
             const std::function<void(VWRTNS&)>& adapt = nullptr);
  ~ReaderHost();
  ReaderHost(const ReaderHost&) = delete;
  ReaderHost& operator=(const ReaderHost&) = delete;

  // The reader opened the file and _CHINIT answered 1.
  bool ok() const { return chunkerReady_; }
  bool opened() const { return opened_; }
  int16_t openStatus() const { return openStatus_; }
  HGLOBAL filter() const { return hFilter_; }

  // One _CHREADAHEAD step: its result; the section and new-section flag it reported.
  int16_t Step(int16_t* section = nullptr, int16_t* newSection = nullptr);
  // Steps until the input is exhausted (or maxSteps); answers the steps made.
  int ReadAll(int maxSteps = 1000000);
  // Sections known so far (from what the steps reported).
  int SectionCount() const { return sections_; }

  CHSECTIONINFO Section(int section) const;
  CHCHUNKENTRY Entry(int section, int chunk) const;
  // The chunk's content as _CHGETCHUNK gives it: for word processing the token stream with its
  // end token, otherwise the whole buffer.
  std::vector<BYTE> Chunk(int section, int chunk) const;
  // Marks every chunk of every section stale and drops the cached buffers: every later fetch
  // rebuilds from the chunk's spot.
  void EvictAll() const;
  // Puts a new reader instance in place of the current one, as a reopened view would have it:
  // every byte of the new instance past the spot starts as `poison`, then the reader opens the
  // file and declares its first section (with no content routines bound), and takes over the
  // chunker's routines, user values and the current section block. The chunker's next restore
  // then has only the spot to go on. False when the reader refuses the new instance.
  bool RenewInstance(BYTE poison);
  // Lets a test put wake and sleep routines into the filter block.
  void SetSleepAndWake(PLXFILTERSLEEPPROC sleep, PLXFILTERWAKEPROC wake);
  // Closes the chunker early (for tests of what _CHDEINIT releases).
  void Deinit();

 private:
  HINSTANCE module_ = 0;
  std::string file_name_, dir_;
  HFILE file_ = HFILE_ERROR;
  HGLOBAL hFilter_ = 0;
  bool opened_ = false;
  bool chunkerReady_ = false;
  int16_t openStatus_ = 0;
  int16_t formatId_ = 0;
  int sections_ = 0;
};

// The document's chunks as first built, section by section.
using ChunkSet = std::vector<std::vector<std::vector<BYTE>>>;
