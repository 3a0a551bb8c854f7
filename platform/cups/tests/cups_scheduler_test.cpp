// The tests' private print service: it starts, takes a capture queue, prints
// a PDF through the system's filters into the capture backend, and stops
// without a trace, as root and as a plain user.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/cups/destinations.h"
#include "platform/cups/jobs.h"
#include "platform/gdi.h"
#include "testing/cups_scheduler.h"
#include "testing/machine_root_fixture.h"

using testing_support::CapturedJob;
using testing_support::CupsScheduler;

namespace {

// A one-page Letter PDF with a black square, as a printer DC writes it.
std::string SamplePdf(const std::string& folder) {
  using namespace win;
  const std::string path = folder + "/sample.pdf";
  platform::DeviceDescription device = platform::GenericPdfDevice(300);
  HDC dc = platform::CreatePrinterDC(device, nullptr, path);
  DOCINFOA doc{sizeof(DOCINFOA), "Sample", nullptr, nullptr, 0};
  StartDocA(dc, &doc);
  StartPage(dc);
  // One black pixel, stretched to a square.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 1;
  info.bmiHeader.biHeight = 1;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  const BYTE black[4] = {0, 0, 0, 0};
  StretchDIBits(dc, 100, 100, 300, 300, 0, 0, 1, 1, black, &info, DIB_RGB_COLORS, SRCCOPY);
  EndPage(dc);
  EndDoc(dc);
  DeleteDC(dc);
  return testing_support::ReadFile(path);
}

// Prints the PDF on a new capture queue and returns what its device got;
// throws with the scheduler's log when the job does not complete.
CapturedJob PrintThrough(const CupsScheduler& cups, const std::string& pdf) {
  cups.AddCaptureQueue("Capture");
  const int fd = ::memfd_create("sample.pdf", MFD_CLOEXEC);
  if (fd < 0 || ::write(fd, pdf.data(), pdf.size()) != static_cast<ssize_t>(pdf.size()))
    throw std::runtime_error("cannot hold the document");
  platform::cups::JobSettings settings;
  settings.printer = "Capture";
  settings.title = "Fixture page";
  settings.user = "alice";
  settings.paperWidth = 2159, settings.paperLength = 2794;
  settings.copies = 2;
  const platform::cups::JobOutcome outcome = platform::cups::FollowJob(platform::cups::SubmitPdf(settings, fd));
  ::close(fd);
  if (outcome.end != platform::cups::JobEnd::Completed)
    throw std::runtime_error("the job did not complete: " + outcome.message + "\n" + cups.ErrorLog());
  auto jobs = cups.CapturedJobs("Capture");
  if (jobs.size() != 1) throw std::runtime_error("the device got " + std::to_string(jobs.size()) + " jobs");
  return jobs.begin()->second;
}

class CupsSchedulerTest : public testing_support::MachineRootTest {};

TEST_F(CupsSchedulerTest, StartsPrintsThroughTheFiltersIntoTheCaptureQueueAndStops) {
  const std::string pdf = SamplePdf(root.Path());
  const char* before = std::getenv("CUPS_SERVER");
  const std::string previousServer = before != nullptr ? before : "";
  std::string folder;
  pid_t pid = -1;
  {
    CupsScheduler cups;
    folder = cups.Folder();
    pid = cups.Pid();
    EXPECT_EQ(std::getenv("CUPS_SERVER"), cups.Server());
    const CapturedJob job = PrintThrough(cups, pdf);
    EXPECT_EQ(job.user, "alice");
    EXPECT_EQ(job.title, "Fixture page");
    EXPECT_EQ(job.copies, 2);
    EXPECT_NE(job.options.find("media=na_letter_8.5x11in"), std::string::npos) << job.options;
    EXPECT_EQ(job.environment.at("PRINTER"), "Capture");
    EXPECT_EQ(job.environment.at("FINAL_CONTENT_TYPE"), "application/vnd.cups-postscript");
    EXPECT_EQ(job.document.rfind("%!PS", 0), 0u);
    EXPECT_NE(job.document.find("%%Pages: 1"), std::string::npos);
    // Under a root scheduler a backend of root's own runs as root.
    EXPECT_EQ(job.environment.at("uid"), std::to_string(::geteuid()));

    const auto listed = platform::cups::ListDestinations();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, "Capture");
    EXPECT_EQ(listed[0].deviceUri, "capture:" + cups.CaptureFolder("Capture"));
  }
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  EXPECT_FALSE(std::filesystem::exists(folder));
  const char* after = std::getenv("CUPS_SERVER");
  EXPECT_EQ(after != nullptr ? after : "", previousServer);
}

// The same road for a user without privileges: as root the test runs it in a
// child that has become "nobody".
TEST_F(CupsSchedulerTest, WorksForAPlainUser) {
  const std::string pdf = SamplePdf(root.Path());
  if (::geteuid() != 0) {
    CupsScheduler cups;
    const CapturedJob job = PrintThrough(cups, pdf);
    EXPECT_EQ(job.environment.at("uid"), std::to_string(::geteuid()));
    return;
  }
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user \"nobody\" to run the scheduler as";
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(report[0]);
    std::string result;
    try {
      if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
        throw std::runtime_error("cannot become nobody");
      ::unsetenv("SPARLO_ROOT");
      CupsScheduler cups;
      const CapturedJob job = PrintThrough(cups, pdf);
      result = job.environment.at("uid") == std::to_string(uid) ? "ok" : "the backend ran as " + job.environment.at("uid");
    } catch (const std::exception& e) {
      result = e.what();
    }
    (void)!::write(report[1], result.data(), result.size());
    ::_exit(0);
  }
  ::close(report[1]);
  std::string result;
  char buffer[4096];
  for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<std::size_t>(n));
  ::close(report[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(result, "ok");
}

}  // namespace
