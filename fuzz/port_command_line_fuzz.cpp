// The port monitor's command-line template: any command, template, document
// and user name and temporary file (fields separated by a zero byte, the
// first byte chooses the program and the temporary-file use).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/process.h"
#include "port_command_line.h"

namespace {

std::vector<std::string> Fields(const uint8_t* data, size_t size) {
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && fields.size() < 5)
      fields.emplace_back();
    else
      fields.back() += static_cast<char>(data[i]);
  }
  fields.resize(5);
  return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  auto fields = Fields(data + 1, size - 1);
  // As the registry hands them out: at most 255 characters each.
  for (auto& field : fields)
    if (field.size() > 255) field.resize(255);
  PortCommandFacts facts;
  facts.documentName = fields[2];
  facts.userName = fields[3];
  facts.tempFileName = fields[4];
  facts.tempFileUse = flags & 1;
  const PortProgram which = flags & 2 ? PortProgram::FollowUp : PortProgram::Program;

  const std::string line = BuildCommandLine(fields[0], fields[1], which, facts);
  if (fields[0].empty() != line.empty()) std::abort();
  if (line.size() >= 4096) std::abort();  // the record's command-line buffer
  if (line.empty()) return 0;

  // A name is always one argument (or none, or the placeholder left as written).
  const std::string filtered = FilterNameForCommandLine(facts.documentName);
  PortCommandFacts nameOnly;
  nameOnly.documentName = facts.documentName;
  const auto arguments = win::SplitCommandLine(BuildCommandLine("p", "%d", which, nameOnly));
  const size_t expected = filtered.empty() ? 1 : 2;
  if (arguments.size() != expected) std::abort();
  if (expected == 2 && arguments[1] != filtered && arguments[1] != "%d") std::abort();
  return 0;
}
