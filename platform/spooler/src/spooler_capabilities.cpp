// DeviceCapabilitiesA: what a printer's device offers, from its description.
#include <algorithm>
#include <cstring>

#include "platform/spooler.h"
#include "spooler_error.h"
#include "spooler_store.h"

namespace win {

using namespace platform::spooler;

int DeviceCapabilitiesA(LPCSTR device, LPCSTR, WORD capability, LPSTR output, const DEVMODEA*) {
  return Guard<int>(-1, [&] {
    if (device == nullptr) Fail(ERROR_INVALID_PARAMETER);
    const platform::DeviceDescription description = PrinterDevice(RequirePrinter(device));
    const auto& papers = description.papers;
    const int count = static_cast<int>(papers.size());
    if (capability != DC_PAPERS && capability != DC_PAPERSIZE && capability != DC_PAPERNAMES)
      Fail(ERROR_NOT_SUPPORTED);
    if (output == nullptr) return count;
    for (int i = 0; i < count; ++i) {
      const platform::PaperSize& paper = papers[i];
      if (capability == DC_PAPERS) {
        const WORD code = static_cast<WORD>(paper.code);
        std::memcpy(output + i * sizeof code, &code, sizeof code);
      } else if (capability == DC_PAPERSIZE) {
        const POINT size{paper.width, paper.length};
        std::memcpy(output + i * sizeof size, &size, sizeof size);
      } else {
        char* name = output + i * 64;
        std::memset(name, 0, 64);
        std::memcpy(name, paper.name.data(), std::min<std::size_t>(paper.name.size(), 63));
      }
    }
    return count;
  });
}

}  // namespace win
