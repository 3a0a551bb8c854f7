#include "job_message_watch.h"

#include <chrono>
#include <vector>

#include "cups_road.h"
#include "platform/spooler.h"

namespace {

constexpr auto kLookAgainEvery = std::chrono::milliseconds(250);

// What the queue says of a job that goes on (not of one that failed or is
// being deleted: its end says that); nothing when it cannot be read.
std::string StatusTextOf(win::DWORD job) {
  win::HANDLE printer = nullptr;
  std::string name = cups_road::kVirtualPrinter;
  if (!win::OpenPrinterA(name.data(), &printer, nullptr)) return {};
  win::DWORD needed = 0;
  win::GetJobA(printer, job, 1, nullptr, 0, &needed);
  std::vector<win::BYTE> buffer(needed);
  std::string text;
  if (needed > 0 && win::GetJobA(printer, job, 1, buffer.data(), needed, &needed)) {
    const auto& info = *reinterpret_cast<const win::JOB_INFO_1A*>(buffer.data());
    if ((info.Status & (win::JOB_STATUS_ERROR | win::JOB_STATUS_DELETING)) == 0 && info.pStatus != nullptr)
      text = info.pStatus;
  }
  win::ClosePrinter(printer);
  return text;
}

}  // namespace

JobMessageWatch::JobMessageWatch(std::function<void(const std::string&)> say, std::string rendering)
    : say_(std::move(say)), rendering_(std::move(rendering)) {}

JobMessageWatch::~JobMessageWatch() { Stop(); }

void JobMessageWatch::Follow(win::DWORD job) {
  std::lock_guard lock(mutex_);
  if (watcher_.joinable() || stopping_) return;
  watcher_ = std::thread([this, job] { Watch(job); });
}

void JobMessageWatch::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stopped_.notify_all();
  if (watcher_.joinable()) watcher_.join();
}

void JobMessageWatch::Watch(win::DWORD job) {
  std::string said;  // what the queue said last; empty: rendering
  std::unique_lock lock(mutex_);
  while (!stopped_.wait_for(lock, kLookAgainEvery, [this] { return stopping_; })) {
    lock.unlock();
    const std::string now = StatusTextOf(job);
    if (now != said) say_(now.empty() ? rendering_ : now);
    said = now;
    lock.lock();
  }
}
