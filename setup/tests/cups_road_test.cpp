// The road every application's job takes: `lp` to the CUPS queue
// Tovik_Sparlo of a private scheduler, its filters, our backend, the virtual
// printer and the processor, and out to a CUPS target queue whose device
// captures what it receives. Under a root scheduler the jobs of root run as
// the print service account ("lp"), so the machine root is handed to it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/cups/job_options.h"
#include "platform/cups/jobs.h"
#include "platform/cups/queues.h"
#include "platform/errors.h"
#include "platform/handle.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "testing/cups_scheduler.h"
#include "testing/linux_users.h"
#include "testing/patience.h"
#include "testing/machine_root_fixture.h"
#include "testing/raster.h"
#include "testing/recording_opener.h"
#include "testing/registry_values.h"
#include "testing/running_program.h"
#include "cups_road.h"
#include "usage_rows.h"

namespace fs = std::filesystem;
using testing_support::BinPath;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::WriteFile;

namespace {

using namespace cups_road_tests;

// Share of black among the pixels of a box (in points) on a page rendered at
// 300 dpi, the resolution the processor thinned it at.
constexpr int kDpi = 300;
double InkIn(const testing_support::GreyRaster& page, int x, int y, int width, int height, int pageHeight) {
  const double scale = kDpi / 72.0;
  long black = 0, all = 0;
  for (int row = int((pageHeight - y - height) * scale) + 4; row < int((pageHeight - y) * scale) - 4; ++row)
    for (int column = int(x * scale) + 4; column < int((x + width) * scale) - 4; ++column, ++all)
      black += page.At(column, row) == 0;
  return all == 0 ? 0 : double(black) / double(all);
}

// Where the black dots of a page lie, in points from its lower left corner.
struct InkBox {
  double left = 0, bottom = 0, right = 0, top = 0;
};
InkBox InkBoxOf(const testing_support::GreyRaster& page) {
  int left = page.width, right = -1, top = page.height, bottom = -1;
  for (int row = 0; row < page.height; ++row)
    for (int column = 0; column < page.width; ++column)
      if (page.At(column, row) == 0) {
        left = std::min(left, column), right = std::max(right, column);
        top = std::min(top, row), bottom = std::max(bottom, row);
      }
  const double points = 72.0 / kDpi;
  return {left * points, (page.height - 1 - bottom) * points, (right + 1) * points, (page.height - top) * points};
}

// The page arrived on its paper, unscaled: the page's size, and the box of
// BoxPage where it was laid out, thinned at 50 %.
void ExpectUnscaledBoxPage(const testing_support::GreyRaster& page, int width, int height) {
  ASSERT_NEAR(page.width, width * kDpi / 72.0, 1.0);
  EXPECT_NEAR(page.height, height * kDpi / 72.0, 1.0);
  const InkBox box = InkBoxOf(page);
  EXPECT_NEAR(box.left, 100, 1);
  EXPECT_NEAR(box.bottom, 100, 1);
  EXPECT_NEAR(box.right, 300, 1);
  EXPECT_NEAR(box.top, 400, 1);
  EXPECT_NEAR(InkIn(page, 100, 100, 200, 300, height), 0.5, 0.15);
}

// A PDF (with its paper and two copies) and a PostScript document from `lp`
// arrive at the target thinned at the chosen level, with their titles, on
// their papers unscaled, booked once each under the CUPS user; nothing stays
// in the virtual printer's queue.
TEST_F(CupsRoad, PdfAndPostScriptFromLpArriveThinnedWithTitleUserPaperAndCopies) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> options;
    const char* title;
    int width, height, pages;
  };
  const Case cases[] = {
      {"a Letter PDF, twice", PdfDocument("letter.pdf", BoxPage(612, 792)),
       {"-t", "Quarterly Report", "-o", "media=Letter", "-n", "2"}, "Quarterly Report", 612, 792, 2},
      {"an A4 PostScript document", Document("memo.ps", BoxPage(595, 842)), {"-t", "Memo", "-o", "media=A4"}, "Memo",
       595, 842, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const platform::cups::JobOutcome outcome = Print(c.file, c.options);
    EXPECT_EQ(outcome.end, platform::cups::JobEnd::Completed) << outcome.message;
  }
  const auto captured = cups.CapturedJobs(kTarget);
  ASSERT_EQ(captured.size(), 2u);
  auto job = captured.begin();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const testing_support::CapturedJob& arrived = (job++)->second;
    EXPECT_EQ(arrived.title, c.title);
    EXPECT_EQ(arrived.user, jobUser);
    const std::string captured = CapturedFile(arrived);
    for (int page = 1; page <= c.pages; ++page) {
      SCOPED_TRACE("page " + std::to_string(page));
      ExpectUnscaledBoxPage(testing_support::RasterisePage(captured, kDpi, page), c.width, c.height);
    }
    EXPECT_TRUE(testing_support::RasterisePage(captured, 10, c.pages + 1).rgb.empty());
  }
  EXPECT_EQ(Booked(), jobUser + "|50|2\n" + jobUser + "|50|1\n");
  EXPECT_EQ(SparloJobs(), "");
  // Nothing of the job ran as root.
  struct stat log {};
  ASSERT_EQ(::stat((root / ("Users/" + jobUser + "/AppData/Roaming/Ulmer/Sparlo/Sparlo.log")).c_str(), &log), 0);
  EXPECT_EQ(log.st_uid, UserId(rootOwner));
}

// A page whose mark lies by the bottom edge, where a check's code line sits:
// a black bar 200 × 40 points at (72, 30).
std::string BottomMarkPage(int width, int height) {
  return "%!PS\n<< /PageSize [" + std::to_string(width) + " " + std::to_string(height) +
         "] >> setpagedevice\n0 setgray 72 30 moveto 200 0 rlineto 0 40 rlineto -200 0 rlineto closepath fill "
         "showpage\n";
}

// Without a paper asked for, a document prints on its own paper whatever the
// queue's default (the computer's paper when it was installed): an A4 or
// Letter page, PDF or PostScript, upright or A4 across, arrives on its paper
// unscaled, its mark by the bottom edge whole and in place (a page across
// lies turned a quarter on its upright sheet). A paper asked for wins.
TEST_F(CupsRoad, ADocumentPrintsOnItsOwnPaperWhateverTheQueuesDefault) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> options;
    int sheetWidth, sheetHeight;     // points
    double left, bottom, right, top;  // the mark on the sheet, points
  };
  const std::string a4 = BottomMarkPage(595, 842), letter = BottomMarkPage(612, 792), across = BottomMarkPage(842, 595);
  struct Queue {
    const char* paper;
    std::vector<Case> cases;
  };
  const Queue queues[] = {
      {"letter",
       {{"an A4 PDF", PdfDocument("a4.pdf", a4), {}, 595, 842, 72, 30, 272, 70},
        {"A4 PostScript", Document("a4.ps", a4), {}, 595, 842, 72, 30, 272, 70},
        {"an A4 PDF across", PdfDocument("across.pdf", across), {}, 595, 842, 525, 72, 565, 272},
        {"a Letter PDF", PdfDocument("letter.pdf", letter), {}, 612, 792, 72, 30, 272, 70}}},
      {"a4",
       {{"a Letter PDF", PdfDocument("letter.pdf", letter), {}, 612, 792, 72, 30, 272, 70},
        {"Letter PostScript", Document("letter.ps", letter), {}, 612, 792, 72, 30, 272, 70},
        {"A4 PostScript across", Document("across.ps", across), {}, 595, 842, 525, 72, 565, 272},
        // Laid on Letter from its top: its bottom 50 points stay off the paper.
        {"an A4 PDF on Letter asked for", PdfDocument("a4.pdf", a4), {"-o", "media=Letter"}, 612, 792, 0, 0, 0, 0}}},
  };
  for (const Queue& queue : queues) {
    SCOPED_TRACE(std::string("the computer's paper: ") + queue.paper);
    setenv("PAPERSIZE", queue.paper, 1);
    const std::string out = root / "install.out";
    ASSERT_EQ(RunProgram({BinPath("sparlo-install"), "--cups", "--backend-folder", cups.BackendFolder()}, "", out, true),
              0)
        << ReadFile(out);
    if (::geteuid() == 0) HandOver(root.Path(), rootOwner);
    const auto paper = platform::cups::QueueDefaultMedia("Tovik_Sparlo");
    ASSERT_TRUE(paper);
    EXPECT_EQ(paper->width, std::string(queue.paper) == "a4" ? 2100 : 2159);
    for (const Case& c : queue.cases) {
      SCOPED_TRACE(c.what);
      const int before = static_cast<int>(cups.CapturedJobs(kTarget).size());
      const platform::cups::JobOutcome outcome = Print(c.file, c.options);
      ASSERT_EQ(outcome.end, platform::cups::JobEnd::Completed) << outcome.message;
      const auto captured = cups.CapturedJobs(kTarget);
      ASSERT_EQ(static_cast<int>(captured.size()), before + 1);
      const testing_support::GreyRaster page = testing_support::RasterisePage(CapturedFile(captured.rbegin()->second), kDpi);
      ASSERT_NEAR(page.width, c.sheetWidth * kDpi / 72.0, 1.0);
      EXPECT_NEAR(page.height, c.sheetHeight * kDpi / 72.0, 1.0);
      if (c.right == 0) continue;
      const InkBox mark = InkBoxOf(page);
      EXPECT_NEAR(mark.left, c.left, 1);
      EXPECT_NEAR(mark.bottom, c.bottom, 1);
      EXPECT_NEAR(mark.right, c.right, 1);
      EXPECT_NEAR(mark.top, c.top, 1);
      EXPECT_NEAR(InkIn(page, int(c.left), int(c.bottom), int(c.right - c.left), int(c.top - c.bottom), c.sheetHeight),
                  0.5, 0.15);
    }
  }
}

// A Qt program's page (QPrinter, as every Qt application prints) takes the
// same road: it arrives thinned, on its paper, with its document name and its
// user, and is booked once.
TEST_F(CupsRoad, AQtProgramsPageArrivesThinnedWithItsTitleAndUser) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string runtime = root / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  const std::string out = root / "qt.out";
  setenv("CUPS_SERVER", cups.Socket().c_str(), 1);  // as a desktop's applications reach the print service
  const int printed = RunProgram({BinPath("qt_print_page"), "Tovik_Sparlo", "Qt Letter", "612", "792"}, "", out, true);
  setenv("CUPS_SERVER", cups.Server().c_str(), 1);
  ASSERT_EQ(printed, 0) << ReadFile(out);
  // The first job of this test's print service.
  const platform::cups::JobOutcome outcome = platform::cups::FollowJob(1);
  EXPECT_EQ(outcome.end, platform::cups::JobEnd::Completed) << outcome.message;
  setup_tests::WaitForTheJobsProcesses(cups.Pid());  // what it handed over printed
  const auto captured = cups.CapturedJobs(kTarget);
  ASSERT_EQ(captured.size(), 1u);
  const testing_support::CapturedJob& arrived = captured.begin()->second;
  EXPECT_EQ(arrived.title, "Qt Letter");
  EXPECT_EQ(arrived.user, jobUser);
  const std::string file = CapturedFile(arrived);
  ExpectUnscaledBoxPage(testing_support::RasterisePage(file, kDpi), 612, 792);
  EXPECT_TRUE(testing_support::RasterisePage(file, 10, 2).rgb.empty());
  EXPECT_EQ(Booked(), jobUser + "|50|1\n");
}

// A job the processor cannot print, and one the target refuses, end aborted
// in CUPS with the reason; nothing reaches the target, nothing is booked, and
// the virtual printer keeps nothing (CUPS keeps the job to restart).
TEST_F(CupsRoad, AFailedJobEndsAbortedWithItsReasonAndBooksNothing) {
  const std::string page = Document("page.ps", BoxPage(612, 792));
  struct Case {
    const char* what;
    std::string file;
    std::function<void()> arrange;
    platform::cups::JobEnd end;
    std::string reason;  // empty: any
  };
  // A document the target refuses was handed over: the job ended there,
  // and the target's job fails. The queue itself, chosen as the target (by
  // its name, as `lpstat -e` lists it), would take its own job again.
  const Case cases[] = {
      {"a PostScript error", Document("broken.ps", "%!PS\n0 setgray 100 100 moveto nosuchoperator showpage\n"), [] {},
       platform::cups::JobEnd::Aborted, ""},
      {"the target refuses", page, [this] { cups.FailCaptures(kTarget, 1, "out of paper"); },
       platform::cups::JobEnd::Completed, ""},
      {"the queue as its own target", page,
       [this] {
         testing_support::SetRegistryString(win::HKEY_CURRENT_USER, kSettings, "TargetPrinterName", "Tovik_Sparlo");
         if (::geteuid() == 0) HandOver(root.Path(), rootOwner);
       },
       platform::cups::JobEnd::Aborted,
       "The target printer Tovik_Sparlo is the queue of the virtual printer Tovik Sparlo, which cannot print to itself!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    const platform::cups::JobOutcome outcome = Print(c.file, {"-t", c.what});
    EXPECT_EQ(outcome.end, c.end) << outcome.message;
    if (c.end == platform::cups::JobEnd::Aborted) {
      EXPECT_FALSE(outcome.message.empty());
    }
    if (!c.reason.empty()) {
      EXPECT_EQ(outcome.message, c.reason);
    }
  }
  EXPECT_TRUE(cups.CapturedJobs(kTarget).empty());
  EXPECT_EQ(Booked(), "");
  EXPECT_EQ(SparloJobs(), "");
}

// A job cancelled in CUPS while Ghostscript works on it (a document that never
// ends) ends here too: the virtual printer's job, the processor and
// Ghostscript go, nothing reaches the target or the statistics.
TEST_F(CupsRoad, ACancelInCupsEndsTheJob) {
  // Ghostscript tells the test through a FIFO that it started, then runs.
  const std::string started = root / "started";
  ASSERT_EQ(::mkfifo(started.c_str(), 0666), 0);
  const int fifo = ::open(started.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fifo, 0);
  const std::string gs = WriteFile(root / "gs", "#!/bin/sh\necho started > '" + started + "'\nexec /usr/bin/gs \"$@\"\n");
  fs::permissions(gs, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec | fs::perms::others_read);
  testing_support::SetRegistryString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\GPL\\Ghostscript\\8.54", "GS_DLL", gs);
  if (::geteuid() == 0) HandOver(root.Path(), rootOwner);

  const int id = Lp(Document("endless.ps", "%!PS\n{} loop\n"), {"-t", "Endless"});
  pollfd wait{fifo, POLLIN, 0};
  ASSERT_EQ(::poll(&wait, 1, testing_support::kPatienceMilliseconds), 1) << "Ghostscript never started";  // a safety net only
  char line[16];
  ASSERT_GT(::read(fifo, line, sizeof line), 0);
  ::close(fifo);
  // The job's processes here: the job program, the processor, Ghostscript.
  // The wrapper tells before it becomes Ghostscript, and a process in the
  // midst of becoming another program shows no environment for a moment:
  // look again until it shows (a bound is only a safety net).
  std::map<win::DWORD, win::HANDLE> processes;
  testing_support::WaitUntil(
      [&] {
        for (const auto& [pid, process] : processes) win::CloseHandle(process);
        processes = OurProcesses(cups.Pid());
        return processes.size() >= 3;
      },
      std::chrono::milliseconds(0));
  EXPECT_GE(processes.size(), 3u);
  platform::cups::CancelJob(id);
  EXPECT_EQ(platform::cups::FollowJob(id).end, platform::cups::JobEnd::Cancelled);
  for (const auto& [pid, process] : processes) {
    EXPECT_EQ(win::WaitForSingleObject(process, testing_support::kPatienceMilliseconds), win::WAIT_OBJECT_0)
        << pid << " " << ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
    win::CloseHandle(process);
  }
  EXPECT_TRUE(OurProcesses(cups.Pid()).empty());
  EXPECT_EQ(SparloJobs(), "");
  EXPECT_TRUE(cups.CapturedJobs(kTarget).empty());
  EXPECT_EQ(Booked(), "");
}

// Jobs of a user with an account of their own ("nobody" under a root
// scheduler), which run as that user.
class CupsRoadOfAUser : public CupsRoad {
 protected:
  CupsRoadOfAUser() {
    if (::geteuid() == 0) jobUser = rootOwner = "nobody";
  }
};

// The per-job dialog appears where the printing user's desktop session is:
// the installed configuration program (a stand-in that writes down how it
// was started) gets the session's display; without a session it gets none
// and the job prints with the stored settings.
TEST_F(CupsRoadOfAUser, ThePerJobDialogOpensOnTheDesktopOfTheSession) {
  const std::string program = root / "Program Files/Tovik Sparlo/Sparlo";
  WriteFile(program, "#!/bin/sh\necho \"$1 DISPLAY=${DISPLAY-none} XAUTHORITY=${XAUTHORITY-none}\" >> '" +
                         (root / "dialogs") + "'\n");
  fs::permissions(program, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                               fs::perms::others_read);
  Set("ShowDialog", 1);
  testing_support::SetRegistryString(win::HKEY_CURRENT_USER, "Volatile Environment", "DISPLAY", ":77");
  testing_support::SetRegistryString(win::HKEY_CURRENT_USER, "Volatile Environment", "XAUTHORITY", "/run/x/auth");
  if (::geteuid() == 0) HandOver(root.Path(), rootOwner);
  const std::string page = Document("page.ps", BoxPage(612, 792));
  EXPECT_EQ(Print(page, {"-t", "In a session"}).end, platform::cups::JobEnd::Completed);

  win::HKEY key = nullptr;
  ASSERT_EQ(win::RegOpenKeyExA(win::HKEY_CURRENT_USER, "", 0, win::KEY_ALL_ACCESS, &key), win::ERROR_SUCCESS);
  win::RegDeleteTreeA(key, "Volatile Environment");
  win::RegCloseKey(key);
  EXPECT_EQ(Print(page, {"-t", "Without a session"}).end, platform::cups::JobEnd::Completed);

  EXPECT_EQ(ReadFile(root / "dialogs"),
            "/dialog DISPLAY=:77 XAUTHORITY=/run/x/auth\n/dialog DISPLAY=none XAUTHORITY=none\n");
  EXPECT_EQ(cups.CapturedJobs(kTarget).size(), 2u);
}

// While the per-job dialog waits for the user's answer, the job's message
// in CUPS (what `lpstat -l` shows) says so; once it is answered, that the
// document renders. The dialog (a stand-in) and Ghostscript (a wrapper)
// each wait for the test, which reads the message meanwhile.
TEST_F(CupsRoadOfAUser, WhileTheDialogWaitsForTheUserTheJobsMessageSaysSo) {
  std::map<std::string, int> fifos;
  for (const char* name : {"dialog-up", "answered", "gs-up", "gs-go"}) {
    const std::string path = root / name;
    ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    fifos[name] = ::open(path.c_str(), O_RDWR | O_CLOEXEC);  // neither side's open waits
    ASSERT_GE(fifos[name], 0);
  }
  const auto executable = fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                          fs::perms::others_read;
  const std::string program = WriteFile(root / "Program Files/Tovik Sparlo/Sparlo",
                                        "#!/bin/sh\necho up > '" + (root / "dialog-up") + "'\nread answer < '" +
                                            (root / "answered") + "'\n");
  fs::permissions(program, executable);
  const std::string gs = WriteFile(root / "gs", "#!/bin/sh\necho up > '" + (root / "gs-up") + "'\nread go < '" +
                                                    (root / "gs-go") + "'\nexec /usr/bin/gs \"$@\"\n");
  fs::permissions(gs, executable);
  testing_support::SetRegistryString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\GPL\\Ghostscript\\8.54", "GS_DLL", gs);
  Set("ShowDialog", 1);
  if (::geteuid() == 0) HandOver(root.Path(), rootOwner);
  // Each wait is bounded by the patience, a safety net only.
  const auto waitFor = [&](const char* fifo) {
    pollfd up{fifos[fifo], POLLIN, 0};
    char line[16];
    return ::poll(&up, 1, testing_support::kPatienceMilliseconds) == 1 && ::read(fifos[fifo], line, sizeof line) > 0;
  };
  const auto go = [&](const char* fifo) { return ::write(fifos[fifo], "go\n", 3) == 3; };
  // The scheduler learns what the job says a moment after it says it.
  const auto messageBecomes = [](int id, const std::string& expected) {
    std::string message;
    testing_support::WaitUntil([&] { return (message = platform::cups::LookAtJob(id).message) == expected; },
                               std::chrono::milliseconds(100));
    return message;
  };

  const int id = Lp(Document("page.ps", BoxPage(612, 792)), {"-t", "Asks first"});
  ASSERT_TRUE(waitFor("dialog-up"));
  EXPECT_EQ(messageBecomes(id, "waiting for the user's answer in the dialog"),
            "waiting for the user's answer in the dialog");
  ASSERT_TRUE(go("answered"));
  ASSERT_TRUE(waitFor("gs-up"));
  EXPECT_EQ(messageBecomes(id, "rendering the document"), "rendering the document");
  ASSERT_TRUE(go("gs-go"));
  EXPECT_EQ(platform::cups::FollowJob(id).end, platform::cups::JobEnd::Completed);
  setup_tests::WaitForTheJobsProcesses(cups.Pid());
  EXPECT_EQ(cups.CapturedJobs(kTarget).size(), 1u);
  for (const auto& [name, fd] : fifos) ::close(fd);
}

// PDF and image output through the queue as through `spool print`: written
// into the user's data folder, shown on the user's desktop by the opener
// (which stays once the job has ended: it is the viewer the user looks at),
// and booked alike, on the printer "PDF & Images" with the document's pages.
TEST_F(CupsRoadOfAUser, PdfAndImageOutputIsShownOnTheUsersDesktopAndBookedAsThroughSpoolPrint) {
  fs::create_directories(root / "viewer");
  testing_support::RecordingOpener opener(root / "viewer", "DISPLAY");
  testing_support::SetRegistryString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "Opener", opener.Script());
  testing_support::SetRegistryString(win::HKEY_CURRENT_USER, "Volatile Environment", "DISPLAY", ":77");
  const auto user = platform::LookUpAccount(jobUser.c_str());
  ASSERT_TRUE(user);
  // `spool print` of the user in a session on that desktop.
  const auto spoolPrint = [&](const std::string& file) {
    const std::vector<std::string> argv{"/usr/bin/env", "DISPLAY=:77", BinPath("spool"), "print", "-p", "Tovik Sparlo",
                                        file};
    const std::string out = root / "spool.out";
    EXPECT_EQ(user->uid == ::geteuid() ? RunProgram(argv, "", out, true)
                                       : testing_support::RunAs(*user, argv,
                                                                {"PATH=/usr/bin:/bin", "HOME=/", "SPARLO_ROOT=" + root.Path()},
                                                                out),
              0)
        << ReadFile(out);
  };
  const std::string data = root / ("Users/" + jobUser + "/AppData/Roaming/Ulmer/Sparlo/");
  struct Case {
    const char* format;
    int pages;
    std::string opened;
  } const cases[] = {
      {"PDF", 1, "[" + data + "_qo_0001.tm_.pdf][DISPLAY=:77]"},
      {"IMAGE", 2, "[" + data + "][DISPLAY=:77]"},
  };
  std::string rows;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    testing_support::SetRegistryString(win::HKEY_CURRENT_USER, kSettings, "PrintOutFormat", c.format);
    if (::geteuid() == 0) HandOver(root.Path(), rootOwner);
    std::string pages = "%!PS-Adobe-3.0\n%%Pages: " + std::to_string(c.pages) + "\n%%EndComments\n";
    for (int i = 1; i <= c.pages; ++i)
      pages += "%%Page: " + std::to_string(i) + " " + std::to_string(i) + "\n" + BoxPage(612, 792).substr(5);
    const std::string document = Document(std::string(c.format) + ".ps", pages);
    spoolPrint(document);
    EXPECT_EQ(opener.Opened(), c.opened);
    // Applications hand the print service PDF; its filters make PostScript.
    const int id = Lp(c.pages == 1 ? PdfDocument(std::string(c.format) + ".pdf", pages) : document, {"-t", c.format});
    EXPECT_EQ(platform::cups::FollowJob(id).end, platform::cups::JobEnd::Completed);
    setup_tests::WaitForTheJobsOf(cups.Socket());
    EXPECT_EQ(opener.Opened(), c.opened);
    const std::string row = jobUser + "|1|" + c.format + "|" + std::to_string(c.pages) + "|50|0\n";
    rows += row + row;
  }
  EXPECT_EQ(setup_tests::Rows(setup_tests::CommonDocumentsFolder() + "Sparlo.sdf",
                              "select u.UserName, h.PrinterID, f.PrintOutFormat, h.NumOfPages, h.SparSetting, "
                              "h.IsCheckDocument from UsageHistory h join Users u on u.UserID = h.UserID "
                              "join PrintOutFormat f on f.PrintOutFormatID = h.PrintOutFormatID order by h.JobID"),
            rows);
  EXPECT_TRUE(cups.CapturedJobs(kTarget).empty());
}

// Under a root scheduler a job runs as its own Linux user (the port's
// RunAsUser is 1 by default); a job that names another user is refused by
// the print service.
TEST_F(CupsRoadOfAUser, AJobRunsAsItsUserAndOneInAnotherUsersNameIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "a scheduler of a plain user runs every job as that user";
  const std::string page = Document("page.ps", BoxPage(612, 792));
  EXPECT_EQ(Print(page, {"-t", "Mine"}).end, platform::cups::JobEnd::Completed);
  struct stat log {};
  ASSERT_EQ(::stat((root / "Users/nobody/AppData/Roaming/Ulmer/Sparlo/Sparlo.log").c_str(), &log), 0);
  EXPECT_EQ(log.st_uid, UserId("nobody"));

  const std::string out = root / "lp.out";
  EXPECT_NE(testing_support::RunAs(*platform::LookUpAccount("nobody"),
                                   {"lp", "-h", cups.Socket(), "-d", "Tovik_Sparlo", "-U", "root", page},
                                   {"PATH=/usr/bin:/bin", "HOME=/"}, out),
            0);
  EXPECT_NE(ReadFile(out).find("Unauthorized"), std::string::npos) << ReadFile(out);
  EXPECT_EQ(Booked(), "nobody|50|1\n");
  EXPECT_EQ(cups.CapturedJobs(kTarget).size(), 1u);
}

// What sparlo-install says last.
std::string LastLine(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text.substr(text.find_last_of('\n') + 1);
}

// sparlo-install --cups put the backend (run by the scheduler as root, or as
// the scheduler's user) and the record of its machine root beside it, and
// the queue; --uninstall takes them away again, with the backend's records
// in the scheduler's own cache folder, but never what another installation
// put there nor records in a cache folder not the scheduler's.
TEST_F(CupsRoad, InstallAddsTheQueueAndItsBackendAndUninstallRemovesThem) {
  const std::string backend = cups.BackendFolder() + "/tovik-sparlo", record = backend + ".machine-root";
  struct stat st {};
  ASSERT_EQ(::stat(backend.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  ASSERT_EQ(::stat(record.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadFile(record), root.Path() + "\n");
  auto queue = [this] {
    const std::string out = root / "lpstat.out";
    RunProgram({"lpstat", "-l", "-v", "-p", "Tovik_Sparlo"}, "", out, true);
    return ReadFile(out);
  };
  EXPECT_NE(queue().find("device for Tovik_Sparlo: tovik-sparlo:/"), std::string::npos) << queue();
  EXPECT_NE(queue().find("Description: Tovik Sparlo"), std::string::npos) << queue();

  // The backend's records of authenticated jobs, in the scheduler's cache folder.
  const std::string cache = cups.Folder() + "/cache", records = cache + "/tovik-sparlo-authenticated-jobs";
  WriteFile(records + "/1", "a job's record");
  const std::string out = root / "uninstall.out";
  WriteFile(record, "/another/root\n");
  ASSERT_EQ(RunProgram({BinPath("sparlo-install"), "--uninstall", "--backend-folder", cups.BackendFolder(),
                        "--cache-folder", cache},
                       "", out, true),
            0)
      << ReadFile(out);
  EXPECT_TRUE(fs::exists(backend));
  EXPECT_NE(queue().find("device for Tovik_Sparlo"), std::string::npos);

  EXPECT_TRUE(fs::exists(records));

  // A cache folder that is not the scheduler's (the test's own here, as the
  // computer's would be) is refused before anything is removed.
  WriteFile(record, root.Path() + "\n");
  const std::string elsewhere = root / "another-cache", theirs = elsewhere + "/tovik-sparlo-authenticated-jobs/1";
  WriteFile(theirs, "another scheduler's record");
  ASSERT_EQ(RunProgram({BinPath("sparlo-install"), "--uninstall", "--backend-folder", cups.BackendFolder(),
                        "--cache-folder", elsewhere},
                       "", out, true),
            1)
      << ReadFile(out);
  EXPECT_NE(ReadFile(out).find(elsewhere + " is not the cache folder of the print service at "), std::string::npos)
      << ReadFile(out);
  EXPECT_EQ(LastLine(ReadFile(out)), "sparlo-install: the removal failed; nothing was changed");
  for (const std::string& kept : {theirs, records, backend, record}) ASSERT_TRUE(fs::exists(kept)) << kept;
  ASSERT_NE(queue().find("device for Tovik_Sparlo"), std::string::npos);

  // Without one, the scheduler's own.
  ASSERT_EQ(RunProgram({BinPath("sparlo-install"), "--uninstall", "--backend-folder", cups.BackendFolder()}, "", out,
                       true),
            0)
      << ReadFile(out);
  EXPECT_FALSE(fs::exists(records));
  EXPECT_TRUE(fs::exists(theirs));
  EXPECT_FALSE(fs::exists(backend));
  EXPECT_FALSE(fs::exists(record));
  EXPECT_EQ(queue().find("device for Tovik_Sparlo"), std::string::npos) << queue();
  EXPECT_FALSE(fs::exists(root / "Program Files/Tovik Sparlo"));
}

// The queue and its backend go into one print service: an installation
// into a backend folder that is not the scheduler's (another folder of the
// test's here, as the computer's would be) is refused before anything is
// changed, and the installation joined to the scheduler stays as it was.
TEST_F(CupsRoad, ABackendFolderThatIsNotTheSchedulersIsRefused) {
  const std::string other = root / "other-backends", out = root / "install-elsewhere.out";
  fs::create_directories(other);
  EXPECT_EQ(RunProgram({BinPath("sparlo-install"), "--cups", "--backend-folder", other}, "", out, true), 1)
      << ReadFile(out);
  EXPECT_NE(ReadFile(out).find("the backend folder " + other + " is not the one of the print service at " +
                               cups.Server() + ", whose backends are in " + cups.BackendFolder()),
            std::string::npos)
      << ReadFile(out);
  EXPECT_EQ(LastLine(ReadFile(out)), "sparlo-install: the installation failed; nothing was changed");
  EXPECT_TRUE(fs::is_empty(other));
  EXPECT_EQ(ReadFile(cups.BackendFolder() + "/tovik-sparlo.machine-root"), root.Path() + "\n");
}

// A backend without the record of its machine root beside it hands its jobs
// to the installation for every user that the system's record names: under
// a test's print service, every backend has a record of the test's own,
// which is not there. Such a job fails saying so and never reaches the
// computer's installation.
TEST_F(CupsRoad, AJobOfABackendWithoutItsRecordNeverReachesTheComputersInstallation) {
  const platform::cups::JobOutcome printed = Print(Document("memo.ps", BoxPage(612, 792)));
  EXPECT_EQ(printed.end, platform::cups::JobEnd::Completed) << printed.message;
  const auto captured = cups.CapturedJobs(kTarget);
  ASSERT_EQ(captured.size(), 1u);
  EXPECT_EQ(captured.begin()->second.environment.count("SPARLO_SYSTEM_RECORD")
                ? captured.begin()->second.environment.at("SPARLO_SYSTEM_RECORD")
                : "none",
            cups.Folder() + "/no-system-record");

  ASSERT_TRUE(fs::remove(cups.BackendFolder() + "/tovik-sparlo.machine-root"));
  const platform::cups::JobOutcome outcome = Print(Document("memo.ps", BoxPage(612, 792)));
  EXPECT_EQ(outcome.end, platform::cups::JobEnd::Aborted);
  EXPECT_NE(outcome.message.find("Tovik Sparlo is not installed for this queue"), std::string::npos)
      << outcome.message;
  EXPECT_EQ(cups.CapturedJobs(kTarget).size(), 1u);
}

// With its print service stopped, a removal changes nothing and says so, as
// an installation does; once the print service runs again, it removes.
TEST_F(CupsRoad, ARemovalWithThePrintServiceStoppedChangesNothingAndSaysSo) {
  const std::string backend = cups.BackendFolder() + "/tovik-sparlo", record = backend + ".machine-root";
  const std::string records = WriteFile(cups.Folder() + "/cache/tovik-sparlo-authenticated-jobs/1", "a job's record");
  const std::string out = root / "uninstall.out";
  const std::vector<std::string> removal = {BinPath("sparlo-install"), "--uninstall", "--backend-folder",
                                            cups.BackendFolder(), "--cache-folder", cups.Folder() + "/cache"};
  cups.Shutdown();
  EXPECT_EQ(RunProgram(removal, "", out, true), 1) << ReadFile(out);
  EXPECT_NE(ReadFile(out).find("could not be reached"), std::string::npos) << ReadFile(out);
  EXPECT_EQ(LastLine(ReadFile(out)), "sparlo-install: the removal failed; nothing was changed");
  for (const std::string& kept : {backend, record, records, root / "Program Files/Tovik Sparlo/PelnorRun"})
    EXPECT_TRUE(fs::exists(kept)) << kept;
  cups.StartAgain();
  EXPECT_TRUE(platform::cups::QueueAccessOf("Tovik_Sparlo").has_value());

  EXPECT_EQ(RunProgram(removal, "", out, true), 0) << ReadFile(out);
  for (const std::string& gone : {backend, record, records, root / "Program Files/Tovik Sparlo"})
    EXPECT_FALSE(fs::exists(gone)) << gone;
  EXPECT_FALSE(platform::cups::QueueAccessOf("Tovik_Sparlo").has_value());
}

// An uninstallation started while another installation runs (here the test
// holds the installations' lock, a file nobody but the machine root's owner
// may open) changes nothing while it waits: the queue, its backend and the
// installation stay until the lock is free, and then it removes them.
TEST_F(CupsRoad, AnUninstallationWaitsForARunningInstallationBeforeItChangesAnything) {
  const std::string lock = root / "sync/install.lock", backend = cups.BackendFolder() + "/tovik-sparlo";
  struct stat st {};
  ASSERT_EQ(::stat(lock.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  const int held = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const auto queue = [this] {
    const std::string out = root / "lpstat.out";
    RunProgram({"lpstat", "-v"}, "", out, true);
    return ReadFile(out);
  };
  const std::string out = root / "uninstall.out";
  testing_support::RunningProgram removal({BinPath("sparlo-install"), "--uninstall", "--backend-folder",
                                           cups.BackendFolder(), "--cache-folder", cups.Folder() + "/cache"},
                                          out);
  EXPECT_TRUE(removal.WaitUntil([&] { return ReadFile(out).find("waiting for it to finish") != std::string::npos; }))
      << ReadFile(out);
  EXPECT_NE(queue().find("device for Tovik_Sparlo"), std::string::npos) << queue();
  EXPECT_TRUE(fs::exists(backend));
  EXPECT_TRUE(fs::exists(root / "Program Files/Tovik Sparlo/PelnorRun"));

  ::close(held);
  EXPECT_EQ(removal.WaitForExit(), 0) << ReadFile(out);
  EXPECT_EQ(queue().find("device for Tovik_Sparlo"), std::string::npos) << queue();
  EXPECT_FALSE(fs::exists(backend));
}

// Installing again keeps who may print to the queue as its administrator
// set it (shared with other computers, another operation policy), and says so.
TEST_F(CupsRoad, InstallingAgainKeepsTheQueuesSharingAndPolicy) {
  ASSERT_EQ(RunProgram({"lpadmin", "-p", "Tovik_Sparlo", "-o", "printer-is-shared=true", "-o",
                        "printer-op-policy=default"}),
            0);
  const std::string out = root / "install-again.out";
  ASSERT_EQ(RunProgram({BinPath("sparlo-install"), "--cups", "--backend-folder", cups.BackendFolder()}, "", out, true), 0)
      << ReadFile(out);
  EXPECT_NE(ReadFile(out).find("The queue keeps what its administrator set: shared with other computers, the "
                               "operation policy \"default\""),
            std::string::npos)
      << ReadFile(out);
  const auto access = platform::cups::QueueAccessOf("Tovik_Sparlo");
  ASSERT_TRUE(access);
  EXPECT_TRUE(access->shared);
  EXPECT_EQ(access->operationPolicy, "default");
}

// A print service that refuses the queue (it has no policy "authenticated")
// gets no backend, and the machine root no installation: the installer
// says last that it failed.
TEST(CupsInstall, AQueueThePrintServiceRefusesLeavesNothingOfTheInstallation) {
  testing_support::TempMachineRoot root;
  testing_support::CupsScheduler cups;
  const std::string conf = cups.Folder() + "/etc/cupsd.conf";
  std::string text = ReadFile(conf);
  const auto policy = text.find("<Policy authenticated>");
  ASSERT_NE(policy, std::string::npos);
  text.erase(policy, text.find("</Policy>", policy) + 10 - policy);
  WriteFile(conf, text);
  cups.Restart();
  const std::string out = root / "install.out";
  EXPECT_EQ(RunProgram({BinPath("sparlo-install"), "--cups", "--backend-folder", cups.BackendFolder()}, "", out, true), 1);
  const std::string said = ReadFile(out);
  EXPECT_NE(said.find("printer-op-policy"), std::string::npos) << said;
  EXPECT_NE(said.find("the installation failed; nothing of it is left\n"), std::string::npos) << said;
  EXPECT_EQ(said.substr(said.find("the installation failed")).find('\n'), said.size() - said.find("the installation failed") - 1);
  EXPECT_FALSE(fs::exists(cups.BackendFolder() + "/tovik-sparlo"));
  EXPECT_FALSE(fs::exists(cups.BackendFolder() + "/tovik-sparlo.machine-root"));
  EXPECT_FALSE(fs::exists(root / "Program Files/Tovik Sparlo"));
  // Into a machine root it made itself, which goes again, with the menu's
  // launchers outside it and the folders made for them.
  setenv("SPARLO_ROOT", (root / "fresh").c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "menu").c_str(), 1);
  EXPECT_EQ(RunProgram({BinPath("sparlo-install"), "--cups", "--backend-folder", cups.BackendFolder()}, "", out, true), 1);
  EXPECT_NE(ReadFile(out).find("the installation failed; nothing of it is left\n"), std::string::npos) << ReadFile(out);
  EXPECT_FALSE(fs::exists(root / "fresh"));
  EXPECT_FALSE(fs::exists(root / "menu"));
  setenv("SPARLO_ROOT", root.Path().c_str(), 1);
}

}  // namespace
