// A small network of the check reader's shape (27 inputs, 14 classes) with
// fixed weights and prototype tables that accept every input: a structurally
// complete network file for the build and the tests. Its weights are not
// trained; the regions found on a page do not depend on them.
#pragma once
#include "network_file.h"

namespace wendlib {

constexpr int kCheckReaderInputs = 27;
constexpr int kCheckReaderClasses = 14;

NetworkFile SmallCheckReaderNetwork();

}  // namespace wendlib
