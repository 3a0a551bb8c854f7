// The COM stand-in's wire on any bytes: frame lengths and the three messages
// refuse what they do not understand, and what decodes encodes to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "../platform/ipc/src/ipc_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace win::ipc;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (size >= 4) {
    if (auto length = DecodeFrameLength(data); length && (*length == 0 || *length > kMaxFrame)) __builtin_trap();
  }
  if (auto m = DecodeCreate(bytes); m && Encode(*m) != bytes) __builtin_trap();
  if (auto m = DecodeInvoke(bytes); m && Encode(*m) != bytes) __builtin_trap();
  if (auto m = DecodeReply(bytes); m && Encode(*m) != bytes) __builtin_trap();
  return 0;
}
