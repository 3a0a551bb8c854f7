// Reading a small file, such as a record, whole but bounded, and writing
// one whole. Header-only, so that the CUPS backend, which links nothing of
// ours, reads and writes its records the same way.
#pragma once
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What `fd` holds from where it stands to its end, but no more than `most`
// bytes and one (a text that long is too long); nullopt, errno set, when
// reading fails.
inline std::optional<std::string> ReadAtMost(int fd, std::size_t most) {
  std::string text(most + 1, '\0');
  std::size_t size = 0;
  for (ssize_t n; size < text.size() && (n = ::read(fd, text.data() + size, text.size() - size)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    size += static_cast<std::size_t>(n);
  }
  text.resize(size);
  return text;
}

// Writes all of `bytes` where `fd` stands; false, errno set (ENOSPC for a
// write that took nothing), when that fails part of the way.
inline bool WriteWhole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace platform
