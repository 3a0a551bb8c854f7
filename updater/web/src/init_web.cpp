/*
 * Binds the HTTP transfer implementation to its abstract class and the two viewer dialogs to their
 * interfaces, so that the object manager creates them by identifier.
 */
#include "updater/init_web.h"

#include "framework6/rtl/object_manager.h"
#include "updater/html_viewer.h"
#include "updater/ips_http_transfer.h"

namespace rumbo {

void InitWeb() {
  fw6::CObjectManager::RegisterClass(CAbstractHTTPTransfer::ClassType(), fw6::ClassRef<CIpsHTTPTransfer>());
  fw6::CObjectManager::RegisterInterface(fw6::IHTMLViewerDialog::IID, fw6::ClassRef<CHTMLViewerDialog2>());
  fw6::CObjectManager::RegisterInterface(IHTMLPrintPreviewDialog::IID, fw6::ClassRef<CHTMLPrintPreviewDialog2>());
}

}  // namespace rumbo
