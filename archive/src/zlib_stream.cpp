#include "zlib_stream.h"

#include <zlib.h>

#include <climits>
#include <stdexcept>
#include <memory>

namespace rumbo {

std::string CompressLevel9(const std::string& data) {
  uLongf length = compressBound(uLong(data.size()));
  std::string out(length, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(data.data()),
                uLong(data.size()), Z_BEST_COMPRESSION) != Z_OK)
    throw std::bad_alloc();
  out.resize(length);
  return out;
}

bool InflateStream(const std::uint8_t* data, std::size_t size,
                   const std::function<void(const char*, std::size_t)>& output) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) throw std::bad_alloc();
  // Large pieces: each one is a write into the file. One buffer per thread
  // serves every stream, so unpacking many files maps and faults it in once.
  constexpr std::size_t kPiece = 1 << 20;
  static thread_local const std::unique_ptr<char[]> buffer(new char[kPiece]);
  stream.next_in = const_cast<Bytef*>(data);
  int result = Z_OK;
  std::size_t left = size;
  while (result == Z_OK) {
    if (stream.avail_in == 0 && left > 0) {
      stream.avail_in = uInt(left > UINT_MAX ? UINT_MAX : left);
      left -= stream.avail_in;
    }
    stream.next_out = reinterpret_cast<Bytef*>(buffer.get());
    stream.avail_out = uInt(kPiece);
    result = inflate(&stream, Z_NO_FLUSH);
    if (result == Z_BUF_ERROR && stream.avail_in == 0 && left == 0) break;  // ended early
    const std::size_t produced = kPiece - stream.avail_out;
    if (produced > 0 && (result == Z_OK || result == Z_STREAM_END)) output(buffer.get(), produced);
  }
  const bool whole = result == Z_STREAM_END && stream.avail_in == 0 && left == 0;
  inflateEnd(&stream);
  return whole;
}

}  // namespace rumbo
