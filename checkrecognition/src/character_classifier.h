// What the line search needs of the character classifier: started and
// stopped around each candidate area, asked once per character.
#pragma once

namespace mirle {

constexpr int kFeatureCount = 27;
constexpr int kCharacterClasses = 14;

class CharacterClassifier {
 public:
  virtual ~CharacterClassifier() = default;
  // Raises MirleException when the classifier cannot be started.
  virtual void Start() = 0;
  // The winning class (1..classes) or 0; outputs holds classes + 2 values.
  // Raises MirleException (9) on a fault inside the classifier.
  virtual int Classify(const float* inputs, float threshold, int classes, float* outputs) = 0;
  // Must be harmless when Start failed or never ran.
  virtual void Stop() noexcept = 0;
};

}  // namespace mirle
