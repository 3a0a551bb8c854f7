// A growing run of bytes that, unlike a string, does not fill new room with
// zeros: page-sized samples are written once, and clearing them first would
// cost as much again.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

namespace platform {

class ByteBuffer {
 public:
  unsigned char* Data() { return bytes_.get(); }
  std::size_t Size() const { return size_; }

  // Room for `more` bytes at the end, as yet unwritten.
  unsigned char* Grow(std::size_t more) {
    Reserve(size_ + more);
    unsigned char* room = bytes_.get() + size_;
    size_ += more;
    return room;
  }
  void Append(const void* data, std::size_t size) {
    if (size != 0) std::memcpy(Grow(size), data, size);
  }
  void Shrink(std::size_t less) { size_ -= std::min(less, size_); }
  void Clear() { size_ = 0; }

  void Reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    const std::size_t grown = std::max(capacity, capacity_ * 2);
    auto bytes = std::make_unique_for_overwrite<unsigned char[]>(grown);
    if (size_ != 0) std::memcpy(bytes.get(), bytes_.get(), size_);
    bytes_ = std::move(bytes);
    capacity_ = grown;
  }

 private:
  std::unique_ptr<unsigned char[]> bytes_;
  std::size_t size_ = 0, capacity_ = 0;
};

}  // namespace platform
