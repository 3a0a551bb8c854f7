#include "delphi/format_settings.h"

namespace delphi {

TFormatSettings& FormatSettings() {
  static TFormatSettings* settings = new TFormatSettings;  // lives to the process end
  return *settings;
}

}  // namespace delphi
