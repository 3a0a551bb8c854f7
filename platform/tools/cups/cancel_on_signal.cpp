#include "cancel_on_signal.h"

#include <signal.h>

#include <string>
#include <thread>

#include "cups_road.h"
#include "platform/print_handover.h"
#include "platform/spooler.h"

namespace {

sigset_t CancelSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, s);
  return signals;
}

void CancelJob(win::DWORD job) {
  win::HANDLE printer = nullptr;
  std::string name = cups_road::kVirtualPrinter;
  if (!win::OpenPrinterA(name.data(), &printer, nullptr)) return;
  win::SetJobA(printer, job, 0, nullptr, win::JOB_CONTROL_CANCEL);
  win::ClosePrinter(printer);
}

}  // namespace

CancelOnSignal::CancelOnSignal() {
  const sigset_t signals = CancelSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // It lives as long as the process: the program ends without waiting for it.
  std::thread([this, signals] {
    for (;;) {
      int signal = 0;
      if (sigwait(&signals, &signal) == 0) Cancel();
    }
  }).detach();
}

void CancelOnSignal::Watch(const std::string& incomingJob) {
  std::lock_guard lock(mutex_);
  incomingJob_ = incomingJob;
  if (cancelled_) CancelHandOver();
}

void CancelOnSignal::Started(win::DWORD job) {
  std::lock_guard lock(mutex_);
  job_ = job;
  if (cancelled_ && !printed_) CancelJob(job_);
}

bool CancelOnSignal::Requested() {
  std::lock_guard lock(mutex_);
  return cancelled_ && !printed_;
}

void CancelOnSignal::Cancel() {
  std::lock_guard lock(mutex_);
  if (cancelled_) return;
  cancelled_ = true;
  CancelHandOver();
  if (job_ != 0 && !printed_) CancelJob(job_);
}

void CancelOnSignal::CancelHandOver() {
  namespace ps = platform::print_service;
  // A document that printed at the target stays printed: the job goes on to
  // its end (and its booking).
  if (!incomingJob_.empty()) printed_ = ps::CancelHandOver(incomingJob_).state == ps::HandOver::Completed;
}
