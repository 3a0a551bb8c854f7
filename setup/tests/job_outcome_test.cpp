// The installed system under faults and hostile jobs, through `spool print`:
// nothing that was not printed is reported as printed, a failed job says why
// and waits in the queue, a cancelled job stops, a job touches nothing of
// the machine.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "job_road.h"
#include "platform/errors.h"
#include "platform/spooler.h"

using namespace win;
namespace fs = std::filesystem;
using job_road::HeldGhostscript;
using job_road::JobOutcomeTest;
using job_road::kPage;
using job_road::kSettingsKey;
using job_road::StartedGhostscript;
using testing_support::BinPath;

namespace {

TEST_F(JobOutcomeTest, EveryFailureExitsWithItsReasonAndTheJobWaitsInErrorUntilRestartedOrCancelled) {
  const std::string victim = testing_support::WriteFile(root / "victim.txt", "keep me");
  const std::string hive = root / "registry/users/tester.hive";
  ASSERT_TRUE(fs::exists(hive));
  struct Case {
    const char* name;
    std::string data;
    std::function<void()> arrange, restore;
    std::string reason;
    std::vector<std::string> options;
  };
  const auto nothing = [] {};
  const std::vector<Case> cases = {
      {"empty file", "", nothing, nothing, "No page of the job could be printed.", {}},
      {"text file", "hello, world\n", nothing, nothing, "PostScript error /undefined in hello, on page 1.", {}},
      {"picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), nothing, nothing,
       "PostScript error /syntaxerror in (binary token, type=137) on page 1.", {}},
      // A name the registry does not have is the print service's to know,
      // and there is none here.
      {"unknown target printer", kPage, [&] { SetSetting("TargetPrinterName", "Nowhere"); },
       [&] { SetSetting("TargetPrinterName", "Sparlo PDF"); },
       "The target printer Nowhere cannot be opened: the print service could not be reached.", {}},
      {"unknown virtual printer", kPage, [&] { SetSetting("PrinterName", "Nowhere"); },
       [&] { SetSetting("PrinterName", "Tovik Sparlo"); }, "Could not open the virtual printer Nowhere!", {}},
      {"the virtual printer as its own target", kPage, [&] { SetSetting("TargetPrinterName", "Tovik Sparlo"); },
       [&] { SetSetting("TargetPrinterName", "Sparlo PDF"); },
       "The target printer Tovik Sparlo prints on the port PPT1: of the virtual printer Tovik Sparlo!", {}},
      {"a job that deletes files", "%!PS\n(" + victim + ") deletefile\n(" + hive + ") deletefile\nshowpage\n", nothing,
       nothing, "PostScript error /ioerror in --deletefile-- on page 1.", {}},
      {"a user without settings", kPage, nothing, nothing, "Could not open the virtual printer !", {"-u", "newcomer"}},
      // Ghostscript quotes the job's bytes it stopped at: the reason shows them as printable text.
      {"a document of raw bytes", "%!PS\nA\xFF\x1B[2J showpage\n", nothing, nothing,
       "PostScript error /undefined in A?  on page 1.", {}},
  };
  std::vector<std::string> failed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    const Outcome o = Print(c.data, c.options);
    c.restore();
    EXPECT_EQ(o.status, 1) << o.output;
    EXPECT_NE(o.output.find("spool: job " + o.job + " failed: " + c.reason + "\n"), std::string::npos) << o.output;
    EXPECT_EQ(o.output.find("printed on"), std::string::npos) << o.output;
    const auto jobs = Jobs();
    ASSERT_EQ(jobs.size(), failed.size() + 1);
    EXPECT_EQ(jobs.back().rfind(o.job + "\tTovik Sparlo\tdoc\t", 0), 0u) << jobs.back();
    EXPECT_NE(jobs.back().find("\terror\t"), std::string::npos) << jobs.back();
    failed.push_back(o.job);
  }
  EXPECT_TRUE(Printed().empty());
  // The processor's log keeps the raw bytes' reason as printable text too.
  const std::string log = testing_support::ReadFile(root / "Users/tester/AppData/Roaming/Ulmer/Sparlo/Sparlo.log");
  EXPECT_NE(log.find("/undefined in A? "), std::string::npos);
  EXPECT_EQ(log.find_first_of("\xFF\x1B"), std::string::npos);
  EXPECT_EQ(testing_support::ReadFile(victim), "keep me");
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);

  // The job that failed on the unknown target printer prints once that is mended.
  const Outcome restarted = Spool({"restart", failed[3]});
  EXPECT_EQ(restarted.status, 0) << restarted.output;
  EXPECT_NE(restarted.output.find("Job " + failed[3] + " printed on Tovik Sparlo."), std::string::npos)
      << restarted.output;
  EXPECT_EQ(Printed().size(), 1u);
  for (std::size_t i = 0; i < failed.size(); ++i)
    if (i != 3) {
      EXPECT_EQ(Spool({"cancel", failed[i]}).status, 0) << failed[i];
    }
  EXPECT_TRUE(Jobs().empty());

  const Outcome printed = Print(kPage);
  EXPECT_EQ(printed.status, 0) << printed.output;
  EXPECT_NE(printed.output.find("Job " + printed.job + " printed on Tovik Sparlo."), std::string::npos);
  EXPECT_EQ(Printed().size(), 2u);
  EXPECT_TRUE(Jobs().empty());
}

TEST_F(JobOutcomeTest, AFolderIsRefusedLikeAMissingFile) {
  for (const std::string& file : {root / "work", root / "missing.ps"}) {
    fs::create_directories(root / "work");
    const Outcome o = Spool({"print", "-p", "Tovik Sparlo", file});
    EXPECT_EQ(o.status, 1) << o.output;
    EXPECT_NE(o.output.find("spool: cannot open " + file), std::string::npos) << o.output;
  }
  EXPECT_TRUE(Jobs().empty());
}

TEST_F(JobOutcomeTest, AUserNameStaysInsideTheMachineRoot) {
  const std::string unique = fs::path(root.Path()).filename().string() + "-escaped";
  const Outcome o = Print(kPage, {"-u", "../../" + unique});
  EXPECT_EQ(o.status, 1) << o.output;  // a user without settings
  EXPECT_FALSE(fs::exists(fs::path(root.Path()).parent_path() / unique));
  std::string folded = unique;  // named as the user's hive is
  for (char& ch : folded) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  EXPECT_TRUE(fs::exists(root / ("Users/..%2F..%2F" + folded)));
}


// Cancels the job once it is printing, from beside the `spool print` that runs it.
class CancelWhenPrinting {
 public:
  CancelWhenPrinting(JobOutcomeTest& test, StartedGhostscript& gs)
      : thread_([this, &test, &gs] { Run(test, gs); }) {}
  ~CancelWhenPrinting() {
    if (thread_.joinable()) thread_.join();
  }
  bool Cancelled() {
    if (thread_.joinable()) thread_.join();
    return cancelled_;
  }

 private:
  void Run(JobOutcomeTest& test, StartedGhostscript& gs);
  bool cancelled_ = false;
  std::thread thread_;
};


TEST_F(JobOutcomeTest, ACancelledJobStopsLeavesNothingAndALoopingJobEndsToo) {
  struct Case {
    const char* name;
    std::string data;
  };
  const Case cases[] = {
      {"200 pages", "%!PS\n<< /PageSize [612 792] >> setpagedevice\n"
                    "1 1 200 { pop 0 setgray 100 100 moveto 400 0 rlineto 0 500 rlineto -400 0 rlineto closepath fill "
                    "showpage } for\n"},
      {"a loop without end", "%!PS\n{} loop\n"},
  };
  StartedGhostscript gs(root / "started-gs");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome o;
    {
      CancelWhenPrinting cancel(*this, gs);
      o = Print(c.data);
      ASSERT_TRUE(cancel.Cancelled());
    }
    EXPECT_EQ(o.status, 2) << o.output;
    EXPECT_NE(o.output.find("Job " + o.job + " was cancelled."), std::string::npos) << o.output;
    EXPECT_TRUE(Printed().empty());
    ExpectNothingLeftBehind();
  }
}

// The target printer's job of a long job cancelled while the job prints: the
// job ends cancelled and says why, nothing is printed or left in the queue,
// and Ghostscript is stopped instead of rendering the pages left. Its pages
// are noise, so that the document's bytes soon meet the target's cancel.
TEST_F(JobOutcomeTest, CancellingTheTargetPrintersJobCancelsTheJobAndStopsIt) {
  const std::string job = "%!PS\n%%Pages: 12\n/row 600 string def\n"
                    "1 1 12 { pop gsave 72 72 translate 432 432 scale\n"
                    "600 600 8 [600 0 0 600 0 0] { 0 1 599 { row exch rand 255 and put } for row } image\n"
                    "grestore showpage } for\n";
  // Ghostscript's first page and a part of its second go through, then it
  // waits for the test; a run that gets to its end notes it.
  const fs::path folder = root / "held-gs";
  fs::create_directories(folder);
  const std::string hold = (folder / "hold").string(), ended = (folder / "ended").string();
  ASSERT_EQ(::mkfifo(hold.c_str(), 0600), 0);
  testing_support::WriteFile(folder / "gs", "#!/bin/sh\n/usr/bin/gs \"$@\" | { head -c 9000000; read -r line < '" + hold +
                                                "'; exec cat; }\necho > '" + ended + "'\n");
  fs::permissions(folder / "gs", fs::perms::owner_all);
  testing_support::SetRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\GPL\\Ghostscript\\8.54", "GS_DLL",
                                     (folder / "gs").string());
  // The spool files as they come: the job's own, then its target printer's.
  const int watch = ::inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, platform::SpoolFolder().c_str(), IN_CREATE), 0);
  // Open for reading and writing while the job runs: what is written waits
  // there until the held run reads it.
  const int release = ::open(hold.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(release, 0);
  Outcome o;
  std::thread printing([&] { o = Print(job); });
  std::vector<std::string> spoolFiles;
  while (spoolFiles.size() < 2) {
    pollfd wait{watch, POLLIN, 0};
    if (::poll(&wait, 1, testing_support::kPatienceMilliseconds) != 1) break;  // a bound for the failure only
    alignas(inotify_event) char events[4096];
    const ssize_t got = ::read(watch, events, sizeof events);
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      const std::string name = event->len > 0 ? event->name : "";
      if (name.size() > 4 && name.substr(name.size() - 4) == ".SPL") spoolFiles.push_back(name);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  ::close(watch);
  const bool targetStarted = spoolFiles.size() == 2;
  if (targetStarted) {
    const std::string target = std::to_string(std::stoul(spoolFiles[1].substr(0, spoolFiles[1].size() - 4)));
    EXPECT_EQ(Spool({"cancel", target}).status, 0);
  }
  EXPECT_EQ(::write(release, "go\n", 3), 3);
  printing.join();
  ::close(release);
  ASSERT_TRUE(targetStarted);
  EXPECT_EQ(o.status, 2) << o.output;
  EXPECT_NE(o.output.find("Job " + o.job + " was cancelled."), std::string::npos) << o.output;
  EXPECT_TRUE(Printed().empty());
  EXPECT_TRUE(Jobs().empty());
  EXPECT_FALSE(fs::exists(ended)) << "Ghostscript rendered every page";
  const std::string log = testing_support::ReadFile(root / "Users/tester/AppData/Roaming/Ulmer/Sparlo/Sparlo.log");
  EXPECT_NE(log.find("The job's document was canceled on the target printer Sparlo PDF.\r\n"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("refused the document"), std::string::npos) << log;
}

// Ghostscript at work on the job: then the cancel comes.
void CancelWhenPrinting::Run(JobOutcomeTest& test, StartedGhostscript& gs) {
  if (!gs.WaitForStart()) return;
  for (const std::string& line : test.Jobs())
    if (line.find("\tprinting\t") != std::string::npos)
      cancelled_ = test.Spool({"cancel", line.substr(0, line.find('\t'))}).status == 0;
}

// A job's paper and orientation reach a target printer that offers them: the
// page comes out on that paper at the size it was laid out, and a landscape
// page keeps its proportions, whether a driver laid it turned on a portrait
// page or the document brings its own landscape page, under either option.
TEST_F(JobOutcomeTest, PaperAndOrientationOptionsPrintOnThatPaperAtTheSameScale) {
  testing_support::SetRegistryNumber(HKEY_CURRENT_USER, kSettingsKey, "SavingsPercentage", 0);  // solid ink
  const fs::path folder = root / "Printers/Office A3";
  ASSERT_EQ(Spool({"add-printer", "Office A3", "--folder", folder, "--dpi", "300", "--papers", "Letter,A3"}).status, 0);
  SetSetting("TargetPrinterName", "Office A3");
  // A page of W × H points with a box of w × h points at (72, 72); turned
  // pages are drawn in landscape co-ordinates on the portrait sheet.
  auto document = [](int width, int height, bool turned, int w, int h) {
    return "%!PS\n<< /PageSize [" + std::to_string(width) + " " + std::to_string(height) + "] >> setpagedevice\n" +
           (turned ? std::to_string(width) + " 0 translate 90 rotate\n" : "") + "0 setgray 72 72 moveto " +
           std::to_string(w) + " 0 rlineto 0 " + std::to_string(h) + " rlineto " + std::to_string(-w) +
           " 0 rlineto closepath fill showpage\n";
  };
  struct Case {
    const char* name;
    std::string data;
    std::vector<std::string> options;
    int page;                      // of the printed document
    int pageWidth, pageHeight;     // points
    int left, top, width, height;  // the box as printed, points from the top left corner
  };
  const std::string portrait = document(612, 792, false, 300, 500), landscape = document(792, 612, false, 400, 200);
  const std::vector<std::string> landscapeAsked{"-o", "orientation-requested=landscape"};
  const Case cases[] = {
      {"A3", document(842, 1191, false, 600, 1000), {"-o", "media=A3"}, 1, 842, 1191, 72, 119, 600, 1000},
      {"A3 landscape", document(842, 1191, true, 1000, 600),
       {"-o", "media=A3", "-o", "orientation-requested=landscape"}, 1, 842, 1191, 170, 119, 600, 1000},
      {"portrait", portrait, {}, 1, 612, 792, 72, 220, 300, 500},
      {"portrait, landscape asked", portrait, landscapeAsked, 1, 612, 792, 72, 220, 300, 500},
      {"own landscape page", landscape, {}, 1, 792, 612, 72, 340, 400, 200},
      {"own landscape page, landscape asked", landscape, landscapeAsked, 1, 792, 612, 72, 340, 400, 200},
      {"a landscape page after a portrait one", portrait + landscape, {}, 2, 792, 612, 72, 340, 400, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = Print(c.data, c.options);
    ASSERT_EQ(o.status, 0) << o.output;
    const fs::path pdf = folder / (std::to_string(std::stoi(o.job) + 1) + "-doc.pdf");
    const testing_support::GreyRaster page = testing_support::RasterisePage(pdf, 72, c.page);
    ASSERT_EQ(page.width, c.pageWidth) << pdf << "\n" << o.output;
    ASSERT_EQ(page.height, c.pageHeight);
    int left = page.width, top = page.height, right = 0, bottom = 0;
    for (int y = 0; y < page.height; ++y)
      for (int x = 0; x < page.width; ++x)
        if (page.At(x, y) == 0) left = std::min(left, x), top = std::min(top, y), right = x + 1, bottom = y + 1;
    EXPECT_NEAR(left, c.left, 1);
    EXPECT_NEAR(top, c.top, 1);
    EXPECT_NEAR(right - left, c.width, 1);
    EXPECT_NEAR(bottom - top, c.height, 1);
  }
}

// A killed processor or Ghostscript loses nothing: the job fails with the
// monitor's or the processor's reason, waits in the queue with its data and
// prints whole when restarted; nothing the killed run made is left.
TEST_F(JobOutcomeTest, AKilledProcessorOrGhostscriptFailsTheJobAndLosesNothing) {
  struct Case {
    const char* name;
    bool killProcessor;
    std::string reason;
  };
  const Case cases[] = {
      {"processor", true, "The program was killed by signal 9 (SIGKILL)."},
      {"Ghostscript", false, "Ghostscript ended on page 1 with exit code 137."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldGhostscript gs(root / ("held-gs-" + std::string(c.name)));
    Outcome o;
    std::thread job([&] {
      o = Print(kPage);
      gs.JobEnded();
    });
    const bool held = gs.Wait();
    if (held) {
      const pid_t victim = c.killProcessor ? gs.Processor() : gs.Ghostscript();
      EXPECT_GT(victim, 1);
      if (victim > 1) ::kill(victim, SIGKILL);  // never 0 or -1: a group or everything
    }
    gs.Release();
    job.join();
    ASSERT_TRUE(held) << o.output;
    EXPECT_EQ(o.status, 1) << o.output;
    EXPECT_NE(o.output.find("spool: job " + o.job + " failed: " + c.reason + "\n"), std::string::npos) << o.output;
    ASSERT_EQ(Jobs().size(), 1u);
    EXPECT_NE(Jobs().front().find("\terror\t"), std::string::npos) << Jobs().front();
    EXPECT_TRUE(Printed().empty());

    const Outcome restarted = Spool({"restart", o.job});
    EXPECT_EQ(restarted.status, 0) << restarted.output;
    EXPECT_EQ(Printed().size(), 1u);
    ExpectNothingLeftBehind();
    for (const auto& pdf : Printed()) fs::remove(pdf);
  }
}

// A target folder that cannot be written (a file where the folder should be;
// permissions would not stop root) fails the job with no half document, and
// the job prints once the folder is back.
TEST_F(JobOutcomeTest, ATargetFolderThatCannotBeWrittenFailsTheJobAndLosesNothing) {
  const fs::path folder = root / "Printers/Sparlo PDF";
  fs::remove_all(folder);
  testing_support::WriteFile(folder, "in the way");
  const Outcome o = Print(kPage);
  EXPECT_EQ(o.status, 1) << o.output;
  EXPECT_NE(o.output.find("spool: job " + o.job +
                          " failed: The target printer Sparlo PDF refused the document: The system cannot find the "
                          "path specified.\n"),
            std::string::npos)
      << o.output;
  EXPECT_EQ(testing_support::ReadFile(folder), "in the way");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.parent_path()), fs::directory_iterator()), 1);
  // The virtual printer's job alone waits in error: the target printer's
  // document is not kept besides, to be printed a second time.
  const auto jobs = Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].rfind(o.job + "\tTovik Sparlo\t", 0), 0u) << jobs[0];
  EXPECT_NE(jobs[0].find("\terror\t"), std::string::npos) << jobs[0];

  fs::remove(folder);
  fs::create_directories(folder);
  const Outcome restarted = Spool({"restart", o.job});
  EXPECT_EQ(restarted.status, 0) << restarted.output;
  EXPECT_EQ(Printed().size(), 1u);
  ExpectNothingLeftBehind();
}

// The PDF printer's folder is every user's (sticky, as the installation for
// every user makes it): files another user put there first, under the
// names the job's document could be given, take nothing from it. Its name
// has a part nobody can foretell, and the user's log names its file.
TEST_F(JobOutcomeTest, ADocumentInTheSharedPdfFolderGetsANameNobodyTookFirstAndTheLogNamesIt) {
  const fs::path folder = root / "Printers/Sparlo PDF";
  fs::permissions(folder, fs::perms::all | fs::perms::sticky_bit);
  std::vector<fs::path> planted;
  for (int job = 1; job <= 3; ++job)
    for (const std::string suffix : {"", " (2)", " (3)"}) {
      planted.push_back(testing_support::WriteFile(folder / (std::to_string(job) + "-doc" + suffix + ".pdf"), "%PDF-"));
      ASSERT_EQ(::chown(planted.back().c_str(), 65534, 65534), 0);
    }
  const Outcome o = Print(kPage);
  ASSERT_EQ(o.status, 0) << o.output;
  std::vector<fs::path> documents;
  for (const fs::path& file : Printed())
    if (std::find(planted.begin(), planted.end(), file) == planted.end()) documents.push_back(file);
  ASSERT_EQ(documents.size(), 1u);
  const std::string name = documents[0].filename();
  EXPECT_TRUE(std::regex_match(name, std::regex("[0-9]+-doc-[0-9a-f]{8}\\.pdf"))) << name;
  EXPECT_EQ(testing_support::ReadFile(documents[0]).rfind("%PDF-1.", 0), 0u);
  const std::string log = testing_support::ReadFile(root / "Users/tester/AppData/Roaming/Ulmer/Sparlo/Sparlo.log");
  EXPECT_NE(log.find(" The target printer Sparlo PDF wrote the document to " + documents[0].string() + ".\r\n"),
            std::string::npos)
      << log;
}

}  // namespace
