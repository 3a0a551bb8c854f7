// The branding file's text: any input parses; every link kept is a web or
// mail link, and no value spans lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "branding_text.h"

namespace {

std::string LowerHead(const std::string& s) {
  std::string head = s.substr(0, 8);
  for (char& c : head)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return head;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const sparlo_config::BrandingText b = sparlo_config::ParseBrandingText(text);
  for (const auto& [key, value] : b.links) {
    if (value.find_first_of("\r\n") != std::string::npos) std::abort();
    const std::string head = LowerHead(value);
    const bool web = head.rfind("http://", 0) == 0 || head == "https://" || head.rfind("mailto:", 0) == 0;
    const bool mail = key.find("Email") != std::string::npos;
    if (key != "CopyRight" && !web && !(mail && value.find(':') == std::string::npos)) std::abort();
  }
  for (const std::string& model : b.oemPrinters)
    if (model.find_first_of("\r\n") != std::string::npos) std::abort();
  return 0;
}
