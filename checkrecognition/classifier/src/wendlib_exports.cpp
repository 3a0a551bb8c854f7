// The library's three exports over one process-wide network. Nothing is
// thrown across them: faults become the documented results.
#include <memory>
#include <new>

#include "network_state.h"
#include "wendlib/wendlib.h"

namespace {

std::unique_ptr<wendlib::NetworkState>& CurrentNetwork() {
  static std::unique_ptr<wendlib::NetworkState> network;
  return network;
}

enum InitResult { kInitOk = 0, kInitNoMemory = 1, kInitBadFile = 2 };

}  // namespace

extern "C" {

WENDLIB_EXPORT int NN_Init(const char* fileName) {
  // A failed start leaves no network, so that a later NN_Classify reports
  // the fault instead of classifying with half a network.
  CurrentNetwork().reset();
  if (fileName == nullptr) return kInitBadFile;
  try {
    CurrentNetwork() = std::make_unique<wendlib::NetworkState>(wendlib::ReadNetworkFile(fileName));
    return kInitOk;
  } catch (const std::bad_alloc&) {
    return kInitNoMemory;
  } catch (...) {
    return kInitBadFile;
  }
}

WENDLIB_EXPORT int NN_Classify(const float* inputs, float threshold, int count, float* outputs) {
  auto& network = CurrentNetwork();
  if (!network || inputs == nullptr || count != network->ClassCount()) return -1;
  try {
    return network->Classify({inputs, std::size_t(network->InputCount())}, threshold, count,
                             outputs ? std::span<float>(outputs, std::size_t(count) + 2) : std::span<float>());
  } catch (...) {
    return -1;
  }
}

WENDLIB_EXPORT void NN_Term() { CurrentNetwork().reset(); }

}  // extern "C"
