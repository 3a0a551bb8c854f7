// Windows' two-call convention for the records the spooler hands out: a
// counting pass learns the size, a second pass writes the records at the
// buffer's start (DEVMODEs after them) and their strings from its end.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "platform/devmode.h"
#include "platform/errors.h"

namespace platform::spooler {

class Packer {
 public:
  // buffer null: counting only.
  Packer(win::LPBYTE buffer, win::DWORD size, std::size_t count, std::size_t recordSize)
      : buffer_(buffer),
        records_(count * recordSize),
        front_(Align(records_)),
        back_(buffer ? size : 0),
        scratch_(buffer ? 0 : recordSize) {}

  void* Record(std::size_t index, std::size_t recordSize) {
    if (buffer_ == nullptr) return scratch_.data();
    void* record = buffer_ + index * recordSize;
    std::memset(record, 0, recordSize);
    return record;
  }

  win::LPSTR String(const std::string& s) {
    const std::size_t n = s.size() + 1;
    stringBytes_ += n;
    if (buffer_ == nullptr) return nullptr;
    back_ -= n;
    std::memcpy(buffer_ + back_, s.c_str(), n);
    return reinterpret_cast<win::LPSTR>(buffer_ + back_);
  }

  // Bytes as they are (a zero-separated list keeps its zeros).
  win::LPSTR Block(const std::string& bytes) {
    stringBytes_ += bytes.size();
    if (buffer_ == nullptr) return nullptr;
    back_ -= bytes.size();
    std::memcpy(buffer_ + back_, bytes.data(), bytes.size());
    return reinterpret_cast<win::LPSTR>(buffer_ + back_);
  }

  // A DEVMODE with its private bytes; null when there is none.
  win::LPDEVMODEA DevMode(const std::vector<win::BYTE>& devMode) {
    if (devMode.empty()) return nullptr;
    const std::size_t at = front_;
    front_ = Align(front_ + devMode.size());
    if (buffer_ == nullptr) return nullptr;
    std::memcpy(buffer_ + at, devMode.data(), devMode.size());
    return reinterpret_cast<win::LPDEVMODEA>(buffer_ + at);
  }

  win::DWORD Needed() const { return static_cast<win::DWORD>(front_ + stringBytes_); }

 private:
  static std::size_t Align(std::size_t n) { return (n + 7) & ~std::size_t(7); }
  win::LPBYTE buffer_;
  std::size_t records_;
  std::size_t front_;
  std::size_t back_;
  std::size_t stringBytes_ = 0;
  std::vector<unsigned char> scratch_;
};

// Hands out `items` as an array of Record filled by fill(packer, record, item).
template <class Record, class Item, class Fill>
win::BOOL Pack(win::LPBYTE buffer, win::DWORD size, win::LPDWORD needed, win::LPDWORD returned,
               const std::vector<Item>& items, Fill&& fill) {
  Packer counter(nullptr, 0, items.size(), sizeof(Record));
  for (const Item& item : items) fill(counter, *static_cast<Record*>(counter.Record(0, sizeof(Record))), item);
  const win::DWORD need = counter.Needed();
  if (needed != nullptr) *needed = need;
  if (returned != nullptr) *returned = 0;
  if (size < need || (need > 0 && buffer == nullptr)) {
    win::SetLastError(win::ERROR_INSUFFICIENT_BUFFER);
    return win::FALSE;
  }
  Packer writer(buffer, size, items.size(), sizeof(Record));
  for (std::size_t i = 0; i < items.size(); ++i)
    fill(writer, *static_cast<Record*>(writer.Record(i, sizeof(Record))), items[i]);
  if (returned != nullptr) *returned = static_cast<win::DWORD>(items.size());
  return win::TRUE;
}

}  // namespace platform::spooler
