// The player on a trace context: what each item draws, the object caches, culled groups,
// transforms, curves, arcs and paths.
#include <algorithm>
#include <cstring>
#include <sstream>

#include "fixture.h"

namespace {

// Packs each pair as a POINTS of two 16-bit coordinates and returns the raw bytes. The string
// serves as a byte buffer: append gets an explicit length, so the zero bytes in small coordinates
// do not end it.
std::string Pts(std::initializer_list<std::pair<int, int>> pts) {
  std::string s;
  for (auto [x, y] : pts) {
    POINTS p{int16_t(x), int16_t(y)};
    s.append(reinterpret_cast<const char*>(&p), sizeof p);
  }
  return s;
}

// The angle is in tenths of a degree, so 900 is a quarter turn. Everything not set here stays zero
// from the braces, and only the rotate flag is raised.
SOVTRANSFORM Rotate(int angle, int16_t rx = 0, int16_t ry = 0) {
  SOVTRANSFORM t{};
  t.flags = SOVT_ROTATE;
  t.refX = rx;
  t.refY = ry;
  t.angle = int16_t(angle);
  return t;
}

// Both offset flags are set even when one offset is 0, so Move(10, 0) is a complete translation.
SOVTRANSFORM Move(int dx, int dy) {
  SOVTRANSFORM t{};
  t.flags = SOVT_XOFFSET | SOVT_YOFFSET;
  t.xOffset = int16_t(dx);
  t.yOffset = int16_t(dy);
  return t;
}

// Opens a group and leaves it open: the caller adds SOVO_ENDGROUP where the test needs it. The
// builder comes in by value, so the result must be used or assigned; the argument itself stays as
// it was. The transform count is taken from the vector, so it is true here, unlike in the damaged
// items further down.
VectorItems Group(VectorItems v, SOVRECT bounds, std::vector<SOVTRANSFORM> t = {}) {
  return v.Counted(SOVO_BEGINGROUP, SOVBEGINGROUP{12, bounds, WORD(t.size())}, t);
}

// Wraps the points in their begin and end items. In nested calls the innermost builder is finished
// first, so its points come first in the stream.
VectorItems Points(VectorItems v, WORD type, const std::string& pts) {
  return v.Record(SOVO_BEGINPOINTS, SOVBEGINPOINTS{type, 0}).Item(SOVO_POINTS, pts.data(), pts.size()).Empty(SOVO_ENDPOINTS);
}

// The want text is the whole trace, compared for equality, so a missing, additional or reordered
// call fails the case.
struct TraceCase {
  const char* what;
  VectorItems items;
  const char* want;
};

TEST(VectorPlayer, ItemsDrawAsTheirCalls) {
  // Some expected values are worked out from state. After MoveTo 5 5, the relative points (1, 0)
  // and (0, 1) give 6 5 and 6 6; with the start that is a polyline of 3, and the next relative
  // line runs from 6 6 to 7 7. In the angle case the box has a half width of 1000: at 359 degrees
  // x is 1000 · 9998 / 10000, cut to 999, and y is 1000 · 174 / 10000, cut to 17, downwards.
  const TraceCase cases[] = {
      {"shapes as read", VectorItems()
                             .Record(SOVO_RECTANGLE, SOVRECT{10, 10, 200, 100})
                             .Record(SOVO_ELLIPSE, SOVRECT{1, 2, 3, 4})
                             .Record(SOVO_ROUNDRECT, SOVROUNDRECT{{1, 2, 30, 40}, 5, 6})
                             .Record(SOVO_LINE, SOVLINE{{0, 0}, {5, 5}})
                             .Record(SOVO_PIE, SOVARC{{0, 0, 10, 10}, {10, 5}, {5, 0}})
                             .Record(SOVO_ARCREVERSE, SOVARC{{0, 0, 10, 10}, {10, 5}, {5, 0}}),
       "Rectangle 10 10 200 100\nEllipse 1 2 3 4\nRoundRect 1 2 30 40 5 6\nMoveTo 0 0\nLineTo 5 5\n"
       "Pie 0 0 10 10 10 5 5 0\nArc 0 0 10 10 5 0 10 5\n"},
      {"text counts are cut to the item", VectorItems().Record(SOVO_TEXT, SOVTEXT{{20, 30}, TA_BASELINE, 200}, "Label"),
       "SetTextAlign 24\nTextOut 20 30 \"Label\"\n"},
      {"current point items", VectorItems()
                                  .Record(SOVO_MOVETO, POINTS{10, 10})
                                  .Record(SOVO_LINETO, POINTS{20, 10})
                                  .Value(SOVA_POINTRELATIVE, 1)
                                  .Record(SOVO_LINETO, POINTS{0, 5})
                                  .Record(SOVO_RECTANGLETO, POINTS{4, 4})
                                  .Record(SOVO_TEXTHERE, SOVTEXTHERE{0, 2}, "Hi"),
       "MoveTo 10 10\nLineTo 20 10\nMoveTo 20 10\nLineTo 20 15\nRectangle 20 15 24 19\nSetTextAlign 0\n"
       "TextOut 20 15 \"Hi\"\n"},
      {"collinear three-point arc draws nothing and moves on",
       VectorItems().Record(SOVO_MOVETO, POINTS{0, 0}).Record(SOVO_ARC3POINTS, SOVLINE{{100, 100}, {200, 200}}).Record(SOVO_LINETO, POINTS{0, 0}),
       "MoveTo 200 200\nLineTo 0 0\n"},
      {"three-point arc far out", VectorItems().Record(SOVO_MOVETO, POINTS{-30000, 0}).Record(SOVO_ARC3POINTS, SOVLINE{{0, 30000}, {30000, 0}}),
       "Arc -30000 -30000 30000 30000 -30000 0 30000 0\n"},
      {"bezier: 3 points nothing, 7 two segments",
       Points(Points(VectorItems(), SOPT_BEZIER, Pts({{0, 0}, {1, 1}, {2, 2}})), SOPT_BEZIER,
              Pts({{0, 0}, {10, 20}, {30, 20}, {40, 0}, {50, -20}, {70, -20}, {80, 0}})),
       "Polyline 16\nPolyline 16\n"},
      {"bezier segment with its controls on its ends is a line",
       Points(VectorItems(), SOPT_BEZIER, Pts({{0, 0}, {0, 0}, {40, 10}, {40, 10}})), "Polyline 2\n"},
      {"splines: 3 points two segments, 2 points a line, 1 nothing",
       Points(Points(Points(VectorItems(), SOPT_SPLINE, Pts({{0, 0}, {10, 10}, {20, 0}})), SOPT_SPLINE, Pts({{0, 0}, {9, 9}})),
              SOPT_SPLINE, Pts({{5, 5}})),
       "Polyline 16\nPolyline 16\nPolyline 2\n"},
      {"relative polyline starts at the current point",
       Points(VectorItems().Record(SOVO_MOVETO, POINTS{5, 5}).Value(SOVA_POINTRELATIVE, 1), SOPT_RELPOLYLINE, Pts({{1, 0}, {0, 1}}))
           .Record(SOVO_LINETO, POINTS{1, 1}),
       "Polyline 3\nMoveTo 6 6\nLineTo 7 7\n"},
      {"unknown ids and point types draw nothing",
       Points(VectorItems().Empty(0x200).Empty(0x400), 9, Pts({{0, 0}, {1, 1}})), ""},
      {"translation: rectangle a moved polygon, ellipse moved",
       VectorItems()
           .Counted(SOVA_TRANSFORM, WORD(1), std::vector<SOVTRANSFORM>{Move(5, 7)})
           .Record(SOVO_RECTANGLE, SOVRECT{0, 0, 10, 10})
           .Record(SOVO_ELLIPSE, SOVRECT{0, 0, 10, 10})
           .Counted(SOVA_TRANSFORM, WORD(0), std::vector<SOVTRANSFORM>{})
           .Record(SOVO_ELLIPSE, SOVRECT{0, 0, 10, 10}),
       "Polygon 5\nEllipse 5 7 15 17\nEllipse 0 0 10 10\n"},
      {"nested groups translating by 10 each move points by 20",
       Group(Group(VectorItems(), {0, 0, 100, 100}, {Move(10, 0)}), {0, 0, 100, 100}, {Move(10, 0)})
           .Record(SOVO_LINE, SOVLINE{{0, 0}, {5, 5}})
           .Empty(SOVO_ENDGROUP)
           .Record(SOVO_LINE, SOVLINE{{0, 0}, {5, 5}})
           .Empty(SOVO_ENDGROUP)
           .Record(SOVO_LINE, SOVLINE{{0, 0}, {5, 5}}),
       "MoveTo 20 0\nLineTo 25 5\nMoveTo 10 0\nLineTo 15 5\nMoveTo 0 0\nLineTo 5 5\n"},
      {"a quarter turn maps (100, 0) to (0, -100)",
       Group(VectorItems(), {0, 0, 100, 100}, {Rotate(900)}).Record(SOVO_LINE, SOVLINE{{0, 0}, {100, 0}}),
       "MoveTo 0 0\nLineTo 0 -100\n"},
      {"rotated ellipse, pie and drawn text",
       Group(VectorItems(), {0, 0, 100, 100}, {Rotate(900)})
           .Record(SOVO_ELLIPSE, SOVRECT{0, 0, 100, 50})
           .Record(SOVO_PIEANGLES, SOVARCANGLES{{0, 0, 100, 100}, 0, 900})
           .Record(SOVO_DRAWTEXT, SOVDRAWTEXT{{0, 0, 50, 20}, 0, 2}, "Hi"),
       "Polygon 64\nPolygon 93\nPolygon 5\n"},
      {"fill-only path of two rectangles",
       VectorItems()
           .Counted(SOVO_BEGINPATH, SOVBEGINPATH{12, {0, 0, 0, 0}, 0}, std::vector<SOVTRANSFORM>{})
           .Record(SOVO_RECTANGLE, SOVRECT{0, 0, 10, 10})
           .Empty(SOVO_CLOSEFIGURE)
           .Record(SOVO_RECTANGLE, SOVRECT{20, 0, 30, 10})
           .Empty(SOVO_ENDPATH)
           .Value(SOVO_DRAWPATH, SODP_FILL)
           .Value(SOVO_DRAWPATH, SODP_FRAME),
       "SelectObject PEN 5 1 000000\nPolyPolygon 2\nSelectObject PEN 0 1 000000\nPolyline 5\nPolyline 5\n"},
      {"angles below zero: -5 is 0 degrees, -15 is 359",
       VectorItems()
           .Record(SOVO_TEXTANGLE, SOVTEXTANGLE{{-1000, -1000, 1000, 1000}, -5, 0, 0, 1}, "a")
           .Record(SOVO_TEXTANGLE, SOVTEXTANGLE{{-1000, -1000, 1000, 1000}, -15, 0, 0, 1}, "b"),
       "SetTextAlign 0\nTextOut 1000 0 \"a\"\nSetTextAlign 0\nTextOut 999 17 \"b\"\n"},
  };
  // The cases are const, so the end mark is added to a copy of the items. The case's description
  // is printed when the traces differ.
  for (const TraceCase& c : cases) EXPECT_EQ(TracePlay(VectorItems(c.items).End().bytes()), c.want) << c.what;
}

// Items cut short, counts past their item and lengths past the chunk draw what they hold.
TEST(VectorPlayer, DamagedItemsDrawWhatTheyHold) {
  // Each case pairs a false size or count with something that must still come out right. The group
  // claiming 500 transforms carries none, so the line after it is drawn untransformed; the text
  // claiming 999 characters is traced with the three it has.
  const TraceCase cases[] = {
      {"short rectangle", VectorItems().Item(SOVO_RECTANGLE, "\1\0\2\0", 4), ""},
      {"group count past its item",
       VectorItems().Record(SOVO_BEGINGROUP, SOVBEGINGROUP{12, {0, 0, 10, 10}, 500}).Record(SOVO_LINE, SOVLINE{{0, 0}, {1, 1}}),
       "MoveTo 0 0\nLineTo 1 1\n"},
      {"transform count past its item", VectorItems().Record(SOVA_TRANSFORM, WORD(40)).Record(SOVO_LINE, SOVLINE{{0, 0}, {1, 1}}),
       "MoveTo 0 0\nLineTo 1 1\n"},
      {"text under a transform keeps a true count",
       Group(VectorItems(), {0, 0, 10, 10}, {Move(1, 1)}).Record(SOVO_TEXTHERE, SOVTEXTHERE{0, 999}, "abc"),
       "SetTextAlign 0\nTextOut 1 1 \"abc\"\n"},
      {"ends and closes without a start", VectorItems().Empty(SOVO_ENDGROUP).Empty(SOVO_ENDPATH).Empty(SOVO_ENDFRAME).Empty(SOVO_CLOSEFIGURE).Value(SOVO_DRAWPATH, 3), ""},
  };
  for (const TraceCase& c : cases) EXPECT_EQ(TracePlay(VectorItems(c.items).End().bytes()), c.want) << c.what;
  // A length running past the data ends the walk.
  auto cut = VectorItems().Record(SOVO_LINE, SOVLINE{{0, 0}, {1, 1}}).Item(SOVO_TEXT, "\0\0\0\0\0\0\x10\0ab", 10, 3000).bytes();
  // The text item claims 3000 bytes but holds 10, and no end mark follows. The line ahead of it
  // must still be drawn, and nothing of the text.
  EXPECT_EQ(TracePlay(cut), "MoveTo 0 0\nLineTo 1 1\n");
}

// The number becomes the red part of the colour, so each pen has its own description and shows up
// in a trace as 000001, 000007 and so on.
LOGPEN Pen(int i) { return LOGPEN{PS_SOLID, {1, 0}, RGB(i, 0, 0)}; }

TEST(VectorPlayer, PenCacheKeepsTheTenUsedLast) {
  // One pass serves all the Play calls of this test, because the caches belong to its player and
  // must carry over from one call to the next.
  TracePass pass;
  VectorItems eleven;
  for (int i = 1; i <= 11; ++i) eleven.Record(SOVA_PEN, Pen(i));
  pass.Play(eleven.End());
  // A reference, not a copy: the checks after the later Play calls have to see the cache as it is
  // then. Index 1 holds the pens, index 2 the brushes.
  const auto& pens = pass.vm()->player->caches[1].entries;
  ASSERT_EQ(pens.size(), 10u);
  // Compares descriptions byte by byte. This works because LOGPEN consists of 32-bit fields
  // without padding between them.
  auto has = [&](int i) {
    LOGPEN p = Pen(i);
    return std::any_of(pens.begin(), pens.end(), [&](const VectorCache::Entry& e) { return !std::memcmp(e.desc, &p, sizeof p); });
  };
  // Eleven pens went through ten places, so pen 1 was pushed out and pens 2 to 11 remain.
  EXPECT_FALSE(has(1));
  EXPECT_TRUE(has(2) && has(11));
  // The first pen again is made again, and the one used least recently goes.
  EXPECT_EQ(pass.Play(VectorItems().Record(SOVA_PEN, Pen(1)).End()), "SelectObject PEN 0 1 000001\n");
  // Pen 2 was the oldest of those left, so it made room when pen 1 came back. The entry used last
  // stands at the front of the list, which the next check relies on.
  EXPECT_FALSE(has(2));
  LOGPEN first = Pen(1);
  EXPECT_EQ(std::memcmp(pens.front().desc, &first, sizeof first), 0);
  // The same brush twice is one object, selected once.
  LOGBRUSH b{BS_SOLID, RGB(1, 2, 3), 0};
  // The trace shows 030201 for RGB(1, 2, 3) because a COLORREF keeps red in its lowest byte.
  EXPECT_EQ(pass.Play(VectorItems().Record(SOVA_BRUSH, b).Record(SOVA_BRUSH, b).End()), "SelectObject BRUSH 0 030201 0\n");
  EXPECT_EQ(pass.vm()->player->caches[2].entries.size(), 1u);
}

// Culling suppresses drawing but not state: the pen chosen inside the culled group is still
// selected when the first visible rectangle is drawn. The inner group lies within the region by
// its own bounds, yet must stay hidden because its parent is.
TEST(VectorPlayer, GroupsOutsideTheRegionAreCulledNestedOnesWithThem) {
  HRGN region = CreateRectRgn(0, 0, 100, 100);
  TracePass pass(region);
  // The caller's region is gone before anything is played, so the culling below has to work
  // without that handle.
  DeleteObject(region);
  auto items = Group(VectorItems(), {500, 500, 600, 600})
                   .Record(SOVA_PEN, Pen(7))
                   .Color(SOVA_BKCOLOR, RGB(9, 9, 9))
                   .Record(SOVO_RECTANGLE, SOVRECT{500, 500, 600, 600});
  items = Group(items, {0, 0, 10, 10}).Record(SOVO_RECTANGLE, SOVRECT{1, 1, 2, 2}).Empty(SOVO_ENDGROUP);
  // The rectangle at 3 3 follows the end of the inner group but is still inside the outer one, so
  // it must not appear; ending a nested group may not lift the culling of its parent. The one at 5
  // 5 comes after the outer end and is drawn.
  items.Record(SOVO_RECTANGLE, SOVRECT{3, 3, 4, 4}).Empty(SOVO_ENDGROUP).Record(SOVO_RECTANGLE, SOVRECT{5, 5, 6, 6});
  items = Group(items, {50, 50, 60, 60}).Record(SOVO_RECTANGLE, SOVRECT{7, 7, 8, 8}).Empty(SOVO_ENDGROUP);
  EXPECT_EQ(pass.Play(items.End()), "SelectObject PEN 0 1 000007\nRectangle 5 5 6 6\nRectangle 7 7 8 8\n");
}

// The pass gets no region and the metafile kind. The group's bounds are far out, but its rectangle
// must still be recorded.
TEST(VectorPlayer, MetafileOutputCullsNothing) {
  TracePass pass(0, LVMO_METAFILE);
  auto items = Group(VectorItems(), {5000, 5000, 6000, 6000}).Record(SOVO_RECTANGLE, SOVRECT{1, 1, 2, 2}).Empty(SOVO_ENDGROUP);
  EXPECT_EQ(pass.Play(items.End()), "Rectangle 1 1 2 2\n");
}

// Angles are in tenths but are cut to whole degrees before the lookup, towards zero: -5 becomes 0
// degrees with cosine 10000, while -15 becomes -1, that is 359 degrees, with cosine 9998. Values
// are cut too, not rounded: the cosine of 88 degrees is 348, though 348.99 would round to 349.
TEST(VectorGeometry, TrigAndAngles) {
  const int cosTable[][2] = {{0, 10000}, {10, 9998}, {20, 9993}, {30, 9986}, {600, 5000}, {880, 348}, {890, 174}, {900, 0},
                             {1800, -10000}, {2700, 0}, {-5, 10000}, {-15, 9998}, {3600, 10000}, {-900, 0}};
  for (auto [a, c] : cosTable) EXPECT_EQ(VectorCos(a), c) << a;
  EXPECT_EQ(VectorSin(900), 10000);
  EXPECT_EQ(VectorSin(-15), -174);
  EXPECT_EQ(VectorDegrees(-5), 0);
  EXPECT_EQ(VectorDegrees(-15), 359);
  // Angles run counterclockwise on a y axis that points down, so (0, -100) is at 900. A sign of -1
  // turns its axis round: with sy = -1, (0, 100) is at 900. A point on the centre itself gives 0.
  const struct {
    int x, y, sx, sy, angle;
  } angles[] = {{100, 0, 1, 1, 0},     {0, -100, 1, 1, 900},  {-100, 0, 1, 1, 1800}, {0, 100, 1, 1, 2700},
                {100, -100, 1, 1, 450}, {-100, -100, 1, 1, 1350}, {0, 100, 1, -1, 900}, {-100, 0, -1, 1, 0},
                {100, 100, 1, 1, 3150}, {0, 0, 1, 1, 0}};
  for (auto a : angles)
    EXPECT_EQ(VectorAngleOf(int16_t(a.sx), int16_t(a.sy), POINT{0, 0}, POINT{a.x, a.y}), a.angle) << a.x << "," << a.y;
  // The radius is a magnitude, whatever side of the centre the point lies on.
  EXPECT_EQ(VectorRadiusOf(1, 1, POINT{0, 0}, POINT{0, -300}), 300);
  EXPECT_EQ(VectorRadiusOf(1, 1, POINT{0, 0}, POINT{-250, 0}), 250);
}

TEST(VectorGeometry, FlatteningAndSplines) {
  std::vector<POINT> out;
  const POINT seg[4] = {{0, 0}, {0, 150}, {150, 150}, {150, 0}};
  VectorFlattenSegment(seg, out);
  // 16 points are 15 steps with both ends included, which is why the sums below divide by 3375,
  // the cube of 15.
  ASSERT_EQ(out.size(), 16u);
  EXPECT_EQ(out.front().x, 0);
  EXPECT_EQ(out.back().x, 150);
  EXPECT_EQ(out[1].x, 1);   // (3·1·14·(14·0 + 1·150) + 150) / 3375, truncated
  EXPECT_EQ(out[1].y, 28);  // 3·1·14·(14·150 + 150) / 3375
  std::vector<POINT> spline = {{0, 0}, {60, 60}, {120, 0}};
  VectorSplineToBezier(spline);
  // The spline is rewritten in place: n points become 3(n - 1) + 1, here 7, with the original
  // points at indexes 0, 3 and 6 and two controls between each pair.
  ASSERT_EQ(spline.size(), 7u);
  EXPECT_EQ(spline[3].x, 60);
  EXPECT_EQ(spline[2].x, 60 - 20);  // m = (120 - 0) / 6
  EXPECT_EQ(spline[4].x, 60 + 20);
  // The end control follows from the first three points: (0 - 4 · 60 + 120) / 6 is -20, so the
  // control lies at 20.
  EXPECT_EQ(spline[1].x, 0 - (0 - 240 + 120) / 6);
}

}  // namespace
