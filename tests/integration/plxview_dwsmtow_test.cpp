// plxview over generated DisplayWrite, SmartWare II and OfficeWriter documents: identified,
// shown as text, saved as RTF that the RTF reader reads back to the same words, found and
// painted.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dcabuilder.h"
#include "owbuilder.h"
#include "plxview_run.h"
#include "smtbuilder.h"
#include "tempfiles.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> w;
  std::istringstream in(text);
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

struct Doc {
  const char* name;
  std::string path;
  const char* id;
  const char* text;
};

TEST(PlxviewDwSmtOw, TextRtfFindAndPng) {
  ScopedTempDir dir;
  // "Hello world" (bold world) and "Second line" in EBCDIC.
  std::string dca = "\xC8\x85\x93\x93\x96\x40" + DcaDoc::Control(0xD1, 0x8A) + "\xA6\x96\x99\x93\x84" +
                    DcaDoc::Control(0xD1, 0x8E) + "\x06\xE2\x85\x83\x96\x95\x84\x40\x93\x89\x95\x85\x06";
  std::string fields = DcaDoc().Field(0xE6, 1, DcaDoc::DwRecord(1440, 10800)).Text(dca).End().Bytes().String();
  SmtDoc smt;
  smt.Font(11, 120, 0, "Courier").Font(12, 120, 0x0400, "Bold");
  // 0xE4 is SmartWare's word space; a byte 0x20 is a hard space, which plain text leaves out.
  smt.Body("Hello\xE4" + SmtDoc::FontChange(1) + "world" + SmtDoc::FontChange(0) + SmtDoc::Z() + "Second\xE4line" + SmtDoc::Z() + "\xEE");
  OwFile ow;  // the page header is the header sub-document, not body text
  ow.Header("Page header\x11").Footer("Footer\x11").Body(OwFile::Format('1', {10}, 60) + "Hello \x13world\x13\x11Second line\x11");
  const Doc docs[] = {
      {"DisplayWrite 3", DwFile(fields, 3).Pieces({40}).WriteFile(dir.path(), "DOC3.DW"), ": 1009 ", "Hello world\r\nSecond line\r\n"},
      {"DisplayWrite 4", DwFile(fields, 4).WriteFile(dir.path(), "DOC4.DW"), ": 1036 ", "Hello world\r\nSecond line\r\n"},
      {"DisplayWrite 5", DwFile(fields, 5).PerIndex(1).Pieces({7, 9}).WriteFile(dir.path(), "DOC5.DW"), ": 1053 ",
       "Hello world\r\nSecond line\r\n"},
      {"SmartWare II", smt.WriteFile(dir.path(), "DOC.SMT"), ": 1010 ", "Hello world\r\nSecond line\r\n"},
      {"OfficeWriter", ow.WriteFile(dir.path(), "DOC.OW"), ": 1051 ", "Hello world\r\nSecond line\r\n"},
  };
  for (const Doc& d : docs) {
    EXPECT_NE(RunPlxview("id " + d.path).out.find(d.id), std::string::npos) << d.name;
    PlxviewRun text = RunPlxview("text " + d.path);
    EXPECT_EQ(text.status, 0) << d.name;
    EXPECT_EQ(text.out, HostText(d.text)) << d.name;
    std::string rtf = dir.File(std::string(d.name).substr(0, 2) + std::to_string(&d - docs) + ".rtf");
    ASSERT_EQ(RunPlxview("rtf " + d.path + " -o " + rtf + " 2>/dev/null").status, 0) << d.name;
    EXPECT_NE(RunShell("cat " + rtf).out.find("\\b"), std::string::npos) << d.name;
    EXPECT_EQ(Words(RunPlxview("text " + rtf).out), Words(d.text)) << d.name;
    EXPECT_EQ(RunPlxview("find " + d.path + " line").out, "2:8: Second line\n") << d.name;
    std::string png = rtf + ".png";
    ASSERT_EQ(RunPlxview("png " + d.path + " -o " + png + " 2>/dev/null").status, 0) << d.name;
    EXPECT_GT(fs::file_size(png), 500u) << d.name;
  }
}

}  // namespace
