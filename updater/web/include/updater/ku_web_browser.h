// The update program's browser control (unit KuCWebBrowser): HTML text loaded
// straight into the document, the named methods offered to page scripts, and
// the command states. It stands on the platform's WebBrowser control, which
// runs no scripts and loads nothing remote.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "delphi/variant.h"
#include "framework6/rtl/exceptions.h"
#include "vcl/web_browser.h"

namespace rumbo {

// The browser exception.
class CWebBrowserException : public fw6::CRuntimeException {
 public:
  explicit CWebBrowserException(const std::string& message) : fw6::CRuntimeException(message) {}
  const char* ClassName() const override { return "CWebBrowserException"; }
};

// Method names as dispatch ids: a name's id is its index (-1 when unknown);
// invoking an id inside the list calls the owner's handler, any other id
// does nothing and succeeds.
class CWebBrowserSimpleDispatch {
 public:
  std::vector<std::string> Names;
  std::function<void(const std::string& name, delphi::Variant& result)> OnInvoke;

  int GetIDOfName(const std::string& name) const;
  void Invoke(int id, delphi::Variant& result) const;
};

class KuWebBrowser : public vcl::TWebBrowser {
 public:
  // TempDocumentEnabled from the settings: section "KuWebBrowser", key
  // "TempDocumentEnabled" (false).
  KuWebBrowser(QWidget* parent, const std::string& name);
  ~KuWebBrowser() override;

  bool TempDocumentEnabled;
  CWebBrowserSimpleDispatch Methods;

  bool GetHidePopupMenu() const { return hidePopupMenu_; }
  void SetHidePopupMenu(bool hide);
  void Blank() { Navigate("about:blank"); }
  // A text without "<html>" (letter case ignored) goes inside html and body.
  // With TempDocumentEnabled it is shown from a temporary file, else directly.
  void LoadHTML(const std::string& text);
  const std::string& TempDocumentFile() const { return tempDocument_; }
  // Polls the command until it is supported and enabled; after `seconds`
  // CWebBrowserException "Command '%d' is not supported or disabled.".
  void WaitForCommand(int command, int seconds);
  bool CanPrint() const { return QueryCommandEnabled(cmdPrint); }
  bool CanPreview() const { return QueryCommandEnabled(cmdPrintPreview); }
  bool CanCut() const { return QueryCommandEnabled(cmdCut); }
  bool CanCopy() const { return QueryCommandEnabled(cmdCopy); }
  bool CanPaste() const { return QueryCommandEnabled(cmdPaste); }
  // Waits up to 5 seconds for the print command first; with prompt the
  // print dialog comes first, else the default printer prints.
  void Print(bool prompt);
  // The print preview; CWebBrowserException when it is not offered.
  void Preview();

 private:
  bool hidePopupMenu_ = false;
  std::string tempDocument_;
};

// "<html>\r\n<body>\r\n%s\r\n</body>\r\n</html>" unless the text has "<html>".
std::string WrapHtml(const std::string& text);

}  // namespace rumbo
