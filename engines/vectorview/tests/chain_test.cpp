// Items given by a reader come out of the chunker's vector chunks as they went in.
#include <gtest/gtest.h>

#include <string>

#include "reader_host.h"
#include "script_reader.h"
#include "tempfiles.h"
#include "vector_builder.h"
#include "vector_dump.h"

namespace {

// Sends one item list along two routes and compares the results: as script text through the reader
// into a chunk, and directly as the builder's bytes. ReadAll must run before the chunk is dumped.
TEST(VectorChain, ScriptItemsDumpFromTheChunk) {
  const auto items = VectorItems()
                         .Record(SOVA_PEN, LOGPEN{PS_SOLID, {3, 0}, RGB(0, 128, 0)})
                         .Counted(SOVO_BEGINGROUP, SOVBEGINGROUP{12, {0, 0, 500, 400}, 0}, std::vector<SOVTRANSFORM>{})
                         .Record(SOVO_RECTANGLE, SOVRECT{10, 10, 200, 100})
                         .Record(SOVO_ELLIPSE, SOVRECT{50, 50, 450, 350})
                         .Record(SOVO_TEXT, SOVTEXT{{20, 380}, 0, 5}, "Label")
                         .Empty(SOVO_ENDGROUP)
                         .End();
  // Declared before the host, so it is destroyed after the reader that uses its file.
  ScopedTempDir dir;
  ScriptWriter w;
  w.Line("type 6\nvheader 0 0 500 400 100 100 0 16777215\n" + items.Script() + "vgroup\neof");
  ReaderHost host(ScriptReaderModule(), w.WriteTo(dir.path()), SCRIPT_FORMAT_ID);
  ASSERT_TRUE(host.ok());
  host.ReadAll();
  // The pen's green of 128 is the second byte of a COLORREF, hence 0x00008000.
  EXPECT_EQ(DumpVectorItems(host.Chunk(0, 0)),
            "SOVA_PEN 0 3,0 0x00008000\n"
            "SOVO_BEGINGROUP 12 0,0,500,400 0\n"
            "SOVO_RECTANGLE 10,10,200,100\n"
            "SOVO_ELLIPSE 50,50,450,350\n"
            "SOVO_TEXT 20,380 0 \"Label\"\n"
            "SOVO_ENDGROUP\n"
            "END\n");
  // Also ties the literal text above to the builder's own bytes.
  EXPECT_EQ(DumpVectorItems(host.Chunk(0, 0)), DumpVectorItems(items.bytes()));
}

}  // namespace
