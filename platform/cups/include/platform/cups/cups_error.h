// What goes wrong in a talk with the print service, as a Windows error code
// (the platform's currency) and a text for people.
#pragma once
#include <stdexcept>
#include <string>

#include "platform/types.h"

namespace platform::cups {

class CupsError : public std::runtime_error {
 public:
  CupsError(win::DWORD code, const std::string& what) : std::runtime_error(what), code_(code) {}
  win::DWORD Code() const { return code_; }

 private:
  win::DWORD code_;
};

}  // namespace platform::cups
