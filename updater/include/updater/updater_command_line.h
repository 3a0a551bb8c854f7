// The update program's command line: "<location>" "<program>" ["<window
// class>"] [/AutoRestart=N], or -Embedding (any case) for the query server,
// or /regserver, /unregserver.
#pragma once
#include <string>
#include <vector>

namespace rumbo {

struct UpdaterCommandLine {
  enum class Mode { Nothing, Update, Embedding, Register, Unregister };
  Mode mode = Mode::Nothing;
  std::string location;
  std::string program;
  std::string windowClass;
  bool autoRestart = true;
};

// `arguments` without the program name. EConvertError for an
// "/AutoRestart=" value that is not a number.
UpdaterCommandLine ParseUpdaterCommandLine(const std::vector<std::string>& arguments);

}  // namespace rumbo
