/*
 * Opens a document through a reader module and turns what a whole read records into one string a
 * test can compare. ReadBody starts the document, reads to the end break and joins the log lines
 * after the preamble; CheckRunCuts compares strings of that form, supplied by a callback, with
 * ones it builds itself. Start has to come before reading, because it opens the file and declares
 * the section.
 */
#include "reader_doc.h"

#include <gtest/gtest.h>

HINSTANCE ReaderModule::Handle() const {
  // A failed load leaves module_ null, so the next call tries again.
  if (!module_) module_ = LoadLibrary(path_);
  return module_;
}

void* ReaderModule::Export(int ordinal) const {
  // An export is stored as a generic address.
  return reinterpret_cast<void*>(GetProcAddress(Handle(), MAKEINTRESOURCE(ordinal)));
}

ReaderDoc::ReaderDoc(const ReaderModule& reader, const ByteBuilder& bytes, const std::string& name,
                     int16_t formatId)
    : path_(bytes.WriteFile(dir_.path(), name)), formatId_(formatId), drv_(reader.GetRtns()) {}

void ReaderDoc::Start() {
  ASSERT_EQ(Open(), VWERR_OK);
  drv_.Section();
  // Drops the calls made while declaring the section, so the preamble is matched from the first
  // read on.
  drv_.Rec().Clear();
}

std::string JoinLog(const std::vector<std::string>& lines, size_t from, size_t to) {
  std::string s;
  for (size_t i = from; i < to && i < lines.size(); ++i) s += (s.empty() ? "" : "; ") + lines[i];
  return s;
}

std::string ReadBody(ReaderDoc& doc, const std::vector<std::string>& preamble) {
  doc.Start();
  EXPECT_TRUE(doc.ReadToEnd());
  std::vector<std::string> log = doc.Rec().Log();
  EXPECT_GE(log.size(), preamble.size() + 1);
  // The range below needs preamble.size() lines and the end break one more, so a shorter log stops
  // here.
  if (log.size() < preamble.size() + 1) return "?";
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + preamble.size()), preamble);
  EXPECT_EQ(log.back(), "BREAK EOF");
  return JoinLog(log, preamble.size(), log.size() - 1);
}

std::vector<std::string> CheckRunCuts(const std::function<std::string(size_t k)>& bodyCalls,
                                      const std::string& stopCalls) {
  auto chars = [](char c, size_t n) {
    std::vector<std::string> v(n, "CHAR " + std::to_string(int(c)));
    return JoinLog(v, 0, v.size());
  };
  std::vector<std::string> out;
  for (size_t k : {0, 1, 7, 14, 15, 16, 17, 31, 32, 33, 40, 490, 494, 495, 496, 497, 510, 530}) {
    std::vector<std::string> parts;
    // With k = 0 or empty stopCalls a part is empty, and joining it would leave a stray separator.
    for (const std::string& part : {chars('a', k), stopCalls, chars('b', 20)})
      if (!part.empty()) parts.push_back(part);
    std::string want = JoinLog(parts, 0, parts.size()), got = bodyCalls(k);
    if (got != want) {
      size_t same = 0;
      while (same < got.size() && same < want.size() && got[same] == want[same]) ++same;
      out.push_back(std::to_string(k) + " characters before the cut: from \"" + got.substr(same, 80) +
                    "\", wanted \"" + want.substr(same, 80) + "\"");
    }
  }
  return out;
}
