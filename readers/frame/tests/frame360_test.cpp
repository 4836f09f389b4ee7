// The interface-360 form of the frame (60 routine slots), on a reader of this test's own.
#include <gtest/gtest.h>

#include <cstring>

#include "frame.h"

namespace {

#pragma pack(push, 1)
// Runs the frame on a minimal reader whose descriptor asks for the 360 level, and checks what that
// level changes: ids 59 and 60 become usable and the reported filter level is 360. The spot comes
// first in the instance and the frame last, and the descriptor passes both sizes on. The tests
// that need an instance allocate and free their own.
struct WIDESPOT {
  int32_t pos;
};
#pragma pack(pop)
struct WIDEPROC {
  WIDESPOT spot;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<WIDEPROC>());

const VWFORMATENTRY kFormats[] = {{4200, VWKIND_VECTOR, "Wide"}};

int16_t WideOpen(HFILE, int16_t, LPCSTR, VWOPENINFO*, HPROC) { return VWERR_OK; }
int16_t WideNothing(HFILE, HPROC) { return 0; }
int16_t Marker(const void*, int32_t, int32_t) { return 5; }

}  // namespace

// The section fields are left out and so are zero; the tests expect null section routines from
// this.
extern const VWREADERDESC VwReaderDesc = {
    .spotSize = sizeof(WIDESPOT),
    .dynamicSize = offsetof(WIDEPROC, frame),
    .procSize = sizeof(WIDEPROC),
    .filterLevel = VWFILTERLEVEL_360,
    .formats = kFormats,
    .formatCount = 1,
    .streamOpen = WideOpen,
    .streamSection = WideNothing,
    .streamRead = WideNothing,
};

namespace {

TEST(Frame360, AcceptsRoutineIdsFiftyNineAndSixty) {
  HPROC proc = VWALLOCPROC();
  ASSERT_NE(proc, 0);
  WIDEPROC* p = VwProc<WIDEPROC>(proc);
  VWLOCALUP(HFILE_ERROR, nullptr, proc);
  // The copy is taken after VWLOCALUP, so it holds the default routines that a null must bring
  // back.
  const VWSORTNTABLE before = p->frame.routines;
  VWSETSORTN(SORTN_POSITIONRECORD, SortnErase<SORTN_POSITIONRECORD>(&Marker), proc);
  VWSETSORTN(SORTN_LINERECORD, SortnErase<SORTN_LINERECORD>(&Marker), proc);
  EXPECT_EQ(p->frame.routines.slots[58], SortnErase<SORTN_POSITIONRECORD>(&Marker));
  EXPECT_EQ(p->frame.routines.slots[59], SortnErase<SORTN_LINERECORD>(&Marker));
  // The call passes just the record pointer; the two user values of Marker's signature come from
  // the frame.
  EXPECT_EQ(VwSortn<SORTN_LINERECORD>(&p->frame, nullptr), 5);
  EXPECT_EQ(std::memcmp(p->frame.routines.slots, before.slots, 58 * sizeof(VWSORTNPROC)), 0);
  VWSETSORTN(SORTN_POSITIONRECORD, nullptr, proc);
  EXPECT_EQ(p->frame.routines.slots[58], before.slots[58]);
  VWSETSORTN(61, SortnErase<SORTN_LINERECORD>(&Marker), proc);  // still outside the table
  VWFREEPROC(proc);
}

TEST(Frame360, ReportsItsLevelsAndNoSectionRoutines) {
  uint16_t v = 0;
  ASSERT_EQ(VWGETINFO(&v, VWINFO_FILTERLEVEL, 0), 1);
  EXPECT_EQ(v, 360);
  ASSERT_EQ(VWGETINFO(&v, VWINFO_SPECLEVEL, 0), 1);
  EXPECT_EQ(v, 350);
  VWRTNS r;
  // The fill makes both section pointers non-null beforehand, so finding null shows that VWGETRTNS
  // wrote them.
  std::memset(&r, 0xAB, sizeof r);
  VWGETRTNS(&r, VWRTNS_VERSION_OPEN);
  EXPECT_EQ(r.VWGETSECTIONDATA, nullptr);
  EXPECT_EQ(r.VWSETSECTIONDATA, nullptr);
}

TEST(Frame360, StaleOrNullHandlesAreIgnored) {
  HPROC proc = VWALLOCPROC();
  VWFREEPROC(proc);
  uint8_t spot[4] = {1, 2, 3, 4};
  VWSETDATA(spot, proc);
  VWGETDATA(spot, 0);
  EXPECT_EQ(VWSETSORTN(SORTN_PUTCHAR, nullptr, proc), 0);
  EXPECT_EQ(VWLOCALUP(HFILE_ERROR, "dir/", 0), 0);
  VWFREEPROC(proc);  // twice
  EXPECT_EQ(spot[0], 1);
}

}  // namespace
