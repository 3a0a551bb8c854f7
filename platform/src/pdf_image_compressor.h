// Deflates one image at a time on a thread of its own, so that a page's
// image is compressed while the caller prepares the next page. At most one
// image is in hand; the caller takes its result before it starts another.
#pragma once
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

namespace platform::pdf {

class ImageCompressor {
 public:
  ImageCompressor() = default;
  // Drops an image still in hand and ends the thread.
  ~ImageCompressor();
  ImageCompressor(const ImageCompressor&) = delete;
  ImageCompressor& operator=(const ImageCompressor&) = delete;

  // Starts deflating `samples`; only while nothing is in hand.
  void Start(std::string samples);
  // An image was started and its result not yet taken.
  bool InHand() const { return inHand_; }
  // Waits for the image in hand and gives its compressed samples; `samples`
  // gets the input back, so that its buffer serves again. A failure to
  // compress comes out here.
  std::string Take(std::string& samples);

 private:
  void Work();

  bool inHand_ = false;  // the caller's side only
  std::mutex mutex_;
  std::condition_variable changed_;
  bool pending_ = false;  // the thread has an image to compress
  bool done_ = false;     // its result is ready
  bool closing_ = false;
  std::string input_, output_;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace platform::pdf
