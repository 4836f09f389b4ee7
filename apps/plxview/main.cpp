// plxview: the command-line host of the viewer.
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "files.h"
#include "signals.h"

namespace {

// Both the usage text and the dispatch in main walk this table, so an entry added here is listed
// and can be run without further changes. Entries are printed in this order. A synopsis may hold
// its own line breaks, as that of options does, and must then carry the indentation of its later
// lines itself.
const PlxCommand kCommands[] = {
    {"id", "FILE...", "format id and name of each file", RunId},
    {"info", "[FILE...] [--hex]", "status, sections, engine, reader", RunInfo},
    {"png", "[FILE...] -o OUT|DIR [--size WxH] [--scroll N] [--section N] [--first-screen] [--hex] [--mode M]",
     "what the view shows, as a PNG", RunPng},
    {"text", "FILE... [-o OUT|DIR] [--section N] [--encoding utf-8|ansi]", "the document as plain text (UTF-8)", RunText},
    {"rtf", "FILE... -o OUT|DIR [--section N]", "the document saved as RTF", RunRtf},
    {"pdf", "FILE... -o OUT|DIR [--margins T,B,L,R] [--header on|off] [--font F,S] [--paper letter|a4] [--landscape] [--printer NAME]",
     "the document printed to PDF, the print options given for this run only", RunPdf},
    {"copy", "FILE -o DIR [--section N] [--encoding utf-8|ansi]", "every clipboard format of the document, one file each", RunCopy},
    {"find", "FILE TEXT [-i] [--section N] [--encoding utf-8|ansi]", "the places where TEXT is found, as line:column", RunFind},
    {"options",
     "[--unknown|--font|--print-font|--header|--margins|--clip-formats|--clip-contents|--clip-font|--mode VALUE]...\n"
     "                  [--sheet-grid|--sheet-print-grid|--sheet-headings|--sheet-clip-formats|--sheet-rtf-layout|\n"
     "                   --sheet-ami-layout|--sheet-clip-font|--bitmap-aspect|--bitmap-border|--bitmap-clip-formats|\n"
     "                   --bitmap-dither|--vector-aspect|--vector-border|--vector-clip-formats VALUE]...",
     "the view's and the engines' saved options, set through their dialogs", RunOptions},
    {"readers", "[--rebuild]", "the installed readers as the information dialog shows them", RunReaders},
};

// The caller picks the stream: standard output when help was asked for, standard error when the
// command line was wrong, so that piped output never receives an error's usage text.
void PrintUsage(FILE* out) {
  std::fprintf(out, "usage: plxview COMMAND ARGS...\n\ncommands:\n");
  for (const PlxCommand& c : kCommands) {
    char line[512];
    // Name and synopsis are joined first because their combined length decides the layout. "info
    // [FILE...] [--hex]" is 22 characters and stays on one line, padded to 24. Either way the
    // summary starts after 35 characters: 10 + 24 + 1 on a shared line, 2 + 32 + 1 on its own.
    // Text beyond 511 characters is cut.
    std::snprintf(line, sizeof line, "%s %s", c.name, c.synopsis);
    // A long synopsis gets its own line, its summary the next one.
    if (std::strlen(line) > 24)
      std::fprintf(out, "  plxview %s\n  %-32s %s\n", line, "", c.summary);
    else
      std::fprintf(out, "  plxview %-24s %s\n", line, c.summary);
  }
  // This string is the format itself, so a literal percent sign in it must be doubled. The status
  // numbers are also a ranking: PlxWorse keeps the larger, so files ending in 2 and 5 give 5.
  std::fprintf(out,
               "\nWith several FILEs, -o names a directory: one output each, named for its input\n"
               "(report.doc -> DIR/report.doc.txt); a file that fails is reported and the rest go on.\n"
               "An output is written whole or not at all, and never over an input. '-o -' is standard\n"
               "output; '-' as FILE is standard input when it is a regular file ('< FILE').\n"
               "\nexit status (of a run of several files: the worst of them):\n"
               "  0  success\n"
               "  1  usage: a bad command line\n"
               "  2  a file could not be opened (missing, not a regular file, a file name over the\n"
               "     view's 144 bytes) or an output could not be written (the cause is printed)\n"
               "  3  the view could not show the file, or has nothing of what was asked (no text in a\n"
               "     picture, no such section, nothing to print or copy): its own text, else the reason\n"
               "  4  find: the text was not found\n"
               "  5  output cut: the file is larger than the view shows whole; the output holds what it\n"
               "     shows (text up to its last whole line)\n"
               "  128+N  stopped by signal N: 130 Ctrl-C (SIGINT), 143 SIGTERM, 129 SIGHUP, 131 SIGQUIT,\n"
               "     141 (quietly) standard output's reader gone; no partial output is left\n");
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before any command can create an output, because the signal handler keeps hold of the
  // temporary files to be removed.
  PlxHandleSignals();
  PlxStartDir();  // the paths given are named from here, wherever the run works later
  if (argc < 2) {
    PrintUsage(stderr);
    return kExitUsage;
  }
  if (!std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "help")) {
    PrintUsage(stdout);
    return kExitOk;
  }
  // The command receives its own name as argv[0]. For "plxview id a.doc", argc 3 becomes 2 and
  // argv[1] is "a.doc", which is why RunId loops from 1.
  for (const PlxCommand& c : kCommands)
    if (!std::strcmp(argv[1], c.name)) return c.run(argc - 1, argv + 1);
  std::fprintf(stderr, "plxview: unknown command '%s'\n\n", argv[1]);
  PrintUsage(stderr);
  return kExitUsage;
}
