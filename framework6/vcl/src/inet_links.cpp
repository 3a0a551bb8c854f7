#include "framework6/vcl/inet_links.h"

#include "delphi/text_utils.h"
#include "vcl/engines/message_links.h"

namespace fw6 {

void CCustomInternetLink::Clicked() {
  if (OnClick)
    OnClick(this);
  else
    Open();
}

bool KuInternetLink::IsEmpty() const { return URL.empty() && Caption().empty(); }

bool KuInternetLink::Open() {
  if (IsEmpty()) return false;
  const std::string link = vcl::NormalizeHyperLink(URL, Caption(), vcl::TLinkSchemes::SlashesOnly);
  return !link.empty() && OpenInShell(link);
}

bool KuEmailLink::IsEmpty() const { return Address.empty() && Caption().empty(); }

// The address goes out as stored; only a blank one gives way to the caption.
bool KuEmailLink::Open() {
  if (IsEmpty()) return false;
  return OpenInShell("mailto:" + (delphi::Trim(Address).empty() ? Caption() : Address));
}

}  // namespace fw6
