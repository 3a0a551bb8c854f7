// PelnorPrint: prints the sample page or a bitmap file with the ink saving.
#include <string>
#include <vector>

#include "tools/pelnor_print.h"

int main(int argc, char** argv) { return RunPelnorPrint(std::vector<std::string>(argv + 1, argv + argc)); }
