// The BMP file format, read and written in one place.
#include "platform/gdi_bmp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "gdi_objects.h"

namespace platform {

using namespace win;
using dib::DibError;

namespace {

// The file header is 14 bytes: the signature, then the file size at offset 2 and the pixel offset
// at offset 10, followed by the info header's size field.
constexpr std::size_t kFileHeaderBytes = 14;

// Reads a little-endian value byte by byte, whatever the alignment or the host's byte order. The
// top byte is widened to DWORD first so that shifting it by 24 stays unsigned.
DWORD ReadDword(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }

// Size 12 never reaches this check; ParseBmpHeader rejects it first with a message of its own.
bool KnownInfoSize(DWORD size) { return size == 40 || size == 52 || size == 56 || size == 108 || size == 124; }

// Example: 1 gives "1 byte", 5 gives "5 bytes".
std::string Bytes(unsigned long long n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

}  // namespace

// Works on a growing prefix of the file: nullopt means more bytes are needed, while a throw means
// the bytes already present show that the file cannot be used.
std::optional<BmpLayout> ParseBmpHeader(const void* data, std::size_t available) {
  const BYTE* p = static_cast<const BYTE*>(data);
  // The signature is checked on as many bytes as are present, so even a 1-byte prefix can be
  // rejected. A lone 'B' passes and then returns nullopt below.
  if ((available >= 1 && p[0] != 'B') || (available >= 2 && p[1] != 'M'))
    throw BmpError("not a BMP file: it does not begin with \"BM\"");
  // The file header and the 4-byte info size field must both be present before anything else can
  // be read.
  if (available < kFileHeaderBytes + 4) return std::nullopt;

  BmpLayout layout;
  layout.fileSize = ReadDword(p + 2);
  layout.pixelOffset = ReadDword(p + 10);
  layout.infoSize = ReadDword(p + kFileHeaderBytes);
  if (layout.infoSize == 12) throw BmpError("OS/2 bitmap headers (12 bytes) are not supported");
  if (!KnownInfoSize(layout.infoSize))
    throw BmpError("the bitmap info header size " + std::to_string(layout.infoSize) + " is not a known one");
  if (available < kFileHeaderBytes + layout.infoSize) return std::nullopt;
  // Only the base header is copied, even from a larger header; the extra fields are skipped.
  std::memcpy(&layout.header, p + kFileHeaderBytes, sizeof(BITMAPINFOHEADER));

  // Masks live inside headers of 52 bytes and more, else after the header.
  const bool separateMasks = layout.header.biCompression == BI_BITFIELDS && layout.infoSize == 40;
  // A 40-byte header with BI_BITFIELDS is followed by three 4-byte masks, which the headers must
  // include.
  std::size_t headersEnd = kFileHeaderBytes + layout.infoSize + (separateMasks ? 12 : 0);
  if (available < headersEnd) return std::nullopt;
  const DWORD* fields = nullptr;
  DWORD masks[3];
  if (layout.header.biCompression == BI_BITFIELDS) {
    // Offset 40 into the info header is where the masks begin in both cases: inside a larger
    // header, or just after a 40-byte one.
    const BYTE* m = p + kFileHeaderBytes + 40;
    for (int i = 0; i < 3; ++i) masks[i] = ReadDword(m + 4 * i);
    fields = masks;
  }
  dib::Format format;
  try {
    // DibError is rewrapped so that callers of this file see only BmpError for a bad file.
    format = dib::DescribeDib(layout.header, fields);
  } catch (const DibError& e) {
    throw BmpError(std::string("bad bitmap header: ") + e.what());
  }
  std::memcpy(layout.masks, format.masks, sizeof(layout.masks));
  layout.rowBytes = format.stride;
  layout.imageBytes = static_cast<DWORD>(format.ImageBytes());
  layout.colorOffset = static_cast<DWORD>(headersEnd);
  layout.colorCount = dib::ColorTableEntries(layout.header);

  // The colour table holds 4 bytes per entry; the sum is taken in 64 bits so that a huge count
  // cannot wrap.
  const unsigned long long colorsEnd = headersEnd + 4ull * layout.colorCount;
  // A biSizeImage of 0 is accepted and means "compute it". A value larger than the rows need is
  // accepted too; only a smaller one is rejected.
  if (layout.header.biSizeImage != 0 && layout.header.biSizeImage < layout.imageBytes)
    throw BmpError("the image size field says " + Bytes(layout.header.biSizeImage) + ", the pixel rows need " +
                   Bytes(layout.imageBytes));
  if (layout.pixelOffset < colorsEnd)
    throw BmpError("the pixel data offset " + std::to_string(layout.pixelOffset) +
                   " points into the headers or the colour table, which end at " + std::to_string(colorsEnd));
  const unsigned long long pixelsEnd = static_cast<unsigned long long>(layout.pixelOffset) + layout.imageBytes;
  if (layout.fileSize < pixelsEnd)
    throw BmpError("the file size field says " + Bytes(layout.fileSize) + " but the pixel rows end at byte " +
                   std::to_string(pixelsEnd));
  // biSizeImage is replaced by the computed size, so everything after this point relies on the
  // same figure.
  layout.header.biSizeImage = layout.imageBytes;
  return layout;
}

BmpLayout ParseBmp(const void* data, std::size_t size) {
  std::optional<BmpLayout> layout = ParseBmpHeader(data, size);
  if (!layout) throw BmpError("the file is truncated: " + Bytes(size) + " are too few for the bitmap headers");
  // The buffer must hold the whole file its header describes; bytes after fileSize are ignored.
  // Together with the checks in ParseBmpHeader, this keeps pixelOffset + imageBytes within the
  // buffer.
  if (layout->fileSize > size)
    throw BmpError("the file is truncated: its header says " + Bytes(layout->fileSize) + ", only " + Bytes(size) +
                   " are there");
  return *layout;
}

std::vector<BYTE> EncodeBmp(const BITMAPINFOHEADER& header, const DWORD* masks, const RGBQUAD* colors,
                            DWORD colorCount, const void* bits) {
  BITMAPINFOHEADER h = header;
  h.biSize = sizeof(BITMAPINFOHEADER);
  dib::Format f;
  try {
    f = dib::DescribeDib(h, masks);
  } catch (const DibError& e) {
    throw BmpError(std::string("cannot write the bitmap: ") + e.what());
  }
  // Example: an 8-bit bitmap takes at most 1 << 8 = 256 colours.
  if (f.Indexed() && colorCount > (1u << f.bitCount)) throw BmpError("too many colours for the bitmap's depth");
  // Bitfield masks are written right after the 40-byte header that is always used here, taking 12
  // bytes.
  const std::size_t maskBytes = f.compression == BI_BITFIELDS ? 12 : 0;
  const std::size_t offset = kFileHeaderBytes + sizeof(BITMAPINFOHEADER) + maskBytes + 4ull * colorCount;
  const std::size_t total = offset + f.ImageBytes();
  h.biSizeImage = static_cast<DWORD>(f.ImageBytes());
  // biClrUsed records the exact table length, so readers take no more colours than were written.
  h.biClrUsed = colorCount;

  std::vector<BYTE> out(total);
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;  // "BM"
  fh.bfSize = static_cast<DWORD>(total);
  fh.bfOffBits = static_cast<DWORD>(offset);
  std::memcpy(out.data(), &fh, sizeof(fh));
  std::memcpy(out.data() + kFileHeaderBytes, &h, sizeof(h));
  if (maskBytes != 0) std::memcpy(out.data() + kFileHeaderBytes + sizeof(h), f.masks, maskBytes);
  // The colour table ends exactly where the pixel data begins.
  if (colorCount != 0) std::memcpy(out.data() + offset - 4ull * colorCount, colors, 4ull * colorCount);
  // `bits` must hold f.ImageBytes() bytes, laid out as the header describes.
  std::memcpy(out.data() + offset, bits, f.ImageBytes());
  return out;
}

namespace {

// A section for the layout, its colour table taken from `file` (the bytes
// of the file from its start); the caller fills all of the layout's image
// bytes (the pixels are zeroed only when the section holds more).
BitmapObject* NewSection(const BmpLayout& layout, const BYTE* file) {
  BITMAPINFOHEADER header = layout.header;
  header.biSize = sizeof(BITMAPINFOHEADER);
  dib::Format format = dib::DescribeDib(header, layout.masks);
  if (format.Indexed()) {
    // The section's table holds exactly the file's colorCount entries, whatever the depth would
    // allow.
    format.colors.resize(layout.colorCount);
    std::memcpy(format.colors.data(), file + layout.colorOffset, 4ull * layout.colorCount);
  }
  // Zeroing 8 MB that the caller overwrites at once costs as much as the read.
  BitmapObject* bitmap = gdi::NewBitmap(format, true, layout.imageBytes < format.ImageBytes());
  // The header is stored so that EncodeBitmap can write the section out again with it.
  bitmap->header = header;
  return bitmap;
}

[[noreturn]] void FileFailure(const std::string& what, const std::string& path) {
  // errno is saved at once, because setting the last error or building the message may change it.
  // The thrown runtime_error is what LoadImageA treats as a file that could not be read.
  int err = errno;
  SetLastErrorFromErrno(err);
  throw std::runtime_error("cannot " + what + " " + path + ": " + std::strerror(err));
}

class FileCloser {
 public:
  explicit FileCloser(int fd) : fd_(fd) {}
  // The descriptor is closed on every way out of the scope, throws included.
  ~FileCloser() { ::close(fd_); }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

 private:
  int fd_;
};

// Reads until `size` bytes are in or the file ends; the bytes read.
std::size_t ReadFully(int fd, BYTE* out, std::size_t size, const std::string& path) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd, out + done, size - done);
    // An interrupted read is retried, and a short read just continues.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) FileFailure("read", path);
    // End of file stops early, so a return value below `size` means the file ended.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

// Enough for the headers and colour table of any bitmap we write or read.
constexpr std::size_t kHeadBytes = 65536;

}  // namespace

HBITMAP CreateDIBSectionFromBmp(const void* data, std::size_t size) {
  // After ParseBmp, pixelOffset + imageBytes ≤ fileSize ≤ size, so the copy below stays within
  // `data`.
  const BmpLayout layout = ParseBmp(data, size);
  const BYTE* p = static_cast<const BYTE*>(data);
  BitmapObject* bitmap = NewSection(layout, p);
  std::memcpy(bitmap->pixels.get(), p + layout.pixelOffset, layout.imageBytes);
  return bitmap;
}

HBITMAP CreateDIBSectionForBmp(const void* head, std::size_t size, void** bits) {
  const std::optional<BmpLayout> layout = ParseBmpHeader(head, size);
  // The colour table must lie inside `head`, because NewSection copies it from there. The caller
  // must then write all imageBytes bytes to *bits.
  if (!layout || layout->colorOffset + 4ull * layout->colorCount > size)
    throw BmpError("the bitmap headers end after " + Bytes(size));
  BitmapObject* bitmap = NewSection(*layout, static_cast<const BYTE*>(head));
  *bits = bitmap->pixels.get();
  return bitmap;
}

HBITMAP LoadBmpFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) FileFailure("open", path);
  FileCloser closer(fd);
  struct stat st {};
  // st_size is trusted only for a regular file; pipes and devices go to the slow path below.
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // The headers first; a well-formed file's pixel rows then go straight
  // into the section, without a copy of the whole file.
  std::vector<BYTE> bytes(kHeadBytes);
  // `bytes` shrinks to what was actually read, which is less than kHeadBytes for a small file.
  bytes.resize(ReadFully(fd, bytes.data(), bytes.size(), path));
  try {
    std::optional<BmpLayout> layout = regular ? ParseBmpHeader(bytes.data(), bytes.size()) : std::nullopt;
    // The pixel data must start inside the head that was read, and the file on disk must be at
    // least as large as its header claims.
    if (layout && layout->pixelOffset <= bytes.size() &&
        layout->fileSize <= static_cast<unsigned long long>(st.st_size)) {
      BitmapObject* bitmap = NewSection(*layout, bytes.data());
      BYTE* pixels = bitmap->pixels.get();
      // Example: with 65536 bytes read, pixelOffset 1078 and imageBytes 1000000, 64458 bytes come
      // from the head and the rest is read straight into the section.
      const std::size_t inHead = std::min<std::size_t>(bytes.size() - layout->pixelOffset, layout->imageBytes);
      std::memcpy(pixels, bytes.data() + layout->pixelOffset, inHead);
      std::size_t got = inHead;
      try {
        got += ReadFully(fd, pixels + inHead, layout->imageBytes - inHead, path);
      } catch (...) {
        DeleteObject(bitmap);
        throw;
      }
      if (got < layout->imageBytes) {  // the file was cut meanwhile
        DeleteObject(bitmap);
        throw BmpError("the file is truncated: the pixel rows end after " + Bytes(layout->pixelOffset + got));
      }
      return bitmap;
    }
  } catch (const BmpError& e) {
    // Every format error is reported with the file's path in front of it.
    throw BmpError(path + ": " + e.what());
  }
  // Anything else is read whole and judged as a whole.
  for (;;) {
    const std::size_t used = bytes.size();
    // Nothing a BMP can describe is larger; stop an endless or huge input early.
    if (used > dib::kMaxImageBytes + 4096) throw BmpError(path + " is too large for a bitmap");
    bytes.resize(used + kHeadBytes);
    const std::size_t n = ReadFully(fd, bytes.data() + used, kHeadBytes, path);
    bytes.resize(used + n);
    // A short chunk means the file has ended, since ReadFully fills the whole chunk unless the
    // file ends first.
    if (n < kHeadBytes) break;
  }
  try {
    return CreateDIBSectionFromBmp(bytes.data(), bytes.size());
  } catch (const BmpError& e) {
    throw BmpError(path + ": " + e.what());
  }
}

std::vector<BYTE> EncodeBitmap(HBITMAP handle) {
  BitmapObject* bitmap = gdi::As<BitmapObject>(handle);
  if (bitmap == nullptr) throw std::runtime_error("not a bitmap");
  const dib::Format& f = bitmap->format;
  // A device-dependent bitmap has no stored header, so one is made from its format.
  BITMAPINFOHEADER header = bitmap->dibSection ? bitmap->header : dib::HeaderOf(f);
  header.biSize = sizeof(BITMAPINFOHEADER);
  if (!bitmap->dibSection) header.biHeight = f.height;  // written bottom-up, as every DIB file
  // Rows are repacked from the bitmap's stride to DIB row size. The vector starts zeroed, so any
  // padding beyond the copied bytes is written as zeros.
  const DWORD rowBytes = DibRowBytes(f.width, f.bitCount);
  std::vector<BYTE> rows(static_cast<std::size_t>(rowBytes) * f.height);
  // A DIB section stored with a negative height is written top-down; every other bitmap is written
  // bottom-up.
  const bool topDown = header.biHeight < 0;
  for (LONG y = 0; y < f.height; ++y) {
    LONG outRow = topDown ? y : f.height - 1 - y;
    std::memcpy(rows.data() + static_cast<std::size_t>(outRow) * rowBytes, bitmap->ImageRow(y),
                std::min(rowBytes, f.stride));
  }
  // Masks are passed only for bitfields, and colours only for indexed formats, so EncodeBmp writes
  // neither otherwise.
  return EncodeBmp(header, f.compression == BI_BITFIELDS ? f.masks : nullptr, f.colors.data(),
                   static_cast<DWORD>(f.Indexed() ? f.colors.size() : 0), rows.data());
}

void SaveBmpFile(HBITMAP bitmap, const std::string& path) {
  // Encoding comes first, so a bitmap that cannot be encoded leaves any existing file untouched.
  std::vector<BYTE> bytes = EncodeBitmap(bitmap);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) FileFailure("create", path);
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 bytes is reported as ENOSPC. errno is put back after close() because
    // close() may change it, and FileFailure reads errno.
    if (n <= 0) {
      int err = n < 0 ? errno : ENOSPC;
      ::close(fd);
      errno = err;
      FileFailure("write", path);
    }
    done += static_cast<std::size_t>(n);
  }
  // A failure of close() is reported as a write failure, since errors from delayed writes can
  // first appear there.
  if (::close(fd) != 0) FileFailure("write", path);
}

}  // namespace platform
