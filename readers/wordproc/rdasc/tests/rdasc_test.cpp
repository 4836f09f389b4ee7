// rdasc through its routine table, as the chunker drives it, and as a loaded module.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bytebuilder.h"
#include "rdasc.h"
#include "reader_driver.h"
#include "test_env.h"

namespace {

class RdAscTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& bytes) {
    return ByteBuilder().Str(bytes).WriteFile(dir_.path(), "TEXT.TXT");
  }
  // The whole file's log after the section declaration, read as the first pass would.
  std::string Read(const std::string& bytes) {
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(Write(bytes), 4000), VWERR_OK);
    d.Section();
    d.Rec().Clear();
    EXPECT_GT(d.ReadToEnd(), 0);
    return d.Rec().Joined(" | ");
  }
  ScopedTempDir dir_;
};

TEST_F(RdAscTest, LineEndsAndCharacters) {
  const struct {
    const char* name;
    std::string bytes;
    const char* log;
  } cases[] = {
      {"empty file", "", "BREAK EOF"},
      {"CR LF", "a\r\nb", "STRING \"a\" | BREAK PARA | STRING \"b\" | BREAK EOF"},
      {"LF", "a\nb\n", "STRING \"a\" | BREAK PARA | STRING \"b\" | BREAK PARA | BREAK EOF"},
      {"CR", "a\rb", "STRING \"a\" | BREAK PARA | STRING \"b\" | BREAK EOF"},
      {"LF CR is one line end", "\n\r", "BREAK PARA | BREAK EOF"},
      {"CR CR is two", "\r\r", "BREAK PARA | BREAK PARA | BREAK EOF"},
      {"LF LF is two", "\n\n", "BREAK PARA | BREAK PARA | BREAK EOF"},
      {"CR LF CR LF is two", "\r\n\r\n", "BREAK PARA | BREAK PARA | BREAK EOF"},
      {"tab", "a\tb", "STRING \"a\" | SPECIAL 1 1 | STRING \"b\" | BREAK EOF"},
      {"form feed", "a\fb", "STRING \"a\" | SPECIAL 4 1 | STRING \"b\" | BREAK EOF"},
      {"control bytes and 127 are dropped", std::string("\0\x1a\x7f\x01\x0b\x1f", 6), "BREAK EOF"},
      {"bytes 128 to 255 are kept", "\x82t\xe9\xff\x80", "STRING \"\\x82t\\xE9\\xFF\\x80\" | BREAK EOF"},
      {"a dropped byte does not split a run", std::string("ab\0c\x7f", 5), "STRING \"abc\" | BREAK EOF"},
      {"runs end at tabs and line ends", "ab\tcd\r\nef\x0c",
       "STRING \"ab\" | SPECIAL 1 1 | STRING \"cd\" | BREAK PARA | STRING \"ef\" | SPECIAL 4 1 | BREAK EOF"},
      {"a dropped byte between CR and LF", std::string("\r\0\n", 3), "BREAK PARA | BREAK PARA | BREAK EOF"},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.bytes), c.log) << c.name;
}

TEST_F(RdAscTest, LongLinesAreCutAfter2049Characters) {
  std::string text(3000, 'x');
  text[5] = '\xe9';  // kept bytes count like any other character
  text[6] = '\x01';  // dropped bytes do not count
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Write(text), 4000), VWERR_OK);
  ASSERT_GT(d.ReadToEnd(), 0);
  // One run for each part of the line, across every refill of the stream buffer.
  std::vector<std::string> log = d.Rec().Log();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[1], "BREAK PARA");
  EXPECT_EQ(log.back(), "BREAK EOF");
  EXPECT_EQ(d.Rec().PlainText(), text.substr(0, 6) + text.substr(7, 2043) + "\n" + text.substr(2050));
}

// The text of bytes as the reader's rules give it, one byte at a time: text bytes, tabs and
// form feeds kept, line ends (a CR LF or LF CR pair as one) and the line limits as "\n".
std::string LinesOf(const std::string& bytes) {
  std::string out;
  int prev = 0, chars = 0, tabs = 0;
  for (unsigned char c : bytes) {
    int handled = c;
    bool ends = false;
    if (c >= 32 && c != 127) out += static_cast<char>(c), ++chars;
    else if (c == 9 || c == 12) out += static_cast<char>(c), ++chars, tabs += c == 9;
    else if (c == 10 || c == 13) {
      if (prev == (c == 10 ? 13 : 10)) handled = 0;
      else ends = true;
    }
    if (chars > 2048 || tabs > 10) ends = true;
    if (ends) out += '\n', chars = tabs = 0;
    prev = handled;
  }
  return out;
}

// Bytes of every kind at every place in the stream buffer and in the blocks the reader scans:
// the text is that of the bytes one by one, and a line's text between two calls of their own
// goes in one run, wherever the buffer was refilled.
TEST_F(RdAscTest, RunsHoldTheTextOfEveryByte) {
  std::mt19937 rng(9);
  for (int round = 0; round < 20; ++round) {
    std::string bytes;
    for (int n = 3000 + rng() % 6000; n > 0; --n) {
      int k = rng() % 100;
      int control = rng() % 33;  // 0 to 31, or 127
      bytes += static_cast<char>(k < 2 ? "\r\n\t"[rng() % 3] : k < 4 ? (control < 32 ? control : 127)
                                 : k < 10 ? 128 + rng() % 128 : 32 + rng() % 95);
    }
    if (round % 4 == 0) bytes += std::string(5000, 'q');  // past the line limit
    SCOPED_TRACE(round);
    ReaderDriver d(VWGETRTNS);
    ASSERT_EQ(d.Open(Write(bytes), 4000), VWERR_OK);
    ASSERT_GT(d.ReadToEnd(), 0);
    EXPECT_EQ(d.Rec().PlainText(), LinesOf(bytes));
    std::vector<std::string> log = d.Rec().Log();
    for (size_t i = 1; i < log.size(); ++i)
      ASSERT_FALSE(log[i].rfind("STRING", 0) == 0 && log[i - 1].rfind("STRING", 0) == 0) << "call " << i;
  }
}

TEST_F(RdAscTest, ALineHoldsAtMostElevenTabs) {
  EXPECT_EQ(Read(std::string(11, '\t') + "a"),
            "SPECIAL 1 1 | SPECIAL 1 1 | SPECIAL 1 1 | SPECIAL 1 1 | SPECIAL 1 1 | SPECIAL 1 1 | "
            "SPECIAL 1 1 | SPECIAL 1 1 | SPECIAL 1 1 | SPECIAL 1 1 | SPECIAL 1 1 | BREAK PARA | "
            "STRING \"a\" | BREAK EOF");
}

TEST_F(RdAscTest, OpenAcceptsEveryFileAndDescribesIt) {
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Write("\x89PNG not text at all"), 4000), VWERR_OK);
  EXPECT_EQ(d.OpenInfo().kind, 0);
  EXPECT_EQ(d.OpenInfo().charset, VWCHARSET_PC);
  EXPECT_STREQ(d.OpenInfo().name, "ASCII or Other");
  EXPECT_EQ(d.InfoWord(VWINFO_SAVESIZE), 6);
  EXPECT_EQ(d.InfoWord(VWINFO_IDCOUNT), 1);
  EXPECT_EQ(d.InfoWord(VWINFO_IDS), 4000);
  EXPECT_EQ(d.InfoWord(VWINFO_SECTIONSIZE), 0);
  EXPECT_EQ(d.Rtns().VWGETSECTIONDATA, nullptr);
  d.Section();
  EXPECT_EQ(d.Rec().Joined(), "SECTIONTYPE 0");
}

TEST_F(RdAscTest, CrLfSplitAcrossTwoReadsIsOneLineEnd) {
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Write("ab\r\ncd"), 4000), VWERR_OK);
  d.Rec().StopAtBreak(1);
  d.Read();
  EXPECT_EQ(d.Rec().Joined(" | "), "STRING \"ab\" | BREAK PARA");
  // The chunk ends between CR and LF: the spot carries the CR.
  std::vector<uint8_t> spot = d.SaveSpot();
  d.Rec().Clear();
  d.Read();
  EXPECT_EQ(d.Rec().Joined(" | "), "STRING \"cd\" | BREAK EOF");
  // A rebuild from that spot, on a new handle, swallows the LF just the same.
  ASSERT_TRUE(d.Reopen());
  d.RestoreSpot(spot);
  d.Rec().Clear();
  d.Read();
  EXPECT_EQ(d.Rec().Joined(" | "), "STRING \"cd\" | BREAK EOF");
}

TEST_F(RdAscTest, CrLfSplitAcrossTheStreamBuffer) {
  std::string text(511, 'a');
  text += "\r\nb";  // CR is the last byte of the first 512-byte buffer
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Write(text), 4000), VWERR_OK);
  ASSERT_GT(d.ReadToEnd(), 0);
  EXPECT_EQ(d.Rec().PlainText(), std::string(511, 'a') + "\nb");
}

TEST_F(RdAscTest, EveryPassRebuildsTheSameFromItsSpot) {
  ByteBuilder b;
  for (int line = 0; line < 300; ++line) {
    b.Str("line ").Str(std::to_string(line)).U8(line % 3 ? '\t' : '\xe4');
    const char* ends[] = {"\r\n", "\n", "\r", "\n\r", "\r\r"};
    b.Str(ends[line % 5]);
  }
  b.Repeat('z', 2500);
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(b.WriteFile(dir_.path(), "MIX.TXT"), 4000), VWERR_OK);
  d.Section();
  std::vector<ReaderPass> passes = d.ReadPasses(7);
  ASSERT_GT(passes.size(), 40u);
  ASSERT_TRUE(d.Rec().SawEnd());
  ASSERT_TRUE(d.Reopen());
  for (size_t i = passes.size(); i-- > 0;) {
    ReaderPass again = d.Replay(passes[i]);
    ASSERT_EQ(again.calls.size(), passes[i].calls.size()) << "pass " << i;
    for (size_t k = 0; k < again.calls.size(); ++k) {
      ASSERT_EQ(again.calls[k].text, passes[i].calls[k].text) << "pass " << i << " call " << k;
    }
  }
}

// Any file may be shown as text: real documents, binary parts and all, read and rebuild alike.
TEST_F(RdAscTest, RealDocumentsRebuildFromEverySpot) {
  int tried = 0;
  for (const char* name : {"testRTF.rtf", "testWindowsWrite.wri", "testWordPerfect_51_52.doc"}) {
    std::string path = std::string(PLX_SAMPLES_DIR) + "/" + name;
    if (!std::filesystem::exists(path)) continue;
    ++tried;
    ReaderDriver d(VWGETRTNS);
    ASSERT_EQ(d.Open(path, 4000), VWERR_OK) << name;
    std::vector<ReaderPass> passes = d.ReadPasses(3);
    ASSERT_TRUE(d.Rec().SawEnd()) << name;
    for (size_t i = passes.size(); i-- > 0;) {
      ReaderPass again = d.Replay(passes[i]);
      ASSERT_EQ(again.calls.size(), passes[i].calls.size()) << name << " pass " << i;
      for (size_t k = 0; k < again.calls.size(); ++k) {
        ASSERT_EQ(again.calls[k].text, passes[i].calls[k].text) << name << " pass " << i;
      }
    }
  }
  if (!tried) GTEST_SKIP() << "no samples";
}

TEST_F(RdAscTest, ReturnsAtTheEndWhateverTheBreakAnswers) {
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Write("a\nb"), 4000), VWERR_OK);
  d.Rec().SetBreakPolicy([](int16_t) { return int16_t(0); });
  ASSERT_TRUE(d.Read());
  EXPECT_EQ(d.Rec().Joined(" | "), "STRING \"a\" | BREAK PARA | STRING \"b\" | BREAK EOF");
}

TEST_F(RdAscTest, LoadedAsAModuleByOrdinal80) {
  HINSTANCE module = 0;
  VWGETRTNSPROC getRtns = LoadReaderModule(PLX_BIN_DIR "/RDASC.DLL", &module);
  ASSERT_NE(getRtns, nullptr);
  {
    ReaderDriver d(getRtns);
    ASSERT_EQ(d.Open(Write("one\r\ntwo\xe9"), 4000), VWERR_OK);
    EXPECT_STREQ(d.OpenInfo().name, "ASCII or Other");
    d.Section();
    ASSERT_GT(d.ReadToEnd(), 0);
    EXPECT_EQ(d.Rec().Joined(" | "),
              "SECTIONTYPE 0 | STRING \"one\" | BREAK PARA | STRING \"two\\xE9\" | BREAK EOF");
  }
  FreeLibrary(module);
}

}  // namespace
