// The database layer's exception, as the ADO components raise it. Messages
// never carry a connection string or a password.
#pragma once
#include <stdexcept>
#include <string>

namespace ado {

class EDatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace ado
