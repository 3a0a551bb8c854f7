// The installed printers and the default printer from the spooler, and the
// start-up reconciliation of the two stored printer names.
#pragma once
#include <string>
#include <vector>

#include "printer_list.h"
#include "settings_store.h"

namespace sparlo_config {

std::vector<std::string> InstalledPrinterNames();
std::string DefaultPrinterName();

// The sample page is printed as a stretched device-independent bitmap: the
// printer must take one and must not be palette-based. False when no device
// context can be had for it.
bool CanPrintSamplePage(const std::string& printer);

// The marked list of the installed printers.
TPrinterList BuildPrinterList(const TOEMPrinterList& models, const std::string& product);

// Start-up: a target that is gone becomes the default printer (or the first
// non-product printer), PrinterName becomes the product's printer; all
// settings are written back only when either name changed.
void SelectTargetPrinter(const SettingsStore& store, const TOEMPrinterList& models, const std::string& product);

}  // namespace sparlo_config
