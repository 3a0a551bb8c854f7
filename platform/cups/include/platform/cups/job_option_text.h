// The options of a job as the scheduler hands them to a backend
// ("media=A4 landscape title='a b'"), read as libcups reads them. A library
// of its own, so that the queue's backend, which links nothing else of ours,
// reads them the same way.
#pragma once
#include <map>
#include <string>

namespace platform::cups {

// The options by name: a name alone is "true", "noNAME" is NAME "false"; a
// later value of a name replaces an earlier one.
std::map<std::string, std::string> ParseJobOptions(const std::string& text);

}  // namespace platform::cups
