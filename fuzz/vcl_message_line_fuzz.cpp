// A message line and a link text of any bytes: the split puts the line back
// together, and a link the shell may open is web, mail or a plain file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vcl/engines/message_links.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const vcl::MessageLine m = vcl::ParseMessageLine(text);
  if (m.kind == vcl::MessageLine::Link) {
    if (m.before.size() + m.link.size() + m.rest.size() + 1 > text.size()) std::abort();
    if (text.compare(0, m.before.size(), m.before) != 0) std::abort();
  }
  for (const auto schemes : {vcl::TLinkSchemes::SlashesOrMailto, vcl::TLinkSchemes::SlashesOnly}) {
    const std::string link = vcl::NormalizeHyperLink(text, {}, schemes);
    if (auto target = vcl::LinkShellTarget(link)) {
      if (target->empty() || (*target)[0] == '-') std::abort();
    }
  }
  // A mail link as framework-6 forms it: the address untrimmed.
  if (auto target = vcl::LinkShellTarget("mailto:" + text)) {
    if (target->empty() || (*target)[0] == '-') std::abort();
  }
  return 0;
}
