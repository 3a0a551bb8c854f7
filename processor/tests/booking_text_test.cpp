// A job's booking on the disk: read back as written whatever its texts hold,
// with what happened to it; a line its writer did not finish is not read,
// and anything else that is no booking is refused rather than half read.
#include <gtest/gtest.h>

#include <string>

#include "../src/booking_text.h"

namespace {

BookingText Sample() {
  BookingText b;
  b.user = "ann o'hara 100%\nroot";
  b.printer = "Office Laser";
  b.pages = 2;
  b.savings = 50;
  b.check = 1;
  b.time = 1797296000;
  b.records = {{1, 2, 3, 4, 5, 6, 7, 8}, {0, 0, 0, 0, 0, 0, 10000, -5}};
  return b;
}

TEST(BookingText, ReadsBackWhatWasWrittenAndWhatHappened) {
  const std::string kept = FormatBooking(Sample());
  auto read = ParseBooking(kept);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->user, Sample().user);
  EXPECT_EQ(read->printer, "Office Laser");
  EXPECT_EQ(read->format, "");
  EXPECT_EQ(read->check, 1);
  EXPECT_EQ(read->time, 1797296000);
  ASSERT_EQ(read->records.size(), 2u);
  EXPECT_EQ(read->records[1].ActualBlack, -5);
  EXPECT_FALSE(read->printed);

  EXPECT_FALSE(read->unknown);

  // Its outcome was not known for a while (and said), then known.
  read = ParseBooking(kept + UnknownLine() + PrintedLine() + JobLine(41) + WroteLine(1) + WroteLine(2) +
                      BookedLine() + "wro");
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(read->unknown);
  EXPECT_TRUE(read->printed);
  EXPECT_EQ(read->job, 41);
  EXPECT_EQ(read->wrote, 2u);
  EXPECT_TRUE(read->booked);

  // Kept before bookings knew their time: booked when written.
  std::string untimed = kept;
  untimed.erase(untimed.find("time "), untimed.find('\n', untimed.find("time ")) + 1 - untimed.find("time "));
  read = ParseBooking(untimed);
  ASSERT_TRUE(read.has_value()) << untimed;
  EXPECT_EQ(read->time, 0);
  EXPECT_EQ(read->records.size(), 2u);
}

TEST(BookingText, RefusesWhatIsNoBooking) {
  const std::string kept = FormatBooking(Sample());
  const std::string texts[] = {
      "",
      kept.substr(0, kept.find("end\n")),                          // the facts unfinished
      "Tovik Sparlo booking 2" + kept.substr(kept.find('\n')),     // another format
      kept + JobLine(41),                                          // a job number before it printed
      kept + PrintedLine() + WroteLine(1),                         // pages before the job
      kept + PrintedLine() + JobLine(41) + WroteLine(3),           // more pages than it has
      kept + PrintedLine() + JobLine(41) + WroteLine(2) + WroteLine(1),
      kept + PrintedLine() + PrintedLine(),
      kept + PrintedLine() + UnknownLine(),                        // unknown once it printed
      kept + UnknownLine() + UnknownLine(),
      kept + "owner root\n",
  };
  for (const std::string& text : texts) EXPECT_FALSE(ParseBooking(text).has_value()) << text;
  std::string broken = kept;
  broken.replace(broken.find("page 1 2"), 8, "page 1 x");
  EXPECT_FALSE(ParseBooking(broken).has_value());
  broken = kept;
  broken.replace(broken.find("check 1"), 7, "check 2");
  EXPECT_FALSE(ParseBooking(broken).has_value());
  for (const char* time : {"time 0", "time -5", "time x", "time 1797296000\ntime 1"}) {
    broken = kept;
    broken.replace(broken.find("time 1797296000"), 15, time);
    EXPECT_FALSE(ParseBooking(broken).has_value()) << time;
  }
}

}  // namespace
