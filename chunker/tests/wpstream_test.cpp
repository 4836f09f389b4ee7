// The word-processing token stream as the chunker writes it.
#include <cstring>

#include "chunk_builder.h"
#include "fixture.h"

namespace {

TEST(WpStream, OneShortParagraph) {
  ScriptDoc doc("type 0\ntext Hi\npara\neof");
  ASSERT_TRUE(doc->ok());
  doc->ReadAll();
  std::vector<BYTE> want = ChunkBuilder().Opening().Text("Hi").Para().Eof().End().bytes();
  EXPECT_EQ(doc->Chunk(0, 0), want) << DumpWpChunk(doc->Chunk(0, 0));
  CHCHUNKENTRY e = doc->Entry(0, 0);
  EXPECT_EQ(e.u.wp.bytes, 204 + 2 + 6);
  EXPECT_EQ(e.u.wp.startCount, 0);
  EXPECT_EQ(e.u.wp.endCount, 4);  // H, i, the paragraph break, the end of input
  CHSECTIONINFO s = doc->Section(0);
  EXPECT_TRUE(s.flags & CHSF_COMPLETE);
  EXPECT_STREQ(s.name, "Document 1");
}

}  // namespace
