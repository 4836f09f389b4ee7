// The frame's entry points, on a small reader of this test's own.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bytebuilder.h"
#include "frame.h"
#include "test_env.h"

namespace {

#pragma pack(push, 1)
// Exercises the frame through a small reader with two formats and an 8-byte section block, then
// the number parsers and the companion file lookup. The descriptor ties the frame to TESTPROC by
// sizes and offsets, so the tests can compare what the entry points copy with the fields
// themselves. FrameTest gives each test a fresh instance; a test that looks at routines calls
// VWLOCALUP first, because that call fills the table. Buffers are often filled with 0xEE
// beforehand to show where writing stops.
struct TESTSPOT {
  int32_t pos;
  uint8_t extra[6];
};
#pragma pack(pop)
struct TESTPROC {
  TESTSPOT spot;
  uint8_t after[6];  // private state right behind the spot
  uint8_t section[8];
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<TESTPROC>());

const VWFORMATENTRY kFormats[] = {{4100, VWKIND_WP, "Test A"}, {4101, VWKIND_SHEET, "Test B"}};

// Accepts just the two ids of kFormats, so a call through the routine table shows by its answer
// that it arrived here with the id intact.
int16_t TestOpen(HFILE, int16_t id, LPCSTR, VWOPENINFO*, HPROC) {
  return id == 4100 || id == 4101 ? VWERR_OK : VWERR_NOTMINE;
}
int16_t TestNothing(HFILE, HPROC) { return 0; }

}  // namespace

// The sizes differ from one another where they can, so an answer taken from the wrong field shows
// up in the VWGETINFO test. sectionOffset lets the frame find the section block inside the
// instance.
extern const VWREADERDESC VwReaderDesc = {
    .spotSize = sizeof(TESTSPOT),
    .dynamicSize = offsetof(TESTPROC, frame),
    .procSize = sizeof(TESTPROC),
    .staticSize = 12,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 2,
    .userSize = 0,
    .sectionSize = 8,
    .sectionOffset = offsetof(TESTPROC, section),
    .date = nullptr,
    .time = nullptr,
    .streamOpen = TestOpen,
    .streamSection = TestNothing,
    .streamRead = TestNothing,
};

namespace {

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    proc_ = VWALLOCPROC();
    ASSERT_NE(proc_, 0);
    p_ = VwProc<TESTPROC>(proc_);
    ASSERT_NE(p_, nullptr);
  }
  // Closes whatever is still listed in files_, so a test that closes a handle itself must also
  // take it off the list.
  void TearDown() override {
    VWFREEPROC(proc_);
    for (HFILE f : files_) _lclose(f);
  }
  HFILE OpenBytes(const ByteBuilder& b, const std::string& name = "DOC.BIN") {
    std::string path = b.WriteFile(dir_.path(), name);
    HFILE f = _lopen(path.c_str(), OF_READ);
    if (f != HFILE_ERROR) files_.push_back(f);
    return f;
  }
  ScopedTempDir dir_;
  HPROC proc_ = 0;
  TESTPROC* p_ = nullptr;
  std::vector<HFILE> files_;
};

// Answers 7 where the default routines answer 0. When it is stored under ids of other signatures
// it is only compared, never called.
int16_t Marker(uint16_t, int32_t, int32_t) { return 7; }

// Calls the stored routine of an id with zero arguments of its own signature.
template <class Proc>
struct ZeroCall;
// Takes the parameter list out of the routine's pointer type and casts the stored pointer back to
// that type before the call, since calling a function through a different type is undefined. A{}
// yields zero or null for each parameter.
template <class... A>
struct ZeroCall<int16_t (*)(A...)> {
  static int16_t Run(VWSORTNPROC stored) {
    return reinterpret_cast<int16_t (*)(A...)>(stored)(A{}...);
  }
};
// The sequence runs from 0, so Ids + 1 gives the routine ids from 1. The fold calls each id's slot
// and counts the nonzero answers; 0 means that every routine did nothing.
template <int... Ids>
int CallEverySlotWithZeros(const VWPROCFRAME& f, std::integer_sequence<int, Ids...>) {
  int answers = 0;
  ((answers += ZeroCall<SortnType<Ids + 1>>::Run(f.routines.slots[SortnSlot(Ids + 1)]) != 0), ...);
  return answers;
}

TEST_F(FrameTest, AllocatedInstanceIsZeroFilled) {
  const uint8_t* b = reinterpret_cast<const uint8_t*>(p_);
  // Only the reader's own state ahead of the frame is checked.
  for (size_t i = 0; i < offsetof(TESTPROC, frame); ++i) ASSERT_EQ(b[i], 0) << i;
}

TEST_F(FrameTest, LocalUpFillsEverySlotWithADoNothingRoutine) {
  VWLOCALUP(HFILE_ERROR, nullptr, proc_);
  EXPECT_EQ(CallEverySlotWithZeros(p_->frame, std::make_integer_sequence<int, VWSORTN_COUNT>{}), 0);
}

TEST_F(FrameTest, SetSortnMapsIdsToTheirSlots) {
  VWLOCALUP(HFILE_ERROR, nullptr, proc_);
  const VWSORTNTABLE before = p_->frame.routines;
  // Ids 14, 15 and 16 live in slots 15, 13 and 14; every other id n in slot n - 1.
  const std::pair<int16_t, int> cases[] = {{14, 15}, {15, 13}, {16, 14}, {1, 0}, {13, 12}, {17, 16}, {58, 57}};
  for (auto [id, slot] : cases) {
    // Each case starts from the same table, so a difference can only come from the id under test.
    p_->frame.routines = before;
    VWSETSORTN(id, SortnErase<SORTN_PUTCHAR>(&Marker), proc_);
    for (int s = 0; s < VWSORTN_MAX; ++s) {
      if (s == slot) {
        EXPECT_EQ(p_->frame.routines.slots[s], SortnErase<SORTN_PUTCHAR>(&Marker)) << "id " << id;
      } else {
        EXPECT_EQ(p_->frame.routines.slots[s], before.slots[s]) << "id " << id << " slot " << s;
      }
    }
    // Null puts the do-nothing routine of exactly that id back.
    VWSETSORTN(id, nullptr, proc_);
    EXPECT_EQ(std::memcmp(&p_->frame.routines, &before, sizeof before), 0) << "id " << id;
  }
}

TEST_F(FrameTest, SetSortnIgnoresIdsOutsideTheTable) {
  VWLOCALUP(HFILE_ERROR, nullptr, proc_);
  const VWSORTNTABLE before = p_->frame.routines;
  // This reader is at level 350, where 58 is the last id; 59 and 60 are therefore refused here.
  for (int16_t id : {0, -1, 59, 60, 61, 0x7FFF}) VWSETSORTN(id, SortnErase<SORTN_PUTCHAR>(&Marker), proc_);
  EXPECT_EQ(std::memcmp(&p_->frame.routines, &before, sizeof before), 0);
}

TEST_F(FrameTest, RoutinesAreCalledWithTheUserValues) {
  VWLOCALUP(HFILE_ERROR, nullptr, proc_);
  // The second value needs more than 16 bits, so a cut to a word on the way to the routine would
  // show.
  VWSETUSER(11, 0x12345, proc_);
  static int32_t seen1, seen2;
  static uint16_t seenChar;
  // The lambda captures nothing, which lets the unary plus below turn it into a plain function
  // pointer; the values it sees therefore go to static variables.
  auto put = [](uint16_t c, int32_t u1, int32_t u2) -> int16_t {
    seenChar = c, seen1 = u1, seen2 = u2;
    return 1;
  };
  VWSETSORTN(SORTN_PUTCHAR, SortnErase<SORTN_PUTCHAR>(+put), proc_);
  EXPECT_EQ(VwSortn<SORTN_PUTCHAR>(&p_->frame, 'x'), 1);
  EXPECT_EQ(seenChar, 'x');
  EXPECT_EQ(seen1, 11);
  EXPECT_EQ(seen2, 0x12345);
}

TEST_F(FrameTest, GetRtnsFillsSlotEighteenOnlyFromVersionNineteen) {
  VWRTNS r;
  VWDOSPECIALPROC sentinel = [](HFILE, int32_t, int32_t, int32_t, int32_t, int32_t, HPROC) {};
  // A recognisable routine is put in the slot first: the older version must leave it alone, the
  // newer one must replace it.
  r.VWDOSPECIAL = sentinel;
  EXPECT_EQ(VWGETRTNS(&r, VWRTNS_VERSION_INFO), 0);
  EXPECT_EQ(r.VWDOSPECIAL, sentinel);
  EXPECT_NE(r.VWSTREAMOPEN, nullptr);
  EXPECT_NE(r.VWSTREAMREADRECORD, nullptr);
  VWGETRTNS(&r, VWRTNS_VERSION_OPEN);
  EXPECT_NE(r.VWDOSPECIAL, sentinel);
  EXPECT_NE(r.VWDOSPECIAL, nullptr);
  // This reader keeps section data, so slots 15 and 16 are filled.
  EXPECT_NE(r.VWGETSECTIONDATA, nullptr);
  EXPECT_NE(r.VWSETSECTIONDATA, nullptr);
  EXPECT_EQ(r.VWSTREAMOPEN(HFILE_ERROR, 4101, "X", nullptr, proc_), VWERR_OK);
  EXPECT_EQ(r.VWSTREAMOPEN(HFILE_ERROR, 4000, "X", nullptr, proc_), VWERR_NOTMINE);
}

TEST_F(FrameTest, GetInfoAnswersEveryKnownKind) {
  uint8_t out[64];
  // Refills out before each request and returns its first two bytes as a little-endian word. The
  // buffer stays available afterwards, so the calls below that ignore the result go on to inspect
  // out directly.
  auto word = [&](int16_t kind) {
    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(VWGETINFO(out, kind, proc_), 1) << kind;
    return uint16_t(out[0] | out[1] << 8);
  };
  EXPECT_EQ(word(VWINFO_SAVESIZE), sizeof(TESTSPOT));
  EXPECT_EQ(word(VWINFO_DYNAMICSIZE), offsetof(TESTPROC, frame));
  EXPECT_EQ(word(VWINFO_STATICSIZE), 12);
  EXPECT_EQ(word(VWINFO_SPECLEVEL), 350);
  EXPECT_EQ(word(VWINFO_FILTERLEVEL), 350);
  EXPECT_EQ(word(VWINFO_IDCOUNT), 2);
  EXPECT_EQ(word(VWINFO_USERSIZE), 0);
  EXPECT_EQ(word(VWINFO_SECTIONSIZE), 8);
  word(VWINFO_IDS);
  EXPECT_EQ(out[0] | out[1] << 8, 4100);
  EXPECT_EQ(out[2] | out[3] << 8, 4101);
  // Two ids of two bytes fill out[0] to out[3]; the next byte must keep its fill.
  EXPECT_EQ(out[4], 0xEE);
  word(VWINFO_DATE);
  EXPECT_EQ(std::strlen(reinterpret_cast<char*>(out)), 11u);  // "Aug  2 1993"
  // The text and its terminator must stay within VWINFO_DATESIZE bytes.
  EXPECT_EQ(out[VWINFO_DATESIZE], 0xEE);
  word(VWINFO_TIME);
  EXPECT_EQ(std::strlen(reinterpret_cast<char*>(out)), 8u);  // "13:23:52"
  EXPECT_EQ(out[2], ':');
  word(VWINFO_MARKER);
  uint32_t marker;
  std::memcpy(&marker, out, 4);
  EXPECT_EQ(marker, VWREADERMARKER);
}

TEST_F(FrameTest, GetInfoOfAnUnknownKindWritesNothing) {
  for (int16_t kind : {0, 13, -1, 200}) {
    uint8_t out[16];
    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(VWGETINFO(out, kind, proc_), 0) << kind;
    for (uint8_t b : out) EXPECT_EQ(b, 0xEE);
  }
}

TEST_F(FrameTest, SpotCopiesAreExactlyTheSpotSize) {
  uint8_t src[sizeof(TESTSPOT) + 4];
  // No source byte is zero, so a copy running past the 10-byte spot would put 11 into after[0],
  // which must still be 0.
  for (size_t i = 0; i < sizeof src; ++i) src[i] = uint8_t(i + 1);
  VWSETDATA(src, proc_);
  EXPECT_EQ(std::memcmp(&p_->spot, src, sizeof(TESTSPOT)), 0);
  EXPECT_EQ(p_->after[0], 0);  // the state behind the spot is not touched
  uint8_t dst[sizeof(TESTSPOT) + 4];
  std::memset(dst, 0xEE, sizeof dst);
  VWGETDATA(dst, proc_);
  EXPECT_EQ(std::memcmp(dst, src, sizeof(TESTSPOT)), 0);
  EXPECT_EQ(dst[sizeof(TESTSPOT)], 0xEE);
}

TEST_F(FrameTest, SectionDataCopiesTheSectionBlock) {
  const uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  VWSETSECTIONDATA(block, proc_);
  EXPECT_EQ(std::memcmp(p_->section, block, 8), 0);
  uint8_t out[9];
  std::memset(out, 0xEE, sizeof out);
  VWGETSECTIONDATA(out, proc_);
  EXPECT_EQ(std::memcmp(out, block, 8), 0);
  EXPECT_EQ(out[8], 0xEE);
}

TEST_F(FrameTest, LocalUpKeepsALongDirectoryWhole) {
  // The directory is 303 characters long: 200 and 100 letters plus three slashes.
  std::string dir = "/" + std::string(200, 'd') + "/" + std::string(100, 'e') + "/";
  VWLOCALUP(HFILE_ERROR, dir.c_str(), proc_);
  EXPECT_EQ(std::string(p_->frame.directory), dir);
  // The directory set just before must be gone as well, not kept as a leftover.
  std::string tooLong(PLX_MAXPATH + 10, 'x');
  VWLOCALUP(HFILE_ERROR, tooLong.c_str(), proc_);
  EXPECT_EQ(std::string(p_->frame.directory), "");  // left out rather than cut
}

TEST_F(FrameTest, SpotRoundTripContinuesOnANewFileHandle) {
  ByteBuilder b;
  // The pattern repeats only after 256 bytes, so a resume at a slightly wrong offset is noticed at
  // the first byte.
  for (int i = 0; i < 3000; ++i) b.U8(uint8_t(i * 7));
  HFILE first = OpenBytes(b);
  ASSERT_NE(first, HFILE_ERROR);
  VWLOCALUP(first, nullptr, proc_);
  VXBUFFER* vx = &p_->frame.stream;
  for (int i = 0; i < 1234; ++i) ASSERT_EQ(VxGetByte(vx), uint8_t(i * 7));
  // The position must go into the spot before VWGETDATA copies the spot out.
  VWSTREAMTELL(first, proc_);
  TESTSPOT saved;
  VWGETDATA(&saved, proc_);
  EXPECT_EQ(saved.pos, 1234);
  // Read on, then close the file and reopen it under another handle (sleep and wake).
  for (int i = 0; i < 600; ++i) VxGetByte(vx);
  // Opened while the first handle is still open, which keeps the two handles different.
  HFILE second = _lopen(dir_.File("DOC.BIN").c_str(), OF_READ);
  ASSERT_NE(second, HFILE_ERROR);
  files_.push_back(second);
  ASSERT_NE(second, first);
  _lclose(first);
  // Keeps TearDown from closing the first handle a second time.
  files_.erase(files_.begin());
  // VWSTREAMSEEK takes its target from the spot, so the saved bytes go back first.
  VWSETDATA(&saved, proc_);
  EXPECT_EQ(VWSTREAMSEEK(second, proc_), 0);
  EXPECT_EQ(vx->handle, second);
  for (int i = 1234; i < 3000; ++i) ASSERT_EQ(VxGetByte(vx), uint8_t(i * 7)) << i;
  EXPECT_EQ(VxGetByte(vx), -1);
}

TEST(FrameNumbers, LeadingDecimalNumbers) {
  // Leading blanks and a sign are accepted, and parsing stops at the first other character; text
  // without digits gives 0. In the long case 18 zeros and the 1 use up the 19 characters, so 999
  // is not read. Values beyond 32 bits stop at the nearest limit.
  const std::pair<const char*, int32_t> cases[] = {
      {"  -12a", -12}, {"", 0}, {"abc", 0}, {"+7", 7}, {"\t42 13", 42}, {"-", 0},
      {"123456789", 123456789}, {"0000000000000000001999", 1},  // only the first 19 characters count
      {"99999999999", INT32_MAX}, {"-99999999999", -INT32_MAX - 1}};
  for (auto [text, value] : cases) EXPECT_EQ(VWATOL(text), value) << '"' << text << '"';
  EXPECT_EQ(VWATOI("  -12a"), -12);
  // 40000 fits in 32 bits but not in 16, so the word form needs a limit of its own.
  EXPECT_EQ(VWATOI("40000"), INT16_MAX);
  EXPECT_EQ(VWATOI("-40000"), INT16_MIN);
  EXPECT_EQ(VWATOI(nullptr), 0);
}

// Works with two directories: docDir_ holds NORMAL.STY, otherDir_ starts empty. Which one is
// passed as the document's directory decides whether the given path or the fallback can find the
// file.
class BlockOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ByteBuilder().Str("style").WriteFile(docDir_, "NORMAL.STY");
  }
  // Takes over the handle and closes it. A failed read gives an empty string, which no expected
  // content matches.
  static std::string ReadAll(HFILE f) {
    char buf[64];
    UINT n = _lread(f, buf, sizeof buf);
    _lclose(f);
    return n == UINT(HFILE_ERROR) ? "" : std::string(buf, n);
  }
  ScopedTempDir docTemp_, otherTemp_;
  // With the trailing separator, as the reader's own directory comes.
  std::string docDir_ = docTemp_.path() + "/", otherDir_ = otherTemp_.path() + "/";
};

TEST_F(BlockOpenTest, OpensThePathAsGiven) {
  // The directory passed lacks the file, so only the full path can lead to it.
  HFILE f = VWBLOCKOPEN(otherDir_.c_str(), (docDir_ + "NORMAL.STY").c_str(), VXACCESS_READ);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(ReadAll(f), "style");
}

TEST_F(BlockOpenTest, FallsBackToTheBaseNameInTheDocumentsDirectory) {
  // The base name starts after the last backslash, slash or drive colon; a bare name is used
  // whole.
  for (std::string path : {"C:\\OLD\\PLACE\\NORMAL.STY", "/gone/NORMAL.STY", "D:NORMAL.STY", "NORMAL.STY"}) {
    HFILE f = VWBLOCKOPEN(docDir_.c_str(), path.c_str(), VXACCESS_READ);
    ASSERT_NE(f, HFILE_ERROR) << path;
    EXPECT_EQ(ReadAll(f), "style") << path;
  }
}

TEST_F(BlockOpenTest, NeverTakesASameNamedFileFromTheCurrentDirectory) {
  ByteBuilder().Str("stranger").WriteFile(otherDir_, "DATA.CHT");
  char cwd[PLX_MAXPATH];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(otherDir_.c_str()), 0);
  HFILE f = VWBLOCKOPEN(docDir_.c_str(), "C:\\CHARTS\\DATA.CHT", VXACCESS_READ);
  // The working directory is restored before f is checked, so a failure there does not leave later
  // tests in otherDir_.
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(f, HFILE_ERROR);
}

TEST_F(BlockOpenTest, KeepsLongDirectoriesAndNames) {
  std::string deep = docDir_ + std::string(120, 'd') + "/";
  ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
  std::string name = "a companion file with a long name.data";
  ByteBuilder().Str("deep").WriteFile(deep, name);
  // Only the drive and backslash are stripped; the spaces and the length of the name must survive
  // the join with the directory.
  HFILE f = VWBLOCKOPEN(deep.c_str(), ("X:\\" + name).c_str(), VXACCESS_READ);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(ReadAll(f), "deep");
}

TEST_F(BlockOpenTest, RefusesWhatCannotBeOpened) {
  EXPECT_EQ(VWBLOCKOPEN(docDir_.c_str(), "MISSING.STY", VXACCESS_READ), HFILE_ERROR);
  // A path ending in a separator leaves no base name to look for in the directory.
  EXPECT_EQ(VWBLOCKOPEN(docDir_.c_str(), "C:\\DIR\\", VXACCESS_READ), HFILE_ERROR);
  EXPECT_EQ(VWBLOCKOPEN(nullptr, "NORMAL.STY", VXACCESS_READ), HFILE_ERROR);
  EXPECT_EQ(VWBLOCKOPEN(docDir_.c_str(), nullptr, VXACCESS_READ), HFILE_ERROR);
  // The file exists, so it is the access value 3 alone that causes the refusal.
  EXPECT_EQ(VWBLOCKOPEN(docDir_.c_str(), "NORMAL.STY", 3), HFILE_ERROR);
}

}  // namespace
