// Reader access: opening a file through the reader the lists name, the filter block, and
// everything an open leaves behind or frees.
#include <cstring>

#include <fileid.h>
#include <utils.h>

#include "hub_fixture.h"

namespace {

using Access = HubTest;

// Follows two opens of one reader from load to release. The reader's own counters and the module's
// usage count are compared after each step, so a leaked instance or library shows up at the step
// that caused it.
TEST_F(Access, OpenFillsTheBlockAndCloseFreesEverything) {
  Install("rdtgood");
  ASSERT_EQ(_LVIDINIT(chainFile_), 1);
  // This extra load keeps the library, and with it the counters behind stats, in memory after both
  // views are closed.
  HINSTANCE module = 0;
  const TrStatsRec* stats = Hold("RDTGOOD.DLL", &module);
  ASSERT_NE(stats, nullptr);

  std::string path;
  HFILE file = OpenDocument("doc.txt", "hello", &path);
  // 99 is a value a successful open must replace, so the check for status 0 cannot pass on an
  // untouched variable.
  int16_t status = 99, error = 99;
  HGLOBAL a = _LVFAOPEN(file, path.c_str(), 1001, &status, &error);
  ASSERT_NE(a, 0) << error;
  EXPECT_EQ(status, 0);
  // One use comes from Hold and one from the open. The second open makes it 3, and the two closes
  // bring it back to 1.
  EXPECT_EQ(GetModuleUsage(module), 2);
  {
    // The lock lasts for this scope. It has to end before the lock count is checked below, or the
    // test would see its own lock.
    GlobalLocked<PLXFILTERBLOCK> fb(a);
    EXPECT_EQ(fb->hFile, file);
    EXPECT_EQ(fb->formatId, 1001);
    EXPECT_EQ(fb->module, module);
    EXPECT_EQ(fb->fileOpen, 1);
    EXPECT_STREQ(fb->openInfo.name, "Test format");
    EXPECT_NE(fb->rtns.VWDOSPECIAL, nullptr);  // the full table
    EXPECT_EQ(fb->hProc, _LVFAGETHPROC(a));
    EXPECT_NE(fb->hProc, 0);
    EXPECT_EQ(fb->wake, nullptr);
    EXPECT_EQ(fb->sleep, nullptr);
  }
  EXPECT_EQ(GlobalFlags(a) & GMEM_LOCKCOUNT, 0u);  // unlocked between calls
  EXPECT_EQ(stats->lastFormatId, 1001);
  EXPECT_STREQ(stats->fileName, "doc.txt");
  // The reader receives the directory with its closing slash, separate from the file name.
  EXPECT_EQ(std::string(stats->directory), chainDir_.path() + "/");

  // A second view of the same reader loads the library once more.
  HGLOBAL b = _LVFAOPEN(file, path.c_str(), 1000, &status, &error);
  ASSERT_NE(b, 0);
  EXPECT_EQ(GetModuleUsage(module), 3);
  EXPECT_EQ(_LVFACLOSE(a), 0);
  EXPECT_EQ(GetModuleUsage(module), 2);
  EXPECT_EQ(_LVFACLOSE(b), 0);
  EXPECT_EQ(GetModuleUsage(module), 1);
  EXPECT_EQ(stats->allocs, 2);
  EXPECT_EQ(stats->frees, 2);
  EXPECT_EQ(stats->closes, 2);
  // GlobalSize gives 0 for a handle that is no longer valid, which is how the freed block is
  // recognised.
  EXPECT_EQ(GlobalSize(a), 0u);  // the block is gone
  // The file belongs to the caller and is still open.
  EXPECT_EQ(_llseek(file, 0, 0), 0);
  _lclose(file);
}

// The path is optional: the reader still opens from the file handle, and is told of no directory
// by a null pointer, not by an empty string.
TEST_F(Access, NullPathGivesAnEmptyNameAndNoDirectory) {
  Install("rdtgood");
  ASSERT_EQ(_LVIDINIT(chainFile_), 1);
  const TrStatsRec* stats = Hold("RDTGOOD.DLL");
  HFILE file = OpenDocument("doc.txt", "hello");
  int16_t status, error;
  HGLOBAL h = _LVFAOPEN(file, nullptr, 1000, &status, &error);
  ASSERT_NE(h, 0);
  EXPECT_EQ(stats->directoryWasNull, 1);
  EXPECT_STREQ(stats->fileName, "");
  _LVFACLOSE(h);
  _lclose(file);
}

// Goes through the failures in order of how far the open gets: no reader found, a reader that
// refuses the file, and a reader that yields no instance. Each has its own error code, and a later
// open must still work.
TEST_F(Access, ErrorsLeaveNothingBehind) {
  Install("rdtgood");
  Install("rdtnoprc");
  ASSERT_EQ(_LVIDINIT(chainFile_), 1);
  HINSTANCE module = 0;
  const TrStatsRec* stats = Hold("RDTGOOD.DLL", &module);
  // Guards the later checks: if this name did not find a loaded module, a result of 0 for another
  // reader would prove nothing.
  ASSERT_EQ(GetModuleHandle("RDTGOOD"), module);  // how the checks below name a module
  std::string path;
  HFILE bad = OpenDocument("bad.txt", "REFUSE this", &path);
  int16_t status = 0, error = 0;

  // No reader for the id.
  EXPECT_EQ(_LVFAOPEN(bad, path.c_str(), FIID_UNKNOWN, &status, &error), 0);
  EXPECT_EQ(error, LVFAERR_NOREADER);
  EXPECT_EQ(_LVFAOPEN(bad, path.c_str(), 1029, &status, &error), 0);  // not in the table
  EXPECT_EQ(error, LVFAERR_NOREADER);

  // The reader refuses the file: its code comes back, its instance and library are freed.
  EXPECT_EQ(_LVFAOPEN(bad, path.c_str(), 1000, &status, &error), 0);
  EXPECT_EQ(error, LVFAERR_OPENFAILED);
  // status carries the reader's own code, while error says at which stage the open failed.
  EXPECT_EQ(status, VWERR_BADFILE);
  EXPECT_EQ(stats->allocs, 1);
  EXPECT_EQ(stats->frees, 1);
  // Back to Hold's single use, so the failed open released its own load.
  EXPECT_EQ(GetModuleUsage(module), 1);
  // ... and the next open of that id works.
  HFILE good = OpenDocument("good.txt", "fine");
  HGLOBAL h = _LVFAOPEN(good, nullptr, 1000, &status, &error);
  EXPECT_NE(h, 0);
  EXPECT_EQ(status, 0);
  _LVFACLOSE(h);

  // A reader that makes no instance.
  EXPECT_EQ(_LVFAOPEN(good, nullptr, 1025, &status, &error), 0);
  EXPECT_EQ(error, LVFAERR_LOADFAILED);
  // This reader is not held, so a handle of 0 means the failed open unloaded it completely.
  EXPECT_EQ(GetModuleHandle("RDTNOPRC"), 0);
  _lclose(bad);
  _lclose(good);
}

// The reader leaves by an exception that passes through _LVFAOPEN to the caller. The instance and
// the library must be released on that path too, where no return value is delivered.
TEST_F(Access, ReaderBailingOutOfItsOpenLeavesNothingBehind) {
  Install("rdtgood");
  ASSERT_EQ(_LVIDINIT(chainFile_), 1);
  HINSTANCE module = 0;
  const TrStatsRec* stats = Hold("RDTGOOD.DLL", &module);
  HFILE file = OpenDocument("doc.txt", "BAILOUT here");
  int16_t status = 0, error = 0;
  int code = 0;
  try {
    _LVFAOPEN(file, nullptr, 1000, &status, &error);
  } catch (const UtBailOut& b) {
    code = b.code;
  }
  // The code starts at 0, so this also fails when nothing was thrown.
  EXPECT_EQ(code, UTBAIL_READERABORT);
  EXPECT_EQ(stats->allocs, 1);
  EXPECT_EQ(stats->frees, 1);
  EXPECT_EQ(GetModuleUsage(module), 1);
  _lclose(file);
}

TEST_F(Access, ReaderDeletedSinceTheListsWereBuiltGivesLoadFailed) {
  Install("rdtgood");
  ASSERT_EQ(_LVIDINIT(chainFile_), 1);
  // Removed after the lists were built, so they still name the reader and the failure comes from
  // loading it, not from looking it up.
  Remove("rdtgood.so");
  HFILE file = OpenDocument("doc.txt", "hello");
  int16_t status = 0, error = 0;
  EXPECT_EQ(_LVFAOPEN(file, nullptr, 1000, &status, &error), 0);
  EXPECT_EQ(error, LVFAERR_LOADFAILED);
  _lclose(file);
}

TEST_F(Access, ReaderWithoutEntryGivesLoadFailed) {
  // The list names a reader that has lost its entry since the lists were built.
  Install("rdtgood");
  ASSERT_EQ(_LVIDINIT(chainFile_), 1);
  // Overwrites the listed reader under its old file name. The id still leads there, but the
  // library now has no entry to fetch.
  Install("rdtnoent", "rdtgood.so");
  HFILE file = OpenDocument("doc.txt", "hello");
  int16_t status = 0, error = 0;
  EXPECT_EQ(_LVFAOPEN(file, nullptr, 1000, &status, &error), 0);
  EXPECT_EQ(error, LVFAERR_LOADFAILED);
  // The library did load before its entry was found missing, so it has to be freed again.
  EXPECT_EQ(GetModuleHandle("RDTGOOD"), 0);
  _lclose(file);
}

TEST_F(Access, NoListsNoReader) {
  Install("rdtgood");
  HFILE file = OpenDocument("doc.txt", "hello");
  int16_t status = 0, error = 0;
  EXPECT_EQ(_LVFAOPEN(file, nullptr, 1000, &status, &error), 0);  // before _LVIDINIT
  EXPECT_EQ(error, LVFAERR_NOREADER);
  _lclose(file);
}

// The setter test compares these two by address and does not call them, so the 7 is not checked.
void Sleep1(HGLOBAL) {}
HFILE Wake1(HGLOBAL) { return 7; }

TEST_F(Access, SettersFillTheirFields) {
  Install("rdtgood");
  ASSERT_EQ(_LVIDINIT(chainFile_), 1);
  HFILE file = OpenDocument("doc.txt", "hello");
  int16_t status, error;
  HGLOBAL h = _LVFAOPEN(file, nullptr, 1000, &status, &error);
  ASSERT_NE(h, 0);
  _LVFASETSLEEPANDWAKE(h, Sleep1, Wake1);
  BYTE bail[PLXFILTERBAILOUTSIZE];
  // Values counting up from 1 differ from a zeroed field and reveal a copy that is shifted or cut
  // short.
  for (int i = 0; i < PLXFILTERBAILOUTSIZE; ++i) bail[i] = BYTE(i + 1);
  _LVFASETBAILOUT(h, bail);
  OFSTRUCT of{};
  std::strcpy(of.szPathName, "/somewhere/doc.txt");
  _LVFASETREOPEN(h, &of);
  {
    GlobalLocked<PLXFILTERBLOCK> fb(h);
    EXPECT_EQ(fb->sleep, &Sleep1);
    EXPECT_EQ(fb->wake, &Wake1);
    EXPECT_EQ(std::memcmp(fb->bailout, bail, sizeof bail), 0);
    EXPECT_STREQ(fb->reopen.szPathName, "/somewhere/doc.txt");
  }
  // Null is accepted for both and clears what was set before.
  _LVFASETSLEEPANDWAKE(h, nullptr, nullptr);
  {
    GlobalLocked<PLXFILTERBLOCK> fb(h);
    EXPECT_EQ(fb->sleep, nullptr);
    EXPECT_EQ(fb->wake, nullptr);
  }
  _LVFACLOSE(h);
  _lclose(file);
}

// Each call loads the reader, asks for its items and unloads it, so no lists and no _LVIDINIT are
// needed here.
TEST_F(Access, GetInfoReadsTheDescription) {
  Install("rdtgood");
  Install("rdtmany");
  Install("rdtmark");
  Install("rdtnoent");
  PLXFILTERINFO info;
  ASSERT_EQ(_LVFAGETINFO("RDTGOOD.DLL", &info), 1);
  EXPECT_EQ(info.marker, VWREADERMARKER);
  EXPECT_EQ(info.saveSize, 4);
  EXPECT_EQ(info.dynamicSize, 8);
  EXPECT_EQ(info.staticSize, 12);
  EXPECT_EQ(info.specLevel, 350);
  EXPECT_EQ(info.filterLevel, 350);
  EXPECT_EQ(info.idCount, 2);
  EXPECT_EQ(info.ids[1], 1001);
  EXPECT_STREQ(info.date, "Dec 21 2026");
  EXPECT_STREQ(info.time, "20:00:00");
  EXPECT_EQ(GetModuleHandle("RDTGOOD"), 0);  // unloaded again

  ASSERT_EQ(_LVFAGETINFO("RDTMANY.DLL", &info), 1);
  // The reader claims 20 ids. _LVFAGETINFO gives it 20 * 2 + 256 = 296 bytes to write into, then
  // copies the first 15 to the record, so ids[14] is the last one kept.
  EXPECT_EQ(info.idCount, PLXFILTERMAXIDS);
  EXPECT_EQ(info.ids[14], 1019);
  EXPECT_STREQ(info.date, "Dec 21 2026");  // nothing ran over

  // The four refusals have different causes: a wrong marker, no entry at the ordinal, no such
  // file, and a name that ReaderNameFits rejects for its slash.
  EXPECT_EQ(_LVFAGETINFO("RDTMARK.DLL", &info), 0);
  EXPECT_EQ(_LVFAGETINFO("RDTNOENT.DLL", &info), 0);
  EXPECT_EQ(_LVFAGETINFO("RDMISSING.DLL", &info), 0);
  EXPECT_EQ(_LVFAGETINFO("../RDTGOOD.DLL", &info), 0);  // names only, no directories
  EXPECT_EQ(GetModuleHandle("RDTMARK"), 0);
  EXPECT_EQ(GetModuleHandle("RDTNOENT"), 0);
}

TEST_F(Access, ReadersAreTakenFromFilterhubsOwnDirectoryByDefault) {
  if (!std::filesystem::exists(std::string(PLX_BIN_DIR) + "/rdasc.so")) GTEST_SKIP() << "rdasc.so not built";
  // Clears the directory set by the fixture, so ReaderDirectory falls back to the place filterhub
  // was loaded from.
  PlxLvSetReaderDir(nullptr);
  PLXFILTERINFO info;
  ASSERT_EQ(_LVFAGETINFO("RDASC.DLL", &info), 1);
  ASSERT_EQ(info.idCount, 1);
  EXPECT_EQ(info.ids[0], FIID_ASCII);
  EXPECT_EQ(_LVFAGETINFO("RDTGOOD.DLL", &info), 0);  // test readers are never there
}

TEST_F(Access, PlainTextReaderOpensThroughTheLists) {
  std::string rdasc = std::string(PLX_BIN_DIR) + "/rdasc.so";
  if (!std::filesystem::exists(rdasc)) GTEST_SKIP() << "rdasc.so not built";
  // A link is enough here: the reader is found under the test directory's name while the built
  // file stays where it is.
  std::filesystem::create_symlink(rdasc, readerDir_.File("rdasc.so"));
  ASSERT_EQ(_LVIDINIT(chainFile_), 1);
  EXPECT_EQ(ReaderOf(FIID_ASCII), "RDASC.DLL");

  std::string path;
  HFILE file = OpenDocument("notes.txt", "Plain text.\r\nSecond line.\r\n", &path);
  int16_t status = -99, error = -99;
  HGLOBAL h = _LVFAOPEN(file, path.c_str(), FIID_ASCII, &status, &error);
  ASSERT_NE(h, 0) << error << " " << status;
  // Any status from 0 up is accepted, and the starting value of -99 would fail.
  EXPECT_GE(status, 0);
  {
    GlobalLocked<PLXFILTERBLOCK> fb(h);
    EXPECT_STREQ(fb->openInfo.name, "ASCII or Other");
    EXPECT_NE(fb->hProc, 0);
  }
  HINSTANCE module = GetModuleHandle("RDASC");
  EXPECT_NE(module, 0);
  _LVFACLOSE(h);
  // Nothing else holds this reader, so closing the view unloads it.
  EXPECT_EQ(GetModuleHandle("RDASC"), 0);
  _lclose(file);
}

}  // namespace
