// Device descriptions as the registry keeps them, with a driver (its key) or
// with one printer (its PrinterDriverData key, which wins):
//   "Resolutions" REG_SZ "600" or "300,600"; "Papers" REG_MULTI_SZ entries
//   "code,width,length,name" (tenths of a millimetre); "Margins" REG_SZ
//   "left,top,right,bottom" (thousandths of an inch); "RasterCaps",
//   "BitsPerPixel", "BandHeight" REG_DWORD; "Default DevMode" REG_BINARY.
// The texts come from the registry, which anyone may edit: the parsers are
// bounded and refuse what they do not understand.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi_device.h"

namespace platform::spooler {

bool ParseResolutions(const std::string& text, std::vector<int>& out);
bool ParsePaper(const std::string& text, PaperSize& out);
bool ParseMargins(const std::string& text, DeviceDescription& out);
std::string FormatPaper(const PaperSize& paper);

// The description stored under a key; nullopt when the key holds none.
// Throws SpoolerError(ERROR_INVALID_DATA) when what it holds is unsound.
std::optional<DeviceDescription> ReadDevice(const std::string& keyPath);
void WriteDevice(const std::string& keyPath, const DeviceDescription& device);

}  // namespace platform::spooler
