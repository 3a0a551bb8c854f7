#include "tools/kill_command_line.h"

#include "tools/argument_text.h"

const char* const kKillUsageText = "Usage: PelnorPSKill <pid> | -n <process name> | -default\r\n";

KillCommand ParseKillCommandLine(const std::vector<std::string>& arguments) {
  KillCommand command;
  if (arguments.size() == 1) {
    // One argument is read both ways: the switch, and a process id. Only a
    // whole number is an id: " 12abc" must not stop process 12.
    command.stopDefault = IsSwitch(arguments[0], "-default");
    command.processId = ProcessIdArgument(arguments[0]);
  } else if (arguments.size() == 2 && IsSwitch(arguments[0], "-n")) {
    command.byName = true;
    command.processName = arguments[1].substr(0, kMaxProcessNameBytes);
  }
  return command;
}
