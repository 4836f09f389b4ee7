// The font matches kept between runs: what is trusted, and what is asked of fontconfig again.
#include "gdi/fontrecord.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

using plx::gdi::FontMatch;
using plx::gdi::FontRecord;

class FontRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("fontrecord-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "FONTMAT.CA").string();
    face_ = (dir_ / "Face.ttf").string();
    std::ofstream(face_) << "face";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
  std::string path_, face_;
};

TEST_F(FontRecordTest, AMatchComesBackUnderTheSameStamp) {
  FontRecord r;
  r.Load(path_, "stamp-1");
  EXPECT_FALSE(r.Find("Liberation Sans", 400, false));
  r.Put("Liberation Sans", 400, false, FontMatch{face_, "Liberation Sans", 2});
  r.SetFamilies({"Liberation Mono", "Liberation Sans"});
  ASSERT_TRUE(r.Save());

  FontRecord again;
  again.Load(path_, "stamp-1");
  std::optional<FontMatch> m = again.Find("Liberation Sans", 400, false);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->file, face_);
  EXPECT_EQ(m->family, "Liberation Sans");
  EXPECT_EQ(m->index, 2);
  EXPECT_FALSE(again.Find("Liberation Sans", 700, false));
  EXPECT_FALSE(again.Find("Liberation Sans", 400, true));
  ASSERT_NE(again.Families(), nullptr);
  EXPECT_EQ(*again.Families(), (std::vector<std::string>{"Liberation Mono", "Liberation Sans"}));
}

TEST_F(FontRecordTest, WhatMovedIsAskedAgain) {
  FontRecord r;
  r.Load(path_, "stamp-1");
  r.Put("Liberation Serif", 400, false, FontMatch{face_, "Liberation Serif", 0});
  r.SetFamilies({"Liberation Serif"});
  ASSERT_TRUE(r.Save());

  // Another configuration: nothing of the record holds.
  FontRecord other;
  other.Load(path_, "stamp-2");
  EXPECT_FALSE(other.Find("Liberation Serif", 400, false));
  EXPECT_EQ(other.Families(), nullptr);

  // The font file changed: its match is asked again.
  std::ofstream(face_, std::ios::app) << " grown";
  FontRecord same;
  same.Load(path_, "stamp-1");
  EXPECT_FALSE(same.Find("Liberation Serif", 400, false));
}

TEST_F(FontRecordTest, DamagedRecordsKeepOnlyWholeLines) {
  std::ofstream(path_) << "plx font matches 1\tstamp-1\n"
                       << "M\tLiberation Sans\t400\t0\t" << face_ << "\n"  // cut short
                       << "garbage\n"
                       << "F\tLiberation Sans\n";                          // no end mark
  FontRecord r;
  r.Load(path_, "stamp-1");
  EXPECT_FALSE(r.Find("Liberation Sans", 400, false));
  EXPECT_EQ(r.Families(), nullptr);
  // Names that would break a line are not recorded.
  r.Put("Bad\tName", 400, false, FontMatch{face_, "Bad", 0});
  EXPECT_FALSE(r.Find("Bad\tName", 400, false));
  // No stamp (the configuration could not be dated): nothing is read or written.
  FontRecord none;
  none.Load(path_, "");
  EXPECT_FALSE(none.Save());
}

TEST_F(FontRecordTest, RealizationsAreKeptByKeyUnderTheSameStamp) {
  FontRecord r;
  r.Load(path_, "stamp-1");
  EXPECT_EQ(r.FindMetrics("key-1"), nullptr);
  r.PutMetrics("key-1", "1 2 3 .");
  r.PutMetrics("bad\tkey", "1 2 3 .");
  r.PutMetrics("key-2", "line\nbreak");
  ASSERT_TRUE(r.Save());

  FontRecord again;
  again.Load(path_, "stamp-1");
  ASSERT_NE(again.FindMetrics("key-1"), nullptr);
  EXPECT_EQ(*again.FindMetrics("key-1"), "1 2 3 .");
  EXPECT_EQ(again.FindMetrics("bad\tkey"), nullptr);
  EXPECT_EQ(again.FindMetrics("key-2"), nullptr);
  FontRecord other;
  other.Load(path_, "stamp-2");
  EXPECT_EQ(other.FindMetrics("key-1"), nullptr);

  // A record of realizations past its bound starts again rather than growing.
  for (int i = 0; i < 600; ++i) again.PutMetrics("size-" + std::to_string(i), "m");
  EXPECT_EQ(again.FindMetrics("key-1"), nullptr);
  EXPECT_NE(again.FindMetrics("size-599"), nullptr);
}

TEST_F(FontRecordTest, WhatARunAddsIsAppendedToTheRecordItRead) {
  FontRecord r;
  r.Load(path_, "stamp-1");
  r.Put("Liberation Sans", 400, false, FontMatch{face_, "Liberation Sans", 0});
  r.SetFamilies({"Liberation Sans"});
  ASSERT_TRUE(r.Save());
  struct stat before {};
  ASSERT_EQ(::stat(path_.c_str(), &before), 0);

  // A later run adds what it realized without writing the record again (nor renaming over it,
  // which some file systems make wait for the disk).
  FontRecord later;
  later.Load(path_, "stamp-1");
  later.PutMetrics("key-1", "first");
  later.Put("Liberation Serif", 700, true, FontMatch{face_, "Liberation Serif", 1});
  ASSERT_TRUE(later.Save());
  later.PutMetrics("key-1", "second");
  ASSERT_TRUE(later.Save());
  struct stat after {};
  ASSERT_EQ(::stat(path_.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);

  FontRecord again;
  again.Load(path_, "stamp-1");
  ASSERT_NE(again.FindMetrics("key-1"), nullptr);
  EXPECT_EQ(*again.FindMetrics("key-1"), "second");
  EXPECT_TRUE(again.Find("Liberation Sans", 400, false));
  EXPECT_TRUE(again.Find("Liberation Serif", 700, true));
  ASSERT_NE(again.Families(), nullptr);
  EXPECT_EQ(*again.Families(), std::vector<std::string>{"Liberation Sans"});

  // A line cut short at the end (a crash while adding it) is left out, and what comes next is
  // kept (the record is written whole).
  std::ofstream(path_, std::ios::app) << "T\tkey-2";
  FontRecord cut;
  cut.Load(path_, "stamp-1");
  EXPECT_EQ(cut.FindMetrics("key-2"), nullptr);
  cut.PutMetrics("key-3", "third");
  ASSERT_TRUE(cut.Save());
  FontRecord last;
  last.Load(path_, "stamp-1");
  EXPECT_EQ(*last.FindMetrics("key-1"), "second");
  ASSERT_NE(last.FindMetrics("key-3"), nullptr);
  EXPECT_EQ(last.FindMetrics("key-2"), nullptr);
}

}  // namespace
