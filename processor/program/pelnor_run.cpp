// PelnorRun: renders, thins and prints one print job.
#include <string>
#include <vector>

#include "platform/process.h"
#include "processor/job_run.h"

int main(int argc, char** argv) {
  platform::KeepFreedMemory();  // every page takes and frees the same few page buffers
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return RunPrintJobProcessor(arguments);
}
