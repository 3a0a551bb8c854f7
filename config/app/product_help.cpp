#include "product_help.h"

#include "delphi/format.h"
#include "framework7/product/pelnor_defs.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/shell.h"
#include "vcl/message_box.h"

namespace sparlo_config {

void ShowProductHelp(const std::string& helpFile, int context) {
  if (context < 0) return;
  const win::DWORD attributes = win::GetFileAttributesA(helpFile.c_str());
  if (attributes == win::INVALID_FILE_ATTRIBUTES || (attributes & win::FILE_ATTRIBUTE_DIRECTORY)) {
    vcl::MessageBox(delphi::Format("File '%s' not found.", helpFile), fw7::pelnor::FullProductName,
                    win::MB_OK | win::MB_ICONWARNING);
    return;
  }
  win::HtmlHelpA(nullptr, helpFile.c_str(), win::HH_DISPLAY_TOC, 0);
  win::HtmlHelpA(nullptr, helpFile.c_str(), win::HH_HELP_CONTEXT, win::DWORD_PTR(context));
}

}  // namespace sparlo_config
