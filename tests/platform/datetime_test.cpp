#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/platform.h"
#include "temp_folder.h"

namespace {

TEST(DateTimeText, SourceDateEpochFixesTheMomentInUtc) {
  struct Case {
    const char* epoch;
    const char* date;
    const char* time;
  };
  const Case cases[] = {
      {"0", "01/01/1970", "00:00:00"},
      {"1700000000", "14/11/2023", "22:13:20"},
      {"951782400", "29/02/2000", "00:00:00"},   // leap day
      {"1234567890", "13/02/2009", "23:31:30"},
      {"4102444799", "31/12/2099", "23:59:59"},
  };
  // The local zone must not matter.
  ScopedEnv zone("TZ", "Pacific/Kiritimati");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.epoch);
    ScopedEnv epoch("SOURCE_DATE_EPOCH", c.epoch);
    EXPECT_EQ(platform::ShortDateText(), c.date);
    EXPECT_EQ(platform::LongTimeText(), c.time);
  }
}

TEST(DateTimeText, WithoutAUsableEpochTheClockIsUsed) {
  const std::regex date("[0-3][0-9]/[01][0-9]/[0-9]{4}");
  const std::regex time("[0-2][0-9]:[0-5][0-9]:[0-6][0-9]");
  for (const char* epoch : {static_cast<const char*>(nullptr), "", "12abc", "-5", " 0",
                            "99999999999999999999999"}) {
    SCOPED_TRACE(epoch ? epoch : "(unset)");
    ScopedEnv fixed("SOURCE_DATE_EPOCH", epoch);
    const std::string d = platform::ShortDateText();
    EXPECT_TRUE(std::regex_match(d, date)) << d;
    EXPECT_TRUE(std::regex_match(platform::LongTimeText(), time));
    EXPECT_NE(d, "01/01/1970") << "the clock, not a zero time";
  }
}

}  // namespace
