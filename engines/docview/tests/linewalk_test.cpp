// The one line walk: layout, the line map and painting see the same items at the same places,
// whatever mix of characters, special characters, markers and hidden ranges a line holds.
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

// A highlight from the item at index `from` of the line to the one at `to` (past the end for a range).
struct Mark {
  WORD kind;
  int from, to;
};

struct WalkCase {
  const char* name;
  std::vector<Mark> marks;
};
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

// The line: items appended one at a time, their offsets kept for the highlights.
std::vector<BYTE> Line(std::vector<size_t>* offsets) {
  ChunkBuilder b;
  b.Opening();
  auto at = [&] { offsets->push_back(b.size()); };
  at(), b.Text("a");
  at(), b.CharX(SOCF_COUNT, 'c');
  at(), b.Text("d");
  at(), b.Special(SOCF_COUNT, SOSPECIAL_HARDSPACE);
  at(), b.Text("e");
  at(), b.CharX(SOCF_HIDDEN, 'x');  // hidden by its own flags
  at(), b.Special(SOCF_COUNT, SOSPECIAL_HARDHYPHEN);
  at(), b.Text("f");
  at(), b.Special(SOCF_COUNT, SOSPECIAL_PAGENUMBER);
  at(), b.Text("g");
  at(), b.Eof().End();
  return b.bytes();
}

// What a trace drew: each TextOut's x and first byte, each DrawIcon's x.
struct Drawn {
  std::vector<std::pair<int, char>> text;
  std::vector<int> icons;
};

Drawn Parse(const std::string& trace) {
  Drawn d;
  std::istringstream in(trace);
  std::string line;
  while (std::getline(in, line)) {
    int x = 0, y = 0;
    char first = 0;
    if (std::sscanf(line.c_str(), "TextOut %d %d \"%c", &x, &y, &first) == 3) d.text.emplace_back(x, first);
    else if (std::sscanf(line.c_str(), "DrawIcon %d %d", &x, &y) == 2) d.icons.push_back(x);
  }
  return d;
}

class LineWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(LineWalk, LayoutMapAndPaintingAgree) {
  std::vector<size_t> offsets;
  FakeSection s;
  s.chunks.push_back(Line(&offsets));
  EngineHost h(600, 200);
  h.Show(s);
  for (const Mark& m : GetParam().marks) {
    HlInfo hl{1, WORD(offsets[size_t(m.from)]), 0, WORD(offsets[size_t(m.to)]), 0, 0, 0x1234};
    ASSERT_EQ(h.Send(PLXVW_ADDHIGHLIGHT, m.kind, reinterpret_cast<LPARAM>(&hl)), 1);
  }
  WPRELAYOUT(h.view(), true);
  const WPLINE ln = h.Layout(0).lines[0];
  WPPOS p;
  WPDOCSTART(&p, h.view());
  WPBUILDLINEMAP(p, h.view());
  const WPLINEMAP m = h.view()->layout.map;
  ASSERT_GT(m.count, 1);
  // The map ends where the layout's width does (the line has no trailing space).
  EXPECT_EQ(m.entries.back().x, ln.xOffset + ln.width);

  // Every string painted starts at the map entry of its first item, and every icon at a marker's.
  const Drawn d = Parse(h.PaintTrace());
  ASSERT_FALSE(d.text.empty());
  for (const auto& [x, first] : d.text) {
    bool found = false;
    for (const WPMAPENTRY& e : m.entries)
      found |= e.x == x && (e.code == WORD(BYTE(first)) || (first == '<' && e.code == WPMAP_FIELD + SOSPECIAL_PAGENUMBER));
    EXPECT_TRUE(found) << "text '" << first << "' at " << x;
  }
  int markers = 0;
  for (const WPMAPENTRY& e : m.entries) markers += e.code == WPMAP_ICON;
  ASSERT_EQ(int(d.icons.size()), markers);
  for (int x : d.icons) {
    bool found = false;
    for (const WPMAPENTRY& e : m.entries) found |= e.code == WPMAP_ICON && e.x == x;
    EXPECT_TRUE(found) << "icon at " << x;
  }
  // Hidden items have no entry: the visible items and the markers, then the end.
  int visible = 0;
  for (size_t i = 0; i + 1 < offsets.size(); i++) {
    bool hidden = i == 5;  // the flagged CHT_CHARX
    for (const Mark& k : GetParam().marks)
      hidden |= k.kind == PLXHL_HIDDEN && int(i) >= k.from && int(i) < k.to;
    visible += hidden ? 0 : 1;
  }
  EXPECT_EQ(m.count, visible + markers + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineWalk,
    ::testing::Values(WalkCase{"Plain", {}},
                      WalkCase{"HiddenSpecials", {{PLXHL_HIDDEN, 1, 4}}},
                      WalkCase{"HiddenFieldAndHyphen", {{PLXHL_HIDDEN, 6, 9}}},
                      WalkCase{"Markers", {{PLXHL_POINT, 1, 1}, {PLXHL_POINT, 8, 8}}},
                      WalkCase{"MarkerAfterHidden", {{PLXHL_HIDDEN, 2, 5}, {PLXHL_POINT, 7, 7}}},
                      WalkCase{"MarkerInsideHidden", {{PLXHL_HIDDEN, 2, 6}, {PLXHL_POINT, 4, 4}}},
                      WalkCase{"ColoursAndMarker", {{PLXHL_COLORS, 0, 4}, {PLXHL_POINT, 4, 4}}}),
    [](const ::testing::TestParamInfo<WalkCase>& i) { return std::string(i.param.name); });

}  // namespace
