// plxview run as a user runs it, through the shell: its exit status and its standard output.
//
//   PlxviewRun r = RunPlxview("text doc.txt 2>/dev/null");
#pragma once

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
