// A classifier that answers what the test sets and counts its starts and stops.
#pragma once
#include <algorithm>
#include <array>

#include "character_classifier.h"
#include "mirle_error.h"

namespace checktest {

// Test double for the character classifier: each call bumps its counter first, so a call that
// throws because of its fail flag is still counted.
class FakeClassifier : public mirle::CharacterClassifier {
 public:
  void Start() override {
    ++starts;
    if (failStart) throw mirle::MirleException(mirle::kWendLibNotFound);
  }
  int Classify(const float*, float, int classes, float* outputs) override {
    ++classified;
    if (failClassify) throw mirle::MirleException(mirle::kNetworkClassifyingError);
    // Copies the first classes + 2 preset scores into outputs and returns the preset winner,
    // whatever the features are.
    std::copy(scores.begin(), scores.begin() + classes + 2, outputs);
    return winner;
  }
  // Only counts, never throws, so tests can compare stops with starts.
  void Stop() noexcept override { ++stops; }

  int winner = 0;
  std::array<float, mirle::kCharacterClasses + 2> scores{};
  bool failStart = false;
  bool failClassify = false;
  int starts = 0, stops = 0, classified = 0;
};

}  // namespace checktest
