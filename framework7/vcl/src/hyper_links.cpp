/*
 * Opens hyperlinks and e-mail links. A click runs OnClick when set, and otherwise the link's own
 * OpenLink. Before the shell is used, the links go through one process-wide hook that can take the
 * link over.
 */
#include "framework7/vcl/hyper_links.h"

#include "delphi/text_utils.h"
#include "vcl/engines/message_links.h"

namespace fw7 {
namespace {

TLinkHook& LinkHook() {
  static TLinkHook hook;
  return hook;
}

}  // namespace

// Returns the hook that was in place, so a caller can restore it later. Passing an empty hook
// removes it.
TLinkHook SetLinkHook(TLinkHook hook) {
  TLinkHook previous = std::move(LinkHook());
  LinkHook() = std::move(hook);
  return previous;
}

void CCustomHyperLink::Clicked() {
  if (OnClick)
    OnClick(this);
  else
    OpenLink();
}

bool CCustomHyperLink::OpenThroughShell(const std::string& link) {
  // The hook is asked first; a true result means it handled the link and the shell is not used.
  if (LinkHook() && LinkHook()(this, link)) return true;
  return OpenInShell(link);
}

bool KuHyperLink::OpenLink() {
  // An empty normalized link opens nothing and returns false.
  const std::string link = vcl::NormalizeHyperLink(Url, Caption());
  if (link.empty()) return false;
  return OpenThroughShell(link);
}

bool KuEmailLink::OpenLink() {
  // The trimmed Address wins, and the trimmed caption is used only when the address is blank. For
  // example, Address " a@b " opens "mailto:a@b".
  std::string address = delphi::Trim(Address);
  if (address.empty()) address = delphi::Trim(Caption());
  if (address.empty()) return false;
  return OpenThroughShell("mailto:" + address);
}

}  // namespace fw7
