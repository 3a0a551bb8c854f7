#include "framework7/rtl/format_settings.h"

namespace fw7 {

TFormatSettings& FormatSettings() {
  static TFormatSettings* settings = new TFormatSettings;  // lives to the process end
  return *settings;
}

}  // namespace fw7
