#include "platform/gdi_dc.h"
#include "print_tool.h"
#include "processor/app_config.h"
#include "processor/ink_saving.h"
#include "support/bitmap_print.h"
#include "support/printer.h"
#include "support/runtime_error.h"
#include "support/support_log.h"
#include "tools/pelnor_print.h"
#include "tools/print_layout.h"

using namespace win;

bool PrintBitmapFile(const CAppConfig& configuration, const PrintCommand& command) {
  OwnedBitmap bitmap = LoadBitmapFile(command.bitmapFileName.c_str());
  if (!bitmap) return false;
  CPrinter printer(command.printerName.c_str());
  HDC dc = printer.GetDC();
  if (dc == nullptr) {
    ShowPrintError("Printer %s not found!", command.printerName.c_str());
    return false;
  }
  BITMAP description{};
  GetObjectA(bitmap.get(), sizeof description, &description);
  const RECT source{0, 0, description.bmWidth, description.bmHeight};
  const RECT target = BitmapTargetRect(printer.GetMetrics(), description.bmWidth, description.bmHeight,
                                       command.resolution, command.noScale);

  try {
    ProcessPageBitmap(bitmap.get(), configuration, command.resolution, false);
  } catch (const CRuntimeError&) {
    // A picture the ink saving cannot thin is not printed unthinned.
    ShowPrintError("Invalid or not supported bitmap");
    return false;
  }

  if (!StartDocumentPage(dc, command.bitmapFileName.c_str())) return false;
  try {
    CBitmapPrint print(bitmap.get());
    print.SetBitmapResolution(command.resolution);
    print.SetSourceRect(source);
    print.SetTargetRect(target);
    print.Draw(dc);
  } catch (const std::exception& e) {
    // A bitmap that cannot be drawn would leave a blank sheet: the document
    // is dropped instead.
    WriteLog("%s\r\n", e.what());
    AbortDoc(dc);
    ShowPrintError("Invalid or not supported bitmap");
    return false;
  }
  EndDocumentPage(dc);
  return true;
}
