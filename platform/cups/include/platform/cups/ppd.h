// The printer description (PPD) of a generic PostScript printer: the papers,
// printable areas, resolutions and colour of a device description, so that
// the print service's filters hand the queue's device PostScript pages.
#pragma once
#include <string>

#include "platform/gdi_device.h"

namespace platform::cups {

// modelName: printable ASCII without quotes (what print dialogs show as the
// driver). The device's first paper and first resolution are the defaults;
// each paper's keyword is its name up to a note in brackets, without blanks.
// Throws std::invalid_argument for a model name or a device it cannot describe.
std::string PostScriptPpd(const std::string& modelName, const DeviceDescription& device);

}  // namespace platform::cups
