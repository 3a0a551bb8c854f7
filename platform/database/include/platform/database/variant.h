// The variant values of data-set fields and parameters: the run time's one.
#pragma once
#include "delphi/variant.h"

namespace ado {

using delphi::TVarType;
using delphi::Variant;

}  // namespace ado
