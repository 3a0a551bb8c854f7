// An edit mask and a display text of any bytes (split at the first NUL): the
// translation, the plain text and the mask kinds' checks either answer or
// raise the platform's errors, and never read past the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "vcl/engines/edit_mask.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string all(reinterpret_cast<const char*>(data), size);
  const size_t split = all.find('\0');
  const std::string mask = all.substr(0, split);
  const std::string text = split == std::string::npos ? std::string() : all.substr(split + 1);
  const vcl::QtEditMask m = vcl::TranslateEditMask(mask, '/', ':');
  vcl::MaskPlainText(m, text);
  vcl::MaskDisplayText(m, text);
  delphi::TFormatSettings settings;
  settings.ShortDateFormat = mask.empty() ? "" : mask.substr(0, 1);
  for (int kind = 0; kind <= 5; ++kind) {
    try {
      vcl::CheckMaskKind(kind, text, settings);
    } catch (const delphi::Exception&) {
    }
  }
  return 0;
}
