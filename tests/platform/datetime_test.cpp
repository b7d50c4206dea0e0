/*
 * Checks that the date and time texts come from SOURCE_DATE_EPOCH when it holds a usable number,
 * and from the clock otherwise.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "temp_folder.h"

namespace {

// True when text has the shape of pattern: '9' stands for a digit, any other
// character for itself.
bool HasShape(const std::string& text, const std::string& pattern) {
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    // Each position is tested for a mismatch: where the pattern has a 9 any digit will do,
    // elsewhere the characters must be equal.
    if (pattern[i] == '9' ? !(text[i] >= '0' && text[i] <= '9') : text[i] != pattern[i]) return false;
  }
  return true;
}

TEST(DateTimeText, SourceDateEpochFixesTheMomentInUtc) {
  struct Case {
    const char* epoch;
    const char* date;
    const char* time;
  };
  const Case cases[] = {
      {"0", "01/01/1970", "00:00:00"},          {"1700000000", "14/11/2023", "22:13:20"},
      {"951782400", "29/02/2000", "00:00:00"},  // leap day
      {"1234567890", "13/02/2009", "23:31:30"}, {"4102444799", "31/12/2099", "23:59:59"},
  };
  // The local zone must not matter.
  ScopedEnv zone("TZ", "Pacific/Kiritimati");
  // The zone set above is 14 hours ahead of UTC, so local time would turn 22:13:20 on 14/11/2023
  // into 12:13:20 on the next day.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.epoch);
    ScopedEnv epoch("SOURCE_DATE_EPOCH", c.epoch);
    EXPECT_EQ(platform::ShortDateText(), c.date);
    EXPECT_EQ(platform::LongTimeText(), c.time);
  }
}

TEST(DateTimeText, WithoutAUsableEpochTheClockIsUsed) {
  // The values are unset, empty, followed by letters, negative, led by a space, and too large for
  // 64 bits.
  for (const char* epoch : {static_cast<const char*>(nullptr), "", "12abc", "-5", " 0", "99999999999999999999999"}) {
    SCOPED_TRACE(epoch ? epoch : "(unset)");
    ScopedEnv fixed("SOURCE_DATE_EPOCH", epoch);
    const std::string d = platform::ShortDateText();
    const std::string t = platform::LongTimeText();
    EXPECT_TRUE(HasShape(d, "99/99/9999")) << d;
    EXPECT_TRUE(HasShape(t, "99:99:99")) << t;
    EXPECT_NE(d, "01/01/1970") << "the clock, not a zero time";
  }
}

}  // namespace
