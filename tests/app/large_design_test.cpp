// The generated large board as the importer reads it: a board a designer
// could have made, whose parts' own texts stand at their parts.
#include "large_design.h"

#include <cmath>

#include "cli_fixture.h"
#include "support/document_json.h"

namespace {

using namespace cli;

TEST_F(OrcadImport, LargeDesignPartTextsStandAtTheirParts) {
  const std::string max = largedesign::Build({.components = 200}).WriteTo(folder + "/LARGE.MAX");
  const std::string json = folder + "/LARGE.PcbDoc.json";
  const Outcome run = Start({max, "--quiet", "--skip-unmapped", "--output", json});
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  document_json::Json doc = document_json::Parse(Slurp(json));
  ASSERT_FALSE(doc.is_discarded());
  // The parts stand on a grid of 600 mil: each one's texts lie nearer to
  // it than the next part, the designator below its pads, the value above.
  constexpr double kCell = 600 * 10000.0;
  size_t texts = 0, rotated = 0;
  double farthest = 0;
  for (document_json::Json& c : doc["components"]) {
    const double x = c["x"].get<double>(), y = c["y"].get<double>();
    rotated += c["rotation"].get<double>() != 0;
    for (const document_json::Json& p : document_json::OfKind(c["primitives"], "Text")) {
      const double d = std::hypot(p["x"].get<double>() - x, p["y"].get<double>() - y);
      farthest = std::max(farthest, d);
      ++texts;
    }
  }
  EXPECT_GE(texts, 2 * doc["components"].size());
  EXPECT_GT(rotated, 0u);  // texts turned with their parts too
  EXPECT_LT(farthest, kCell) << "a part's text " << farthest / 10000 << " mil from the part";
}

}  // namespace
