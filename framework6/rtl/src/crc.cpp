/*
 * Computes an 8-bit CRC over a byte range, using a 256-entry table built at compile time.
 */
#include "framework6/rtl/crc.h"

#include <array>

namespace fw6 {

namespace {

constexpr std::array<std::uint8_t, 256> MakeTable() {
  std::array<std::uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) {
    std::uint8_t crc = std::uint8_t(i);
    // Each entry is byte i shifted through the register eight times. For i = 1 the eighth shift
    // carries out the top bit, giving 0x07.
    for (int bit = 0; bit < 8; ++bit) crc = std::uint8_t(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
    table[std::size_t(i)] = crc;
  }
  return table;
}

constexpr auto kTable = MakeTable();

}  // namespace

std::uint8_t CRC8(const void* data, std::int64_t count) {
  // Starts from zero with no final xor. Null data or a non-positive count gives zero.
  if (!data || count <= 0) return 0;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::uint8_t crc = 0;
  for (std::int64_t i = 0; i < count; ++i) crc = kTable[crc ^ bytes[i]];
  return crc;
}

std::uint8_t CRC8Text(const std::string& text) { return CRC8(text.data(), std::int64_t(text.size())); }

}  // namespace fw6
