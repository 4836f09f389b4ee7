// Tables, fonts and graphic objects of word-processing sections.
#include <cstring>

#include "chunk_builder.h"
#include "fixture.h"
#include "restart_equivalence.h"

namespace {

// Copies n records out of a global block. The copy is not bounded by the block's size, so n must
// not exceed the records it holds; a failed lock gives an empty vector.
template <class T>
std::vector<T> Records(HGLOBAL h, size_t n) {
  std::vector<T> v(n);
  auto* p = static_cast<T*>(GlobalLock(h));
  if (!p) return {};
  memcpy(v.data(), p, n * sizeof(T));
  GlobalUnlock(h);
  return v;
}

// Takes the whole allocation, which can be longer than the data in it, so a walk over its records
// needs its own way to find the end.
std::vector<BYTE> Block(HGLOBAL h) {
  std::vector<BYTE> v(GlobalSize(h));
  auto* p = static_cast<BYTE*>(GlobalLock(h));
  memcpy(v.data(), p, v.size());
  GlobalUnlock(h);
  return v;
}

TEST(ChunkerTables, TwoTablesAndTheirRowFormats) {
  ScriptDoc doc(
      "type 0\ntbegin\nrowfmt 100 300 2 108 3 3\ncellfmt 1000\ncellfmt 2000\ncellfmt 3000\ncellfmt 4000\n"
      "text a\ncell\ntext b\ncell\ntext c\ncell\nrow\nrowfmt 100 0 0 0 0 3\nrowfmt 999 0 0 0 0 9\ntext d\ncell\nrow\ntend\npara\n"
      "tbegin\nrowfmt 0 0 0 0 0 1\ntext e\ncell\nrow\ntend\npara\neof");
  doc->ReadAll();
  // Row and cell formats leave no tokens in the stream; they go to the table data checked below.
  std::vector<BYTE> want = ChunkBuilder()
                               .Opening()
                               .TableBegin(0)
                               .Text("a").Break(CHBREAK_TABLECELL)
                               .Text("b").Break(CHBREAK_TABLECELL)
                               .Text("c").Break(CHBREAK_TABLECELL)
                               .Break(CHBREAK_TABLEROW)
                               .Text("d").Break(CHBREAK_TABLECELL)
                               .Break(CHBREAK_TABLEROW)
                               .TableEnd()
                               .Para()
                               .TableBegin(1)
                               .Text("e").Break(CHBREAK_TABLECELL)
                               .Break(CHBREAK_TABLEROW)
                               .TableEnd()
                               .Para()
                               .Eof()
                               .End()
                               .bytes();
  EXPECT_EQ(doc->Chunk(0, 0), want) << DumpWpChunk(doc->Chunk(0, 0));
  CHSECTIONINFO s = doc->Section(0);
  EXPECT_EQ(s.hdr.wp.tableCount, 2);
  std::vector<BYTE> data = Block(s.hdr.wp.tableData);
  CHROWFORMAT r0, r1, r2;
  memcpy(&r0, data.data(), sizeof r0);
  // Records vary in length with their cells. The second row also asks for three cells, so it
  // starts at 140 and the second table's row at 280.
  ASSERT_EQ(r0.size, 140);  // 26 + 3 x 38
  memcpy(&r1, data.data() + 140, sizeof r1);
  memcpy(&r2, data.data() + 280, sizeof r2);
  EXPECT_EQ(r0.left, 100);
  EXPECT_EQ(r0.height, 300);
  EXPECT_EQ(r0.heightRule, 2);
  EXPECT_EQ(r0.gap, 108);
  EXPECT_EQ(r0.align, 3);
  EXPECT_EQ(r0.cellCount, 3);
  EXPECT_EQ(r0.rowCount, 1);
  // nextFlags bit 0 says that another row format follows in the data, endFlags bit 0 that the row
  // is its table's last. They are independent: r1 ends the first table and has the second table's
  // row after it.
  EXPECT_EQ(r0.nextFlags & 1, 1);
  EXPECT_EQ(r0.endFlags & 1, 0);
  for (int c = 0; c < 3; c++) {
    CHCELLFORMAT cf;
    // Cell formats follow their row in steps of 38 bytes: cell 2 is at 26 + 2 x 38 = 102.
    memcpy(&cf, data.data() + sizeof(CHROWFORMAT) + c * sizeof(CHCELLFORMAT), sizeof cf);
    EXPECT_EQ(cf.width, 1000 * (c + 1));  // the fourth cell information is ignored
  }
  EXPECT_EQ(r1.left, 100);  // the row's second format is ignored
  EXPECT_EQ(r1.rowCount, 1);
  EXPECT_EQ(r1.endFlags & 1, 1);
  EXPECT_EQ(r1.nextFlags & 1, 1);  // set once the second table's first row format came
  EXPECT_EQ(r2.cellCount, 1);
  EXPECT_EQ(r2.endFlags & 1, 1);
  EXPECT_EQ(r2.nextFlags & 1, 0);
  std::vector<CHTABLEINDEX> index = Records<CHTABLEINDEX>(s.hdr.wp.tableIndex, 2);
  EXPECT_EQ(index[0].firstRow, 0);
  // firstRow is a byte offset into the table data, not a row number: two rows of 140 bytes come
  // before it.
  EXPECT_EQ(index[1].firstRow, 280);
}

TEST(ChunkerTables, TableAcrossAChunkCut) {
  // Rows long enough that the chunk fills inside the table: the next chunk starts at a row.
  std::string script = "type 0\ntext intro\npara\ntbegin\n";
  // Four rows hold 3,600 letters. With the opening token a fifth would pass 4,096 bytes, so six
  // rows need a second chunk.
  for (int r = 0; r < 6; r++) {
    script += "rowfmt 0 0 0 0 0 2\ncellfmt 1440\ncellfmt 1440\n";
    script += "text " + std::string(900, 'a' + r) + "\ncell\ntext x\ncell\nrow\n";
  }
  script += "tend\npara\ntext after\npara\neof";
  ScriptDoc doc(script);
  RestartReport rep = CheckRestartEquivalence(doc.host());
  for (auto& m : rep.mismatches) ADD_FAILURE() << m;
  ASSERT_GE(doc->Section(0).lastChunk, 1);
  CHCHUNKENTRY e1 = doc->Entry(0, 1);
  EXPECT_TRUE(e1.flags2 & CHCF_INTABLE);
  // Not continued although it starts inside a table: a row start is a restart point, and the entry
  // carries the table, row and cell to resume with.
  EXPECT_FALSE(e1.flags2 & CHCF_CONTINUED);
  EXPECT_EQ(e1.u.wp.table, 0);
  EXPECT_GT(e1.u.wp.row, 0);
  EXPECT_EQ(e1.u.wp.cell, 0);
  // The table data holds each row format once, cut or not.
  CHSECTIONINFO s = doc->Section(0);
  std::vector<BYTE> data = Block(s.hdr.wp.tableData);
  WORD rows = 0;
  // Walks the rows by their own sizes. The block may end in unused zeros, so a size of 0 ends the
  // walk; without that stop off would not advance.
  for (size_t off = 0; off + sizeof(CHROWFORMAT) <= data.size(); rows++) {
    CHROWFORMAT r;
    memcpy(&r, data.data() + off, sizeof r);
    if (!r.size) break;
    EXPECT_EQ(r.rowCount, 1);
    off += r.size;
  }
  EXPECT_EQ(rows, 6);
  EXPECT_EQ(s.hdr.wp.tableCount, 1);
}

TEST(ChunkerTables, FontsByIdAndByName) {
  ScriptDoc doc(
      "type 0\nfonttable\nfont 7 2 Tms Rmn\nendfonttable\nfontid 7\nfontname 3 Helvetica Narrow\ntext a\n"
      "fontname 3 HELVETICA narrow\nfontname 2 tms rmn\npara\neof");
  // Shows that a name without an atom gives 0, which the checks after Deinit rely on.
  EXPECT_EQ(GlobalFindAtom("Chunker unused face"), 0);
  doc->ReadAll();
  // Helvetica Narrow is not in the table and becomes its second entry, with the made-up id
  // 0x40000001. Names match without regard to case, so the last two requests reuse 0x40000001 and
  // 7 and add nothing.
  std::vector<BYTE> want = ChunkBuilder()
                               .Opening()
                               .FontId(7)
                               .FontId(0x40000001)
                               .Text("a")
                               .FontId(0x40000001)
                               .FontId(7)
                               .Para()
                               .Eof()
                               .End()
                               .bytes();
  EXPECT_EQ(doc->Chunk(0, 0), want) << DumpWpChunk(doc->Chunk(0, 0));
  CHSECTIONINFO s = doc->Section(0);
  ASSERT_EQ(s.fontCount, 2);
  std::vector<CHFONTENTRY> f = Records<CHFONTENTRY>(s.fontTable, 2);
  EXPECT_EQ(f[1].family, 3);
  char face[64];
  GlobalGetAtomName(f[1].atom, face, sizeof face);
  EXPECT_STREQ(face, "Helvetica Narrow");
  // The atoms are the table's: closing the chunker releases them.
  doc->Deinit();
  EXPECT_EQ(GlobalFindAtom("Helvetica Narrow"), 0);
  EXPECT_EQ(GlobalFindAtom("Tms Rmn"), 0);
}

TEST(ChunkerTables, RebuildLeavesTheFontTableInPlace) {
  // The font table comes in the text, so rebuilding the first chunk reads it again; a display
  // engine keeps the handle it was given, which must stay the table.
  std::string script = "type 0\ntext intro\npara\nfonttable\nfont 7 2 Tms Rmn\nendfonttable\nfontname 3 Helv\n";
  // 40 paragraphs of 300 letters make 12,000 bytes of text, which with their tokens needs at least
  // three chunks.
  for (int i = 0; i < 40; i++) script += "fontid 7\ntext " + std::string(300, 'a' + i % 26) + "\npara\n";
  script += "eof";
  ScriptDoc doc(script);
  RestartReport rep = CheckRestartEquivalence(doc.host());
  for (auto& m : rep.mismatches) ADD_FAILURE() << m;
  ASSERT_GE(doc->Section(0).lastChunk, 2);
  CHSECTIONINFO s = doc->Section(0);
  // A higher count would mean that rebuilding the first chunk had added its fonts a second time.
  ASSERT_EQ(s.fontCount, 2);
  std::vector<CHFONTENTRY> f = Records<CHFONTENTRY>(s.fontTable, 2);
  EXPECT_EQ(f[0].fontId, 7);
  EXPECT_EQ(f[1].fontId, 0x40000001);
}

TEST(ChunkerTables, GraphicObjects) {
  std::string script = "type 0\n";
  for (int i = 0; i < 11; i++) script += "graphic 1500\n";
  script += "graphic 1501 1000\npara\neof";
  ScriptDoc doc(script);
  doc->ReadAll();
  // Graphic tokens carry the object's index in the section, which is also its place in the
  // graphics block.
  ChunkBuilder want;
  want.Opening();
  for (int i = 0; i < 12; i++) want.Graphic(i);
  want.Para().Eof().End();
  EXPECT_EQ(doc->Chunk(0, 0), want.bytes());
  CHSECTIONINFO s = doc->Section(0);
  EXPECT_EQ(s.graphicCount, 12);
  // The block is enlarged in steps, not per object, and record 3, checked below, has to survive
  // that.
  EXPECT_GE(GlobalSize(s.graphics), 20u * sizeof(CHGRAPHICOBJECT));
  std::vector<CHGRAPHICOBJECT> g = Records<CHGRAPHICOBJECT>(s.graphics, 12);
  EXPECT_EQ(g[3].size, sizeof(CHGRAPHICOBJECT));
  EXPECT_EQ(g[3].formatId, 1500);
  DWORD sources = g[3].sources;
  EXPECT_EQ(sources, static_cast<DWORD>(SOGO_PICTURE));
  // A record claiming more than its size is copied as one record only.
  EXPECT_EQ(g[11].size, 1000);
  EXPECT_EQ(g[11].formatId, 1501);
  EXPECT_EQ(doc->Entry(0, 0).u.wp.graphicsBefore, 0);
}

}  // namespace
