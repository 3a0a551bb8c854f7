// PelnorRun: renders, thins and prints one print job.
#include <string>
#include <vector>

#include "processor/job_run.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return RunPrintJobProcessor(arguments);
}
