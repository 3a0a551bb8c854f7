// The database layer's exception, as the ADO components raise it: a run-time
// Exception of class EDatabaseError. Messages never carry a connection string
// or a password.
#pragma once
#include "delphi/platform_exceptions.h"

namespace ado {

class EDatabaseError : public delphi::Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EDatabaseError"; }
};

}  // namespace ado
