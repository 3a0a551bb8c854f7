// PelnorPSKill: ends processes by id, by name, or the running print jobs.
#include <string>
#include <vector>

#include "tools/process_stopper.h"

int main(int argc, char** argv) { return RunPelnorPSKill(std::vector<std::string>(argv + 1, argv + argc)); }
