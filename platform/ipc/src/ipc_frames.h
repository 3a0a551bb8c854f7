// The wire of the COM local-server stand-in: length-prefixed frames over the
// server's standard input and output. Every frame is a 32-bit little-endian
// payload length (1 .. kMaxFrame) and the payload; a payload is one message:
//   'C' create:  text CLSID              (client -> server, first frame)
//   'I' invoke:  u16 flags, text member, u32 count, count values
//   'R' reply:   i32 HRESULT, value result, text source, text description
// A text is a u32 length and its bytes; a value is a tag (0 empty, 1 bool
// with one byte 0/1, 2 i32, 3 text) and its body. Decoders refuse anything
// short, long, unknown or trailing.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ipc/com.h"

namespace win::ipc {

constexpr std::uint32_t kMaxFrame = 1u << 20;
constexpr std::uint32_t kMaxArguments = 32;
constexpr std::uint32_t kMaxMemberName = 256;

struct CreateMessage {
  std::string clsid;
};

struct InvokeMessage {
  WORD flags = 0;
  std::string member;
  std::vector<VARIANT> arguments;
};

struct ReplyMessage {
  HRESULT result = 0;
  VARIANT value;
  std::string source, description;
};

std::string Encode(const CreateMessage& message);
std::string Encode(const InvokeMessage& message);
std::string Encode(const ReplyMessage& message);

std::optional<CreateMessage> DecodeCreate(std::string_view payload);
std::optional<InvokeMessage> DecodeInvoke(std::string_view payload);
std::optional<ReplyMessage> DecodeReply(std::string_view payload);

// A frame's header: the payload length, or nothing when it is 0 or above kMaxFrame.
std::optional<std::uint32_t> DecodeFrameLength(const unsigned char header[4]);
std::string FrameHeader(std::uint32_t length);

}  // namespace win::ipc
