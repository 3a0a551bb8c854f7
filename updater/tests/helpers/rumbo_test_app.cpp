// The program the updater tests update. Started, it writes its own path into
// "<machine root>/restarted" (a pipe the test waits on) and ends.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int, char** argv) {
  const char* root = std::getenv("SPARLO_ROOT");
  if (root == nullptr) return 1;
  const std::string path = std::string(root) + "/restarted";
  if (FILE* marker = std::fopen(path.c_str(), "w")) {
    std::fprintf(marker, "%s\n", argv[0]);
    std::fclose(marker);
  }
  return 0;
}
