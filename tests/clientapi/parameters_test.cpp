#include <gtest/gtest.h>

#include <string>

#include "clientapi/client.h"

namespace {

struct LookupCase {
  const char* Parameters;
  const char* Name;
  bool Found;
  const char* Value;
};

class GetParameterTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(GetParameterTest, FindsTheFirstMatchingPair) {
  const LookupCase& c = GetParam();
  std::string value = "stale";
  EXPECT_EQ(GetParameter(c.Parameters, c.Name, value), c.Found) << c.Parameters;
  EXPECT_EQ(value, c.Value) << c.Parameters;
}

INSTANTIATE_TEST_SUITE_P(
    Lookups, GetParameterTest,
    ::testing::Values(
        LookupCase{"FileName=C:\\a.max", "FileName", true, "C:\\a.max"},
        LookupCase{"filename=a.max", "FILENAME", true, "a.max"},        // any case
        LookupCase{"  Path  =  b.max  |X=1", " path ", true, "b.max"},  // blanks around both
        LookupCase{"A=1|A=2", "A", true, "1"},                          // the first pair wins
        LookupCase{"Result=True|Path=c.llb", "Path", true, "c.llb"},
        LookupCase{"NoEquals|A=1", "NoEquals", false, ""},                                     // no "=": no pair
        LookupCase{"NoEquals|A=1", "A", true, "1"}, LookupCase{"=orphan|B=2", "", false, ""},  // empty name dropped
        LookupCase{"  =orphan|B=2", "B", true, "2"}, LookupCase{"A=|B=2", "A", true, ""},      // empty value found
        LookupCase{"A= |B=2", "A", true, ""}, LookupCase{"A=x=y", "A", true, "x=y"},           // name ends at first "="
        LookupCase{"", "A", false, ""}, LookupCase{"|||", "A", false, ""},
        LookupCase{"AB=1", "A", false, ""},  // whole names only
        LookupCase{"Dialog=FileOpenSave|Mode=0|Prompt=Orcad Layout File", "Prompt", true, "Orcad Layout File"}));

TEST(GetParameter, CutsValuesTo255Characters) {
  std::string longValue(300, 'v');
  std::string value;
  ASSERT_TRUE(GetParameter("Long=" + longValue + "|B=1", "Long", value));
  EXPECT_EQ(value, std::string(255, 'v'));
  // Trimmed before it is cut: leading blanks do not use up the 255.
  ASSERT_TRUE(GetParameter("Long=   " + std::string(255, 'w') + "x", "long", value));
  EXPECT_EQ(value, std::string(255, 'w'));
}

struct SetCase {
  const char* Before;
  const char* Name;
  const char* Value;
  const char* After;
};

class SetParameterTest : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetParameterTest, ReplacesOrAppends) {
  const SetCase& c = GetParam();
  std::string parameters = c.Before;
  SetParameter(parameters, c.Name, c.Value);
  EXPECT_EQ(parameters, c.After) << c.Before;
}

INSTANTIATE_TEST_SUITE_P(
    Writes, SetParameterTest,
    ::testing::Values(SetCase{"", "Name", "R1", "Name=R1"}, SetCase{"A=1", "B", "2", "A=1|B=2"},  // appended
                      SetCase{"A=1|B=2|C=3", "b", "9", "A=1|B=9|C=3"},      // replaced in place, name kept
                      SetCase{"A=1|A=2", "A", "9", "A=9|A=2"},              // only the first pair
                      SetCase{"A=1|junk|=x|B=2", "C", "3", "A=1|B=2|C=3"},  // parts that are no pair dropped
                      SetCase{"A=1", "A", "", "A= "},                       // absent value: one blank
                      SetCase{"A=1", "B", "", "A=1|B= "},
                      SetCase{"A=1", "  B  ", "2", "A=1|B=2"}));  // the name is written trimmed

TEST(SetParameter, AValueWrittenIsReadBack) {
  std::string parameters = "Dialog=FileOpenSave|Mode=0";
  SetParameter(parameters, "Path", "/data/board.max");
  SetParameter(parameters, "Mode", "1");
  std::string value;
  ASSERT_TRUE(GetParameter(parameters, "Path", value));
  EXPECT_EQ(value, "/data/board.max");
  ASSERT_TRUE(GetParameter(parameters, "Mode", value));
  EXPECT_EQ(value, "1");
  ASSERT_TRUE(GetParameter(parameters, "Dialog", value));
  EXPECT_EQ(value, "FileOpenSave");
}

// Parameter strings have no escape: what is written must never become more
// or other pairs, whatever a design file's texts hold.
TEST(SetParameter, SeparatorsInValuesAndNamesCannotAddPairs) {
  std::string parameters = "Mode=0";
  SetParameter(parameters, "Name", "DIP14|Mode=1");
  EXPECT_EQ(parameters, "Mode=0|Name=DIP14_Mode=1");
  std::string value;
  ASSERT_TRUE(GetParameter(parameters, "Mode", value));
  EXPECT_EQ(value, "0");
  ASSERT_TRUE(GetParameter(parameters, "Name", value));
  EXPECT_EQ(value, "DIP14_Mode=1");

  parameters = "Mode=0";
  SetParameter(parameters, "Mode=1|X", "2");
  EXPECT_EQ(parameters, "Mode=0|Mode_1_X=2");
  ASSERT_TRUE(GetParameter(parameters, "Mode", value));
  EXPECT_EQ(value, "0");

  // "=" in a value is harmless: the name ends at the first one.
  parameters.clear();
  SetParameter(parameters, "Expr", "a=b");
  ASSERT_TRUE(GetParameter(parameters, "Expr", value));
  EXPECT_EQ(value, "a=b");
}

TEST(SetParameter, ABlankNameChangesNothing) {
  std::string parameters = "A=1";
  SetParameter(parameters, "   ", "x");
  EXPECT_EQ(parameters, "A=1");
}

}  // namespace
