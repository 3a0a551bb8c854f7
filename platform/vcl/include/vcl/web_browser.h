// The WebBrowser control on QTextBrowser: it shows HTML text and local
// documents only. It runs no scripts (the widget has no script engine),
// loads no remote resource (only data: addresses are served to the page) and
// follows no link, so a page shown from a server's reply can make no request.
#pragma once
#include <string>

#include <QTextBrowser>

#include "vcl/controls.h"

namespace vcl {

class TWebBrowser : public TControlOf<QTextBrowser> {
 public:
  // The commands a host asks about, by their numbers.
  static constexpr int cmdPrint = 6;
  static constexpr int cmdPrintPreview = 7;
  static constexpr int cmdCut = 11;
  static constexpr int cmdCopy = 12;
  static constexpr int cmdPaste = 13;
  // The largest local document shown.
  static constexpr long long kMaxDocumentBytes = 16LL << 20;

  TWebBrowser(QWidget* parent, const std::string& name);

  // "about:blank", a "file:///" address or a local path; false (and a blank
  // page) for any other address or a file that cannot be read.
  bool Navigate(const std::string& address);
  // The HTML text as the document (its bytes read as UTF-8, else Windows-1252).
  void LoadDocument(const std::string& html);
  // The address shown last; empty after LoadDocument.
  const std::string& LocationURL() const { return location_; }
  // Whether a command is supported and enabled now: copy with a selection;
  // print and its preview while a document is shown and a default printer
  // is chosen.
  bool QueryCommandEnabled(int command) const;
  // Prints the document shown: with prompt the print dialog first (false
  // when it was cancelled), else on the default printer. std::runtime_error
  // when the printer cannot take it.
  bool PrintDocument(bool prompt);
  // The print preview of the document shown, on the default printer's pages.
  void PreviewDocument();
  // The spooler's name for the document: its title, else the address's
  // file name, else "HTML Document".
  std::string DocumentName() const;

 protected:
  QVariant loadResource(int type, const QUrl& name) override;

 private:
  std::string location_;
};

}  // namespace vcl
