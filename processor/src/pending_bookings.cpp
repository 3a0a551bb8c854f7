/*
 * Keeps each booking as a file named by its key plus ".booking", opened with no sharing so that
 * one process at a time holds it. Progress lines are appended; all but the pages-written count are
 * flushed to disk before the call returns. Keep writes and flushes a fresh file and deletes it if
 * either step fails. Open and OpenFile parse an existing file, move an unparsable one aside, and
 * leave the handle at the end for appends. Remove closes the handle and deletes the file; the
 * destructor only closes it.
 */
#include "pending_bookings.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <random>

#include "platform/errors.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/process.h"
#include "support/support_log.h"

using namespace win;

namespace {

constexpr const char* kExtension = ".booking";
constexpr const char* kOwnNamePrefix = "job-";

std::string Read(HANDLE file) {
  std::string text;
  char buffer[65536];
  DWORD read = 0;
  // Stops on a read error, at end of file, or once more than kMostBookingBytes are read; the text
  // can overshoot that limit by up to one 65536-byte buffer.
  while (text.size() <= kMostBookingBytes && ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
    text.append(buffer, read);
  return text;
}

bool WriteAll(HANDLE file, const std::string& text) {
  DWORD written = 0;
  // A short write counts as a failure, as does a failed call.
  return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
}

// A name of its own for a booking that no print service's job names: the
// statistics database, which every user's jobs write into, knows its
// bookings by name, so no other booking may ever have it.
std::string OwnName() {
  // The counter separates names made by one process within the same second; time, process id and
  // random bits separate the rest.
  static std::atomic<unsigned> counter{0};
  static std::random_device random;
  char unique[20];
  // Each value prints as at least eight hex digits; with 32-bit values, the 16 digits and the
  // terminator fit in 20 bytes.
  std::snprintf(unique, sizeof unique, "%08x%08x", random(), random());
  return kOwnNamePrefix + std::to_string(static_cast<long long>(std::time(nullptr))) + "-" +
         std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter.fetch_add(1)) + "-" + unique;
}

}  // namespace

PendingBooking::PendingBooking(std::string path, std::string key, HANDLE file, BookingText text)
    : path_(std::move(path)), key_(std::move(key)), file_(file), text_(std::move(text)) {}

PendingBooking::~PendingBooking() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

std::unique_ptr<PendingBooking> PendingBooking::Keep(const std::string& folder, const std::string& key,
                                                     const BookingText& booking, std::string& why) {
  // An empty key gets a name of its own, so a booking's key is always its file name without the
  // extension.
  const std::string name = key.empty() ? OwnName() : key, path = folder + name + kExtension;
  // Share mode 0 holds the file alone. CREATE_ALWAYS replaces a booking kept before under this
  // key, and a file another process holds fails here.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    why = "cannot write " + path + ": " + platform::ErrorLine(GetLastError());
    return nullptr;
  }
  if (!WriteAll(file, FormatBooking(booking)) || !FlushFileBuffers(file)) {
    why = "cannot write " + path + ": " + platform::ErrorLine(GetLastError());
    CloseHandle(file);
    // A half-written file is removed so it is never read back as a booking.
    DeleteFileA(path.c_str());
    return nullptr;
  }
  return std::unique_ptr<PendingBooking>(new PendingBooking(path, name, file, booking));
}

std::unique_ptr<PendingBooking> PendingBooking::Open(const std::string& folder, const std::string& key, bool& held) {
  return OpenFile(folder + key + kExtension, held);
}

std::unique_ptr<PendingBooking> PendingBooking::OpenFile(const std::string& path, bool& held) {
  held = false;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // Only a sharing violation means another process holds it; a missing file leaves held false.
    held = GetLastError() == ERROR_SHARING_VIOLATION;
    return nullptr;
  }
  auto text = ParseBooking(Read(file));
  if (!text) {
    CloseHandle(file);
    const std::string aside = path + ".damaged";
    // Moved aside, replacing an earlier damaged file of that name, so it no longer carries the
    // booking extension at its end.
    MoveFileExA(path.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING);
    LogMessage(2, "The booking %s is no booking and was set aside as %s.\r\n", path.c_str(), aside.c_str());
    return nullptr;
  }
  // The key lies between the last '/' and the extension; with no '/', npos + 1 wraps to 0 and the
  // whole name is used.
  std::string name = path.substr(path.find_last_of('/') + 1);
  name.resize(name.size() - std::string(kExtension).size());
  // Leaving the handle at the end makes Record append after the lines already there.
  SetFilePointer(file, 0, nullptr, FILE_END);
  return std::unique_ptr<PendingBooking>(new PendingBooking(path, name, file, std::move(*text)));
}

bool PendingBooking::Record(const std::string& line, bool lasting) {
  return WriteAll(file_, line) && (!lasting || FlushFileBuffers(file_));
}

// The in-memory text changes even when writing the line fails.
bool PendingBooking::MarkUnknown() { return text_.unknown = true, Record(UnknownLine(), true); }
bool PendingBooking::MarkPrinted() { return text_.printed = true, Record(PrintedLine(), true); }
bool PendingBooking::MarkJob(int32_t job) { return text_.job = job, Record(JobLine(job), true); }
bool PendingBooking::MarkWrote(std::size_t records) { return text_.wrote = records, Record(WroteLine(records), false); }
void PendingBooking::Remove() {
  CloseHandle(file_);
  file_ = INVALID_HANDLE_VALUE;
  // Closed first, because a file opened without sharing cannot be deleted while it is held.
  DeleteFileA(path_.c_str());
}

std::string BookingsFolder(const std::string& appDataDir) {
  const std::string folder = appDataDir + "Bookings";
  // The result is not checked, so a folder that already exists is simply used.
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder + "/";
}

std::vector<std::string> WaitingBookings(const std::string& folder) {
  std::vector<std::string> paths;
  WIN32_FIND_DATAA found{};
  HANDLE find = FindFirstFileA((folder + "*" + kExtension).c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return paths;
  do {
    // Directories matching the pattern are skipped; paths come in the order the system finds them.
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) paths.push_back(folder + found.cFileName);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return paths;
}
