// Label controls that look and act like links: KuHyperLink opens a web
// address or a file with the shell, KuEmailLink starts the mail program.
// Only web, mail and plain-file links ever reach the shell.
#pragma once
#include <functional>
#include <string>

#include "vcl/link_label.h"

namespace fw7 {

class CCustomHyperLink : public vcl::TCustomLinkLabel {
 public:
  using vcl::TCustomLinkLabel::TCustomLinkLabel;

  // Runs instead of OpenLink when set.
  std::function<void(CCustomHyperLink*)> OnClick;
  // Opens the link; false when there was nothing to open or it was refused.
  virtual bool OpenLink() = 0;

 protected:
  void Clicked() override;
  // Hands a link to the hook, else to the shell's "open" when the rules let it.
  bool OpenThroughShell(const std::string& link);
};

class KuHyperLink : public CCustomHyperLink {
 public:
  using CCustomHyperLink::CCustomHyperLink;
  std::string Url;
  bool OpenLink() override;
};

class KuEmailLink : public CCustomHyperLink {
 public:
  using CCustomHyperLink::CCustomHyperLink;
  std::string Address;
  bool OpenLink() override;
};

// The process-wide link hook: answers true when it handled the link itself.
using TLinkHook = std::function<bool(CCustomHyperLink* control, const std::string& link)>;
TLinkHook SetLinkHook(TLinkHook hook);

}  // namespace fw7
