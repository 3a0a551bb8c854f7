// The command line of `reg`, Windows reg syntax:
//   reg query KEY [/v NAME | /ve] [/s]
//   reg add KEY [/v NAME | /ve] [/t TYPE] [/s SEPARATOR] [/d DATA] [/f]
//   reg delete KEY [/v NAME | /ve | /va] [/f]
// Parsing is a pure function of the arguments: it checks them all and turns
// /d into the bytes to store, so nothing is touched before the whole command
// is known to be good.
#pragma once
#include <string>
#include <variant>
#include <vector>

#include "platform/types.h"

namespace reg {

enum class Operation { Query, Add, Delete };
enum class Root { LocalMachine, CurrentUser, ClassesRoot, Users };
enum class ValueChoice { None, Named, Default, All };

struct Command {
  Operation operation = Operation::Query;
  Root root = Root::LocalMachine;
  std::string subKey;   // below the root, without a trailing backslash; may be empty
  std::string keyName;  // as reg shows it: "HKEY_LOCAL_MACHINE\SOFTWARE\..."
  ValueChoice value = ValueChoice::None;
  std::string valueName;  // for ValueChoice::Named
  bool recursive = false;  // query /s
  bool force = false;      // /f
  win::DWORD type = 1;     // add: REG_SZ unless /t
  std::vector<win::BYTE> data;  // add: the bytes to store
};

// "/?": the usage of reg, or of one operation.
struct Usage {
  bool general = true;
  Operation operation = Operation::Query;
};

// The complete message to print (standard error), already in reg's words.
struct ParseError {
  std::string message;
};

using ParsedArguments = std::variant<Command, Usage, ParseError>;

// Parses the arguments after the program name.
ParsedArguments ParseArguments(const std::vector<std::string>& args);

// The usage text of reg or of one operation.
std::string UsageText(const Usage& usage);

}  // namespace reg
