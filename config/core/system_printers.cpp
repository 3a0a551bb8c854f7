#include "system_printers.h"

#include <vector>

#include "platform/gdi_dc.h"
#include "platform/spooler.h"
#include "platform/winspool.h"

namespace sparlo_config {

using namespace win;

std::vector<std::string> InstalledPrinterNames() {
  DWORD needed = 0, returned = 0;
  EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed, &returned);
  std::vector<BYTE> buffer(needed);
  std::vector<std::string> names;
  if (needed == 0 ||
      !EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, buffer.data(), needed, &needed, &returned))
    return names;
  const auto* info = reinterpret_cast<const PRINTER_INFO_4A*>(buffer.data());
  for (DWORD i = 0; i < returned; ++i)
    if (info[i].pPrinterName != nullptr) names.emplace_back(info[i].pPrinterName);
  return names;
}

bool CanPrintSamplePage(const std::string& printer) {
  HDC dc = CreateDCA(nullptr, printer.c_str(), nullptr, nullptr);
  if (dc == nullptr) return false;
  const int caps = GetDeviceCaps(dc, RASTERCAPS);
  DeleteDC(dc);
  return (caps & RC_STRETCHDIB) != 0 && (caps & RC_PALETTE) == 0;
}

std::string DefaultPrinterName() {
  DWORD size = 0;
  GetDefaultPrinterA(nullptr, &size);
  if (size == 0) return "";
  std::vector<char> name(size);
  return GetDefaultPrinterA(name.data(), &size) ? std::string(name.data()) : std::string();
}

TPrinterList BuildPrinterList(const TOEMPrinterList& models, const std::string& product) {
  return MarkPrinters(InstalledPrinterNames(), DefaultPrinterName(), models, product);
}

void SelectTargetPrinter(const SettingsStore& store, const TOEMPrinterList& models, const std::string& product) {
  ProductSettings settings = store.ReadProductSettings();
  const TPrinterList list = BuildPrinterList(models, product);
  const std::string target = ReconciledTargetPrinter(settings.TargetPrinterName, list);
  const std::string productPrinter = FindProductPrinter(list);
  if (settings.PrinterName == productPrinter && settings.TargetPrinterName == target) return;
  settings.PrinterName = productPrinter;
  settings.TargetPrinterName = target;
  store.WriteProductSettings(settings);
}

}  // namespace sparlo_config
