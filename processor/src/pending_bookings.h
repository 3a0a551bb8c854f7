// The bookings of a user's jobs on their way to the statistics database,
// one file each (booking_text.h) in the user's data folder under "Bookings":
// a booking is kept there before it is written, so that a database that is
// busy, full or missing, or a run that ends half-way, loses none of it and
// writes none of it twice. A process at work on a booking holds its file
// alone; others pass it over meanwhile.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "booking_text.h"
#include "platform/types.h"

class PendingBooking {
 public:
  // Keeps a new booking under `key` (a name of its own when empty; one kept
  // before under it is replaced) and holds it; nullptr with the reason when
  // it cannot be kept (or another process holds the one of that key).
  static std::unique_ptr<PendingBooking> Keep(const std::string& folder, const std::string& key,
                                              const BookingText& booking, std::string& why);
  // Holds the booking of `key`, or of a file; nullptr when there is none,
  // another process holds it (`held` set) or it is no booking (set aside as
  // "<name>.damaged", and said in the log).
  static std::unique_ptr<PendingBooking> Open(const std::string& folder, const std::string& key, bool& held);
  static std::unique_ptr<PendingBooking> OpenFile(const std::string& path, bool& held);
  ~PendingBooking();
  PendingBooking(const PendingBooking&) = delete;
  PendingBooking& operator=(const PendingBooking&) = delete;

  const std::string& Key() const { return key_; }
  const std::string& Path() const { return path_; }
  const BookingText& Text() const { return text_; }
  // Record what happened, each on the disk before it returns but the pages
  // written (a process that ends loses none of them; the system's crash
  // might, and a page row written twice is refused by the database). False
  // when it cannot be recorded.
  bool MarkUnknown();
  bool MarkPrinted();
  bool MarkJob(int32_t job);
  bool MarkWrote(std::size_t records);
  // The booking is over (written whole, or dropped): its file goes.
  void Remove();

 private:
  PendingBooking(std::string path, std::string key, win::HANDLE file, BookingText text);
  bool Record(const std::string& line, bool lasting);
  std::string path_, key_;
  win::HANDLE file_;
  BookingText text_;
};

// The folder of the bookings (made when missing), ending in a separator.
std::string BookingsFolder(const std::string& appDataDir);
// The files of the bookings that wait there.
std::vector<std::string> WaitingBookings(const std::string& folder);
