// Printing on a printer of the print service: a printer DC's document goes
// there as one PDF job when EndDoc comes, dot for dot on the paper asked
// for; a job the print service aborts, cancels or refuses fails EndDoc, and
// a dropped document never gets there.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <cups/cups.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "platform/cups/cups_error.h"
#include "platform/cups/jobs.h"
#include "platform/cups/queues.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/print_handover.h"
#include "testing/cups_scheduler.h"
#include "testing/machine_root_fixture.h"
#include "testing/raster.h"

using namespace win;
using testing_support::CapturedJob;
using testing_support::CupsScheduler;

namespace {

constexpr int kDpi = 300;
constexpr int kPattern = 48;  // pixels a side of the test pattern

// A grey DIB of single-pixel checks, black and white, with a grey corner
// block that tells which way is up.
struct Pattern {
  BITMAPINFOHEADER header{};
  RGBQUAD colors[256]{};
  std::vector<BYTE> bits;
  Pattern() {
    header.biSize = sizeof header;
    header.biWidth = kPattern;
    header.biHeight = -kPattern;  // top-down
    header.biPlanes = 1;
    header.biBitCount = 8;
    for (int i = 0; i < 256; ++i) colors[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    bits.resize(kPattern * kPattern);
    for (int y = 0; y < kPattern; ++y)
      for (int x = 0; x < kPattern; ++x) bits[y * kPattern + x] = At(x, y);
  }
  static BYTE At(int x, int y) { return x < 8 && y < 8 ? 128 : ((x + y) % 2 == 0 ? 0 : 255); }
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(&header); }
};

struct Document {
  std::string title = "Dots";
  DEVMODEA devMode{};
  bool abandon = false;
  std::function<void()> beforeEnd;  // what happens while the page is drawn
};

DEVMODEA Settings(SHORT paper, SHORT orientation, SHORT copies) {
  DEVMODEA dm{};
  dm.dmSize = sizeof dm;
  dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION | DM_COPIES;
  dm.dmPaperSize = paper;
  dm.dmOrientation = orientation;
  dm.dmCopies = copies;
  return dm;
}

// Draws the pattern 1:1 at (100, 200) of the printable area and ends the
// document; EndDoc's result (or AbortDoc's) with the last error.
struct Printed {
  int result = 0;
  DWORD error = 0;
  int offsetX = 0, offsetY = 0;
};

Printed PrintPattern(const std::string& printer, const Document& d) {
  Printed out;
  HDC dc = CreateDCA(nullptr, printer.c_str(), nullptr, d.devMode.dmSize != 0 ? &d.devMode : nullptr);
  if (dc == nullptr) return Printed{SP_ERROR, GetLastError()};
  out.offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX);
  out.offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
  DOCINFOA doc{sizeof(DOCINFOA), d.title.c_str(), nullptr, nullptr, 0};
  EXPECT_GT(StartDocA(dc, &doc), 0);
  EXPECT_GT(StartPage(dc), 0);
  static const Pattern pattern;
  EXPECT_EQ(StretchDIBits(dc, 100, 200, kPattern, kPattern, 0, 0, kPattern, kPattern, pattern.bits.data(),
                          pattern.Info(), DIB_RGB_COLORS, SRCCOPY),
            kPattern);
  EXPECT_GT(EndPage(dc), 0);
  if (d.beforeEnd) d.beforeEnd();
  out.result = d.abandon ? AbortDoc(dc) : EndDoc(dc);
  out.error = GetLastError();
  DeleteDC(dc);
  return out;
}

class PrintServicePrinting : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    testing_support::CaptureQueueOptions options;
    options.device = platform::GenericPdfDevice(kDpi);
    cups.AddCaptureQueue("Capture", options);
  }
  CupsScheduler cups;
};

TEST_F(PrintServicePrinting, PutsTheDotsOnThePaperAskedForOneToOne) {
  struct Case {
    SHORT paper, orientation, copies;
    const char* media;
    int width, height;  // of the captured sheet, pixels
  };
  const Case cases[] = {
      {DMPAPER_LETTER, DMORIENT_PORTRAIT, 1, "media=na_letter_8.5x11in", 2550, 3300},
      {DMPAPER_A4, DMORIENT_PORTRAIT, 3, "media=iso_a4_210x297mm", 2480, 3508},
      // A landscape page goes onto the upright sheet turned a quarter
      // anticlockwise: its top edge runs up the sheet's left edge.
      {DMPAPER_A4, DMORIENT_LANDSCAPE, 1, "media=iso_a4_210x297mm", 2480, 3508},
  };
  int expectedId = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.media);
    Document d;
    d.title = std::string("Dots on ") + c.media;
    d.devMode = Settings(c.paper, c.orientation, c.copies);
    const Printed printed = PrintPattern("Capture", d);
    ASSERT_GT(printed.result, 0) << printed.error << "\n" << cups.ErrorLog();
    const auto jobs = cups.CapturedJobs("Capture");
    ASSERT_EQ(jobs.count(++expectedId), 1u);
    const CapturedJob& job = jobs.at(expectedId);
    EXPECT_EQ(job.title, d.title);
    EXPECT_EQ(job.user, "tester");
    EXPECT_EQ(job.copies, c.copies);
    EXPECT_NE(job.options.find(c.media), std::string::npos) << job.options;

    const std::string file = root / ("job" + std::to_string(job.id) + ".ps");
    testing_support::WriteFile(file, job.document);
    const testing_support::GreyRaster page = testing_support::RasterisePage(file, kDpi);
    ASSERT_EQ(page.width, c.width);
    ASSERT_EQ(page.height, c.height);
    // The sheet's pixel under a pixel of the page as drawn.
    const bool turned = c.orientation == DMORIENT_LANDSCAPE;
    auto sheet = [&](int x, int y) { return turned ? page.At(y, page.height - 1 - x) : page.At(x, y); };
    const int left = printed.offsetX + 100, top = printed.offsetY + 200;
    int wrong = 0;
    for (int y = 0; y < kPattern; ++y)
      for (int x = 0; x < kPattern; ++x) wrong += sheet(left + x, top + y) != Pattern::At(x, y);
    EXPECT_EQ(wrong, 0);
    // Nothing around it.
    EXPECT_EQ(sheet(left - 1, top), 255);
    EXPECT_EQ(sheet(left + kPattern, top + kPattern), 255);
  }
}

// A document's name reaches the print service as the job's title whatever it
// holds: line ends and other control characters become blanks, and a name
// longer than the print service takes (255 bytes) is cut at a character's
// end, where the print service would have made it "Untitled".
TEST_F(PrintServicePrinting, ADocumentsNameArrivesAsItsPrintableText) {
  const std::string euro = "\xE2\x82\xAC";
  struct Case {
    std::string name, title;
  };
  const Case cases[] = {
      {"Invoice\r\nMarch\t2024", "Invoice  March 2024"},
      {std::string(253, 'x') + euro + std::string(5000, 'y'), std::string(253, 'x')},
  };
  int id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 40));
    Document d;
    d.title = c.name;
    ASSERT_GT(PrintPattern("Capture", d).result, 0) << cups.ErrorLog();
    const auto jobs = cups.CapturedJobs("Capture");
    ASSERT_EQ(jobs.count(++id), 1u);
    EXPECT_EQ(jobs.at(id).title, c.title);
  }
}

// Whatever keeps the print service from printing the document fails EndDoc
// with a reason, and nothing is left to print again.
TEST_F(PrintServicePrinting, AJobThePrintServiceDoesNotPrintFailsEndDoc) {
  struct Case {
    const char* what;
    std::function<void()> beforeEnd;
    DWORD error;
  };
  testing_support::CaptureQueueOptions refusing;
  refusing.device = platform::GenericPdfDevice(kDpi);
  refusing.enabled = false;
  const Case cases[] = {
      {"the device fails", [&] { cups.FailCaptures("Capture", 1, "paper jam"); }, ERROR_GEN_FAILURE},
      {"the queue refuses jobs", [&] { cups.AddCaptureQueue("Capture", refusing); }, ERROR_INVALID_PRINTER_STATE},
      {"the queue is gone", [&] { cups.DeleteQueue("Capture"); }, ERROR_INVALID_PRINTER_NAME},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();  // the queue as it was, taking jobs that print
    cups.FailCaptures("Capture", 0, "");
    Document d;
    d.beforeEnd = c.beforeEnd;
    const Printed printed = PrintPattern("Capture", d);
    EXPECT_EQ(printed.result, SP_ERROR);
    EXPECT_EQ(printed.error, c.error);
    EXPECT_TRUE(cups.CapturedJobs("Capture").empty());
  }
}

TEST_F(PrintServicePrinting, AJobCancelledInThePrintServiceFailsEndDoc) {
  cups.HoldCaptures("Capture");
  auto printing = std::async(std::launch::async, [] { return PrintPattern("Capture", Document{}); });
  platform::cups::CancelJob(cups.HeldJob("Capture"));
  const Printed printed = printing.get();
  EXPECT_EQ(printed.result, SP_ERROR);
  EXPECT_EQ(printed.error, ERROR_PRINT_CANCELLED);
  EXPECT_TRUE(cups.CapturedJobs("Capture").empty());
}

// A document the filters cannot read leaves its job stopped in the queue
// for good: it counts as aborted and is taken out of the queue.
TEST_F(PrintServicePrinting, ADocumentTheFiltersRefuseEndsAbortedAndLeavesTheQueue) {
  const std::string garbage = testing_support::WriteFile(root / "garbage.pdf", "%PDF-1.4 not a document\n");
  const int fd = ::open(garbage.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  platform::cups::JobSettings settings;
  settings.printer = "Capture";
  settings.title = "Garbage";
  const int id = platform::cups::SubmitPdf(settings, fd);
  ::close(fd);
  const platform::cups::JobOutcome outcome = platform::cups::FollowJob(id);
  EXPECT_EQ(outcome.end, platform::cups::JobEnd::Aborted);
  EXPECT_FALSE(outcome.message.empty());
  // Purged: the scheduler no longer knows the job.
  EXPECT_THROW(platform::cups::FollowJob(id), platform::cups::CupsError);
}

// A job deleted there (purged, as `cancel -x` does, or with its queue)
// before its document was whole is no printer's refusal: it says it was
// deleted.
TEST_F(PrintServicePrinting, AJobDeletedBeforeItsDocumentIsWholeSaysItWasDeleted) {
  struct Case {
    const char* what;
    std::function<void(int)> deletion;
  };
  const Case cases[] = {
      {"purged", [](int id) { EXPECT_EQ(cupsCancelJob2(CUPS_HTTP_DEFAULT, "Capture", id, 1), IPP_STATUS_OK); }},
      {"its queue removed", [&](int) { cups.DeleteQueue("Capture"); }},
  };
  const std::string pdf = testing_support::WriteFile(root / "one.pdf", "%PDF-1.4 whatever\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const int fd = ::open(pdf.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    platform::cups::JobSettings settings;
    settings.printer = "Capture";
    int made = 0;
    try {
      platform::cups::SubmitPdf(settings, fd, true, [&](const platform::cups::JobIdentity& job) {
        c.deletion(made = job.id);
        return true;
      });
      ADD_FAILURE() << "submitted";
    } catch (const platform::cups::CupsError& e) {
      EXPECT_EQ(e.Code(), ERROR_NOT_FOUND) << e.what();
      EXPECT_EQ(std::string(e.what()), "job " + std::to_string(made) + " on Capture was deleted before its document "
                                        "was whole there");
    }
    ::close(fd);
  }
}

TEST_F(PrintServicePrinting, ADroppedDocumentNeverReachesThePrintService) {
  Document dropped;
  dropped.abandon = true;
  EXPECT_GT(PrintPattern("Capture", dropped).result, 0);
  EXPECT_GT(PrintPattern("Capture", Document{}).result, 0);
  // The scheduler numbers its jobs from 1: the dropped document got none.
  const auto jobs = cups.CapturedJobs("Capture");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs.begin()->first, 1);
}

// A document printed for an incoming job (a job of the virtual printer's
// queue) goes to the print service held and is released only once its
// record is on the disk; its printer DC ends once it is let go there. A
// cancel that comes before keeps it from printing, and whatever runs the
// incoming job again never puts a second job there.
namespace ps = platform::print_service;

class HandOver : public PrintServicePrinting {
 protected:
  void TearDown() override { ps::SetIncomingJob(""); }
  static std::string Key(int id) { return ps::IncomingJobKey(id, "urn:uuid:0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"); }
};

TEST_F(HandOver, TheDocumentIsRecordedBeforeItPrintsAndNeverPrintedTwice) {
  const std::string key = Key(7);
  ASSERT_TRUE(ps::SetIncomingJob(key));
  ps::BeginHandOverAttempt(key);
  EXPECT_EQ(ps::LookAtHandOver(key).state, ps::HandOver::None);
  cups.HoldCaptures("Capture");
  auto printing = std::async(std::launch::async, [] { return PrintPattern("Capture", Document{}); });
  const int target = cups.HeldJob("Capture");  // released: at its device
  const ps::HandOverStatus recorded = ps::LookAtHandOver(key);
  EXPECT_EQ(recorded.state, ps::HandOver::Printing);
  EXPECT_EQ(recorded.job, target);
  EXPECT_EQ(recorded.printer, "Capture");
  EXPECT_TRUE(recorded.released);
  EXPECT_GT(printing.get().result, 0);  // handed over: the target's job is not waited for
  cups.Release("Capture");
  EXPECT_EQ(platform::cups::FollowJob(target).end, platform::cups::JobEnd::Completed);
  EXPECT_EQ(ps::LookAtHandOver(key).state, ps::HandOver::Completed);

  // Run again, the incoming job's document is printed already; a cancel
  // then comes too late.
  EXPECT_GT(PrintPattern("Capture", Document{}).result, 0);
  EXPECT_EQ(cups.CapturedJobs("Capture").size(), 1u);
  EXPECT_EQ(ps::CancelHandOver(key).state, ps::HandOver::Completed);
}

TEST_F(HandOver, ACancelBeforeTheReleaseKeepsTheDocumentFromPrintingUntilTheJobRunsAgain) {
  const std::string key = Key(8);
  ASSERT_TRUE(ps::SetIncomingJob(key));
  ps::BeginHandOverAttempt(key);
  EXPECT_EQ(ps::CancelHandOver(key).state, ps::HandOver::None);
  const Printed cancelled = PrintPattern("Capture", Document{});
  EXPECT_EQ(cancelled.result, SP_ERROR);
  EXPECT_EQ(cancelled.error, ERROR_PRINT_CANCELLED);

  ps::BeginHandOverAttempt(key);
  EXPECT_GT(PrintPattern("Capture", Document{}).result, 0);
  // The scheduler numbers its jobs from 1: the cancelled attempt made none.
  EXPECT_EQ(platform::cups::FollowJob(1).end, platform::cups::JobEnd::Completed);
  const auto jobs = cups.CapturedJobs("Capture");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs.begin()->first, 1);
}

// A loopback port in front of the scheduler's that passes requests and
// answers both ways, but loses the first answer to a Create-Job: it closes
// that connection as the answer comes, once the scheduler made the job, as
// a connection that breaks at that moment does.
class LossyPort {
 public:
  explicit LossyPort(const std::string& server) : schedulerPort_(std::atoi(server.substr(server.rfind(':') + 1).c_str())) {
    listening_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (listening_ < 0 || ::bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listening_, 16) != 0 || ::getsockname(listening_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(stop_, O_CLOEXEC) != 0)
      throw std::runtime_error("no lossy port");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Pass(); });
  }
  ~LossyPort() {
    (void)!::write(stop_[1], "x", 1);
    thread_.join();
    for (int fd : {listening_, stop_[0], stop_[1]}) ::close(fd);
  }
  std::string Server() const { return "127.0.0.1:" + std::to_string(port_); }
  bool Lost() const { return lost_; }

 private:
  struct Pair {
    int client, scheduler;
    std::string tail;     // the client's last bytes, for a request that spans two reads
    bool losing = false;  // its next answer is lost
  };
  static sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
  }
  static bool Copy(int from, int to, std::string* seen) {
    char buffer[65536];
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n <= 0) return false;
    if (seen != nullptr) seen->append(buffer, static_cast<std::size_t>(n));
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(to, buffer + done, static_cast<std::size_t>(n - done));
      if (w <= 0) return false;
      done += w;
    }
    return true;
  }
  void Pass() {
    // A request's IPP message follows its header: version 2.0, Create-Job.
    static const std::string kCreateJob("\r\n\r\n\x02\x00\x00\x05", 8);
    std::vector<Pair> pairs;
    for (;;) {
      std::vector<pollfd> fds{{stop_[0], POLLIN, 0}, {listening_, POLLIN, 0}};
      for (const Pair& p : pairs) fds.insert(fds.end(), {{p.client, POLLIN, 0}, {p.scheduler, POLLIN, 0}});
      if (::poll(fds.data(), fds.size(), -1) < 0) continue;
      if (fds[0].revents != 0) break;
      std::vector<Pair> kept;
      for (std::size_t i = 0; i < pairs.size(); ++i) {
        Pair p = pairs[i];
        bool open = true;
        if (fds[2 + 2 * i].revents != 0) {
          open = Copy(p.client, p.scheduler, &p.tail);
          if (!armed_ && p.tail.find(kCreateJob) != std::string::npos) armed_ = p.losing = true;
          p.tail = p.tail.substr(p.tail.size() > 8 ? p.tail.size() - 8 : 0);
        }
        if (open && fds[3 + 2 * i].revents != 0) {
          if (p.losing) lost_ = true;
          open = !p.losing && Copy(p.scheduler, p.client, nullptr);
        }
        if (open) {
          kept.push_back(p);
        } else {
          ::close(p.client);
          ::close(p.scheduler);
        }
      }
      pairs = kept;
      if (fds[1].revents != 0) {
        const int client = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
        const int scheduler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = Loopback(schedulerPort_);
        if (client >= 0 && scheduler >= 0 &&
            ::connect(scheduler, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
          pairs.push_back({client, scheduler, {}});
        } else {
          if (client >= 0) ::close(client);
          if (scheduler >= 0) ::close(scheduler);
        }
      }
    }
    for (const Pair& p : pairs) ::close(p.client), ::close(p.scheduler);
  }

  int schedulerPort_, port_ = 0, listening_ = -1, stop_[2] = {-1, -1};
  bool armed_ = false;
  std::atomic<bool> lost_{false};
  std::thread thread_;
};

// The answer to the making of the target's job lost (the connection broke
// as it came): the attempt made again first finds the job it made, by the
// uuid it gave it, and withdraws it, so that the document prints once and
// nothing is left held at the target.
TEST_F(HandOver, AJobMadeWhoseAnswerWasLostIsWithdrawnBeforeTheDocumentGoesAgain) {
  const std::string key = Key(9);
  ASSERT_TRUE(ps::SetIncomingJob(key));
  ps::BeginHandOverAttempt(key);
  const std::string server = std::getenv("CUPS_SERVER");
  LossyPort lossy(server);
  Document d;
  d.beforeEnd = [&] { ::setenv("CUPS_SERVER", lossy.Server().c_str(), 1); };  // the hand-over goes through it
  const Printed printed = PrintPattern("Capture", d);
  ::setenv("CUPS_SERVER", server.c_str(), 1);
  EXPECT_GT(printed.result, 0) << printed.error;
  EXPECT_TRUE(lossy.Lost());
  const ps::HandOverStatus status = ps::LookAtHandOver(key);
  EXPECT_EQ(status.state, ps::HandOver::Printing);
  EXPECT_EQ(platform::cups::FollowJob(status.job).end, platform::cups::JobEnd::Completed);
  cups_job_t* jobs = nullptr;
  const int open = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "Capture", 0, CUPS_WHICHJOBS_ACTIVE);
  cupsFreeJobs(open, jobs);
  EXPECT_EQ(open, 0);  // the first withdrawn
  EXPECT_EQ(cups.CapturedJobs("Capture").size(), 1u);
}

TEST(IncomingJobKey, IsTheJobsIdAndUuidOrNothing) {
  EXPECT_EQ(ps::IncomingJobKey(12, "urn:uuid:0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"),
            "12-0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
  for (const char* uuid : {"", "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", "urn:uuid:0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f",
                           "urn:uuid:../../../../etc/passwd-aaaaaaaaaaaaaaaaaa",
                           "urn:uuid:0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1fg"})
    EXPECT_EQ(ps::IncomingJobKey(12, uuid), "") << uuid;
  EXPECT_EQ(ps::IncomingJobKey(0, "urn:uuid:0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"), "");
  EXPECT_FALSE(ps::SetIncomingJob("12-../../x"));
}

}  // namespace
