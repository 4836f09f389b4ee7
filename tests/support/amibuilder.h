// Ami Pro document builder for tests: a header of keyword sections, "[edoc]", the text and the
// ten-byte object-list tail, in CR LF lines (a bare LF ends no line in this format).
//
//   AmiBuilder b;
//   b.Style("Body Text", {.size = 240}).Layout("Standard", 1416, 10488, {{1, 720}});
//   b.Text("Hello\r\n\r\n");
//   std::string path = b.WriteFile(dir, "DOC.SAM");
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

struct AmiFrameDef {
  int id = 1;
  int flags = 0x100000;  // a table frame; 0x1 a picture frame
  int left = 1440, top = 1440, right = 7200, bottom = 4320;
  int lineFlags = 0;
  int lineType = 0;
  int objectNumber = 0;
  int p = 0, q = 0;
};

struct AmiStyleDef {
  std::string face = "Times New Roman";
  int size = 240;  // twips
  int fontFlags = 0;
  int alignFlags = 0;
  int indentA = 0, indentB = 0, indentC = 0;
  int spacingFlags = 1;
  int spacing = 240;
  int before = 0, after = 0;
  int numFlags = 0;
  int numKind = 0;
  std::string numChars[3] = {".", ",", "$"};
};

class AmiBuilder {
 public:
  AmiBuilder() { head_ = "[ver]\r\n\t4\r\n"; }

  AmiBuilder& Raw(const std::string& s) {
    head_ += s;
    return *this;
  }
  // A "[tag]" section: name line, then "[fnt]", "[algn]", "[spc]", "[nfmt]".
  AmiBuilder& Style(const std::string& name, const AmiStyleDef& d = {}) {
    std::string& h = head_;
    h += "[tag]\r\n\t" + name + "\r\n\t2\r\n";
    h += "\t[fnt]\r\n\t\t" + d.face + "\r\n" + Val(d.size) + Val(0) + Val(d.fontFlags);
    h += "\t[algn]\r\n" + Val(d.alignFlags) + Val(1) + Val(d.indentA) + Val(d.indentB) + Val(d.indentC);
    h += "\t[spc]\r\n" + Val(d.spacingFlags) + Val(d.spacing) + Val(1) + Val(d.before) + Val(d.after) + Val(1) +
         Val(100);
    h += "\t[nfmt]\r\n" + Val(d.numFlags) + Val(d.numKind) + Val(2);
    for (const std::string& c : d.numChars) h += "\t\t" + c + "\r\n";
    return *this;
  }
  // A "[lay]" section with one "[rght]" ruler of left stops (tab word, position).
  AmiBuilder& Layout(const std::string& name, int left, int right, const std::vector<std::pair<int, int>>& tabs,
                     int declaredTabs = -1) {
    std::string& h = head_;
    h += "[lay]\r\n\t" + name + "\r\n\t514\r\n\t[rght]\r\n";
    const int fourteen[14] = {16836, 11904, 1, 1416, 1416, 1, 1416, 1416, 0, 0, 0, 0, 0, 2};
    for (int v : fourteen) h += Val(v);
    h += Val(1) + Val(left) + Val(right) + Val(declaredTabs < 0 ? int(tabs.size()) : declaredTabs);
    for (auto& t : tabs) h += Val(t.first) + Val(t.second);
    h += "\t[hrght]\r\n[elay]\r\n";
    return *this;
  }
  // A "[frm]" section: the values AmiReadFrame takes, one a line, p and q on the last.
  AmiBuilder& Frame(const AmiFrameDef& f) {
    std::string& h = head_;
    h += "[frm]\r\n" + Val(0) + Val(f.flags) + Val(f.left) + Val(f.top) + Val(f.right) + Val(f.bottom) +
         Val(f.lineFlags) + Val(0) + Val(f.lineType) + "\t\tFrame\r\n" + Val(0) + Val(0) + Val(f.objectNumber) +
         Val(f.id) + Val(0) + "\t\t" + std::to_string(f.p) + "," + std::to_string(f.q) + "\r\n";
    return *this;
  }
  // An "[isd]" picture block after its frame: flags (0x10 keep the aspect), size and offsets.
  AmiBuilder& Picture(int flags, int width, int height, int offsetX, int offsetY) {
    head_ += "\t[isd]\r\n\t\tname\r\n\t\t0\r\n\t\t0\r\n" + Val(flags) + Val(0) + Val(0) + Val(0) + Val(width) +
             Val(height) + Val(0) + Val(0) + Val(2) + Val(7) + Val(8) + "\t\tline\r\n" + Val(offsetX) + Val(offsetY);
    return *this;
  }
  // A "[tbl]" definition after its frame: "[w]" lines (column, width, gap), "[h]" lines (row,
  // height), then "[data]" and the cell lines (CellLine).
  AmiBuilder& Table(int rows, int cols, int height, int width, int gap, int rowFlags,
                    const std::vector<std::vector<int>>& widths, const std::vector<std::vector<int>>& heights,
                    const std::string& cells) {
    std::string& h = head_;
    h += "\t[tbl]\r\n" + Val(rows) + Val(cols) + Val(height) + Val(0) + Val(width) + Val(gap) + Val(rowFlags);
    if (!widths.empty()) {
      h += "\t[w]\r\n";
      for (auto& w : widths) h += "\t\t" + Join(w) + "\r\n";
      h += Val(-1);
    }
    if (!heights.empty()) {
      h += "\t[h]\r\n";
      for (auto& r : heights) h += "\t\t" + Join(r) + "\r\n";
      h += Val(-1);
    }
    h += "\t[data]\r\n" + cells + "\t[tble]\r\n";
    return *this;
  }
  // A cell line: row, cell, flags, down, across, a value, border, kind (1 when text follows, the
  // text closed by ">").
  static std::string CellLine(int row, int cell, int flags, int down, int across, int border, const char* text) {
    std::string l = "\t\t" + Join({row, cell, flags, down, across, 0, border, text ? 1 : 0}) + "\r\n";
    if (text) l += std::string(text) + "\r\n>\r\n";
    return l;
  }
  static std::string Join(const std::vector<int>& v) {
    std::string s;
    for (size_t i = 0; i < v.size(); i++) s += (i ? "," : "") + std::to_string(v[i]);
    return s;
  }
  AmiBuilder& Text(const std::string& s) {
    text_ += s;
    return *this;
  }
  // The whole file: the header, "[edoc]", the text, the final ">" and the tail.
  std::string Bytes(bool closing = true) const {
    std::string out = head_ + "[edoc]\r\n" + text_;
    if (closing) out += ">\r\n";
    std::string tail = objectList_.empty() ? std::string("0") : std::to_string(out.size());
    out += objectList_;
    while (tail.size() < 10) tail = " " + tail;
    return out + tail;
  }
  // An "[Embedded]" list placed after the text; its offset goes in the tail.
  AmiBuilder& ObjectList(const std::string& lines) {
    objectList_ = "[Embedded]\r\n" + lines;
    return *this;
  }
  std::string WriteFile(const std::string& dir, const std::string& name) const {
    std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << Bytes();
    return path;
  }
  static std::string Val(int v) { return "\t\t" + std::to_string(v) + "\r\n"; }

 private:
  std::string head_;
  std::string text_;
  std::string objectList_;
};
