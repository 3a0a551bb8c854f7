#include "processor/usage_statistics.h"

#include <ctime>
#include <optional>

#include "booking_text.h"
#include "pending_bookings.h"
#include "platform/dynlib.h"
#include "platform/errors.h"
#include "platform/last_error_reason.h"
#include "platform/print_handover.h"
#include "platform/registry.h"
#include "processor/app_config.h"
#include "support/registry_key.h"
#include "support/support_log.h"

using namespace win;

namespace {

using SaveUsageStatisticsFn = int32_t (*)(const char*, const char*, const char*, const char*, const char*,
                                          const char*, int32_t, int32_t, int32_t);
using SaveUsageStatisticsOnceFn = int32_t (*)(const char*, const char*, const char*, const char*, const char*,
                                              const char*, int32_t, int32_t, int32_t, int64_t, const char*);
using SaveUsageDetailsFn = int32_t (*)(const char*, const char*, const char*, int32_t, int32_t, int32_t, int32_t,
                                       int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);

constexpr const char* kDefaultDatabasePassword = "4rTq8Wn";

// Loads PelnorLib, finds `exportName` and calls `call` with it; 0 when the
// library or the export is missing.
template <class Function, class Call>
int32_t WithStatisticsExport(const CAppConfig& configuration, const char* exportName, Call call) {
  std::string path = configuration.InstallDir + "PelnorLib.dll";
  HMODULE library = LoadLibraryA(path.c_str());
  if (library == nullptr) {
    WriteLog("File %s not found!\r\n", path.c_str());
    return 0;
  }
  int32_t result = 0;
  if (auto function = reinterpret_cast<Function>(GetProcAddress(library, exportName)))
    result = call(function);
  else
    WriteLog("%s was not found in %s!\r\n", exportName, path.c_str());
  FreeLibrary(library);
  return result;
}

}  // namespace

int32_t CallSaveUsageStatistics(const CAppConfig& configuration, const char* databasePath, const char* reserved,
                                const char* password, const char* userName, const char* printerName,
                                const char* outputFormat, int32_t pageCount, int32_t savingsPercentage,
                                int32_t checkDocument, const std::string& bookingKey, int64_t printTime) {
  // The library answers 0 when the row was not written; why is its last error.
  std::string why;
  bool called = false;
  auto call = [&](auto save, auto... booking) {
    called = true;
    SetLastError(ERROR_SUCCESS);
    const int32_t result = save(databasePath, reserved, password, userName, printerName, outputFormat, pageCount,
                                savingsPercentage, checkDocument, booking...);
    why = GetLastError() != ERROR_SUCCESS ? platform::LastErrorLine() : platform::ErrorLine(ERROR_INVALID_DATA);
    return result;
  };
  const int32_t jobNumber =
      !bookingKey.empty()
          ? WithStatisticsExport<SaveUsageStatisticsOnceFn>(
                configuration, "SaveUsageStatisticsOnce",
                [&](auto save) { return call(save, printTime, bookingKey.c_str()); })
          : WithStatisticsExport<SaveUsageStatisticsFn>(configuration, "SaveUsageStatistics", call);
  if (called && jobNumber <= 0)
    LogMessage(2, "The job could not be booked in the statistics database %s: %s\r\n", databasePath, why.c_str());
  return jobNumber;
}

int32_t CallSaveUsageDetails(const CAppConfig& configuration, const char* databasePath, const char* reserved,
                             const char* password, int32_t jobNumber, int32_t pageNumber,
                             const PageInkRecord& r) {
  return WithStatisticsExport<SaveUsageDetailsFn>(configuration, "SaveUsageDetails", [&](auto save) {
    return save(databasePath, reserved, password, jobNumber, pageNumber, r.OriginalCyan, r.ActualCyan,
                r.OriginalMagenta, r.ActualMagenta, r.OriginalYellow, r.ActualYellow, r.OriginalBlack,
                r.ActualBlack);
  });
}

std::string DatabasePassword(const CAppConfig& configuration) {
  char password[128] = "";
  try {
    CRegistryKey key(HKEY_LOCAL_MACHINE);
    key.OpenKeyReadOnly(configuration.SettingsKeyPath().c_str());
    key.QueryString("DatabasePassword", password, sizeof password);
  } catch (...) {
  }
  return password[0] ? password : kDefaultDatabasePassword;
}

namespace {

namespace ps = platform::print_service;

BookingText BookingOf(const CAppConfig& configuration, const JobStatistics& job,
                      const std::vector<PageInkRecord>& pageRecords, bool printed) {
  BookingText booking;
  booking.user = job.userName;
  booking.printer = configuration.TargetPrinterName;
  booking.format = configuration.PrintOutFormat;
  booking.pages = job.pages;
  booking.savings = configuration.SavingsPercentage;
  booking.check = job.checkDocument ? 1 : 0;
  booking.records = pageRecords;
  booking.printed = printed;
  booking.time = std::time(nullptr);
  return booking;
}

// A page row the library did not write: its reason, or none when the row
// was written (or was there already: an earlier run wrote it and ended
// before it could note so). The library answers 0 also when it failed
// before the insert: its last error tells.
std::optional<std::string> PageRowFailure(const CAppConfig& configuration, const std::string& databasePath,
                                          const std::string& password, int32_t job, int32_t page,
                                          const PageInkRecord& record) {
  SetLastError(ERROR_SUCCESS);
  const int32_t result = CallSaveUsageDetails(configuration, databasePath.c_str(), "", password.c_str(), job, page,
                                              record);
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS || (result == 0 && error == ERROR_SUCCESS)) return std::nullopt;
  return error != ERROR_SUCCESS ? platform::LastErrorLine() : platform::ErrorLine(ERROR_INVALID_DATA);
}

enum class Written {
  Done,     // written, or nothing is left to write
  Waits,    // its document has not ended yet
  Refused,  // the database (or the library) did not take it now
};

// Writes what is left of a booking that is due. `pending` notes each step
// (none: the booking could not be kept and is written now or never). A
// booking written `late` (after the job that kept it) is booked at the time
// its job printed.
Written Write(const CAppConfig& configuration, const BookingText& booking, PendingBooking* pending, bool late) {
  const std::string databasePath = configuration.CommonAppDataDir + "Sparlo.sdf";
  const std::string password = DatabasePassword(configuration);
  int32_t job = booking.job;
  if (job == 0) {
    // The database itself knows whether a kept booking is in it already:
    // this run's file may not have learnt it (a run ended in between).
    job = CallSaveUsageStatistics(configuration, databasePath.c_str(), "", password.c_str(), booking.user.c_str(),
                                  booking.printer.c_str(), booking.format.c_str(), booking.pages, booking.savings,
                                  booking.check, pending ? pending->Key() : "", late ? booking.time : 0);
    if (job <= 0) {
      if (pending) LogMessage(2, "The booking is kept and written with a later job.\r\n");
      return Written::Refused;
    }
    if (pending && !pending->MarkJob(job))
      LogMessage(2, "Job %d was booked but this cannot be noted: %s\r\n", job,
                 platform::ErrorLine(GetLastError()).c_str());
  }
  for (std::size_t i = booking.wrote; i < booking.records.size(); ++i) {
    const int32_t page = static_cast<int32_t>(i + 1);
    if (auto failure = PageRowFailure(configuration, databasePath, password, job, page, booking.records[i])) {
      LogMessage(2, "Page %d of job %d could not be booked in the statistics database %s: %s\r\n", page, job,
                 databasePath.c_str(), failure->c_str());
      if (pending) LogMessage(2, "The booking is kept and written with a later job.\r\n");
      return Written::Refused;
    }
    if (pending) pending->MarkWrote(i + 1);
  }
  return Written::Done;
}

// A kept booking: written when it is due, dropped when its document did
// not print, and its file goes once it is written: a run of its job again
// (or this one, should it end before the file goes) never books it twice,
// since the database keeps each booking's key with its job's row.
Written WriteKept(const CAppConfig& configuration, PendingBooking& booking, bool late) {
  if (!booking.Text().printed && !booking.Text().booked) {
    const ps::HandOverStatus status = ps::LookAtHandOver(booking.Key());
    switch (status.state) {
      case ps::HandOver::Completed: booking.MarkPrinted(); break;
      case ps::HandOver::None:
      case ps::HandOver::NotPrinted:
        if (status.job != 0)
          LogMessage(2, "Job %d on %s did not print (%s): its booking is dropped.\r\n", status.job,
                     status.printer.c_str(), status.reason.c_str());
        booking.Remove();
        return Written::Done;
      case ps::HandOver::Unknown:
        // The print service no longer knows the job: said once, and its
        // booking is not written unless the job is known again.
        if (status.forgotten && !booking.Text().unknown) {
          LogMessage(2, "Whether job %d on %s printed is not known (%s): it is not booked; its booking stays in %s.\r\n",
                     status.job, status.printer.c_str(), status.reason.c_str(), booking.Path().c_str());
          booking.MarkUnknown();
        }
        return Written::Waits;
      default: return Written::Waits;
    }
  }
  if (!booking.Text().booked) {
    const Written written = Write(configuration, booking.Text(), &booking, late);
    if (written != Written::Done) return written;
  }
  booking.Remove();
  return Written::Done;
}

// `own` first, then every other booking that waits, up to the first the
// database does not take. True when one was passed over since a run of its
// job still held it.
bool WriteKeptBookings(const CAppConfig& configuration, PendingBooking* own) {
  if (own && WriteKept(configuration, *own, false) == Written::Refused) return false;
  const std::string folder = BookingsFolder(configuration.AppDataDir);
  bool passedOver = false;
  for (const std::string& path : WaitingBookings(folder)) {
    bool held = false;
    auto waiting = PendingBooking::OpenFile(path, held);
    passedOver = passedOver || (held && !(own && path == own->Path()));
    if (waiting && (!own || waiting->Key() != own->Key()) &&
        WriteKept(configuration, *waiting, true) == Written::Refused)
      return false;
  }
  return passedOver;
}

}  // namespace

void SaveJobStatistics(const CAppConfig& configuration, const JobStatistics& job,
                       const std::vector<PageInkRecord>& pageRecords) {
  if (job.pages <= 0) return;
  const BookingText booking = BookingOf(configuration, job, pageRecords, true);
  std::string why;
  auto kept = PendingBooking::Keep(BookingsFolder(configuration.AppDataDir), "", booking, why);
  if (!kept) {
    LogMessage(2, "The booking cannot be kept until it is written: %s\r\n", why.c_str());
    Write(configuration, booking, nullptr, false);
  }
  WriteKeptBookings(configuration, kept.get());
}

HandedOverBooking::HandedOverBooking(const CAppConfig& configuration, std::string incomingJob)
    : configuration_(configuration), incomingJob_(std::move(incomingJob)) {}

HandedOverBooking::~HandedOverBooking() = default;

bool HandedOverBooking::Keep(const JobStatistics& job, const std::vector<PageInkRecord>& pageRecords,
                             std::string& why) {
  const std::string folder = BookingsFolder(configuration_.AppDataDir);
  bool held = false;
  if (auto before = PendingBooking::Open(folder, incomingJob_, held)) {
    // Kept by an earlier run of this job: it stands for the document that
    // run handed over, which this run follows, unless that did not print.
    const ps::HandOver state = ps::LookAtHandOver(incomingJob_).state;
    if (before->Text().booked || (state != ps::HandOver::None && state != ps::HandOver::NotPrinted)) {
      booking_ = std::move(before);
      return true;
    }
  } else if (held) {
    return true;  // a run of this job still at work holds it, and books it
  }
  booking_ = PendingBooking::Keep(folder, incomingJob_, BookingOf(configuration_, job, pageRecords, false), why);
  return booking_ != nullptr;
}

void HandedOverBooking::HandedOver() {
  // Booked once the target's job completed: by the user's follower of
  // hand-overs, or here when it completed already. A target that is no
  // printer of the print service has printed it.
  if (booking_ && !booking_->Text().printed && !booking_->Text().booked &&
      ps::LookAtHandOver(incomingJob_).state == ps::HandOver::None)
    booking_->MarkPrinted();
  WriteKeptBookings(configuration_, booking_.get());
}

bool WriteWaitingBookings(const CAppConfig& configuration) { return WriteKeptBookings(configuration, nullptr); }

void HandedOverBooking::NotPrinted() {
  if (!booking_ || booking_->Text().booked || booking_->Text().printed) return;
  switch (ps::LookAtHandOver(incomingJob_).state) {
    case ps::HandOver::None:
    case ps::HandOver::NotPrinted: booking_->Remove(); break;
    case ps::HandOver::Completed: HandedOver(); break;
    default: break;  // it may still print: a later job learns how it ended
  }
  booking_.reset();
}
