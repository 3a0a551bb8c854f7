// The page routine on a thread of its own: the reader hands each finished
// page file on and goes back to Ghostscript's output at once, so that the
// next page is rendered while this one is thinned and printed. Pages go to
// the routine one at a time, in the order they were handed on; at most
// kPagesWaiting files wait, after that the reader waits.
#pragma once
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "processor/ghostscript.h"

class PageWorker {
 public:
  static constexpr std::size_t kPagesWaiting = 2;

  // `prepare`, when given, runs first on the page thread, before any page.
  explicit PageWorker(const CGhostscript::PageCallback& callback, std::function<void()> prepare = nullptr);
  // Waits until every page handed on has been through the routine.
  ~PageWorker();
  PageWorker(const PageWorker&) = delete;
  PageWorker& operator=(const PageWorker&) = delete;

  // Queues a page file for the routine. When the routine has failed (it
  // threw), its exception comes out here and the file is removed.
  void Hand(const char* path);
  // Waits until every page handed on has been through the routine; the
  // routine's exception, when it failed, comes out here.
  void Finish();

 private:
  void Work();

  const CGhostscript::PageCallback& m_callback;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<std::string> m_waiting;
  bool m_closing = false;
  bool m_busy = false;  // a page is in the routine
  std::exception_ptr m_failure;
  std::thread m_thread;
};
