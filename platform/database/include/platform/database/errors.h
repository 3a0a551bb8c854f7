// The database layer's exception, as the ADO components raise it: a run-time
// Exception of class EDatabaseError. Messages never carry a connection string
// or a password.
#pragma once
#include "delphi/variant.h"

namespace ado {

using delphi::EDatabaseError;

}  // namespace ado
