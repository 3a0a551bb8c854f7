// The locale data the run time answers GetLocaleInfo from while the platform
// has no locale service: a few common locales.
#pragma once
#include <cstdint>
#include <string>

namespace fw7 {

bool LookupLocaleInfo(std::uint32_t lcid, std::uint32_t type, std::string& text);

}  // namespace fw7
