// The page routine on a thread of its own: the reader hands each finished
// page on and goes back to Ghostscript's output at once, so that the next
// page is rendered while this one is thinned and printed. Pages go to the
// routine one at a time, in the order they were handed on; at most
// kPagesWaiting wait, after that the reader waits.
//
// A page kept in memory holds a page's bitmap until the routine drops it
// (once printed): the reader fills the next page meanwhile, and the one after
// only once the routine has dropped the page, so that the job holds at most
// two pages' memory, the page being filled and the page being thinned and
// printed.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "processor/page_bitmap.h"

// A finished page: its page file, or its bitmap when it was kept in memory.
struct HandedPage {
  std::string path;
  PageBitmap bitmap;
};

class PageWorker {
 public:
  static constexpr std::size_t kPagesWaiting = 2;
  // Bitmaps in memory at once: the routine's and the one being filled.
  static constexpr std::size_t kPagesInMemory = 2;

  // The routine may take the page's bitmap; what it leaves is thrown away
  // with the page.
  using Routine = std::function<void(HandedPage& page)>;

  // `prepare`, when given, runs first on the page thread, before any page.
  explicit PageWorker(Routine routine, std::function<void()> prepare = nullptr);
  // Waits until every page handed on has been through the routine.
  ~PageWorker();
  PageWorker(const PageWorker&) = delete;
  PageWorker& operator=(const PageWorker&) = delete;

  // Queues a page for the routine. When the routine has failed (it threw),
  // its exception comes out here and the page is thrown away (its file
  // removed, its bitmap deleted).
  void Hand(HandedPage page);
  // Waits until there is memory for one more page's bitmap: fewer than
  // kPagesInMemory pages handed on still hold theirs. The routine's
  // exception, when it failed, comes out here.
  void WaitForPageMemory();
  // Waits until every page handed on has been through the routine; the
  // routine's exception, when it failed, comes out here.
  void Finish();

 private:
  void Work();

  Routine m_routine;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<HandedPage> m_waiting;
  bool m_closing = false;
  bool m_busy = false;             // a page is in the routine
  std::size_t m_bitmapsHeld = 0;  // bitmaps handed on and not yet deleted
  std::exception_ptr m_failure;
  std::thread m_thread;
};
