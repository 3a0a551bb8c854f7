// The functions and data a shared library exports: the defined global and
// weak symbols of its dynamic symbol table, read from the file.
#pragma once
#include <set>
#include <string>

namespace testing_support {

// Raises std::runtime_error when the file is no 64-bit ELF object.
std::set<std::string> ExportedSymbols(const std::string& library);

}  // namespace testing_support
