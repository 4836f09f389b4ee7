// plxview text of RTF written by another program: nothing of the text is lost.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> w;
  std::istringstream in(text);
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// LibreOffice writes a hard hyphen as U+2011; our text has the plain hyphen the view shows.
std::string HardHyphens(std::string text) {
  for (size_t at; (at = text.find("\u2011")) != std::string::npos;) text.replace(at, 3, "-");
  return text;
}

// Fonts of other character sets (Cyrillic, Polish), the words that name one character, hard
// spaces, hyphens and pages and a "\*" inside a group, as real files hold them: our text is UTF-8 and
// has LibreOffice's words.
const char kWorldRtf[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
    "{\\f1\\fswiss\\fcharset204 Arial;}{\\f2\\froman\\fcharset238 Times New Roman;}"
    "{\\f3\\froman\\fcharset161 Times New Roman;}}\r\n"
    "\\pard\\f0\\fs24 d\\rquote indexation \\ldblquote caf\\'e9\\rdblquote\\endash na\\'efve\\emdash "
    "\\bullet  \\lquote x\\rquote \\'dcbersicht\\par\r\n"
    "{\\f1 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2 \\'ec\\'e8\\'f0}\\par\r\n"
    "{\\f2 Za\\'bf\\'f3\\'b3\\'e6 g\\'ea\\'9cl\\'b9 ja\\'9f\\'f1}\\par\r\n"
    "{\\f3 \\'e1\\'e2\\'e3}\\par\r\n"
    "{\\loch\\f0\\*\\cs7 The quick brown fox}{\\*\\bkmkstart gone} jumps\\par\r\n"
    "Mr.\\~Smith test1\\_2\\page end\\par\r\n}";

TEST(PlxviewPeerRtf, CharacterSetsAndSpecialWordsAsLibreOfficeReadsThem) {
  if (!std::filesystem::exists(std::string(PLX_BIN_DIR) + "/rdrtf.so")) GTEST_SKIP() << "the RTF reader is not built";
  PLX_REQUIRE_TOOLS("iconv");
  if (OfficeCommand().empty()) PLX_REQUIRE_TOOLS("soffice");
  ScopedTempDir dir;
  const std::string rtf = dir.File("world.rtf");
  std::ofstream(rtf, std::ios::binary) << kWorldRtf;
  PlxviewRun r = RunPlxview("text '" + rtf + "' -o '" + dir.File("ours.txt") + "' 2>/dev/null");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(RunShell("iconv -f utf-8 -t utf-8 '" + dir.File("ours.txt") + "' >/dev/null 2>&1").status, 0);
  const std::string ours = ReadTextFile(dir.File("ours.txt"));
  EXPECT_NE(ours.find("d\u2019indexation \u201Ccaf\u00E9\u201D\u2013na\u00EFve\u2014\u2022"), std::string::npos) << ours;
  EXPECT_NE(ours.find("\u041F\u0440\u0438\u0432\u0435\u0442 \u043C\u0438\u0440\n"), std::string::npos) << ours;
  EXPECT_NE(ours.find("Za\u017C\u00F3\u0142\u0107 g\u0119\u015Bl\u0105 ja\u017A\u0144\n"), std::string::npos) << ours;
  EXPECT_NE(ours.find("\u03B1\u03B2\u03B3\n"), std::string::npos) << ours;
  EXPECT_NE(ours.find("The quick brown fox jumps\n"), std::string::npos) << ours;
  // A page break inside a paragraph ends its line: the words on its two sides stay apart.
  EXPECT_NE(ours.find("Mr.\u00A0Smith test1-2\nend\n"), std::string::npos) << ours;
  const std::string theirs = HardHyphens(ReadTextFile(SofficeConvert(rtf, "txt:Text (encoded):UTF8", dir.File("lo"))));
  ASSERT_FALSE(Words(theirs).empty()) << "LibreOffice wrote nothing";
  EXPECT_EQ(Words(ours), Words(theirs)) << ours << "\n---\n" << theirs;
  // Found by a word typed in UTF-8, and the line printed in UTF-8.
  PlxviewRun f = RunPlxview("find '" + rtf + "' '\u00DCbersicht' 2>/dev/null");
  EXPECT_EQ(f.status, 0);
  // Its column counts characters, not bytes.
  const std::string before = ours.substr(0, ours.find("\u00DC"));
  const size_t column = 1 + size_t(std::count_if(before.begin(), before.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  EXPECT_EQ(f.out, "1:" + std::to_string(column) + ": " + ours.substr(0, ours.find('\n')) + "\n");
  PlxviewRun cyr = RunPlxview("find '" + rtf + "' '\u043C\u0438\u0440' 2>/dev/null");
  EXPECT_EQ(cyr.status, 0);
  EXPECT_EQ(cyr.out, "2:8: \u041F\u0440\u0438\u0432\u0435\u0442 \u043C\u0438\u0440\n");
}

// Saved as RTF, the document keeps its fonts' character sets and its hard page, and reads back
// as written.
TEST(PlxviewPeerRtf, SavedRtfReadsBackAsWritten) {
  if (!std::filesystem::exists(std::string(PLX_BIN_DIR) + "/rdrtf.so")) GTEST_SKIP() << "the RTF reader is not built";
  if (OfficeCommand().empty()) PLX_REQUIRE_TOOLS("soffice");
  ScopedTempDir dir;
  const std::string rtf = dir.File("world.rtf"), saved = dir.File("saved.rtf");
  std::string doc = kWorldRtf;
  doc.insert(doc.rfind("Mr."), "\\page ");
  std::ofstream(rtf, std::ios::binary) << doc;
  ASSERT_EQ(RunPlxview("rtf '" + rtf + "' -o '" + saved + "' 2>/dev/null").status, 0);
  const std::string back = ReadTextFile(saved);
  EXPECT_NE(back.find("\\fcharset204"), std::string::npos);
  EXPECT_NE(back.find("\\fcharset238"), std::string::npos);
  EXPECT_NE(back.find("\\page"), std::string::npos);
  EXPECT_EQ(RunPlxview("text '" + saved + "' 2>/dev/null").out, RunPlxview("text '" + rtf + "' 2>/dev/null").out);
  const std::string theirs = HardHyphens(ReadTextFile(SofficeConvert(saved, "txt:Text (encoded):UTF8", dir.File("lo"))));
  EXPECT_EQ(Words(RunPlxview("text '" + rtf + "' 2>/dev/null").out), Words(theirs));
}

}  // namespace
