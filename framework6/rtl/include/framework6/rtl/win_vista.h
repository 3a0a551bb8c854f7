// The Windows-version test (unit KuWinVista), on the emulated version.
#pragma once

namespace fw6 {

// The major version is above 5.
bool IsWindowsVistaOrLater();

}  // namespace fw6
