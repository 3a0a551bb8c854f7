// CRC-8 (unit KuCRC): polynomial 0x07, initial value 0, no reflection and no
// final exclusive or (the SMBUS parameters), table-driven.
#pragma once
#include <cstdint>
#include <string>

namespace fw6 {

// 0 for no data or a count of 0.
std::uint8_t CRC8(const void* data, std::int64_t count);
std::uint8_t CRC8Text(const std::string& text);

}  // namespace fw6
