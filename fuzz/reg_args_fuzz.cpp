// reg's command line: arguments separated by NUL bytes go through the parser;
// whatever it accepts must be a whole command, and the value display must
// take any stored bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "reg_arguments.h"
#include "reg_display.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back() += static_cast<char>(data[i]);
  }
  auto parsed = reg::ParseArguments(args);
  if (auto* command = std::get_if<reg::Command>(&parsed)) {
    if (command->keyName.empty()) __builtin_trap();
    if (command->type == win::REG_DWORD && command->value != reg::ValueChoice::None && command->data.size() != 4)
      __builtin_trap();
    // What reg stores, reg can show.
    reg::ValueLine(command->valueName, command->type, command->data);
  }
  if (size > 0) reg::ValueLine("", data[0] % 13, std::vector<win::BYTE>(data + 1, data + size));
  return 0;
}
