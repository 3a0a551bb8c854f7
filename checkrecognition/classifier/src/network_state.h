// A loaded network and its working vectors: the forward pass, the choice of
// the winning class and the prototype check.
#pragma once
#include <span>
#include <stdexcept>
#include <vector>

#include "network_file.h"

namespace wendlib {

// A call the network cannot serve (wrong class count, missing inputs).
class ClassifyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class NetworkState {
 public:
  explicit NetworkState(NetworkFile file);

  int InputCount() const { return file_.inputCount; }
  int ClassCount() const { return file_.classCount; }

  // The winning class (1..ClassCount) or 0. outputs, when not empty, must hold
  // count + 2 values: [0] unused, the scores at 1..count, 1 - winning score
  // at count + 1. count must equal ClassCount.
  int Classify(std::span<const float> inputs, float threshold, int count, std::span<float> outputs);

 private:
  void ForwardPass(int net);
  bool PrototypeCheck(int classIndex, double inputMean) const;

  NetworkFile file_;
  std::vector<float> meanTolerance_;    // scaled by PrototypeScale
  std::vector<float> hiddenTolerance_;  // scaled by PrototypeScale
  std::vector<float> inputs_;
  std::vector<float> hidden_;  // pre-activations [net][unit]
  std::vector<float> scores_;  // [0] unused, 1..ClassCount, ClassCount + 1
};

}  // namespace wendlib
