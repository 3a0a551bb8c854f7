// The end a run apart leaves for the job's next run, as the keeper records
// it: read back as written, a reason kept on its one line of plain text, and
// anything else refused.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "run_end.h"

namespace {

using cups_road::ParseRunEnd;
using cups_road::RecordableReason;
using cups_road::RunEnd;
using cups_road::RunEndText;

TEST(RunEnd, ReadsBackWhatWasWrittenAndRefusesTheRest) {
  const std::string uuid = "urn:uuid:0f1e2d3c-1111-2222-3333-444455556666";
  const struct {
    std::string written;  // a reason as the job program said it
    std::string kept;     // as the record keeps it
  } reasons[] = {
      {"The job ran longer than the job-time limit", "The job ran longer than the job-time limit"},
      {"two\nlines", "two lines"},
      {"  Ghostscript ended on page 57\t", "Ghostscript ended on page 57"},
      {"the printer Büro did not take the job", "the printer B??ro did not take the job"},
      {std::string(5000, 'x'), std::string(cups_road::kMostRunEndBytes / 2, 'x')},
  };
  for (const auto& r : reasons) {
    const RunEnd end{uuid, false, RecordableReason(r.written), false};
    ASSERT_TRUE(cups_road::Recordable(end)) << r.written;
    EXPECT_EQ(ParseRunEnd(RunEndText(end)), end) << r.written;
    EXPECT_EQ(end.reason, r.kept);
  }
  for (const RunEnd& end : {RunEnd{uuid, true, {}, false}, RunEnd{uuid, false, {}, true}})
    EXPECT_EQ(ParseRunEnd(RunEndText(end)), end);
  for (const std::string& text : std::initializer_list<std::string>{
           std::string(), "uuid " + uuid + "\n", "uuid " + uuid + "\nprinted", "uuid " + uuid + "\nprinted\nmore\n",
        "uuid " + uuid + "\nfailed \n", "uuid " + uuid + "\ndone\n", std::string("uuid \nprinted\n"), std::string("printed\n"),
        "uuid " + uuid + "\nfailed " + std::string(3000, 'x') + "\n", "uuid " + uuid + "\nfailed a\tb\n"})
    EXPECT_FALSE(ParseRunEnd(text).has_value()) << text;
}

}  // namespace
