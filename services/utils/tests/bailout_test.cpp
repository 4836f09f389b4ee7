// The bail-out slot: arming rules, codes, nesting, and bail-outs that cross shared objects.
#include <gtest/gtest.h>
#include <utils.h>

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace {

// Every test starts and must end with the slot free.
class BailOut : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(PlxUtBailOutArmed()); }
  void TearDown() override { EXPECT_FALSE(PlxUtBailOutArmed()); }
};

int CatchAt(int code) {
  int caught = 0;
  bool bailed = UtRunArmed([&] { _UTBAILOUT(code); }, [&](int c) { caught = c; });
  EXPECT_TRUE(bailed);
  return caught;
}

TEST_F(BailOut, CodesArriveAtTheArmedFrame) {
  const struct { int thrown, arrives; } cases[] = {
      {0, UTBAIL_GENERAL}, {-1, -1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {100, 100}, {101, 101}};
  for (const auto& c : cases) EXPECT_EQ(CatchAt(c.thrown), c.arrives) << c.thrown;
}

TEST_F(BailOut, SecondPushKeepsTheFirstFrame) {
  int outerCode = 0;
  bool innerSaw = false;
  UtRunArmed(
      [&] {
        EXPECT_TRUE(PlxUtBailOutArmed());
        int dummy;
        EXPECT_EQ(_UTPUSHBAILOUT(&dummy), 0);
        UtRunArmed([&] { _UTBAILOUT(UTBAIL_TEMPFILE); }, [&](int) { innerSaw = true; });
        ADD_FAILURE() << "ran on after the bail-out";
      },
      [&](int c) { outerCode = c; });
  EXPECT_FALSE(innerSaw);
  EXPECT_EQ(outerCode, UTBAIL_TEMPFILE);
}

TEST_F(BailOut, NestedFrameLeavesTheSlotArmed) {
  UtRunArmed(
      [&] {
        UtRunArmed([] {}, [](int) {});
        EXPECT_TRUE(PlxUtBailOutArmed());
      },
      [](int) { ADD_FAILURE(); });
}

TEST_F(BailOut, SlotIsFreeAfterAThrowAndArmsAgain) {
  EXPECT_EQ(CatchAt(UTBAIL_NOMEMORY), UTBAIL_NOMEMORY);
  int token;
  EXPECT_NE(_UTPUSHBAILOUT(&token), 0);
  _UTPOPBAILOUT();
  EXPECT_EQ(CatchAt(UTBAIL_READERABORT), UTBAIL_READERABORT);
}

// A handler that arms a new frame of its own while the first one is still on the stack.
TEST_F(BailOut, HandlerMayArmAgain) {
  int second = 0;
  UtRunArmed([] { _UTBAILOUT(UTBAIL_NOMEMORY); },
             [&](int) { second = CatchAt(UTBAIL_FILECHANGED); });
  EXPECT_EQ(second, UTBAIL_FILECHANGED);
}

// Other exceptions pass an armed frame and free the slot on the way.
TEST_F(BailOut, OtherExceptionsDisarm) {
  EXPECT_THROW(UtRunArmed([] { throw std::runtime_error("x"); }, [](int) { ADD_FAILURE(); }),
               std::runtime_error);
}

// With no frame armed the bail-out still leaves: the caller never runs on.
TEST_F(BailOut, UnarmedBailOutStillLeaves) {
  bool ranOn = false;
  try {
    _UTBAILOUT(0);
    ranOn = true;
  } catch (const UtBailOut& b) {
    EXPECT_EQ(b.code, UTBAIL_GENERAL);
  }
  EXPECT_FALSE(ranOn);
}

TEST_F(BailOut, FaultHandlerDecisions) {
  EXPECT_EQ(EXCEPTIONHANDLER(0), 0);  // slot free: passed on
  int got = 0;
  UtRunArmed([] { EXCEPTIONHANDLER(0); }, [&](int c) { got = c; });
  EXPECT_EQ(got, UTBAIL_DIVIDE);
  UtRunArmed([] { EXCEPTIONHANDLER(13); }, [&](int c) { got = c; });
  EXPECT_EQ(got, UTBAIL_GPFAULT);
  UtRunArmed(
      [] {
        EXPECT_EQ(EXCEPTIONHANDLER(6), 0);
        EXPECT_EQ(EXCEPTIONHANDLER(0x8000), 0);
        EXPECT_TRUE(PlxUtBailOutArmed());
      },
      [](int) { ADD_FAILURE(); });
  // The user count stays paired whatever the order; nothing is registered.
  _UTINITHANDLER();
  _UTDEINITHANDLER();
  _UTDEINITHANDLER();
}

class Module {
 public:
  explicit Module(const char* name) {
    std::string path = std::string(PLX_TESTMODS_DIR) + "/" + name + ".so";
    h_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(h_, nullptr) << dlerror();
  }
  ~Module() {
    if (h_) dlclose(h_);
  }
  template <typename F>
  F Get(const char* symbol) {
    return h_ ? reinterpret_cast<F>(dlsym(h_, symbol)) : nullptr;
  }

 private:
  void* h_ = nullptr;
};

// Thrown in one loaded module, caught by a frame in another and by this program.
TEST_F(BailOut, CrossesSharedObjects) {
  Module thrower("utbailthrow"), frame("utbailframe");
  auto throwIt = thrower.Get<void (*)(int)>("UtTestThrow");
  auto armedFrame = frame.Get<int (*)(void (*)(int), int)>("UtTestArmedFrame");
  ASSERT_TRUE(throwIt && armedFrame);
  EXPECT_EQ(armedFrame(throwIt, UTBAIL_READERABORT), UTBAIL_READERABORT);
  EXPECT_EQ(armedFrame(throwIt, 0), UTBAIL_GENERAL);

  // This program's frame arms first: the module's frame is nested and lets the bail-out pass.
  int here = 0;
  UtRunArmed([&] { armedFrame(throwIt, UTBAIL_NOMEMORY); }, [&](int c) { here = c; });
  EXPECT_EQ(here, UTBAIL_NOMEMORY);

  try {
    throwIt(UTBAIL_TEMPFILE);
  } catch (const UtBailOut& b) {
    here = b.code;
  }
  EXPECT_EQ(here, UTBAIL_TEMPFILE);
}

}  // namespace
