// The network file loader: a file that lies about its counts is refused, and
// a file that is accepted classifies without reading outside its tables and
// writes back to a file of the same size that reads the same.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "network_file.h"
#include "network_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  wendlib::NetworkFile file;
  try {
    file = wendlib::ParseNetworkFile({data, size});
  } catch (const wendlib::NetworkFileError&) {
    return 0;
  }
  const auto written = wendlib::SerializeNetworkFile(file);
  if (written.size() != size || wendlib::SerializeNetworkFile(wendlib::ParseNetworkFile(written)) != written) std::abort();
  wendlib::NetworkState state(file);
  std::vector<float> inputs(state.InputCount(), 0.5f);
  std::vector<float> outputs(std::size_t(state.ClassCount()) + 2);
  const int winner = state.Classify(inputs, 0.5f, state.ClassCount(), outputs);
  if (winner < 0 || winner > state.ClassCount()) std::abort();
  return 0;
}
