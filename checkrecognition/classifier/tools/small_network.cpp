/*
 * Builds a network of the check reader's shape whose weights come from sine curves and whose
 * one-prototype-per-class tables accept any input.
 */
#include "small_network.h"

#include <cmath>

namespace wendlib {
namespace {

// Reproducible weights in [-1, 1] without a random generator.
void Fill(std::vector<float>& values, std::size_t count, double seed) {
  values.resize(count);
  // sin keeps each value in [-1, 1]; a different seed per table keeps the tables distinct.
  for (std::size_t i = 0; i < count; ++i) values[i] = float(std::sin(seed + 0.7 * double(i)));
}

}  // namespace

NetworkFile SmallCheckReaderNetwork() {
  NetworkFile n;
  n.oneNetPerClass = true;
  n.inputCount = kCheckReaderInputs;
  n.hiddenCount = 4;
  n.classCount = kCheckReaderClasses;
  n.gain = 1;
  n.hasPrototypes = true;
  n.prototypeScale = 1;
  const std::size_t nets = n.NetCount(), hidden = n.hiddenCount, classes = n.classCount;
  Fill(n.hiddenBias, nets * hidden, 0.1);
  Fill(n.hiddenWeight, nets * hidden * n.inputCount, 0.2);
  Fill(n.outputBias, nets * n.OutputsPerNet(), 0.3);
  Fill(n.outputWeight, nets * n.OutputsPerNet() * hidden, 0.4);

  // One prototype per class with tolerances wide enough to accept any input.
  n.prototypeCounts.assign(classes + 1, 1);
  // classes + 1 counts, each 1 but the final 0, giving 14 prototypes.
  n.prototypeCounts.back() = 0;
  const std::size_t prototypes = classes;
  n.meanTolerance.assign(prototypes, 1e30f);
  n.meanValue.assign(prototypes, 0.5f);
  n.protoHidden.assign(prototypes * classes * hidden, 0.0f);
  n.hiddenTolerance.assign(classes * hidden, 1e30f);
  for (std::size_t c = 0; c < classes; ++c) {
    // Ranges are 1-based: class c covers only prototype c + 1 (class 0 gets 1..1); watched units
    // run 1..hidden, here 1..4.
    n.classRange.push_back(std::int32_t(c + 1));
    n.classRange.push_back(std::int32_t(c + 1));
    n.watchedUnits.push_back(1);
    n.watchedUnits.push_back(std::int32_t(hidden));
  }
  return n;
}

}  // namespace wendlib
