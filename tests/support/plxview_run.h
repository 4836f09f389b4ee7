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
  EXPECT_EQ(text.out, lines);
  EXPECT_EQ(RunPlxview("rtf " + path + " -o " + rtfPath).status, 0);
  EXPECT_NE(RunShell("cat " + rtfPath).out.find("\\b bold"), std::string::npos);
  EXPECT_EQ(RunPlxview("find " + path + " " + word).out, found);
}
