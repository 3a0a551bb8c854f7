// The configuration program's process-wide state: its names, its files, the
// supported models, and the log and settings store built on them.
#pragma once
#include <string>

#include "framework7/product/pelnor_defs.h"
#include "program_start.h"
#include "settings_store.h"

namespace sparlo_config {

struct TConfigProgram {
  TProgramNames Names;
  fw7::pelnor::TProgramFiles& Files = fw7::pelnor::ProgramFiles();
  fw7::pelnor::TOEMPrinterList Models;

  // One line of the per-user product log (nothing without a log file name).
  void Log(const std::string& line) const;
  SettingsStore Store() const;
  // "SOFTWARE\<vendor>\<product>".
  std::string ProductKey() const { return "SOFTWARE\\" + Names.Vendor + "\\" + Names.Product; }
};

}  // namespace sparlo_config
