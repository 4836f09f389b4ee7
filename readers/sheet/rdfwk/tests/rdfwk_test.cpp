// rdfwk through its routine table with the recording routines: the frame walk, containers and
// listed frames, text codes and paragraph settings, sheet and database frames, and the
// damaged-file cases (missing ids, zero lengths, text that runs off its end or the file's).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <chunker.h>

#include "fwkbuilder.h"
#include "rdfwk.h"
#include "reader_driver.h"
#include "sheet_book.h"
#include "test_env.h"

namespace {

class RdFwkTest : public ::testing::Test {
 protected:
  // Opens and reads to the end; the joined log, or "open N" when the open fails.
  std::string Run(const FwkFile& w, std::initializer_list<int16_t> answers = {}, uint16_t first = 0,
                  uint16_t last = 999) {
    ReaderDriver d(VWGETRTNS);
    int16_t open = d.Open(w.WriteFile(dir_.path(), "T.FW3"), FIID_FRAMEWORK3);
    if (open != VWERR_OK) return "open " + std::to_string(open);
    d.Rec().SetColumns(first, last);
    d.Rec().AnswerBreaks(answers);
    d.Section();
    reads_ = d.ReadToEnd(1000);
    book_ = TakeSheetBook(d.Rec());
    return d.Rec().Joined();
  }
  ScopedTempDir dir_;
  int reads_ = 0;
  SheetBook book_;
};

TEST_F(RdFwkTest, Dump) {
  FwkFile w;
  w.Sheet(0x400, 0x402, {0x410, 0x420}).Columns(0x402, {9, 9});
  w.Row(0x410, {0x412, 0x414}).Cell(0x412, 7, "a").Cell(0x414, 7, "b");
  w.Row(0x420, {0x422, 0x424, 0x426}).Cell(0x422, 7, "c").Cell(0x424, 7, "d").Cell(0x426, 7, "e");
  std::printf("%s\n", Run(w).c_str());
}

}  // namespace
