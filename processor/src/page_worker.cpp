/*
 * Runs the page routine on its own thread. Hand queues pages under m_mutex, and Work takes them in
 * order and calls the routine with the lock released. One condition variable, m_changed, wakes
 * every waiter on any change to the queue, the busy flag, the bitmap count or the failure. The
 * routine's exception is kept in m_failure; from then on queued pages are discarded unrun, and
 * Hand, WaitForPageMemory and Finish rethrow it.
 */
#include "page_worker.h"

#include "platform/file.h"

namespace {

// Removes a page that never goes to the routine; called without the lock,
// as deleting its bitmap takes it.
void Discard(HandedPage& page) {
  page.bitmap.reset();
  if (!page.path.empty()) win::DeleteFileA(page.path.c_str());
}

}  // namespace

PageWorker::PageWorker(Routine routine, std::function<void()> prepare)
    : m_routine(std::move(routine)), m_thread([this, prepare = std::move(prepare)] {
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

void PageWorker::Hand(HandedPage page) {
  if (page.bitmap) {
    // The callback lowers m_bitmapsHeld whenever the bitmap is deleted, by the routine or by
    // Discard, which is why Discard runs without the lock.
    page.bitmap.get_deleter().deleted = [this] {
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_bitmapsHeld;
      }
      m_changed.notify_all();
    };
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_bitmapsHeld;
  }
  std::unique_lock<std::mutex> lock(m_mutex);
  // Blocks while kPagesWaiting (2) pages are queued; a failure releases it at once.
  m_changed.wait(lock, [this] { return m_waiting.size() < kPagesWaiting || m_failure; });
  if (m_failure) {
    const std::exception_ptr failure = m_failure;
    lock.unlock();
    Discard(page);  // never goes to the routine
    std::rethrow_exception(failure);
  }
  m_waiting.push_back(std::move(page));
  m_changed.notify_all();
}

void PageWorker::WaitForPageMemory() {
  std::unique_lock<std::mutex> lock(m_mutex);
  // With kPagesInMemory at 2, this returns once at most one handed bitmap is still alive.
  m_changed.wait(lock, [this] { return m_bitmapsHeld + 1 <= kPagesInMemory || m_failure; });
  if (m_failure) std::rethrow_exception(m_failure);
}

void PageWorker::Finish() {
  std::unique_lock<std::mutex> lock(m_mutex);
  // m_busy covers a page taken off the queue but still in the routine, which an empty queue alone
  // would miss.
  m_changed.wait(lock, [this] { return (m_waiting.empty() && !m_busy) || m_failure; });
  if (m_failure) std::rethrow_exception(m_failure);
}

void PageWorker::Work() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return !m_waiting.empty() || m_closing; });
    // Closing drains the queue first: the thread stops only once nothing waits.
    if (m_waiting.empty()) return;
    HandedPage page = std::move(m_waiting.front());
    m_waiting.pop_front();
    // The reader may queue the next page meanwhile.
    m_changed.notify_all();
    const bool failed = m_failure != nullptr;
    m_busy = !failed;
    lock.unlock();
    std::exception_ptr failure;
    if (failed) {
      Discard(page);
    } else {
      try {
        m_routine(page);
      } catch (...) {
        failure = std::current_exception();
      }
      page.bitmap.reset();  // a bitmap the routine left is the page's no longer
    }
    // Relocked before clearing m_busy, so Finish sees the flag and any failure change together.
    lock.lock();
    m_busy = false;
    if (failure) m_failure = failure;
    m_changed.notify_all();
  }
}
