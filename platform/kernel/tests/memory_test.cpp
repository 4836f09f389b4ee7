/*
 * Exercises the Windows memory calls that work through small integer handles: allocate, lock to
 * get a pointer, unlock, reallocate, discard and free. The global heap is covered in detail, the
 * local heap by a shorter pass showing the same behaviour, and the guard classes that pair a lock
 * with its unlock come last. The move-on-realloc setting outlives a test, so the tests that turn
 * it on turn it off at their end.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

TEST(KernelGlobalMemory, AllocLockWriteSizeFree) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 100);
  ASSERT_NE(h, 0);
  EXPECT_EQ(GlobalSize(h), 100u);
  char* p = static_cast<char*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  std::memset(p, 'x', 100);
  // The lock count sits in the low bits of the flags, so the masked value compares directly with
  // the number of locks.
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1u);
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
  EXPECT_TRUE(GlobalUnlock(h));    // still locked once
  EXPECT_FALSE(GlobalUnlock(h));   // lock count reached zero
  // Free answers 0 on success and gives the handle back on failure.
  EXPECT_EQ(GlobalFree(h), 0);
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalFree(h), h);  // a stale handle is refused
}

TEST(KernelGlobalMemory, ZeroInitOnAllocAndGrowth) {
  HGLOBAL h = GlobalAlloc(GHND, 16);
  unsigned char* p = static_cast<unsigned char*>(GlobalLock(h));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
  // A non-zero fill tells kept bytes from new ones: after growth 0 to 15 must still read 0xAB and
  // 16 to 4095 must read 0.
  std::memset(p, 0xAB, 16);
  GlobalUnlock(h);
  ASSERT_EQ(GlobalReAlloc(h, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  EXPECT_EQ(GlobalSize(h), 4096u);
  p = static_cast<unsigned char*>(GlobalLock(h));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0xAB);
  for (int i = 16; i < 4096; ++i) ASSERT_EQ(p[i], 0) << i;
  std::memset(p, 0xAB, 4096);
  GlobalUnlock(h);
  // Made zero-initialised: growth is zeroed even when the reallocation does not ask.
  ASSERT_EQ(GlobalReAlloc(h, 16, GMEM_MOVEABLE), h);
  // The shrink to 16 left behind memory last filled with 0xAB, so bytes 16 to 63 read 0 only if
  // this growth clears them.
  ASSERT_EQ(GlobalReAlloc(h, 64, GMEM_MOVEABLE), h);
  p = static_cast<unsigned char*>(GlobalLock(h));
  EXPECT_EQ(p[15], 0xAB);
  for (int i = 16; i < 64; ++i) ASSERT_EQ(p[i], 0) << i;
  GlobalUnlock(h);
  GlobalFree(h);
}

TEST(KernelGlobalMemory, ReAllocKeepsDataWhenMovedAndShrinks) {
  PlxSetMoveOnRealloc(TRUE);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 8);
  char* p = static_cast<char*>(GlobalLock(h));
  // Eight bytes take in the terminator, which the string comparison after the move relies on.
  std::memcpy(p, "abcdefg", 8);
  GlobalUnlock(h);
  // The size stays 8, so a new address can come only from the setting and not from a need for
  // room.
  ASSERT_EQ(GlobalReAlloc(h, 8, GMEM_MOVEABLE), h);
  char* q = static_cast<char*>(GlobalLock(h));
  EXPECT_NE(q, p);  // the debug setting really moves an unlocked block
  EXPECT_STREQ(q, "abcdefg");
  EXPECT_EQ(PlxGlobalHandleFromPtr(q), h);
  // The lookup must forget the old address. From here on p serves only as a value to compare,
  // never to read through.
  EXPECT_EQ(PlxGlobalHandleFromPtr(p), 0);
  GlobalUnlock(h);
  ASSERT_EQ(GlobalReAlloc(h, 3, 0), h);
  EXPECT_EQ(GlobalSize(h), 3u);
  // Three bytes leave no terminator, hence memcmp. The lock taken inside the expectation is the
  // one released on the next line.
  EXPECT_EQ(std::memcmp(GlobalLock(h), "abc", 3), 0);
  GlobalUnlock(h);
  GlobalFree(h);
  PlxSetMoveOnRealloc(FALSE);
}

TEST(KernelGlobalMemory, LockedBlockDoesNotMoveUnderTheDebugSetting) {
  PlxSetMoveOnRealloc(TRUE);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 64);
  void* p = GlobalLock(h);
  // The block is locked, so p must stay valid: even with the setting on, the shrink has to happen
  // in place.
  ASSERT_EQ(GlobalReAlloc(h, 32, GMEM_MOVEABLE), h);
  EXPECT_EQ(GlobalLock(h), p);
  GlobalUnlock(h);
  GlobalUnlock(h);
  GlobalFree(h);
  PlxSetMoveOnRealloc(FALSE);
}

TEST(KernelGlobalMemory, ModifyChangesFlagsOnly) {
  HGLOBAL h = GlobalAlloc(GMEM_FIXED, 10);
  EXPECT_EQ(GlobalFlags(h) & GMEM_DISCARDABLE, 0u);
  // With GMEM_MODIFY the size argument is ignored: 999 is passed and the block stays at 10 bytes.
  ASSERT_EQ(GlobalReAlloc(h, 999, GMEM_MODIFY | GMEM_MOVEABLE | GMEM_DISCARDABLE), h);
  EXPECT_EQ(GlobalSize(h), 10u);
  EXPECT_EQ(GlobalFlags(h) & GMEM_DISCARDABLE, UINT(GMEM_DISCARDABLE));
  GlobalFree(h);
}

TEST(KernelGlobalMemory, DiscardAndReallocate) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 10);
  GlobalLock(h);
  EXPECT_EQ(GlobalDiscard(h), 0);  // locked: cannot be discarded
  GlobalUnlock(h);
  // Discarding drops the memory but keeps the handle, which then reports size 0 and cannot be
  // locked until it is reallocated.
  EXPECT_EQ(GlobalDiscard(h), h);
  EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDED);
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GlobalLock(h), nullptr);
  ASSERT_EQ(GlobalReAlloc(h, 20, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  EXPECT_FALSE(GlobalFlags(h) & GMEM_DISCARDED);
  EXPECT_EQ(static_cast<char*>(GlobalLock(h))[19], 0);
  GlobalUnlock(h);
  GlobalFree(h);
}

TEST(KernelGlobalMemory, ZeroBytes) {
  // A fixed block of no bytes is a failure, while a moveable one yields a handle that starts out
  // discarded.
  EXPECT_EQ(GlobalAlloc(GMEM_FIXED, 0), 0);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 0);
  ASSERT_NE(h, 0);
  EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDED);
  GlobalFree(h);
}

TEST(KernelGlobalMemory, HandleFromPointerAndSelector) {
  HGLOBAL h = GlobalAlloc(GPTR, 4);
  void* p = GlobalLock(h);
  EXPECT_EQ(PlxGlobalHandleFromPtr(p), h);
  EXPECT_EQ(GlobalPtrHandle(p), h);
  EXPECT_EQ(LOWORD(GlobalHandle(h)), h);
  // Only the start address of a block leads back to its handle; one byte further in gives 0.
  EXPECT_EQ(PlxGlobalHandleFromPtr(static_cast<char*>(p) + 1), 0);
  EXPECT_EQ(PlxGlobalHandleFromPtr(nullptr), 0);
  // Takes the pointer alone, finds the handle from it, unlocks and frees, so h is stale
  // afterwards.
  GlobalFreePtr(p);
  EXPECT_EQ(GlobalHandle(h), 0u);
  EXPECT_EQ(GlobalSize(h), 0u);
}

TEST(KernelGlobalMemory, BadHandles) {
  EXPECT_EQ(GlobalLock(0), nullptr);
  EXPECT_EQ(GlobalSize(0x1234), 0u);
  EXPECT_EQ(GlobalReAlloc(0x1234, 10, GMEM_MOVEABLE), 0);
  EXPECT_FALSE(GlobalUnlock(0x1234));
  EXPECT_EQ(GlobalFree(0x1234), 0x1234);
  // A local handle is no global handle.
  HLOCAL l = LocalAlloc(LHND, 4);
  EXPECT_EQ(GlobalLock(l), nullptr);
  LocalFree(l);
}

TEST(KernelGlobalMemory, FullHandleTableFailsCleanly) {
  std::vector<HGLOBAL> hs;
  for (;;) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 1);
    if (!h) break;
    hs.push_back(h);
    // Stops a runaway loop: 70000 is more than the 65536 values a 16-bit handle can take.
    ASSERT_LT(hs.size(), 70000u);
  }
  EXPECT_GT(hs.size(), 8000u);
  EXPECT_EQ(GlobalFree(hs.back()), 0);
  HGLOBAL again = GlobalAlloc(GMEM_MOVEABLE, 1);
  EXPECT_NE(again, 0);
  // The freed handle gives way to the new one, so the closing loop frees each block once.
  hs.back() = again;
  for (HGLOBAL h : hs) GlobalFree(h);
}

TEST(KernelLocalMemory, BehavesLikeGlobal) {
  HLOCAL h = LocalAlloc(LHND, 10);
  ASSERT_NE(h, 0);
  char* p = static_cast<char*>(LocalLock(h));
  EXPECT_EQ(p[9], 0);
  EXPECT_EQ(LocalHandle(p), h);
  EXPECT_EQ(LocalFlags(h) & LMEM_LOCKCOUNT, 1u);
  EXPECT_FALSE(LocalUnlock(h));
  ASSERT_EQ(LocalReAlloc(h, 30, LMEM_MOVEABLE | LMEM_ZEROINIT), h);
  EXPECT_EQ(LocalSize(h), 30u);
  // With LMEM_MODIFY the 0 is no request to shrink or discard; only the flags change.
  ASSERT_EQ(LocalReAlloc(h, 0, LMEM_MODIFY | LMEM_DISCARDABLE), h);
  EXPECT_EQ(LocalFlags(h) & LMEM_DISCARDABLE, UINT(LMEM_DISCARDABLE));
  EXPECT_EQ(LocalFree(h), 0);
  // A second free is refused by either heap, and both give the handle back.
  EXPECT_EQ(LocalFree(h), h);
  EXPECT_EQ(GlobalFree(h), h);
}

TEST(KernelMemory, Hmemcpy) {
  char buf[8] = "abcdef";
  // Copies "abcd" over "bcde", giving "aabcdf". A plain forward byte copy would smear the first
  // letter into "aaaaaf".
  hmemcpy(buf + 1, buf, 4);  // overlapping copies are safe
  EXPECT_STREQ(buf, "aabcdf");
  hmemcpy(buf, "zz", 0);
  EXPECT_STREQ(buf, "aabcdf");
}

TEST(KernelLocalMemory, FullHandleTableFailsCleanly) {
  std::vector<HLOCAL> hs;
  while (HLOCAL h = LocalAlloc(LMEM_FIXED, 1)) {
    hs.push_back(h);
    ASSERT_LT(hs.size(), 70000u);
  }
  EXPECT_GT(hs.size(), 8000u);
  EXPECT_EQ(LocalFree(hs.back()), 0);
  hs.back() = LocalAlloc(LMEM_FIXED, 1);
  EXPECT_NE(hs.back(), 0);
  for (HLOCAL h : hs) LocalFree(h);
}

TEST(KernelLockGuards, UnlockOnEveryExitAndRefuseShortBlocks) {
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
  ASSERT_NE(g, 0);
  {
    GlobalLocked<DWORD> lk(g);
    ASSERT_TRUE(lk);
    EXPECT_EQ(lk.bytes(), 16u);
    *lk = 7;
    EXPECT_EQ(GlobalFlags(g) & GMEM_LOCKCOUNT, 1u);
    // The move hands over the lock without taking another: the count stays 1, and the emptied
    // guard reads as false.
    GlobalLocked<DWORD> moved(std::move(lk));
    EXPECT_FALSE(lk);
    EXPECT_EQ(*moved, 7u);
    EXPECT_EQ(GlobalFlags(g) & GMEM_LOCKCOUNT, 1u);
  }
  EXPECT_EQ(GlobalFlags(g) & GMEM_LOCKCOUNT, 0u);
  {
    GlobalLocked<> tooShort(g, 17);  // asks for more than the block holds
    EXPECT_FALSE(tooShort);
    // A refused guard must leave no lock behind, or the block would stay pinned with nobody to
    // unlock it.
    EXPECT_EQ(GlobalFlags(g) & GMEM_LOCKCOUNT, 0u);
  }
  try {
    GlobalLocked<> lk(g);
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(GlobalFlags(g) & GMEM_LOCKCOUNT, 0u);
  GlobalFree(g);

  HLOCAL l = LocalAlloc(LMEM_MOVEABLE, 8);
  {
    LocalLocked<char> lk(l);
    ASSERT_TRUE(lk);
    EXPECT_EQ(LocalFlags(l) & LMEM_LOCKCOUNT, 1u);
    // Unlocks before the scope ends and empties the guard, so the count is already 0 while lk
    // still exists.
    lk.Release();
    EXPECT_FALSE(lk);
    EXPECT_EQ(LocalFlags(l) & LMEM_LOCKCOUNT, 0u);
  }
  LocalFree(l);
  LocalLocked<> none(0);
  EXPECT_FALSE(none);
}
