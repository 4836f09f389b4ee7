// The word-processing token stream as the chunker writes it.
#include <cstring>

#include "chunk_builder.h"
#include "fixture.h"

namespace {

std::string Repeat(char c, size_t n) { return std::string(n, c); }

TEST(ChunkerStream, OneShortParagraph) {
  ScriptDoc doc("type 0\ntext Hi\npara\neof");
  ASSERT_TRUE(doc->ok());
  doc->ReadAll();
  std::vector<BYTE> want = ChunkBuilder().Opening().Text("Hi").Para().Eof().End().bytes();
  EXPECT_EQ(doc->Chunk(0, 0), want) << DumpWpChunk(doc->Chunk(0, 0));
  CHCHUNKENTRY e = doc->Entry(0, 0);
  // 204 bytes of opening token, 2 letters and 6 bytes for the tokens after them.
  EXPECT_EQ(e.u.wp.bytes, 204 + 2 + 6);
  EXPECT_EQ(e.u.wp.startCount, 0);
  EXPECT_EQ(e.u.wp.endCount, 4);  // H, i, the paragraph break, the end of input
  EXPECT_TRUE(e.flags & CHCF_COMPLETE);
  CHSECTIONINFO s = doc->Section(0);
  EXPECT_TRUE(s.flags & CHSF_COMPLETE);
  EXPECT_EQ(s.lastChunk, 0);
  EXPECT_EQ(s.completeChunks, 1);
  EXPECT_STREQ(s.name, "Document 1");
}

TEST(ChunkerStream, ASectionWithNothingInItStaysEmpty) {
  ScriptDoc empty("type 0\neof");
  empty->ReadAll();
  CHSECTIONINFO s = empty->Section(0);
  EXPECT_TRUE(s.flags & CHSF_COMPLETE);
  // Complete and yet empty: the opening and end tokens in its chunk are not content. In the next
  // script a single space is enough to keep CHSF_EMPTY off.
  EXPECT_TRUE(s.flags & CHSF_EMPTY);
  EXPECT_EQ(s.lastChunk, 0);
  EXPECT_EQ(s.completeChunks, 1);
  EXPECT_EQ(empty->Chunk(0, 0), ChunkBuilder().Opening().Eof().End().bytes());
  ScriptDoc one("type 0\nchar 32\neof");
  one->ReadAll();
  EXPECT_FALSE(one->Section(0).flags & CHSF_EMPTY);
  // A section closed by the next one, not by the end of input, is judged the same way.
  ScriptDoc two("type 0\nsection\ntype 0\ntext a\neof");
  two->ReadAll();
  EXPECT_TRUE(two->Section(0).flags & CHSF_EMPTY);
  EXPECT_FALSE(two->Section(1).flags & CHSF_EMPTY);
}

TEST(ChunkerStream, TwentyFiveTabStopsGrowTheOpeningToken) {
  std::string script = "type 0\ntabs\n";
  for (int i = 1; i <= 25; i++) script += "tab 1 0 0 " + std::to_string(i * 100) + "\n";
  script += "endtabs\ntext x\npara\neof";
  ScriptDoc doc(script);
  doc->ReadAll();
  std::vector<CHTABSTOP> stops;
  for (int i = 1; i <= 25; i++) stops.push_back(CHTABSTOP{1, 0, 0, i * 100});
  // Tabs takes the place of Opening: the stops are part of the opening token, which grows from 204
  // to 254 bytes.
  std::vector<BYTE> want = ChunkBuilder().Tabs(stops).Text("x").Para().Eof().End().bytes();
  EXPECT_EQ(doc->Chunk(0, 0), want) << DumpWpChunk(doc->Chunk(0, 0));
  EXPECT_EQ(ChunkBuilder().Tabs(stops).size(), 254u);
}

TEST(ChunkerStream, PropertiesGoToTheParagraphStartAndUpdateInPlace) {
  ScriptDoc doc(
      "type 0\ntext ab\nalign 3\ntext cd\nalign 2\nindents 10 20 30\nmargins 1 2\npara\n"
      "text e\nspacing 1 240 0 0\npara\neof");
  doc->ReadAll();
  // align 3 comes after ab but applies to the whole paragraph, so its token goes in front of the
  // text already written. align 2 then overwrites that token instead of adding a second, and ab
  // and cd stay one run. The second paragraph's spacing goes behind the first break, not to the
  // chunk's start.
  std::vector<BYTE> want = ChunkBuilder()
                               .Opening()
                               .Align(2)
                               .Indents(10, 20, 30)
                               .Margins(1, 2)
                               .Text("abcd")
                               .Para()
                               .Spacing(1, 240, 0, 0)
                               .Text("e")
                               .Para()
                               .Eof()
                               .End()
                               .bytes();
  EXPECT_EQ(doc->Chunk(0, 0), want) << DumpWpChunk(doc->Chunk(0, 0));
}

TEST(ChunkerStream, ChunkFullInThirdParagraphCutsAfterTheSecond) {
  std::string p1 = Repeat('a', 2000), p2 = Repeat('b', 1500), p3 = Repeat('c', 1000);
  // The opening and the first two paragraphs take over 3,700 bytes, so the third's 1,000 letters
  // do not fit in 4,096. The third is left out of chunk 0 as a whole and becomes the start of
  // chunk 1.
  ScriptDoc doc("type 0\ntext " + p1 + "\npara\ntext " + p2 + "\npara\ntext " + p3 + "\npara\neof");
  doc->ReadAll();
  EXPECT_EQ(doc->Section(0).lastChunk, 1);
  EXPECT_EQ(doc->Chunk(0, 0), ChunkBuilder().Opening().Text(p1).Para().Text(p2).Para().End().bytes());
  EXPECT_EQ(doc->Chunk(0, 1), ChunkBuilder().Opening().Text(p3).Para().Eof().End().bytes());
  CHCHUNKENTRY e0 = doc->Entry(0, 0), e1 = doc->Entry(0, 1);
  // 2,000 + 1 + 1,500 + 1: a paragraph break counts as one. The next chunk takes the number over
  // without a gap.
  EXPECT_EQ(e0.u.wp.endCount, 3502);
  EXPECT_EQ(e1.u.wp.startCount, 3502);
  EXPECT_EQ(e1.u.wp.paraStartCount, 3502);
  EXPECT_FALSE(e1.flags2 & CHCF_CONTINUED);
}

TEST(ChunkerStream, LongParagraphGoesOnInContinuedChunks) {
  std::string text;
  // The cycling alphabet makes a letter lost or repeated at a cut show up in the comparison.
  for (int i = 0; i < 10000; i++) text += static_cast<char>('a' + i % 26);
  ScriptDoc doc("type 0\ntext " + text + "\npara\neof");
  doc->ReadAll();
  ASSERT_EQ(doc->Section(0).lastChunk, 2);
  std::vector<BYTE> c0 = doc->Chunk(0, 0), c1 = doc->Chunk(0, 1), c2 = doc->Chunk(0, 2);
  // Only the first chunk carries an opening token; the continued chunks give all of CH_CHUNKLIMIT
  // to the stream.
  size_t first = CH_CHUNKLIMIT - CH_OPENINGTOKENSIZE;
  EXPECT_EQ(c0, ChunkBuilder().Opening().Text(text.substr(0, first)).End().bytes());
  EXPECT_EQ(c1, ChunkBuilder().Text(text.substr(first, CH_CHUNKLIMIT)).End().bytes());
  EXPECT_EQ(c2, ChunkBuilder().Text(text.substr(first + CH_CHUNKLIMIT)).Para().Eof().End().bytes());
  CHCHUNKENTRY e1 = doc->Entry(0, 1);
  EXPECT_TRUE(e1.flags2 & CHCF_CONTINUED);
  // A continued chunk has no restart point of its own and shares chunk 0's spot. The difference
  // between startCount and paraStartCount tells how many counted characters lie between the
  // paragraph's start and this chunk's first byte.
  EXPECT_EQ(e1.spot, doc->Entry(0, 0).spot);
  EXPECT_EQ(e1.u.wp.paraStartCount, 0);
  EXPECT_EQ(e1.u.wp.startCount, static_cast<LONG>(first));
  // The second continued chunk rebuilt on its own starts right after the first's last byte.
  doc->EvictAll();
  EXPECT_EQ(doc->Chunk(0, 1), c1);
}

TEST(ChunkerStream, CharactersThatNeedTokens) {
  // ANSI 0xFF is written flagged, 0 and codes past the table as unmapped; each counts once.
  ScriptDoc doc("type 0\nchar 255\nchar 0\nchar 300\ncharx 65 4\nspecial 1 1\npara\neof");
  doc->ReadAll();
  std::vector<BYTE> want = ChunkBuilder()
                               .Opening()
                               .CharX(1, 0xFF)
                               .Special(1, SOSPECIAL_UNMAPPED)
                               .Special(1, SOSPECIAL_UNMAPPED)
                               .CharX(4, 'A')
                               .Special(1, SOSPECIAL_TAB)
                               .Para()
                               .Eof()
                               .End()
                               .bytes();
  EXPECT_EQ(doc->Chunk(0, 0), want) << DumpWpChunk(doc->Chunk(0, 0));
  // Counted are 255, 0, 300, the tab, the paragraph break and the end of input.
  EXPECT_EQ(doc->Entry(0, 0).u.wp.endCount, 6);  // charx without SOCF_COUNT does not count
}

TEST(ChunkerStream, SubDocumentsWriteNothingAndAnswerZero) {
  ScriptDoc doc("type 0\ntext a\nsubdoc\ntext note\npara\nsubdoc\ntext deep\nendsub\nendsub\ntext b\npara\neof");
  doc->ReadAll();
  // Nothing inside the sub-documents reaches the chunk, their paragraph break included, so a and b
  // join into one run.
  EXPECT_EQ(doc->Chunk(0, 0), ChunkBuilder().Opening().Text("ab").Para().Eof().End().bytes());
}

TEST(ChunkerStream, UnclosedSubDocumentDoesNotSwallowTheEnd) {
  ScriptDoc doc("type 0\ntext a\nsubdoc\ntext note\neof");
  // The end of input closes the section even with a sub-document open. The first Step completes
  // the chunk; the second finds nothing left to read.
  EXPECT_EQ(doc->Step(), 1);
  EXPECT_TRUE(doc->Section(0).flags & CHSF_COMPLETE);
  EXPECT_EQ(doc->Step(), 0);
  EXPECT_EQ(doc->Chunk(0, 0), ChunkBuilder().Opening().Text("a").Eof().End().bytes());
}

TEST(ChunkerStream, ReaderThatStopsWithoutEndOfInput) {
  ScriptDoc doc("type 0\ntext a\npara\ntext b");
  // The script just ends after b. The chunker closes the section itself and writes the same end
  // token an eof line would give.
  EXPECT_EQ(doc->Step(), 1);
  EXPECT_EQ(doc->Step(), 0);
  EXPECT_EQ(doc->Chunk(0, 0), ChunkBuilder().Opening().Text("a").Para().Text("b").Eof().End().bytes());
}

TEST(ChunkerStream, SectionsTakeNamesAndTypes) {
  std::string fifty(50, 'n');
  ScriptDoc doc("type 0\ntext a\npara\nsection\ntype 0\nname " + fifty + "\ntext b\nsection\ntype 0\ntext c\neof");
  doc->ReadAll();
  ASSERT_EQ(doc->SectionCount(), 3);
  EXPECT_STREQ(doc->Section(0).name, "Document 1");
  // A name is cut to 39 characters. The next section is still Document 3, as a section with its
  // own name uses up a number too.
  EXPECT_EQ(std::string(doc->Section(1).name), std::string(39, 'n'));
  EXPECT_STREQ(doc->Section(2).name, "Document 3");
  // Ended by the next section, so it has the chunk's end but no end-of-input token.
  EXPECT_EQ(doc->Chunk(1, 0), ChunkBuilder().Opening().Text("b").End().bytes());
  for (int s = 0; s < 3; s++) EXPECT_TRUE(doc->Section(s).flags & CHSF_COMPLETE);
}

TEST(ChunkerStream, TypeSentAgainInsideAReadChangesNothing) {
  ScriptDoc doc("type 0\ntbegin\ntext a\ncell\nrow\ntend\nretype 0\ntbegin\ntext b\ncell\nrow\ntend\npara\neof");
  doc->ReadAll();
  EXPECT_STREQ(doc->Section(0).name, "Document 1");
  // The table number goes on from 0 to 1. A type taken as a new declaration would restart it and
  // lose the first table from tableCount.
  std::vector<BYTE> want = ChunkBuilder()
                               .Opening()
                               .TableBegin(0).Text("a").Break(CHBREAK_TABLECELL).Break(CHBREAK_TABLEROW).TableEnd()
                               .TableBegin(1).Text("b").Break(CHBREAK_TABLECELL).Break(CHBREAK_TABLEROW).TableEnd()
                               .Para()
                               .Eof()
                               .End()
                               .bytes();
  EXPECT_EQ(doc->Chunk(0, 0), want) << DumpWpChunk(doc->Chunk(0, 0));
  EXPECT_EQ(doc->Section(0).hdr.wp.tableCount, 2);
}

TEST(ChunkerStream, DefaultNamesCountByType) {
  ScriptDoc doc(
      "type 1\ncellinfo\ncolinfo 10 A\ndatacell 0 0 01000000\nbreak 4\nsection\n"
      "type 0\ntext a\nsection\n"
      "type 1\nemptycell\nbreak 4\nsection\n"
      "type 4\nbmpheader 4 8 2 8 1 1\nscanline ff\nbreak 8\nsection\n"
      "type 6\nvheader 0 0 100 100 1440 1440 1 0\nvobject 3 0102\nbreak 10\nsection\n"
      "type 2\nsection\ntype 5\neof");
  doc->ReadAll();
  ASSERT_EQ(doc->SectionCount(), 7);
  // Bitmap and vector sections share the Image numbers, while sheets keep their count across the
  // document between them. The archive section gets no default name.
  const char* names[] = {"Sheet 1", "Document 1", "Sheet 2", "Image 1", "Image 2", "Database 1", ""};
  const int16_t types[] = {CHSEC_SHEET, CHSEC_WP, CHSEC_SHEET, CHSEC_BITMAP, CHSEC_VECTOR, CHSEC_DATABASE, CHSEC_ARCHIVE};
  for (int i = 0; i < 7; i++) {
    CHSECTIONINFO s = doc->Section(i);
    EXPECT_STREQ(s.name, names[i]) << i;
    EXPECT_EQ(s.type, types[i]) << i;
    EXPECT_TRUE(s.flags & CHSF_COMPLETE) << i;
  }
}

TEST(ChunkerStream, InformationRequests) {
  ScriptDoc doc("type 0\ngetinfo 2\ngetinfo 1\neof");
  doc->ReadAll();
  // Request 2 answers 1 and writes nothing; request 1 answers 0 and writes the first and last
  // column, 0 and the column count - 1 (a section without columns counts as one: 0).
  std::vector<BYTE> got = doc->Chunk(0, 0);
  // Stops here if the chunk is short, as the next check would read past its end.
  ASSERT_GE(got.size(), CH_OPENINGTOKENSIZE + 18u);
  EXPECT_EQ(std::string(got.begin() + CH_OPENINGTOKENSIZE, got.begin() + CH_OPENINGTOKENSIZE + 18),
            "17778797a" "000000000");
}

TEST(ChunkerStream, AReaderThatRefusesTheFile) {
  ScriptDoc doc("refuse -2\ntext a");
  // The reader's own status comes through openStatus, and the document does not count as opened.
  EXPECT_FALSE(doc->opened());
  EXPECT_EQ(doc->openStatus(), -2);
}

TEST(ChunkerStream, HeaderEntries) {
  ScriptDoc doc("type 0\nhdr 5 \nhdr 7 Author Ann\ntext a\neof");
  CHSECTIONINFO s = doc->Section(0);
  EXPECT_EQ(s.hdrCount, 2);
  // Two 6-byte entries, then the lengths of Author and Ann. Entry 5 has no text, so the second
  // entry starts at 6 and its text at 12, name and value end to end without terminators.
  EXPECT_EQ(s.hdrBytes, 6 + 6 + 6 + 3);
  auto* p = static_cast<BYTE*>(GlobalLock(s.hdrBlock));
  ASSERT_TRUE(p);
  CHHDRENTRY e;
  memcpy(&e, p + 6, sizeof e);
  EXPECT_EQ(e.id, 7);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p + 12), 9), "AuthorAnn");
  GlobalUnlock(s.hdrBlock);
}

TEST(ChunkerStream, SixthChunkGrowsTheChunkTable) {
  std::string script = "type 0\n";
  for (int i = 0; i < 7; i++) script += "text " + Repeat('a' + i, 3000) + "\npara\n";
  ScriptDoc doc(script + "eof");
  doc->ReadAll();
  CHSECTIONINFO s = doc->Section(0);
  EXPECT_EQ(s.lastChunk, 6);
  // Seven chunks leave three spare entries in the grown table. The letters below show that the
  // entries made before it grew still lead to their own chunks.
  EXPECT_EQ(s.tableCapacity, 10);
  for (int c = 0; c <= 6; c++) EXPECT_EQ(doc->Chunk(0, c)[CH_OPENINGTOKENSIZE], 'a' + c);
}

}  // namespace
