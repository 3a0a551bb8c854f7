/*
 * Implements the browser control's additions: the table that maps method names to ids, HTML
 * wrapping and loading, and commands that wait until the control enables them. LoadHTML wraps the
 * text, then either hands it to the document or writes it to one temporary file per control. That
 * file is reused on later loads and deleted by the destructor. Print and Preview first wait for
 * their command, then turn the control's runtime errors into CWebBrowserException.
 */
#include "updater/ku_web_browser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <stdexcept>

#include "delphi/format.h"
#include "delphi/text_utils.h"
#include "framework6/rtl/file_service.h"
#include "framework6/rtl/properties.h"
#include "framework6/rtl/system.h"
#include "platform/file.h"

namespace rumbo {

int CWebBrowserSimpleDispatch::GetIDOfName(const std::string& name) const {
  for (std::size_t i = 0; i < Names.size(); ++i)
    if (Names[i] == name) return int(i);
  return -1;
}

void CWebBrowserSimpleDispatch::Invoke(int id, delphi::Variant& result) const {
  // An unset handler also turns every id into a no-op.
  if (id < 0 || std::size_t(id) >= Names.size() || !OnInvoke) return;
  OnInvoke(Names[std::size_t(id)], result);
}

std::string WrapHtml(const std::string& text) {
  // Upper-casing the text makes the check ignore letter case, so a text containing "<Html>" is
  // returned as it is.
  if (delphi::UpperCase(text).find("<HTML>") != std::string::npos) return text;
  return delphi::Format("<html>\r\n<body>\r\n%s\r\n</body>\r\n</html>", text);
}

KuWebBrowser::KuWebBrowser(QWidget* parent, const std::string& name)
    : vcl::TWebBrowser(parent, name),
      TempDocumentEnabled(fw6::CSystem::Properties()->ReadBool("KuWebBrowser", "TempDocumentEnabled", false)) {}

KuWebBrowser::~KuWebBrowser() {
  if (!tempDocument_.empty()) win::DeleteFileA(tempDocument_.c_str());
}

void KuWebBrowser::SetHidePopupMenu(bool hide) {
  hidePopupMenu_ = hide;
  setContextMenuPolicy(hide ? Qt::NoContextMenu : Qt::DefaultContextMenu);
}

void KuWebBrowser::LoadHTML(const std::string& text) {
  const std::string html = WrapHtml(text);
  if (!TempDocumentEnabled) {
    LoadDocument(html);
    return;
  }
  auto* files = fw6::CSystem::FileService();
  // The temporary name is made once per control; each later load overwrites the same file.
  if (tempDocument_.empty()) {
    auto* service = dynamic_cast<fw6::CWinFileService*>(files);
    if (service) tempDocument_ = service->TempFileName(service->NewTempFileName());
    if (tempDocument_.empty()) throw CWebBrowserException("Cannot create a temporary document");
  }
  files->SaveTextToFile(tempDocument_, html);
  Navigate("file://" + tempDocument_);
}

void KuWebBrowser::WaitForCommand(int command, int seconds) {
  QElapsedTimer waited;
  waited.start();
  // The command is checked before the clock. An enabled command returns at once even with 0
  // seconds, and with 0 seconds a disabled one raises after its first check.
  while (!QueryCommandEnabled(command)) {
    if (waited.elapsed() >= qint64(seconds) * 1000)
      throw CWebBrowserException(delphi::Format("Command '%d' is not supported or disabled.", command));
    // Events are processed between checks so the control can update its command states while this
    // waits.
    QCoreApplication::processEvents();
    QThread::msleep(20);
  }
}

// A printer that cannot take the document is the browser's error.
void KuWebBrowser::Print(bool prompt) {
  WaitForCommand(cmdPrint, 5);
  try {
    PrintDocument(prompt);
  } catch (const std::runtime_error& error) {
    throw CWebBrowserException(error.what());
  }
}

void KuWebBrowser::Preview() {
  // With zero seconds, Preview raises at once when the preview command is not enabled.
  WaitForCommand(cmdPrintPreview, 0);
  try {
    PreviewDocument();
  } catch (const std::runtime_error& error) {
    throw CWebBrowserException(error.what());
  }
}

}  // namespace rumbo
