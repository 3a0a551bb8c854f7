// The password of the usage-statistics database files, as every program
// reads it.
#pragma once
#include <string>

namespace dbsetup {

// HKLM\SOFTWARE\<vendor>\<product> "DatabasePassword", or the default the
// files are built with when the value is missing or empty.
std::string DatabasePassword(const std::string& vendor, const std::string& product);

}  // namespace dbsetup
