// The classifier library WendLib, loaded from this library's own folder and
// started with the network file beside it.
#pragma once
#include <string>

#include "character_classifier.h"
#include "platform/types.h"
#include "wendlib/wendlib.h"

namespace mirle {

constexpr const char* kWendLibName = "WendLib.dll";
constexpr const char* kNetworkFileName = "PRAVEN.DAT";

class WendLibClassifier : public CharacterClassifier {
 public:
  // folder: where the library and the network file lie, with a trailing separator.
  explicit WendLibClassifier(std::string folder) : folder_(std::move(folder)) {}
  ~WendLibClassifier() override { Stop(); }
  WendLibClassifier(const WendLibClassifier&) = delete;
  WendLibClassifier& operator=(const WendLibClassifier&) = delete;

  // Loads the library (3: not found; 5: an export is missing), checks that
  // the network file exists (8) and starts the network (9 when it cannot).
  void Start() override;
  int Classify(const float* inputs, float threshold, int classes, float* outputs) override;
  // Frees the network and unloads the library.
  void Stop() noexcept override;

 private:
  void Load();

  std::string folder_;
  win::HMODULE module_ = nullptr;
  NN_InitProc init_ = nullptr;
  NN_ClassifyProc classify_ = nullptr;
  NN_TermProc term_ = nullptr;
};

}  // namespace mirle
