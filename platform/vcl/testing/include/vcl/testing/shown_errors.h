// Records what the exception guard shows, in place of error boxes, while it lives.
#pragma once
#include <string>
#include <vector>

#include "vcl/guard.h"

namespace vcl::testing {

struct ShownErrors {
  std::vector<std::string> messages;
  TExceptionHandler previous;
  ShownErrors() {
    previous = SetExceptionHandler([this](const std::string& m, const std::string&) { messages.push_back(m); });
  }
  ~ShownErrors() { SetExceptionHandler(previous); }
};

}  // namespace vcl::testing
