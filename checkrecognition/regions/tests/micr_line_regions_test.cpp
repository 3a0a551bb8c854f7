/*
 * Tests the region text: format and read back, where reading stops on bad or incomplete input, and
 * the nine-region limit.
 */
#include "micr/micr_line_regions.h"

#include <gtest/gtest.h>

#include <vector>

namespace micr {
namespace {

std::vector<MicrLineRegion> Parse(std::string_view text) {
  MicrLineRegions regions{};
  const int n = ParseMicrLineRegions(text, regions);
  // Only the first n entries were written, so the rest of the zeroed array is cut off.
  return {regions.begin(), regions.begin() + n};
}

TEST(MicrLineRegions, FormatsQuadruplesJoinedByCommasAndReadsThemBack) {
  const std::vector<MicrLineRegion> regions{{-5, 10, 2405, 60}, {100, 50, 100, 50}};
  const std::string text = FormatMicrLineRegions(regions);
  EXPECT_EQ(text, "-5,10,2405,60,100,50,100,50");
  EXPECT_EQ(Parse(text), regions);
  EXPECT_EQ(FormatMicrLineRegions({}), "");
}

TEST(MicrLineRegions, ReadsUntilTheTextOrAWholeGroupEnds) {
  struct Case {
    std::string_view text;
    std::size_t regions;
  } cases[] = {
      {"", 0},
      {"1,2,3,4,5,6,7", 1},  // seven numbers: one region
      {" 1, +2,-3,  4", 1},  // leading spaces and signs
      {"1,2,3,4,", 1},
      {"1,2,x,4,5,6,7,8", 0},  // a field that is not a number ends the list
      {"1,2,3,4,5,,7,8", 1},
      {"1,2,3,4 ,5,6,7,8", 0},
      {"1,2,3,2147483648", 0},  // beyond 32 bits
      {"1,2,3,-2147483648", 1},
      {"1,2,3,+-4", 0},
  };
  // Only whole groups before a failing field count: "1,2,3,4 ,5,6,7,8" gives 0 since the space
  // spoils the fourth field.
  for (const auto& c : cases) EXPECT_EQ(Parse(c.text).size(), c.regions) << c.text;
}

TEST(MicrLineRegions, ReadsAtMostNineRegions) {
  std::vector<MicrLineRegion> ten(10, MicrLineRegion{1, 2, 3, 4});
  // Ten regions format fine, but reading stops at nine.
  EXPECT_EQ(Parse(FormatMicrLineRegions(ten)).size(), 9u);
}

}  // namespace
}  // namespace micr
