// Writes the small check-reader network as a network file:
//   PravenWriter OUTPUT-FILE
#include <cstdio>
#include <exception>

#include "small_network.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: PravenWriter OUTPUT-FILE\n");
    return 2;
  }
  try {
    wendlib::WriteNetworkFile(argv[1], wendlib::SmallCheckReaderNetwork());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "PravenWriter: %s\n", e.what());
    return 1;
  }
}
