#include "platform/cups/job_option_text.h"

#include <cups/cups.h>

namespace platform::cups {

std::map<std::string, std::string> ParseJobOptions(const std::string& text) {
  cups_option_t* options = nullptr;
  const int count = cupsParseOptions(text.c_str(), 0, &options);
  std::map<std::string, std::string> parsed;
  for (int i = 0; i < count; ++i) parsed[options[i].name] = options[i].value != nullptr ? options[i].value : "";
  cupsFreeOptions(count, options);
  return parsed;
}

}  // namespace platform::cups
