// The finalizers of the units with process-wide state, registered by the
// run time's start-up in link order.
#pragma once

namespace fw7 {

void RegisterUnitFinalizers();

}  // namespace fw7
