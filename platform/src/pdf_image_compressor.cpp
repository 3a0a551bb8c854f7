/*
 * ImageCompressor runs Deflate on a worker thread that is created at the first Start. Start hands
 * the samples over by setting pending_. The worker clears pending_, deflates with the mutex
 * released, and then sets done_. Take waits for done_, returns the output and moves the input
 * buffer back to the caller. The input, the output, the failure and the flags are shared under
 * mutex_ and signalled through changed_. When no thread can be created, Start deflates
 * synchronously and sets done_ itself, so Take returns at once.
 */
#include "pdf_image_compressor.h"

#include <system_error>
#include <utility>

#include "pdf_document.h"

namespace platform::pdf {

// Setting closing_ makes the worker return at its next wait, even with an image still pending; a
// deflate already running is finished before join returns.
ImageCompressor::~ImageCompressor() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ImageCompressor::Start(std::string samples) {
  // The worker is created once; later Starts reuse it.
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread(&ImageCompressor::Work, this);
    } catch (const std::system_error&) {
      // No thread to be had: the image is compressed here and now.
      input_ = std::move(samples);
      try {
        output_ = Deflate(input_);
      } catch (...) {
        failure_ = std::current_exception();
      }
      done_ = true;
      inHand_ = true;
      return;
    }
  }
  {
    std::lock_guard lock(mutex_);
    input_ = std::move(samples);
    pending_ = true;
    done_ = false;
    failure_ = nullptr;
  }
  changed_.notify_all();
  inHand_ = true;
}

std::string ImageCompressor::Take(std::string& samples) {
  std::unique_lock lock(mutex_);
  // Take must follow a Start, otherwise done_ never becomes true and the call waits forever.
  changed_.wait(lock, [this] { return done_; });
  inHand_ = false;
  done_ = false;
  samples = std::move(input_);
  // The input buffer is handed back before a failure is rethrown, so the caller keeps it either
  // way.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  return std::move(output_);
}

void ImageCompressor::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return pending_ || closing_; });
    if (closing_) return;
    pending_ = false;
    lock.unlock();
    // The caller leaves the input alone until the result is taken.
    std::string output;
    std::exception_ptr failure;
    try {
      output = Deflate(input_);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    output_ = std::move(output);
    failure_ = failure;
    done_ = true;
    changed_.notify_all();
  }
}

}  // namespace platform::pdf
