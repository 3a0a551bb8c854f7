// The record of a hand-over as it lies on the disk: read back as written,
// and anything else refused rather than half read.
#include <gtest/gtest.h>

#include <string>

#include "../src/handover_record.h"

namespace {

using platform::print_service::FormatHandOverRecord;
using platform::print_service::HandOverRecord;
using platform::print_service::HandOverStage;
using platform::print_service::ParseHandOverRecord;

TEST(HandOverRecord, ReadsBackWhatWasWritten) {
  const HandOverRecord records[] = {
      {},
      {"Office 2", 17, HandOverStage::HandedOver, true, {}, {}, 0},
      {"Capture", 2147483647, HandOverStage::Failed, false, "the printer Capture could not print job 3: jam", {}, 0},
      {"Capture", 3, HandOverStage::Completed, false, {}, {}, 0},
      {"Capture", 4, HandOverStage::Released, false, {}, "urn:uuid:2b1f0c3e-7082-3759-4ff6-628695cfdb7e", 1797290972},
      {"Capture", 5, HandOverStage::Unknown, false, "the print service no longer knows job 5",
       "urn:uuid:2b1f0c3e-7082-3759-4ff6-628695cfdb7f", 1},
      {"Capture", 6, HandOverStage::Created, true, {}, "urn:uuid:2b1f0c3e-7082-3759-4ff6-628695cfdb70", 0},
  };
  for (const HandOverRecord& r : records) {
    const std::string text = FormatHandOverRecord(r);
    SCOPED_TRACE(text);
    const auto read = ParseHandOverRecord(text);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->printer, r.printer);
    EXPECT_EQ(read->job, r.job);
    EXPECT_EQ(read->stage, r.stage);
    EXPECT_EQ(read->cancelled, r.cancelled);
    EXPECT_EQ(read->reason, r.reason);
    EXPECT_EQ(read->uuid, r.uuid);
    EXPECT_EQ(read->created, r.created);
  }
  // Line ends in a reason cannot make lines of their own.
  HandOverRecord sly{"Capture", 3, HandOverStage::Failed, false, "jam\ncancelled", {}, 0};
  const auto read = ParseHandOverRecord(FormatHandOverRecord(sly));
  ASSERT_TRUE(read.has_value());
  EXPECT_FALSE(read->cancelled);
  EXPECT_EQ(read->reason, "jam cancelled");
}

TEST(HandOverRecord, RefusesWhatIsNoRecord) {
  const std::string header = "Tovik Sparlo hand-over 1\n";
  const std::string texts[] = {
      "",
      "Tovik Sparlo hand-over 2\nstage completed\n",
      header,                                  // no stage
      header + "stage completed",              // a line without its end
      header + "stage done\n",
      header + "job 0\nstage completed\n",
      header + "job -4\nstage completed\n",
      header + "job 99999999999\nstage completed\n",
      header + "job 12a\nstage completed\n",
      header + "stage completed\ncancelled yes\n",
      header + "stage completed\nprinter\n",
      header + "stage completed\nowner root\n",
      header + "uuid urn:uuid:12\nstage completed\n",
      header + "uuid 2b1f0c3e-7082-3759-4ff6-628695cfdb7e\nstage completed\n",
      header + "created -1\nstage completed\n",
      header + "stage completed\n" + std::string(5000, 'x') + "\n",
  };
  for (const std::string& text : texts) EXPECT_FALSE(ParseHandOverRecord(text).has_value()) << text;
}

}  // namespace
