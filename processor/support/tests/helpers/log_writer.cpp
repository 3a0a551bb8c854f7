// Appends N numbered lines of one writer to a log file: log_writer FILE ID N
#include <cstdlib>

#include "support/support_log.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  SetLogFileName(argv[1]);
  int id = std::atoi(argv[2]);
  int count = std::atoi(argv[3]);
  for (int i = 0; i < count; ++i) WriteLog("writer %d line %d %s\r\n", id, i, "payload-payload-payload-payload");
  return 0;
}
