// The subcommands of plxview. Each is one entry of the command table (main.cpp): its name, the
// synopsis and summary shown by the usage text, and the routine that runs it.
#pragma once

struct PlxCommand {
  const char* name;
  const char* synopsis;  // arguments after the name
  const char* summary;
  // argv[0] is the subcommand's name. Answers the exit status.
  int (*run)(int argc, char** argv);
};

// Exit statuses, one scheme for every subcommand (the usage text lists them). A run over several
// files exits with the worst status of its files.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 1;        // a bad command line
inline constexpr int kExitCannotOpen = 2;   // a file could not be opened, or an output written
inline constexpr int kExitViewFailed = 3;   // the view could not show the file (its status text)
inline constexpr int kExitNotFound = 4;     // find: the text is not in the document
inline constexpr int kExitCut = 5;          // the view cut the file: the output holds what it shows
inline constexpr int kExitSignalBase = 128;  // + the signal that stopped the run (130 for Ctrl-C)

int RunId(int argc, char** argv);
int RunInfo(int argc, char** argv);
int RunPng(int argc, char** argv);
int RunText(int argc, char** argv);
int RunRtf(int argc, char** argv);
int RunPdf(int argc, char** argv);
int RunCopy(int argc, char** argv);
int RunFind(int argc, char** argv);
int RunOptions(int argc, char** argv);
int RunReaders(int argc, char** argv);
