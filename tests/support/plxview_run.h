// plxview run as a user runs it, through the shell: its exit status and its standard output.
//
//   PlxviewRun r = RunPlxview("text doc.txt 2>/dev/null");
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

struct PlxviewRun {
  int status;       // the exit status, -1 when it did not exit
  std::string out;  // standard output (and whatever args redirect into it)
};

// A shell command line: its standard output and exit status.
inline PlxviewRun RunShell(const std::string& cmd) {
  PlxviewRun r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// What `plxview text` writes for a document whose clipboard text (CF_TEXT, Windows ANSI with
// CR LF line ends, as `--encoding ansi` gives it) is ansi: UTF-8 with LF line ends and a final
// line end.
inline std::string HostText(const std::string& ansi) {
  static const unsigned short k80[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::string out;
  for (size_t i = 0; i < ansi.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(ansi[i]);
    if (c == '\r' && i + 1 < ansi.size() && ansi[i + 1] == '\n') continue;
    const unsigned u = c >= 0x80 && c < 0xA0 ? k80[c - 0x80] : c;
    if (u < 0x80) {
      out += char(u);
    } else if (u < 0x800) {
      out += char(0xC0 | (u >> 6));
      out += char(0x80 | (u & 0x3F));
    } else {
      out += char(0xE0 | (u >> 12));
      out += char(0x80 | ((u >> 6) & 0x3F));
      out += char(0x80 | (u & 0x3F));
    }
  }
  if (!out.empty() && out.back() != '\n') out += '\n';
  return out;
}

// args: shell words after the program's name, redirections included.
inline PlxviewRun RunPlxview(const std::string& args) { return RunShell(std::string(PLX_BIN_DIR) + "/plxview " + args); }

// A small word-processor document through plxview: id names its format (idPart), text gives its
// lines, the RTF written to rtfPath carries the bold run, and finding word gives found.
inline void ExpectTextRtfAndFind(const std::string& path, const std::string& rtfPath, const std::string& idPart,
                                 const std::string& lines, const std::string& word, const std::string& found) {
  PlxviewRun id = RunPlxview("id " + path);
  EXPECT_NE(id.out.find(idPart), std::string::npos) << id.out;
  PlxviewRun text = RunPlxview("text " + path);
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.out, HostText(lines));
  // The clipboard's own bytes on request.
  EXPECT_EQ(RunPlxview("text --encoding ansi " + path).out, lines);
  EXPECT_EQ(RunPlxview("rtf " + path + " -o " + rtfPath).status, 0);
  EXPECT_NE(RunShell("cat " + rtfPath).out.find("\\b bold"), std::string::npos);
  EXPECT_EQ(RunPlxview("find " + path + " " + word).out, found);
}
