// Label controls that open a web address or an e-mail address when clicked
// (unit KuCInetLinks). Look, wrapping and click are the platform's link
// label; the opening rules are this generation's.
#pragma once
#include <functional>
#include <string>

#include "vcl/link_label.h"

namespace fw6 {

// The design-time "About" property's type; it has no run-time effect.
struct CAbout {};

class CCustomInternetLink : public vcl::TCustomLinkLabel {
 public:
  using vcl::TCustomLinkLabel::TCustomLinkLabel;

  CAbout About;
  // Runs instead of Open when set.
  std::function<void(CCustomInternetLink*)> OnClick;
  virtual bool IsEmpty() const = 0;
  // Opens the link; false when nothing was opened (empty or refused).
  virtual bool Open() = 0;

 protected:
  void Clicked() override;
};

class KuInternetLink : public CCustomInternetLink {
 public:
  using CCustomInternetLink::CCustomInternetLink;
  std::string URL;
  bool IsEmpty() const override;
  bool Open() override;
};

class KuEmailLink : public CCustomInternetLink {
 public:
  using CCustomInternetLink::CCustomInternetLink;
  std::string Address;
  bool IsEmpty() const override;
  bool Open() override;
};

}  // namespace fw6
