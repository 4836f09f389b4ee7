// rdwmf: the open checks a metafile made by the platform's recorder, and the fixed drawing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <fileid.h>

#include "bytebuilder.h"
#include "rdwmf.h"
#include "reader_driver.h"
#include "test_env.h"
#include "wpgbuilder.h"

namespace {

// A metafile recorded on disk by the platform: a rectangle and an ellipse.
std::vector<uint8_t> RecordedMetafile(const std::string& dir) {
  const std::string path = dir + "/REC.WMF";
  // Given a file name, the platform records to disk. The result starts with the plain metafile
  // header and has no placeable header, which suits the embedded format as it is.
  HDC dc = CreateMetaFile(path.c_str());
  EXPECT_NE(dc, 0);
  Rectangle(dc, 10, 10, 200, 100);
  Ellipse(dc, 50, 50, 150, 90);
  // Closing ends the recording, so it has to come before the file is read back. Deleting then
  // frees only the handle; the file on disk stays.
  DeleteMetaFile(CloseMetaFile(dc));
  std::vector<uint8_t> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    // An int, because a byte of 0xFF stored in a char could not be told from EOF.
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
    std::fclose(f);
  }
  return bytes;
}

// The 22-byte placeable header: key, handle, bounding box, units per inch, reserved, checksum.
ByteBuilder Placeable() {
  ByteBuilder b;
  b.Le32(RDWMF_PLACEABLEKEY).Le16(0).Le16(0).Le16(0).Le16(200).Le16(100).Le16(1440).Le32(0);
  uint16_t sum = 0;
  // The checksum is the XOR of the ten words before it, 20 bytes in all. The reader's open
  // compares only the key, so the sum is there to make the header well formed.
  for (size_t i = 0; i < 20; i += 2) sum ^= uint16_t(b.Data()[i] | b.Data()[i + 1] << 8);
  return b.Le16(sum);
}

class RdWmf : public ::testing::Test {
 protected:
  // A new reader for each call, so the result depends on these bytes and this id only.
  int16_t Open(const ByteBuilder& b, int16_t id) {
    ReaderDriver d(VWGETRTNS);
    return d.Open(b.WriteFile(dir_.path(), "T.WMF"), id);
  }
  ScopedTempDir dir_;
};

TEST_F(RdWmf, OpenChecksTheMetafile) {
  const std::vector<uint8_t> rec = RecordedMetafile(dir_.path());
  // 18 bytes is the metafile header. The patches below write inside it, so a failed recording has
  // to stop the test here.
  ASSERT_GT(rec.size(), 18u);
  ByteBuilder bare;
  bare.Bytes(rec.data(), rec.size());
  ByteBuilder placeable = Placeable();
  placeable.Append(bare);
  ByteBuilder sizePast = bare;
  // The size at offset 6 counts 16-bit words. Half the file's bytes plus one is past the end for
  // even and odd lengths alike.
  sizePast.PatchLe32(6, uint32_t(rec.size() / 2 + 1));
  ByteBuilder sizeTooSmall = bare;
  // 4 words are 8 bytes, less than the 18 of the header itself.
  sizeTooSmall.PatchLe32(6, 4);
  ByteBuilder badHeader = bare;
  badHeader.PatchLe16(2, 8);
  ByteBuilder badVersion = bare;
  badVersion.PatchLe16(4, 0x0200);
  ByteBuilder noKey = placeable;
  noKey.PatchLe32(0, 0x12345678);
  const struct {
    const char* name;
    const ByteBuilder* file;
    int16_t id;
    int16_t result;
  } cases[] = {
      {"placeable file", &placeable, FIID_WMF, VWERR_OK},
      {"embedded data", &bare, FIID_METAFILEB, VWERR_OK},
      {"file without the placeable key", &bare, FIID_WMF, VWERR_BADFILE},
      {"placeable key replaced", &noKey, FIID_WMF, VWERR_BADFILE},
      {"size past the file", &sizePast, FIID_METAFILEB, VWERR_BADFILE},
      {"size below the header", &sizeTooSmall, FIID_METAFILEB, VWERR_BADFILE},
      {"header of 8 words", &badHeader, FIID_METAFILEB, VWERR_BADFILE},
      {"version 2", &badVersion, FIID_METAFILEB, VWERR_BADFILE},
      {"another format id", &placeable, FIID_WPG, VWERR_NOTMINE},
  };
  // The same recorded bytes pass as FIID_METAFILEB and fail as FIID_WMF, because only the latter
  // demands the placeable key.
  for (const auto& c : cases) EXPECT_EQ(Open(*c.file, c.id), c.result) << c.name;
  // Headers cut short, down to an empty file.
  for (size_t n : {0, 10, 17, 30}) {
    // A placeable file needs 22 + 18 = 40 bytes before its fields can be checked. At 30 the key is
    // whole but the metafile header has only 8 bytes.
    ByteBuilder cut = placeable;
    cut.Resize(n);
    EXPECT_EQ(Open(cut, FIID_WMF), VWERR_BADFILE) << n;
    ByteBuilder bareCut = bare;
    // 30 bytes would hold a whole bare header, so that step is lowered to 17, one byte short, and
    // the cut header remains the cause of the failure.
    bareCut.Resize(n < 18 ? n : 17);
    EXPECT_EQ(Open(bareCut, FIID_METAFILEB), VWERR_BADFILE) << n;
  }
}

TEST_F(RdWmf, TheFixedDrawing) {
  const std::vector<uint8_t> rec = RecordedMetafile(dir_.path());
  ByteBuilder placeable = Placeable();
  placeable.Bytes(rec.data(), rec.size());
  for (int16_t id : {FIID_WMF, FIID_METAFILEB}) {
    ReaderDriver d(VWGETRTNS);
    const std::string path = id == FIID_WMF ? placeable.WriteFile(dir_.path(), "P.WMF")
                                            : ByteBuilder().Bytes(rec.data(), rec.size()).WriteFile(dir_.path(), "B.WMF");
    ASSERT_EQ(d.Open(path, id), VWERR_OK);
    EXPECT_EQ(d.OpenInfo().kind, VWKIND_VECTOR);
    EXPECT_STREQ(d.OpenInfo().name, "Windows Meta File");
    EXPECT_EQ(d.InfoWord(VWINFO_SAVESIZE), 14);
    EXPECT_EQ(d.InfoWord(VWINFO_DYNAMICSIZE), offsetof(RDWMFPROC, frame));
    d.Section();
    const std::vector<std::string> section = VectorLog(d.Rec().Calls());
    ASSERT_EQ(section.size(), 2u + 1 + 256 + 1);
    EXPECT_EQ(section[0], "SECTIONTYPE 6");
    // 0, 0, 10000, 10000; 1000 units per inch; flags 2; background palette-relative white.
    EXPECT_EQ(section[1], "VECTORHEADER 14000000000010271027E803E8030200FFFFFF02");
    // The index skips the section type, the vector header and the palette start, so this is entry
    // 200, whose three components equal its index.
    EXPECT_EQ(section[2 + 1 + 200], "PALETTE 200 200 200");
    d.Rec().Clear();
    // One read sends everything, since the group break is not answered with 1 and the reader goes
    // straight on to the end break.
    EXPECT_EQ(d.ReadToEnd(), 1);
    // Colours of the form 0x010000nn are palette indexes: 128 is logged as 80 and 220 as DC. The
    // rotation is in tenths of a degree, so -700 is -70 degrees.
    const std::vector<std::string> expected = {
        "SOVA_BRUSH 0 0x01000000 0",
        "SOVA_PEN 0 1,1 0x01000000",
        "SOVO_CHORD 1100,100,1500,900 1300,200 1200,700",
        "SOVO_BEGINPATH 12 1 [02 ref 1300,900 rot -700]",
        "SOVO_CHORD 1100,100,1500,900 1300,200 1200,700",
        "SOVO_ENDPATH",
        "SOVO_DRAWPATH 1",
        "SOVO_CHORDANGLES 1100,1100,1900,1900 3000 300",
        "SOVA_TRANSFORM 1 [04 ref 0,0 dx 1000]",
        "SOVO_CHORDANGLES 1100,1100,1900,1900 3000 300",
        "SOVA_TRANSFORM 0",
        "SOVO_BEGINPATH 12 0",
        "SOVO_ELLIPSE 3000,3000,5000,5000",
        "SOVO_ELLIPSE 3500,3500,4500,4500",
        "SOVO_CLOSEFIGURE",
        "SOVO_ENDPATH",
        "SOVO_DRAWPATH 3",
        "SOVA_CLIPMODE 1",
        "SOVA_BRUSH 0 0x01000080 0",
        "SOVO_RECTANGLE 2500,3800,5500,4200",
        "SOVA_CLIPMODE 0",
        "SOVA_BRUSH 0 0x010000DC 0",
        "SOVO_RECTANGLE 2500,3950,5500,4050",
        "BREAK VECTORGROUP",
        "BREAK EOF",
    };
    EXPECT_EQ(VectorLog(d.Rec().Calls()), expected);
  }
}

TEST_F(RdWmf, AReadStoppedAtTheGroupEndsNextTime) {
  const std::vector<uint8_t> rec = RecordedMetafile(dir_.path());
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(ByteBuilder().Bytes(rec.data(), rec.size()).WriteFile(dir_.path(), "B.WMF"), FIID_METAFILEB),
            VWERR_OK);
  d.Section();
  // An answer of 1 to the group break makes the read return at once, before the end break. The
  // reader has already set drawn by then, so the saved spot counts the drawing as sent.
  d.Rec().AnswerBreaks({1});
  ASSERT_TRUE(d.Read());
  const std::vector<uint8_t> spot = d.SaveSpot();
  d.Rec().Clear();
  ASSERT_TRUE(d.Read());
  EXPECT_EQ(d.Rec().Joined(), "BREAK EOF");
  // Going back to the saved spot must not repeat the drawing, only the end break.
  d.RestoreSpot(spot);
  d.Rec().Clear();
  ASSERT_TRUE(d.Read());
  EXPECT_EQ(d.Rec().Joined(), "BREAK EOF");
}

}  // namespace
