/*
 * Compresses whole files with zlib at level 9 and inflates zlib streams into a sink the caller
 * supplies. InflateStream tries libdeflate's one-shot decoder into a buffer that doubles up to
 * kWholeLimit. When the output is larger it falls back to InflateStreamInPieces, which uses zlib's
 * streaming inflate and passes on one kPiece at a time. The buffers and the decompressor are
 * thread_local, so threads share none of them and each thread reuses its own from call to call.
 */
#include "zlib_stream.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <new>

namespace rumbo {

namespace {

// Output buffers are kept per thread and reused, so unpacking many files maps
// and faults each one in once.
struct Buffer {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;

  char* AtLeast(std::size_t wanted) {
    if (size < wanted) {
      // The old block is freed before the new one is allocated, so the peak holds only one; the
      // contents are not kept.
      bytes.reset();
      bytes.reset(new char[wanted]);
      size = wanted;
    }
    return bytes.get();
  }
};

constexpr std::size_t kPiece = 1 << 20;
constexpr std::size_t kWholeLimit = 16 << 20;

struct FreeDecompressor {
  void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

libdeflate_decompressor* ThreadDecompressor() {
  // The decompressor is made once per thread. If that allocation fails it stays null, and every
  // later call throws bad_alloc.
  static thread_local const std::unique_ptr<libdeflate_decompressor, FreeDecompressor> decompressor(
      libdeflate_alloc_decompressor());
  if (!decompressor) throw std::bad_alloc();
  return decompressor.get();
}

}  // namespace

std::string CompressLevel9(const std::string& data) {
  // compressBound gives the worst-case size, so compress2 cannot run short of room. The string is
  // then shrunk to the real length.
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
  static thread_local Buffer buffer;
  // The stored size is only a hint (the tool writes 0), so start from the
  // buffer at hand or a guess from the stream, and double while it is short.
  std::size_t room = std::max(buffer.size, std::min(kWholeLimit, std::max(kPiece, size / 2 * 8)));
  for (;;) {
    char* out = buffer.AtLeast(room);
    std::size_t read = 0, produced = 0;
    const libdeflate_result result =
        libdeflate_zlib_decompress_ex(ThreadDecompressor(), data, size, out, room, &read, &produced);
    if (result == LIBDEFLATE_SUCCESS) {
      // libdeflate reports how many input bytes it used; bytes left over count as damage.
      if (read != size) return false;  // more bytes after the stream
      if (produced > 0) output(out, produced);
      return true;
    }
    if (result != LIBDEFLATE_INSUFFICIENT_SPACE) return false;
    // Nothing has been output yet, so restarting from the first byte in pieces sends no byte
    // twice.
    if (room >= kWholeLimit) return InflateStreamInPieces(data, size, output);
    room = std::min(kWholeLimit, room * 2);
  }
}

bool InflateStreamInPieces(const std::uint8_t* data, std::size_t size,
                           const std::function<void(const char*, std::size_t)>& output) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) throw std::bad_alloc();
  // Ended also when `output` throws.
  const std::unique_ptr<z_stream, int (*)(z_streamp)> end(&stream, inflateEnd);
  static thread_local const std::unique_ptr<char[]> buffer(new char[kPiece]);
  stream.next_in = const_cast<Bytef*>(data);
  int result = Z_OK;
  std::size_t left = size;
  while (result == Z_OK) {
    if (stream.avail_in == 0 && left > 0) {
      // avail_in is a uInt, so input larger than UINT_MAX is fed in chunks of at most that size.
      stream.avail_in = uInt(left > UINT_MAX ? UINT_MAX : left);
      left -= stream.avail_in;
    }
    stream.next_out = reinterpret_cast<Bytef*>(buffer.get());
    stream.avail_out = uInt(kPiece);
    result = inflate(&stream, Z_NO_FLUSH);
    // Z_BUF_ERROR with all input used means the stream is cut short. The loop ends, and the check
    // below then answers false.
    if (result == Z_BUF_ERROR && stream.avail_in == 0 && left == 0) break;  // ended early
    const std::size_t produced = kPiece - stream.avail_out;
    // Only Z_OK and Z_STREAM_END pass output on; on a data error the last piece is dropped and the
    // loop ends.
    if (produced > 0 && (result == Z_OK || result == Z_STREAM_END)) output(buffer.get(), produced);
  }
  // Success needs the stream's end and every input byte used, as the trailing-bytes check does in
  // InflateStream.
  return result == Z_STREAM_END && stream.avail_in == 0 && left == 0;
}

}  // namespace rumbo
