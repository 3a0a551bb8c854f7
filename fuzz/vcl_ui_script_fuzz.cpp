// A UI script of any bytes: it parses or is refused with a line inside it,
// and every step it gives names something.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vcl/engines/ui_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    int lastLine = 0;
    for (const vcl::UiStep& step : vcl::ParseUiScript(text)) {
      if (step.name.empty() || step.line <= lastLine) std::abort();
      lastLine = step.line;
    }
  } catch (const vcl::UiScriptError& e) {
    if (e.Line() < 0 || std::size_t(e.Line()) > size + 1) std::abort();
  }
  return 0;
}
