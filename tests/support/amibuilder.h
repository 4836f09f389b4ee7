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
