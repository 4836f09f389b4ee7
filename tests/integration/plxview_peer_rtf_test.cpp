// plxview text of RTF written by another program: nothing of the text is lost.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "plxview_run.h"
#include "test_env.h"
#include "peers.h"

namespace {

// Lines of text, blank ones dropped.
std::string Lines(const std::string& text) {
  std::istringstream in(text);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) out += line + "\n";
  }
  return out;
}

TEST(PlxviewPeerRtf, PandocRtfKeepsEveryPunctuationMark) {
  PLX_REQUIRE_TOOLS("pandoc");
  if (!std::filesystem::exists(std::string(PLX_BIN_DIR) + "/rdrtf.so")) GTEST_SKIP() << "the RTF reader is not built";
  // Punctuation straight after words and formatting, and characters pandoc writes as \uN with
  // a fallback (the quotes), which the reader shows as the fallback.
  const std::string text =
      "Price: 5. Done; yes!\n"
      "A question? \"Quoted\" text, with (parens) & more: 1/2, a=b+c, 50% off.\n"
      "**Bold**: after; *italic*, then `code`. Last 'one'!\n";
  const std::string shown =
      "Price: 5. Done; yes!\n"
      "A question? \"Quoted\" text, with (parens) & more: 1/2, a=b+c, 50% off.\n"
      "Bold: after; italic, then code. Last 'one'!\n";
  ScopedTempDir dir;
  std::string md = dir.File("in.md"), rtf = dir.File("out.rtf");
  std::ofstream(md, std::ios::binary) << text;
  // One paragraph per line.
  std::string cmd = "pandoc -f markdown+hard_line_breaks -t rtf -s -o '" + rtf + "' '" + md + "' 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  PlxviewRun r = RunPlxview("text '" + rtf + "' 2>/dev/null");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(Lines(r.out), shown);
}

}  // namespace
