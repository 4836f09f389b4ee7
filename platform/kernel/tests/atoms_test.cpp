/*
 * Checks the atom calls through their return values. Adding a name answers its atom or 0, and
 * deleting answers 0 on success or the atom itself when it is not there. Names are added, found
 * and deleted in step, because each lookup depends on the references still held.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

TEST(KernelAtoms, CaseInsensitiveAndReferenceCounted) {
  ATOM a = GlobalAddAtom("PlxTopic");
  ASSERT_GE(a, 0xC000);
  EXPECT_EQ(GlobalAddAtom("PLXTOPIC"), a);
  EXPECT_EQ(GlobalFindAtom("plxtopic"), a);
  char buf[32];
  // The length leaves out the NUL: 8 for "PlxTopic".
  EXPECT_EQ(GlobalGetAtomName(a, buf, sizeof buf), 8u);
  EXPECT_STREQ(buf, "PlxTopic");  // the first spelling is kept
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtom("PlxTopic"), a);  // one reference left
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtom("PlxTopic"), 0);
  EXPECT_EQ(GlobalDeleteAtom(a), a);  // gone
  EXPECT_EQ(GlobalGetAtomName(a, buf, sizeof buf), 0u);
}

TEST(KernelAtoms, IntegerAtomsAnswerThemselves) {
  EXPECT_EQ(GlobalAddAtom(MAKEINTATOM(42)), 42);
  EXPECT_EQ(GlobalFindAtom(MAKEINTATOM(42)), 42);
  EXPECT_EQ(GlobalAddAtom("#17"), 17);
  // 0xBFFF is the highest integer atom; 0xC000 upward belongs to names.
  EXPECT_EQ(AddAtom(MAKEINTATOM(0xBFFF)), 0xBFFF);
  EXPECT_EQ(AddAtom(MAKEINTATOM(0xC000)), 0);
  EXPECT_EQ(AddAtom(MAKEINTATOM(0)), 0);
  EXPECT_EQ(GlobalDeleteAtom(42), 0);
  char buf[16];
  EXPECT_EQ(GlobalGetAtomName(42, buf, sizeof buf), 3u);
  EXPECT_STREQ(buf, "#42");
}

TEST(KernelAtoms, LocalAndGlobalTablesAreSeparate) {
  ATOM l = AddAtom("OnlyLocal");
  ASSERT_NE(l, 0);
  EXPECT_EQ(FindAtom("ONLYLOCAL"), l);
  EXPECT_EQ(GlobalFindAtom("OnlyLocal"), 0);
  EXPECT_EQ(DeleteAtom(l), 0);
  EXPECT_EQ(FindAtom("OnlyLocal"), 0);
}

TEST(KernelAtoms, NamesAreBoundedAndCopiesCut) {
  EXPECT_EQ(GlobalAddAtom(""), 0);
  EXPECT_EQ(GlobalAddAtom(nullptr), 0);
  EXPECT_EQ(GlobalAddAtom(std::string(256, 'a').c_str()), 0);
  ATOM a = GlobalAddAtom(std::string(255, 'b').c_str());
  ASSERT_NE(a, 0);
  char small[5];
  EXPECT_EQ(GlobalGetAtomName(a, small, sizeof small), 4u);
  EXPECT_STREQ(small, "bbbb");
  GlobalDeleteAtom(a);
}

TEST(KernelAtoms, FullTableFailsCleanly) {
  std::vector<ATOM> atoms;
  char name[16];
  for (int i = 0;; ++i) {
    wsprintf(name, "full%d", i);
    ATOM a = AddAtom(name);
    if (!a) break;
    atoms.push_back(a);
    // Ends the loop if AddAtom never refuses. The bound also keeps i within the 16 bits %d prints,
    // so the names stay distinct.
    ASSERT_LT(atoms.size(), 0x5000u);
  }
  // 0xC000 to 0xFFFF is 0x4000 atoms.
  EXPECT_EQ(atoms.size(), 0x4000u);
  EXPECT_EQ(FindAtom("full5"), atoms[5]);
  // One freed entry must be enough for a new name.
  EXPECT_EQ(DeleteAtom(atoms[5]), 0);
  EXPECT_NE(AddAtom("again"), 0);
  EXPECT_EQ(DeleteAtom(FindAtom("again")), 0);
  for (ATOM a : atoms) DeleteAtom(a);
  EXPECT_EQ(FindAtom("full7"), 0);
}
