// Scripts for the script reader, the test reader that plays a list of content events (its
// module is built into the test modules directory; ScriptReaderModule names it). A script is
// text, one event per line; ScriptWriter writes one, RandomScript makes one from a seed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

// The script reader's format id.
#define SCRIPT_FORMAT_ID 9901

#ifdef PLX_TESTMODS_DIR
// variant "" (11-byte spot), "wide" (a 3,011-byte spot) or "huge" (a 9,011-byte spot).
inline std::string ScriptReaderModule(const std::string& variant = "") {
  return std::string(PLX_TESTMODS_DIR) + "/scriptreader" + (variant.empty() ? "" : "_" + variant) + ".so";
}
#endif

class ScriptWriter {
 public:
  // Any event line (see the script reader for the list).
  ScriptWriter& Line(const std::string& line);
  ScriptWriter& Charset(int charset);
  ScriptWriter& Type(int type) { return Line("type " + std::to_string(type)); }
  ScriptWriter& Text(const std::string& text) { return Line("text " + text); }
  ScriptWriter& Chars(const std::string& text) { return Line("chars " + text); }
  ScriptWriter& Para() { return Line("para"); }
  ScriptWriter& Eof() { return Line("eof"); }
  // A paragraph of n characters cycling through the letters.
  ScriptWriter& LongText(size_t n);
  const std::string& str() const { return text_; }
  // Writes the script into a new file in dir; answers its path.
  std::string WriteTo(const std::string& dir, const std::string& name = "doc.script") const;

 private:
  std::string text_;
};

struct RandomScriptOptions {
  int paragraphs = 40;
  int maxParagraph = 9000;     // characters; longer than a chunk now and then
  bool tables = true;
  bool subdocs = true;
  bool fonts = true;
  bool graphics = true;
  bool sections = true;
};

// A word-processing document of random paragraphs: text in runs, attributes, heights, fonts,
// tags, paragraph properties sent anywhere in the paragraph, tab stops (sometimes more than
// the opening token holds), tables, sub-documents, graphic objects and further sections.
std::string RandomScript(uint32_t seed, const RandomScriptOptions& options = {});

// A spreadsheet section of random rows `columns` wide: empty, missing and data cells, and text
// cells in one or more pieces, now and then one longer than a row's share of a chunk (but no
// row longer than a chunk). *cells receives what the section's chunks should hold, in the form
// ReadSheetCells gives.
std::string RandomSheetScript(uint32_t seed, int columns, int rows,
                              std::map<std::pair<uint32_t, uint32_t>, std::string>* cells);
