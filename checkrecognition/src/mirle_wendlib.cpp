/*
 * Wraps a neural-network library loaded at run time from folder_. Load opens the library once and
 * resolves its three entry points. Start also checks for the network file and initialises the
 * network with it. Classify forwards to the library, and Stop terminates the network and unloads
 * the library. Load returns at once while a module is held, so Start and Classify can both call
 * it. Stop clears every pointer, so a later Load opens the library again. Failures are thrown as
 * MirleException codes.
 */
#include "mirle_wendlib.h"

#include "mirle_error.h"
#include "platform/dynlib.h"
#include "platform/file.h"

namespace mirle {

void WendLibClassifier::Load() {
  if (module_ != nullptr) return;
  if (folder_.empty()) throw MirleException(kWendLibNotFound);
  module_ = win::LoadLibraryA((folder_ + win::LibraryFileName(kWendLibName)).c_str());
  if (module_ == nullptr) throw MirleException(kWendLibNotFound);
  init_ = reinterpret_cast<NN_InitProc>(win::GetProcAddress(module_, "NN_Init"));
  term_ = reinterpret_cast<NN_TermProc>(win::GetProcAddress(module_, "NN_Term"));
  classify_ = reinterpret_cast<NN_ClassifyProc>(win::GetProcAddress(module_, "NN_Classify"));
  // All three exports are needed; a library lacking any one of them is rejected.
  if (init_ == nullptr || term_ == nullptr || classify_ == nullptr) throw MirleException(kUnknownLibraryFunction);
}

void WendLibClassifier::Start() {
  Load();
  const std::string network = folder_ + kNetworkFileName;
  const win::DWORD attributes = win::GetFileAttributesA(network.c_str());
  // A missing path and a directory with that name are both reported as a missing network file,
  // before the library ever reads it.
  if (attributes == win::INVALID_FILE_ATTRIBUTES || (attributes & win::FILE_ATTRIBUTE_DIRECTORY))
    throw MirleException(kNetworkConfigNotFound);
  // A network file that cannot be read would fail every classification: say so at once.
  if (init_(network.c_str()) != 0) throw MirleException(kNetworkClassifyingError);
}

int WendLibClassifier::Classify(const float* inputs, float threshold, int classes, float* outputs) {
  Load();
  const int winner = classify_(inputs, threshold, classes, outputs);
  // A negative winner is how the library reports failure; zero and above is passed back as the
  // chosen class index.
  if (winner < 0) throw MirleException(kNetworkClassifyingError);
  return winner;
}

void WendLibClassifier::Stop() noexcept {
  if (module_ == nullptr) return;
  if (term_ != nullptr) term_();
  win::FreeLibrary(module_);
  module_ = nullptr;
  init_ = nullptr;
  classify_ = nullptr;
  term_ = nullptr;
}

}  // namespace mirle
