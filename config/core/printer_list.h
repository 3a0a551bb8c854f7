// The installed printers as the configuration program offers them: the
// filters and marks of each name, the first printers of a kind, and the
// target printer that start-up reconciliation settles on.
#pragma once
#include <string>
#include <vector>

#include "framework7/product/pelnor_defs.h"

namespace sparlo_config {

using fw7::pelnor::TOEMPrinterList;
using fw7::pelnor::TPrinterItem;
using fw7::pelnor::TPrinterList;

// Neither the check-printing product's printers nor fax printers are offered.
bool IsOfferedPrinterName(const std::string& name);
// Ends with the product word (any case) and is longer than it.
bool IsProductPrinterName(const std::string& name, const std::string& product);
bool IsSupportedModelName(const std::string& name, const TOEMPrinterList& models, const std::string& product);

// The marked list of the offered printers among `names` (in their order).
TPrinterList MarkPrinters(const std::vector<std::string>& names, const std::string& defaultPrinter,
                          const TOEMPrinterList& models, const std::string& product);

bool PrinterListContains(const std::string& name, const TPrinterList& list);
std::string FirstSupportedPrinter(const TPrinterList& list);
std::string FirstNonProductPrinter(const TPrinterList& list);
std::string FindProductPrinter(const TPrinterList& list);
std::string CurrentPrinterOf(const TPrinterList& list);

// The stored target when it is still installed; else the default printer, or
// the first non-product printer when the default is the product's own.
std::string ReconciledTargetPrinter(const std::string& storedTarget, const TPrinterList& list);

// The supported models when no branding file names any.
const TOEMPrinterList& BuiltInPrinterModels();
void InitSupportedModelList(TOEMPrinterList& models);

}  // namespace sparlo_config
