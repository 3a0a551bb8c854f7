// The query object "RumboUpdate.Query" that the configuration program asks
// whether an update is offered, its registration under HKCR with the
// elevation entries, and the server loop over the platform's COM frames.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ipc/com.h"

namespace rumbo {

inline constexpr const char* kQueryClsid = "{8D862980-D381-4846-A472-45FF6831BC2D}";
inline constexpr const char* kQueryProgId = "RumboUpdate.Query";
inline constexpr const char* kQueryInterface = "{46A7DAB9-B5CB-488C-BD65-18CE9DFCDD08}";
inline constexpr const char* kTypeLibrary = "{C13CB2F5-CD63-4C26-95A6-E05080568A74}";

// The class keys (CLSID, LocalServer32, ProgID, TypeLib, Interface) and the
// elevation entries; `exePath` is the server's full path.
void RegisterQueryServer(const std::string& exePath);
void UnregisterQueryServer(const std::string& exePath);

// The self-relative security descriptors of the elevation entries.
std::vector<std::uint8_t> AccessPermissionDescriptor();
std::vector<std::uint8_t> LaunchPermissionDescriptor();

// Serves one client's calls, one at a time, until it goes; the exit code.
// showHtml shows a failed check's HTTP error reply; runCall runs each call
// on the thread of the program's message loop (none: this thread).
int ServeQueries(const std::string& exePath, std::function<void(const std::string& html)> showHtml = {},
                 const win::CallRunner& runCall = {});

}  // namespace rumbo
