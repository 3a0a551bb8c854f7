// The support library's runtime-error exception: a routine that cannot go on
// throws it with its message; the program's main routine catches it.
#pragma once
#include <stdexcept>
#include <string>

class CRuntimeError : public std::runtime_error {
 public:
  explicit CRuntimeError(const std::string& message) : std::runtime_error(message) {}
};
