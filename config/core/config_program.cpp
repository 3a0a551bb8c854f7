#include "config_program.h"

#include "framework7/product/tarvo_log.h"

namespace sparlo_config {

void TConfigProgram::Log(const std::string& line) const {
  if (!Files.UserLogFile.empty()) fw7::CTarvoLog::Write(Files.UserLogFile, line, true);
}

SettingsStore TConfigProgram::Store() const {
  return SettingsStore(Names.Vendor, Names.Product, [this](const std::string& line) { Log(line); });
}

}  // namespace sparlo_config
