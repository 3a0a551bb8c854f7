// The command line of a port's program and of its follow-up program, built
// from the port's command and argument template for one job.
#pragma once
#include <cstdint>
#include <string>

struct PortCommandFacts {
  std::string tempFileName;  // the job's temporary file, or empty
  std::string documentName;  // as the spooler passed it
  std::string userName;
  std::uint32_t extraPipeHandle = 0xFFFFFFFF;  // the value "%h" writes
  bool tempFileUse = false;                    // appends /File"<temporary file>"
};

enum class PortProgram { Program, FollowUp };

// The limit the template's expansion keeps to, counted as the line
// `"<command>" <expanded template>` would be long.
constexpr std::size_t kCommandLineExpansionLimit = 255;

// Empty when the command is empty (nothing is started). The template is split
// into arguments by Windows' rules first and the placeholders are expanded
// inside each argument, so that a document or user name always stays one
// argument: %1 temporary file (program only), %h extra pipe handle, %d
// document name, %u user name, %% a percent sign.
std::string BuildCommandLine(const std::string& command, const std::string& argumentTemplate, PortProgram which,
                             const PortCommandFacts& facts);

// A name with the characters < > " | / \ : , left out.
std::string FilterNameForCommandLine(const std::string& name);
