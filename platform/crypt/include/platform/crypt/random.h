// Random bytes from the system's cryptographic generator.
#pragma once
#include <cstddef>

#include "platform/crypt/bytes.h"

namespace cryptography {

Bytes RandomBytes(std::size_t count);

}  // namespace cryptography
