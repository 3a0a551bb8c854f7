/*
 * A read-only QTextBrowser control that shows HTML from a local file or a string, and prints or
 * previews it. Navigate and LoadDocument both replace the shown HTML, and they set or clear
 * location_. DocumentName reads location_ when the page has no title, and PrintDocument and the
 * preview caption both use that name. loadResource answers only data: URLs, so a page can show
 * pictures it carries inline but pulls in nothing else.
 */
#include "vcl/web_browser.h"

#include <QFile>
#include <QUrl>
#include <stdexcept>

#include "vcl/document_print.h"
#include "vcl/print_dialog.h"
#include "vcl/print_preview_form.h"
#include "vcl/text.h"

namespace vcl {

TWebBrowser::TWebBrowser(QWidget* parent, const std::string& name) : TControlOf<QTextBrowser>(parent) {
  setObjectName(ToQt(name));
  // A click on a link goes nowhere: the page cannot lead the control to a server.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setReadOnly(true);
}

bool TWebBrowser::Navigate(const std::string& address) {
  clear();
  location_ = address;
  if (address == "about:blank") return true;
  const QUrl url(ToQt(address));
  QString path;
  if (url.scheme().compare("file", Qt::CaseInsensitive) == 0)
    path = url.toLocalFile();
  else if (url.scheme().isEmpty() && !address.empty() && address[0] == '/')
    path = ToQt(address);
  QFile file(path);
  // Size is checked before opening, so a file over kMaxDocumentBytes fails as a whole instead of
  // showing a cut-off page.
  if (path.isEmpty() || file.size() > kMaxDocumentBytes || !file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.read(kMaxDocumentBytes);
  setHtml(ToQt(std::string_view(bytes.constData(), std::size_t(bytes.size()))));
  return true;
}

void TWebBrowser::LoadDocument(const std::string& html) {
  location_.clear();
  setHtml(ToQt(html));
}

bool TWebBrowser::QueryCommandEnabled(int command) const {
  switch (command) {
    case cmdCopy: return textCursor().hasSelection();
    case cmdPrint:
    // Both print commands need a non-empty document and a default printer name; with either
    // missing, the menu items stay disabled.
    case cmdPrintPreview: return !document()->isEmpty() && !DefaultPrinterName().empty();
    default: return false;  // read-only: no cut or paste
  }
}

std::string TWebBrowser::DocumentName() const {
  const std::string title = FromQt(documentTitle().trimmed());
  if (!title.empty()) return title;
  // With location "/docs/notes.html" the name is "notes.html"; after LoadDocument location_ is
  // empty, so an untitled page is named "HTML Document".
  const std::string file = FromQt(QUrl(ToQt(location_)).fileName());
  return file.empty() ? std::string("HTML Document") : file;
}

bool TWebBrowser::PrintDocument(bool prompt) { return vcl::PrintDocument(*document(), DocumentName(), prompt); }

void TWebBrowser::PreviewDocument() {
  TPrinterPage page;
  if (!PrinterPageOf(DefaultPrinterName(), page)) throw std::runtime_error("No default printer is chosen.");
  // The preview's print action calls PrintDocument(true), so printing from the preview goes
  // through the print dialog.
  TPrintPreviewForm form(*document(), page, [this] { return PrintDocument(true); });
  form.SetCaption("Print Preview - " + DocumentName());
  form.ShowModal();
}

QVariant TWebBrowser::loadResource(int, const QUrl& name) {
  // Only what the page carries itself ("data:[type][;base64],bytes"); nothing
  // is fetched, not even a local file.
  if (name.scheme().compare("data", Qt::CaseInsensitive) != 0) return {};
  // For "data:image/png;base64,BYTES" the text is "image/png;base64,BYTES": the header ends in
  // ";base64", so the payload is base64-decoded. For "data:,a%20b" the header is empty, so the
  // percent-decoded "a b" is returned as is.
  const QByteArray text = name.toEncoded(QUrl::RemoveScheme);
  const qsizetype comma = text.indexOf(',');
  if (comma < 0) return {};
  const QByteArray header = text.left(comma), payload = QByteArray::fromPercentEncoding(text.mid(comma + 1));
  return header.endsWith(";base64") ? QByteArray::fromBase64(payload) : payload;
}

}  // namespace vcl
