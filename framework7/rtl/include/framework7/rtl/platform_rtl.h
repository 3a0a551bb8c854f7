// Framework-7 code names the platform's run time (namespace delphi) as its
// own: TObject, TStrings, Format, EAbort, res::SReadError, FW7_CLASS.
#pragma once
#include "delphi/object.h"
#include "delphi/resources.h"

namespace fw7 {
using namespace delphi;
}
namespace fw7::res {
using namespace delphi::res;
}

#define FW7_CLASS(Name, Parent) DELPHI_CLASS(Name, Parent)
#define FW7_COMPONENT_CLASS(Name, Parent) DELPHI_COMPONENT_CLASS(Name, Parent)
