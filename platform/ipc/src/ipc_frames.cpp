/*
 * Encodes and decodes the three payloads exchanged between client and server. Creation is 'C' with
 * a CLSID text, a call is 'I' with flags, member name and arguments, and a reply is 'R' with
 * result, value, source and description. All numbers are little-endian 32-bit, texts carry a
 * length prefix, and values carry a one-byte tag. Decoders reject unknown tags, lengths over their
 * limit and trailing bytes. The four-byte frame header uses the same number format.
 */
#include "ipc_frames.h"

namespace win::ipc {
namespace {

enum : unsigned char { kEmpty = 0, kBool = 1, kInt = 2, kText = 3 };

void PutU32(std::string& out, std::uint32_t v) {
  // Lowest byte first; for example, 0x01020304 is written as 04 03 02 01.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutText(std::string& out, std::string_view text) {
  PutU32(out, static_cast<std::uint32_t>(text.size()));
  out.append(text);
}

// A tag, then the body: one byte for a Boolean, four for an integer, and a length-prefixed text.
// The empty value is the tag alone.
void PutValue(std::string& out, const VARIANT& value) {
  if (const bool* b = std::get_if<bool>(&value)) {
    out.push_back(kBool);
    out.push_back(*b ? 1 : 0);
  } else if (const LONG* i = std::get_if<LONG>(&value)) {
    out.push_back(kInt);
    PutU32(out, static_cast<std::uint32_t>(*i));
  } else if (const std::string* s = std::get_if<std::string>(&value)) {
    out.push_back(kText);
    PutText(out, *s);
  } else {
    out.push_back(kEmpty);
  }
}

// Reads a payload front to back; any read past its end fails the reader.
class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}

  bool Byte(unsigned char& v) {
    if (data_.empty()) return false;
    v = static_cast<unsigned char>(data_.front());
    data_.remove_prefix(1);
    return true;
  }
  bool U32(std::uint32_t& v) {
    if (data_.size() < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(static_cast<unsigned char>(data_[i])) << (8 * i);
    data_.remove_prefix(4);
    return true;
  }
  bool Text(std::string& text, std::uint32_t limit = kMaxFrame) {
    std::uint32_t n = 0;
    // The length is checked against both `limit` and the bytes left, so a claimed length can never
    // read past the payload.
    if (!U32(n) || n > limit || n > data_.size()) return false;
    text.assign(data_.substr(0, n));
    data_.remove_prefix(n);
    return true;
  }
  bool Value(VARIANT& value) {
    unsigned char tag = 0;
    if (!Byte(tag)) return false;
    switch (tag) {
      case kEmpty: value = std::monostate{}; return true;
      case kBool: {
        unsigned char b = 0;
        // Only 0 and 1 are valid Booleans.
        if (!Byte(b) || b > 1) return false;
        value = b == 1;
        return true;
      }
      case kInt: {
        std::uint32_t v = 0;
        if (!U32(v)) return false;
        // The cast back restores negative numbers: -1 travels as FFFFFFFF and returns as -1.
        value = static_cast<LONG>(v);
        return true;
      }
      case kText: {
        std::string s;
        if (!Text(s)) return false;
        value = std::move(s);
        return true;
      }
      default: return false;
    }
  }
  bool Kind(char kind) {
    unsigned char k = 0;
    return Byte(k) && k == static_cast<unsigned char>(kind);
  }
  bool AtEnd() const { return data_.empty(); }

 private:
  std::string_view data_;
};

}  // namespace

std::string Encode(const CreateMessage& message) {
  std::string out(1, 'C');
  PutText(out, message.clsid);
  return out;
}

std::string Encode(const InvokeMessage& message) {
  std::string out(1, 'I');
  // Flags travel low byte first, matching DecodeInvoke.
  out.push_back(static_cast<char>(message.flags & 0xFF));
  out.push_back(static_cast<char>(message.flags >> 8));
  PutText(out, message.member);
  PutU32(out, static_cast<std::uint32_t>(message.arguments.size()));
  for (const auto& a : message.arguments) PutValue(out, a);
  return out;
}

std::string Encode(const ReplyMessage& message) {
  std::string out(1, 'R');
  PutU32(out, static_cast<std::uint32_t>(message.result));
  PutValue(out, message.value);
  PutText(out, message.source);
  PutText(out, message.description);
  return out;
}

std::optional<CreateMessage> DecodeCreate(std::string_view payload) {
  Reader r(payload);
  CreateMessage m;
  // A CLSID text longer than 64 bytes is refused.
  if (!r.Kind('C') || !r.Text(m.clsid, 64) || !r.AtEnd()) return std::nullopt;
  return m;
}

std::optional<InvokeMessage> DecodeInvoke(std::string_view payload) {
  Reader r(payload);
  InvokeMessage m;
  unsigned char lo = 0, hi = 0;
  std::uint32_t count = 0;
  // The count is checked before the resize, so the allocation is bounded by kMaxArguments.
  if (!r.Kind('I') || !r.Byte(lo) || !r.Byte(hi) || !r.Text(m.member, kMaxMemberName) || !r.U32(count) ||
      count > kMaxArguments)
    return std::nullopt;
  m.flags = static_cast<WORD>(lo | (hi << 8));
  m.arguments.resize(count);
  for (auto& a : m.arguments)
    if (!r.Value(a)) return std::nullopt;
  if (!r.AtEnd()) return std::nullopt;
  return m;
}

std::optional<ReplyMessage> DecodeReply(std::string_view payload) {
  Reader r(payload);
  ReplyMessage m;
  std::uint32_t result = 0;
  if (!r.Kind('R') || !r.U32(result) || !r.Value(m.value) || !r.Text(m.source) || !r.Text(m.description) ||
      !r.AtEnd())
    return std::nullopt;
  m.result = static_cast<HRESULT>(result);
  return m;
}

std::optional<std::uint32_t> DecodeFrameLength(const unsigned char header[4]) {
  // header[3] is widened before its shift so that a set top bit cannot fall into the sign of an
  // int.
  const std::uint32_t n = header[0] | (header[1] << 8) | (header[2] << 16) | (std::uint32_t(header[3]) << 24);
  // Zero is refused because every payload has at least its kind byte.
  if (n == 0 || n > kMaxFrame) return std::nullopt;
  return n;
}

std::string FrameHeader(std::uint32_t length) {
  std::string out;
  PutU32(out, length);
  return out;
}

}  // namespace win::ipc
