// Stands in for a processor or a Ghostscript that PelnorPSKill should (or
// should not) stop. It waits until its standard input ends, so it never
// outlives the test that holds the other end. "--child PROGRAM" first starts
// PROGRAM on the same input and writes its process id as a line.
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

extern char** environ;

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--child") == 0) {
    pid_t child = 0;
    char* childArguments[] = {argv[2], nullptr};
    if (posix_spawn(&child, argv[2], nullptr, nullptr, childArguments, environ) != 0) return 2;
    std::printf("%d\n", static_cast<int>(child));
    std::fflush(stdout);
  }
  char buffer[256];
  while (read(0, buffer, sizeof buffer) > 0) {
  }
  return 0;
}
