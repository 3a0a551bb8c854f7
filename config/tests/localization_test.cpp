#include "localization.h"

#include <gtest/gtest.h>

#include "testing/machine_root_fixture.h"

using namespace sparlo_config;

namespace {

// The language comes from the machine's settings: a machine root of the
// test's own, never the tester's.
using Localization = testing_support::MachineRootTest;

TEST_F(Localization, EveryLanguageReadsEnglishAndIdsOutsideTheTableAreEmpty) {
  EXPECT_EQ(LanguageIndexOf(7), 1);
  EXPECT_EQ(LanguageIndexOf(12), 2);
  EXPECT_EQ(LanguageIndexOf(10), 3);
  EXPECT_EQ(LanguageIndexOf(16), 4);
  EXPECT_EQ(LanguageIndexOf(9), 0);
  EXPECT_EQ(GetLocalizedMessage(4), "Do you really want to cancel the print job?");
  EXPECT_EQ(GetLocalizedMessage(18), "A target printer is needed to print the sample page.");
  EXPECT_EQ(GetLocalizedCaption(4), "Target Printer");
  EXPECT_EQ(GetLocalizedCaption(31), "Reset Default");
  for (int id : {-1, 19, 1000}) EXPECT_EQ(GetLocalizedMessage(id), "");
  for (int id : {-1, 32}) EXPECT_EQ(GetLocalizedCaption(id), "");
}

}  // namespace
