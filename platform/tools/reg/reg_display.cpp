/*
 * Renders registry values as text lines in the layout of Windows' reg tool. ValueLine joins the
 * value's name, the name of its type from TypeText and its data from DataText, each after four
 * spaces. DataText chooses by type among three helpers: terminated text, little-endian numbers and
 * upper-case hex for anything else.
 */
#include "reg_display.h"

#include <cstdio>

#include "platform/registry.h"

namespace reg {

namespace {

// Type number 11, the last entry of kNames; DataText shows its 8-byte data as one number.
constexpr win::DWORD REG_QWORD = 11;

// Two upper-case digits per byte, high nibble first: the byte 0x3A gives "3A", and empty data
// gives "".
std::string Hex(const std::vector<win::BYTE>& data) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (win::BYTE b : data) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

// Bytes from `from` up to the first zero byte, or to the end when there is none.
std::string UpToTerminator(const std::vector<win::BYTE>& data, std::size_t from = 0) {
  std::string text;
  for (std::size_t i = from; i < data.size() && data[i] != 0; ++i) text += static_cast<char>(data[i]);
  return text;
}

// A little-endian number of `size` bytes as 0x%x.
std::string Number(const std::vector<win::BYTE>& data, std::size_t size) {
  unsigned long long value = 0;
  // Runs from the last byte to the first, so bytes 01 02 00 00 give 0x201.
  for (std::size_t i = size; i-- > 0;) value = (value << 8) | data[i];
  // Room for "0x", 16 hex digits and the terminator.
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", value);
  return text;
}

}  // namespace

std::string TypeText(win::DWORD type) {
  static const char* const kNames[] = {"REG_NONE",
                                       "REG_SZ",
                                       "REG_EXPAND_SZ",
                                       "REG_BINARY",
                                       "REG_DWORD",
                                       "REG_DWORD_BIG_ENDIAN",
                                       "REG_LINK",
                                       "REG_MULTI_SZ",
                                       "REG_RESOURCE_LIST",
                                       "REG_FULL_RESOURCE_DESCRIPTOR",
                                       "REG_RESOURCE_REQUIREMENTS_LIST",
                                       "REG_QWORD"};
  // The type number indexes the names directly. Any larger type shows in hex, so type 18 gives
  // "0x12".
  if (type < sizeof kNames / sizeof kNames[0]) return kNames[type];
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", type);
  return text;
}

std::string DataText(win::DWORD type, const std::vector<win::BYTE>& data) {
  switch (type) {
    case win::REG_SZ:
    case win::REG_EXPAND_SZ: return UpToTerminator(data);
    // Data that is not exactly 4 bytes long falls back to hex, so Number never reads past the end.
    case win::REG_DWORD: return data.size() == 4 ? Number(data, 4) : Hex(data);
    case REG_QWORD: return data.size() == 8 ? Number(data, 8) : Hex(data);
    case win::REG_MULTI_SZ: {
      std::string text;
      // Stops at an empty string (a double zero) or at the end. "a\0bc\0\0" shows as a, then a
      // literal backslash-zero, then bc.
      for (std::size_t at = 0; at < data.size() && data[at] != 0;) {
        std::string item = UpToTerminator(data, at);
        if (!text.empty()) text += "\\0";
        text += item;
        // Skips the string and its terminator.
        at += item.size() + 1;
      }
      return text;
    }
    default: return Hex(data);
  }
}

std::string ValueLine(const std::string& name, win::DWORD type, const std::vector<win::BYTE>& data) {
  return "    " + (name.empty() ? std::string("(Default)") : name) + "    " + TypeText(type) + "    " +
         DataText(type, data) + "\n";
}

}  // namespace reg
