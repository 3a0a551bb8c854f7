/*
 * Turns a JobRecord into a little-endian byte layout and back. The layout is a 4-byte magic, ten
 * DWORDs, the eight SYSTEMTIME words each widened to four bytes, eleven strings, and devMode, with
 * each string and devMode written as a length-prefixed blob. DecodeJob reads the fields in exactly
 * the order EncodeJob writes them, so any change to one list must be made to the other. Decoding
 * yields nothing on a wrong magic, truncation, an over-long blob, a word above 0xFFFF, trailing
 * bytes, or id 0.
 */
#include "spooler_job_record.h"

#include <cstring>

namespace platform::spooler {

using namespace win;

namespace {

constexpr char kMagic[4] = {'S', 'P', 'J', '1'};
constexpr std::size_t kMaxField = 65536;

class Writer {
 public:
  void Dword(DWORD v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<BYTE>(v >> (8 * i)));
  }
  void Blob(const void* data, std::size_t size) {
    Dword(static_cast<DWORD>(size));
    const BYTE* p = static_cast<const BYTE*>(data);
    bytes.insert(bytes.end(), p, p + size);
  }
  // Strings are cut to kMaxField bytes because the reader refuses longer blobs. A 70000-byte
  // string is stored as its first 65536 bytes.
  void Text(const std::string& s) { Blob(s.data(), std::min(s.size(), kMaxField)); }
  std::vector<BYTE> bytes;
};

class Reader {
 public:
  Reader(const void* data, std::size_t size) : p_(static_cast<const BYTE*>(data)), left_(size) {}
  bool Dword(DWORD& v) {
    if (left_ < 4) return false;
    // The top byte is widened before its shift because a BYTE promotes to int, and 0x80 << 24
    // would overflow it. The bytes 01 00 00 80 give 0x80000001.
    v = p_[0] | (p_[1] << 8) | (p_[2] << 16) | (static_cast<DWORD>(p_[3]) << 24);
    p_ += 4, left_ -= 4;
    return true;
  }
  bool Word(WORD& v) {
    DWORD d;
    if (!Dword(d) || d > 0xFFFF) return false;
    v = static_cast<WORD>(d);
    return true;
  }
  template <class Container>
  bool Blob(Container& out) {
    DWORD n;
    // Refuses a length that claims more than remains, so a truncated record fails instead of being
    // read past its end.
    if (!Dword(n) || n > kMaxField || n > left_) return false;
    out.assign(p_, p_ + n);
    p_ += n, left_ -= n;
    return true;
  }
  bool AtEnd() const { return left_ == 0; }

 private:
  const BYTE* p_;
  std::size_t left_;
};

}  // namespace

std::vector<BYTE> EncodeJob(const JobRecord& j) {
  Writer w;
  w.bytes.assign(kMagic, kMagic + 4);
  for (DWORD v : {j.id, j.status, j.priority, j.totalPages, j.pagesPrinted, j.size, j.startTime, j.untilTime, j.time,
                  j.owner})
    w.Dword(v);
  const SYSTEMTIME& t = j.submitted;
  // Each SYSTEMTIME word takes four bytes; Reader::Word refuses any value that does not fit back
  // in 16 bits.
  for (WORD v : {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds}) w.Dword(v);
  for (const std::string* s : {&j.printer, &j.machine, &j.user, &j.document, &j.notifyName, &j.datatype, &j.processor,
                               &j.parameters, &j.driver, &j.statusText, &j.outputFile})
    w.Text(*s);
  w.Blob(j.devMode.data(), std::min(j.devMode.size(), kMaxField));
  return w.bytes;
}

std::optional<JobRecord> DecodeJob(const void* data, std::size_t size) {
  if (size < 4 || std::memcmp(data, kMagic, 4) != 0) return std::nullopt;
  Reader r(static_cast<const BYTE*>(data) + 4, size - 4);
  JobRecord j;
  for (DWORD* v : {&j.id, &j.status, &j.priority, &j.totalPages, &j.pagesPrinted, &j.size, &j.startTime, &j.untilTime,
                   &j.time, &j.owner})
    if (!r.Dword(*v)) return std::nullopt;
  SYSTEMTIME& t = j.submitted;
  for (WORD* v : {&t.wYear, &t.wMonth, &t.wDayOfWeek, &t.wDay, &t.wHour, &t.wMinute, &t.wSecond, &t.wMilliseconds})
    if (!r.Word(*v)) return std::nullopt;
  for (std::string* s : {&j.printer, &j.machine, &j.user, &j.document, &j.notifyName, &j.datatype, &j.processor,
                         &j.parameters, &j.driver, &j.statusText, &j.outputFile})
    if (!r.Blob(*s)) return std::nullopt;
  // Bytes left after devMode, or id 0, mean the record is not one this layout wrote.
  if (!r.Blob(j.devMode) || !r.AtEnd() || j.id == 0) return std::nullopt;
  return j;
}

}  // namespace platform::spooler
