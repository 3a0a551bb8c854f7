// Hands the job's statistics to the statistics library (PelnorLib), loaded
// from the installation folder for each single call and unloaded after it.
// A job's booking is kept on the disk, in the user's data folder, until the
// library has written all of it: one the database does not take now (busy,
// full, missing) is written at a later job, none is written twice.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "processor/ink_saving.h"

class CAppConfig;

// The new job number, or 0 (also when the library or export is missing).
// A booking kept until it is written gives its key: the database notes it
// with the row, and a booking it holds already is not written again (the
// answer is its job number then). One booked late also gives when its job
// printed (seconds since 1970) for its row's time; 0 books it now.
int32_t CallSaveUsageStatistics(const CAppConfig& configuration, const char* databasePath, const char* reserved,
                                const char* password, const char* userName, const char* printerName,
                                const char* outputFormat, int32_t pageCount, int32_t savingsPercentage,
                                int32_t checkDocument, const std::string& bookingKey = "", int64_t printTime = 0);
int32_t CallSaveUsageDetails(const CAppConfig& configuration, const char* databasePath, const char* reserved,
                             const char* password, int32_t jobNumber, int32_t pageNumber, const PageInkRecord& record);

// The job's facts that the statistics need.
struct JobStatistics {
  std::string userName;
  // The pages that came out: printed by the page routine, or for PDF and
  // image output the pages Ghostscript wrote (whatever the document claims).
  int32_t pages = 0;
  bool checkDocument = false;
};

// Records the job and, when pages have records, each page: one
// SaveUsageStatistics call, then one SaveUsageDetails per record in order,
// and then the bookings of earlier jobs that wait. Does nothing when the job
// has no pages.
void SaveJobStatistics(const CAppConfig& configuration, const JobStatistics& job,
                       const std::vector<PageInkRecord>& pageRecords);

class PendingBooking;

// The booking of a job whose document goes to a printer of the print
// service for the print service's own job (platform/print_handover.h): kept
// before the document goes, it is written exactly when that document
// printed, whatever ends this run or runs the job again.
class HandedOverBooking {
 public:
  HandedOverBooking(const CAppConfig& configuration, std::string incomingJob);
  ~HandedOverBooking();
  HandedOverBooking(const HandedOverBooking&) = delete;
  HandedOverBooking& operator=(const HandedOverBooking&) = delete;

  // Keeps the job's booking before the document goes; false with the reason
  // when it cannot be kept (the document must not go then). A booking that
  // an earlier run of the same job kept for the same document stays instead.
  bool Keep(const JobStatistics& job, const std::vector<PageInkRecord>& pageRecords, std::string& why);
  // The document went to the target: the booking is written (with the
  // bookings that wait) once the target's job completed, which is learnt
  // here or by the user's follower of hand-overs.
  void HandedOver();
  // The document did not print here: the booking goes, unless the document
  // may still print, when it waits for a later job to learn the outcome.
  void NotPrinted();

 private:
  const CAppConfig& configuration_;
  std::string incomingJob_;
  std::unique_ptr<PendingBooking> booking_;
};

// Writes the bookings that wait and are due (their document printed), and
// drops those whose document did not print. True when one was passed over
// because a run of its job still held it: that run may leave it to others.
bool WriteWaitingBookings(const CAppConfig& configuration);

// The database password that the programs which open the statistics
// database agree on; a setting (HKLM product key "DatabasePassword") whose
// default is the product's value.
std::string DatabasePassword(const CAppConfig& configuration);
