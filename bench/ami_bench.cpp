// Ami Pro reading speed: a document of a few MB whose header holds 40 styles and whose
// paragraphs name styles, some of them found nowhere, read from open to the end of input
// through the reader's entry points, its content routines doing nothing but count.
// bench/ami_vs_cat.sh times two sizes of it beside cat, per MB.
//
//   bench_ami                   the Google Benchmark run
//   bench_ami --write PATH [N]  writes the document (N paragraphs, default 40000) and exits
//   bench_ami --read PATH       reads one file once and prints the characters it gave
#include <fstream>
#include <string>

#include <fileid.h>

#include "amibuilder.h"
#include "reader_bench.h"

namespace {

void WriteDocument(const std::string& path, int paragraphs) {
  AmiBuilder b;
  b.Style("Body Text");
  for (int i = 0; i < 39; i++) b.Style("Style " + std::to_string(i), {.face = "Face" + std::to_string(i)});
  b.Layout("Standard", 1416, 10488, {{1, 720}, {1, 1440}});
  for (int i = 0; i < paragraphs; i++) {
    // Named styles, and names no header holds.
    if (i % 3 == 0) b.Text("@Style " + std::to_string(i % 39) + "@");
    else if (i % 3 == 1) b.Text("@Missing " + std::to_string(i % 25) + "@");
    b.Text("Paragraph " + std::to_string(i) + " with <+!>bold<-!> words and a\r\nline end inside it.\r\n\r\n");
  }
  std::ofstream(path, std::ios::binary) << b.Bytes();
}

}  // namespace

int main(int argc, char** argv) {
  return ReaderBenchMain(argc, argv, "BM_ReadAmiPro", FIID_AMIPRO, "LONG.SAM", 40000, WriteDocument);
}
