// The export's stroke font: every printable character drawn inside its grid,
// the shapes that tell characters apart, and no strokes for the rest.
#include "host/kicad/kicad_stroke_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

using kicad::GlyphPoint;
using kicad::GlyphStrokes;

struct Box {
  int minX = 1000, maxX = -1000, minY = 1000, maxY = -1000;
};

Box BoxOf(unsigned char c) {
  Box b;
  for (const auto& stroke : GlyphStrokes(c)) {
    for (const GlyphPoint& p : stroke) {
      b.minX = std::min(b.minX, p.x);
      b.maxX = std::max(b.maxX, p.x);
      b.minY = std::min(b.minY, p.y);
      b.maxY = std::max(b.maxY, p.y);
    }
  }
  return b;
}

bool SameStrokes(unsigned char a, unsigned char b) {
  const auto& sa = GlyphStrokes(a);
  const auto& sb = GlyphStrokes(b);
  if (sa.size() != sb.size()) return false;
  for (size_t i = 0; i < sa.size(); ++i) {
    if (sa[i].size() != sb[i].size()) return false;
    for (size_t j = 0; j < sa[i].size(); ++j) {
      if (sa[i][j].x != sb[i][j].x || sa[i][j].y != sb[i][j].y) return false;
    }
  }
  return true;
}

// Each stroke becomes a shape of its own: one of a single point or with a
// step of no length would be an empty or degenerate area.
TEST(KicadStrokeFont, EveryPrintableCharacterHasStrokesInsideTheGrid) {
  for (unsigned c = 0x21; c <= 0x7e; ++c) {
    SCOPED_TRACE(std::string("character '") + static_cast<char>(c) + "'");
    const auto& strokes = GlyphStrokes(static_cast<unsigned char>(c));
    ASSERT_FALSE(strokes.empty());
    for (const auto& stroke : strokes) {
      ASSERT_GE(stroke.size(), 2u);
      for (size_t i = 0; i < stroke.size(); ++i) {
        EXPECT_TRUE(stroke[i].x >= 0 && stroke[i].x <= 8 && stroke[i].y >= -4 && stroke[i].y <= 12)
            << stroke[i].x << "," << stroke[i].y;
        if (i > 0) {
          EXPECT_FALSE(stroke[i].x == stroke[i - 1].x && stroke[i].y == stroke[i - 1].y)
              << "a step of no length at " << stroke[i].x << "," << stroke[i].y;
        }
      }
    }
  }
}

TEST(KicadStrokeFont, SpaceAndCharactersOutsideTheFontAreEmpty) {
  for (unsigned char c : {0x00, 0x09, 0x1f, 0x20, 0x7f, 0x80, 0xa0, 0xc9, 0xe9, 0xff}) {
    EXPECT_TRUE(GlyphStrokes(c).empty()) << "character " << static_cast<int>(c);
  }
}

// Capitals and digits stand on the baseline and reach the cap height; a
// lowercase letter stays within its x-height but for its ascender or
// descender. A row of the table out of order shows here.
TEST(KicadStrokeFont, LettersAndDigitsStandOnTheirLines) {
  for (unsigned char c = '0'; c <= 'Z'; c = c == '9' ? 'A' : c + 1) {
    const Box b = BoxOf(c);
    EXPECT_TRUE(b.minY == 0 && b.maxY == 12 && b.minX >= 0 && b.maxX <= 8) << c;
  }
  const std::string ascenders = "bdfhijklt", descenders = "gjpqy";
  for (unsigned char c = 'a'; c <= 'z'; ++c) {
    const Box b = BoxOf(c);
    if (ascenders.find(static_cast<char>(c)) != std::string::npos) {
      EXPECT_GT(b.maxY, 8) << c;
    } else {
      EXPECT_EQ(b.maxY, 8) << c;
    }
    if (descenders.find(static_cast<char>(c)) != std::string::npos) {
      EXPECT_LT(b.minY, 0) << c;
    } else {
      EXPECT_EQ(b.minY, 0) << c;
    }
  }
}

TEST(KicadStrokeFont, PunctuationStandsWhereItBelongs) {
  const auto& minus = GlyphStrokes('-');
  ASSERT_EQ(minus.size(), 1u);
  ASSERT_EQ(minus[0].size(), 2u);
  EXPECT_EQ(minus[0][0].y, 6);
  EXPECT_EQ(minus[0][1].y, 6);
  EXPECT_GE(std::abs(minus[0][1].x - minus[0][0].x), 4);

  const Box dot = BoxOf('.');
  EXPECT_EQ(dot.minY, 0);
  EXPECT_LE(dot.maxY, 1);
  EXPECT_LT(BoxOf(',').minY, 0);  // the comma's tail below the baseline
  EXPECT_LE(BoxOf('_').maxY, 0);
  EXPECT_GE(BoxOf('\'').minY, 8);  // the quotes near the top
  EXPECT_GE(BoxOf('"').minY, 8);

  // A plus sign crosses at the middle: a vertical and a horizontal stroke.
  const Box plus = BoxOf('+');
  EXPECT_EQ(plus.minY + plus.maxY, 12);
  EXPECT_EQ(plus.minX + plus.maxX, 8);
}

// Characters a legend may hold side by side must not look alike.
TEST(KicadStrokeFont, LookalikesDiffer) {
  for (const char* pair : {"O0", "I1", "Il", "1l", "l|", "I|", "S5", "B8", "Z2", "DO", "VY", "/\\", "()", "[]"}) {
    EXPECT_FALSE(SameStrokes(pair[0], pair[1])) << pair;
  }
}

// Round letters and digits are octagons: none of their strokes reaches a
// corner of the grid.
TEST(KicadStrokeFont, RoundShapesHaveTheirCornersCut) {
  for (char c : std::string("CGOS0689")) {
    for (const auto& stroke : GlyphStrokes(static_cast<unsigned char>(c))) {
      for (const GlyphPoint& p : stroke) {
        EXPECT_FALSE((p.x == 0 || p.x == 8) && (p.y == 0 || p.y == 12)) << c << " at " << p.x << "," << p.y;
      }
    }
  }
}

}  // namespace
