// Creating the update program's COM object: through the elevation moniker
// from Windows 6.0 on, plainly from its ProgID before.
#pragma once
#include <string>

#include "platform/ipc/com.h"
#include "platform/ipc/com_obj.h"
#include "platform/types.h"

namespace fw7 {

bool IsWindows6OrLater();

// "Elevation:Administrator!new:{CLSID}" with bind options for a local server;
// the COM result, and the interface in `object` on success.
win::HRESULT CreateElevatedComObject(win::HWND owner, const win::CLSID& clsid, const win::IID& iid, void** object);

// EOleSysError when the object cannot be had.
delphi::TDispatchPtr CreateUpdateServiceObject(const std::string& progId);

}  // namespace fw7
