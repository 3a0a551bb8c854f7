/*
 * Decides whether the system is version 6 or later and creates the update service object to suit.
 * Earlier systems get the object from the ProgID through CreateOleObject. Later ones resolve the
 * ProgID to a CLSID and bind a local-server instance through the administrator elevation moniker.
 * COM failures are raised through OleCheck.
 */
#include "framework7/product/win_vista.h"

#include "platform/system.h"

namespace fw7 {

bool IsWindows6OrLater() {
  win::OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  // A failed query counts as earlier than 6.
  return win::GetVersionExA(&info) && info.dwMajorVersion > 5;
}

win::HRESULT CreateElevatedComObject(win::HWND owner, const win::CLSID& clsid, const win::IID& iid, void** object) {
  const std::string name = "Elevation:Administrator!new:" + win::StringFromCLSID(clsid);
  win::BIND_OPTS3 options{};
  // CoGetObject needs the structure size to know which bind options fields are present.
  options.cbStruct = sizeof options;
  options.dwClassContext = win::CLSCTX_LOCAL_SERVER;
  options.hwnd = owner;
  return win::CoGetObject(name.c_str(), &options, iid, object);
}

delphi::TDispatchPtr CreateUpdateServiceObject(const std::string& progId) {
  if (!IsWindows6OrLater()) return delphi::CreateOleObject(progId);
  win::CLSID clsid{};
  // An unregistered ProgID raises here, before any elevation is attempted.
  delphi::OleCheck(win::CLSIDFromProgID(progId.c_str(), &clsid));
  void* object = nullptr;
  delphi::OleCheck(CreateElevatedComObject(nullptr, clsid, win::IID_IDispatch, &object));
  // No owner window is passed for the elevation prompt.
  return delphi::TDispatchPtr(static_cast<win::IDispatch*>(object));
}

}  // namespace fw7
