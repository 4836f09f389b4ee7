// rdmm4 through its routine table, as the chunker drives it.
#include <gtest/gtest.h>

#include <string>

#include <frame.h>

#include "mmbuilder.h"
#include "passcheck.h"
#include "reader_driver.h"
#include "test_env.h"

namespace {

const std::string kRuler = MmFile::Format("1", "[---\xAF-----\xAF------]");

class RdMm4Test : public ::testing::Test {
 protected:
  int16_t OpenStatus(MmFile f) {
    ReaderDriver d(VWGETRTNS);
    return d.Open(f.WriteFile(dir_.path(), "TEST.DOC"), 1039);
  }
  // The calls of a whole reading after the first paragraph's height.
  std::string Body(MmFile f) {
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(f.WriteFile(dir_.path(), "TEST.DOC"), 1039), VWERR_OK);
    d.Section();
    d.Rec().Clear();
    d.ReadToEnd(1000);
    return LogAfter(d.Rec().Log(), "HEIGHT");
  }
  std::string Body(const std::string& page) { return Body(MmFile().Page(kRuler + page)); }
  ScopedTempDir dir_;
};

TEST_F(RdMm4Test, Dump) {
  printf("%s\n", Body("ab\xAE" "c").c_str());
}

}  // namespace
namespace {
TEST_F(RdMm4Test, DbgPasses) {
  MmFile f;
  for (int i = 0; i < 3; ++i) {
    std::string t = MmFile::Format(i % 2 ? "2" : "1", "[---\xAF-----\xAF------]");
    if (i % 5 == 0) t += "\xD7\xAEHeader " + std::to_string(i) + "\xAE\xD7\xAE";
    for (int k = 0; k < 40; ++k) {
      if (k % 7 == 0) t += "\xB2";
      if (k == 20) t += MmFile::Format("1", "[--\xAF--]2   \xAE");
      t += "Words of paragraph " + std::to_string(k) + " on page " + std::to_string(i);
      if (k % 6 == 0) t += "\xFE" "12.5";
      if (k == 30) t += "\x11";
      t += "\xAE";
    }
    f.Page(t);
  }
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(f.WriteFile(dir_.path(), "TEST.DOC"), 1039), VWERR_OK);
  d.Section();
  auto passes = d.ReadPasses(1);
  d.Reopen();
  for (size_t i = passes.size(); i-- > 0;) {
    ReaderPass again = d.Replay(passes[i]);
    std::string a, b;
    for (auto& c : again.calls) a += c.text + " | ";
    for (auto& c : passes[i].calls) b += c.text + " | ";
    if (a != b) { printf("pass %zu\nfirst: %s\nagain: %s\n", i, b.c_str(), a.c_str()); break; }
  }
}
}
