#include "page_worker.h"

#include "platform/file.h"

PageWorker::PageWorker(const CGhostscript::PageCallback& callback, std::function<void()> prepare)
    : m_callback(callback), m_thread([this, prepare = std::move(prepare)] {
        if (prepare) prepare();
        Work();
      }) {}

PageWorker::~PageWorker() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closing = true;
  }
  m_changed.notify_all();
  m_thread.join();
}

void PageWorker::Hand(const char* path) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait(lock, [this] { return m_waiting.size() < kPagesWaiting || m_failure; });
  if (m_failure) {
    lock.unlock();
    win::DeleteFileA(path);  // never goes to the routine
    std::rethrow_exception(m_failure);
  }
  m_waiting.emplace_back(path);
  m_changed.notify_all();
}

void PageWorker::Finish() {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait(lock, [this] { return (m_waiting.empty() && !m_busy) || m_failure; });
  if (m_failure) std::rethrow_exception(m_failure);
}

void PageWorker::Work() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return !m_waiting.empty() || m_closing; });
    if (m_waiting.empty()) return;
    const std::string path = std::move(m_waiting.front());
    m_waiting.pop_front();
    // The reader may queue the next page meanwhile.
    m_changed.notify_all();
    if (m_failure) {
      win::DeleteFileA(path.c_str());
      continue;
    }
    m_busy = true;
    lock.unlock();
    std::exception_ptr failure;
    try {
      if (m_callback) m_callback(path.c_str());
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    m_busy = false;
    if (failure) m_failure = failure;
    m_changed.notify_all();
  }
}
