// Control routines written against the widget layer's interfaces (shared
// with framework-6 in the platform's run time).
#pragma once
#include "delphi/control_routines.h"
#include "framework7/rtl/platform_rtl.h"

namespace fw7 {

class CVcl : public delphi::TControlRoutines {};

}  // namespace fw7
