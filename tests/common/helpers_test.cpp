// The text helpers every plug-in folder compares and converts names with.
#include "common/helpers.h"

#include <gtest/gtest.h>

#include <string>

TEST(Texts, UpperTouchesOnlyTheAsciiLetters) {
  EXPECT_EQ(Upper("&comp"), "&COMP");
  EXPECT_EQ(Upper("a-z_AZ09@[`{"), "A-Z_AZ09@[`{");
  EXPECT_EQ(Upper("\xE9t\xE9"), "\xE9T\xE9");  // bytes above 127 stay as they are
  EXPECT_EQ(Upper(std::string("a\0b", 3)), std::string("A\0B", 3));
}

// Equal texts but for the case of their letters compare equal; otherwise
// the first differing byte, taken in upper case, decides, and a text sorts
// before any longer text it begins.
TEST(Texts, CompareNoCaseOrdersAsTheUpperCaseTexts) {
  struct Case {
    const char* a;
    const char* b;
    int order;  // -1, 0 or 1
  } cases[] = {
      {"TextEdit", "TEXTEDIT", 0},
      {"max", "MAX", 0},
      {"", "", 0},
      {"abc", "ABD", -1},
      {"ABD", "abc", 1},
      {"ab", "abc", -1},
      {"abc", "AB", 1},
      {"", "a", -1},
      {"a_", "A@", 1},      // '_' above '@', whatever the case of the letters before
      {"_", "a", 1},        // a letter compares as its upper case, below '_'
      {"[", "z", 1},        // '[' follows 'Z'
      {"\xE9", "\xC9", 1},  // bytes above 127 are not folded, and compare unsigned
      {"\x7F", "\xE9", -1},
  };
  for (const Case& c : cases) {
    const int got = CompareNoCase(c.a, c.b);
    EXPECT_EQ((got > 0) - (got < 0), c.order) << c.a << " / " << c.b;
    EXPECT_EQ(SameTextNoCase(c.a, c.b), c.order == 0) << c.a << " / " << c.b;
  }
}
