/*
 * Runs a loaded network. The constructor scales the prototype tolerances and sizes the working
 * vectors once. Classify copies the inputs, runs ForwardPass for every net to fill the class
 * scores and the hidden pre-activations, then picks the winner, consulting PrototypeCheck only for
 * a class that would otherwise win. The working vectors are members reused by each call.
 */
#include "network_state.h"

#include <algorithm>
#include <cmath>

namespace wendlib {
namespace {

double Sigmoid(double gain, double v) {
  const double x = gain * v;
  if (x > 500) return 1;
  if (x < -500) return 0;
  return 1 / (1 + std::exp(-x));
}

}  // namespace

NetworkState::NetworkState(NetworkFile file) : file_(std::move(file)) {
  for (float t : file_.meanTolerance) meanTolerance_.push_back(t * file_.prototypeScale);
  for (float t : file_.hiddenTolerance) hiddenTolerance_.push_back(t * file_.prototypeScale);
  inputs_.resize(file_.inputCount);
  hidden_.resize(std::size_t(file_.NetCount()) * file_.hiddenCount);
  scores_.resize(std::size_t(file_.classCount) + 2);
}

void NetworkState::ForwardPass(int net) {
  const std::size_t hiddenCount = file_.hiddenCount, inputCount = file_.inputCount;
  const int outputs = file_.OutputsPerNet();
  float* a = &hidden_[net * hiddenCount];
  std::vector<double> activation(hiddenCount);
  for (std::size_t i = 0; i < hiddenCount; ++i) {
    const float* w = &file_.hiddenWeight[(net * hiddenCount + i) * inputCount];
    double sum = file_.hiddenBias[net * hiddenCount + i];
    for (std::size_t j = 0; j < inputCount; ++j) sum += double(inputs_[j]) * w[j];
    // The float-rounded pre-activation is stored for PrototypeCheck, and the sigmoid is taken of
    // that same rounded value.
    a[i] = float(sum);
    activation[i] = Sigmoid(file_.gain, a[i]);
  }
  for (int o = 0; o < outputs; ++o) {
    const std::size_t row = std::size_t(net) * outputs + o;
    const float* w = &file_.outputWeight[row * hiddenCount];
    double sum = file_.outputBias[row];
    for (std::size_t j = 0; j < hiddenCount; ++j) sum += activation[j] * w[j];
    const float y = float(Sigmoid(file_.gain, sum));
    // With oneNetPerClass, net n's single output is class n + 1's score; otherwise output o of the
    // one net is class o + 1's.
    scores_[file_.oneNetPerClass ? net + 1 : o + 1] = y;
  }
}

bool NetworkState::PrototypeCheck(int classIndex, double inputMean) const {
  const std::size_t hiddenCount = file_.hiddenCount, classCount = file_.classCount;
  const int first = file_.classRange[2 * classIndex], last = file_.classRange[2 * classIndex + 1];
  // An empty range (last < first) runs no iteration, so the class is refused.
  for (int p = first - 1; p < last; ++p) {  // the file counts prototypes from 1
    if (std::fabs(inputMean - file_.meanValue[p]) > meanTolerance_[p]) continue;
    bool matches = true;
    for (int net = 0; net < file_.NetCount() && matches; ++net) {
      for (int k = 0; k < 2 && matches; ++k) {
        const std::size_t unit = file_.watchedUnits[2 * net + k] - 1;
        const float proto = file_.protoHidden[(p * classCount + net) * hiddenCount + unit];
        matches = std::fabs(hidden_[net * hiddenCount + unit] - proto) <= hiddenTolerance_[net * hiddenCount + unit];
      }
    }
    if (matches) return true;
  }
  return false;
}

int NetworkState::Classify(std::span<const float> inputs, float threshold, int count, std::span<float> outputs) {
  if (count != file_.classCount) throw ClassifyError("class count does not match the network");
  if (inputs.size() < inputs_.size()) throw ClassifyError("too few inputs");
  if (!outputs.empty() && outputs.size() < std::size_t(count) + 2) throw ClassifyError("output buffer too small");
  std::copy_n(inputs.begin(), inputs_.size(), inputs_.begin());

  double mean = 0;
  if (file_.hasPrototypes) {
    for (float x : inputs_) mean += x;
    mean /= double(inputs_.size());
  }
  for (int net = 0; net < file_.NetCount(); ++net) ForwardPass(net);

  // The lowest class wins a tie: a class replaces the best only when strictly greater.
  int winner = 0;
  // best starts at 0, so a score must beat both the threshold and 0; with scores {0.3, 0.8, 0.8,
  // 0.6} and threshold 0.5, class 2 wins and class 3's equal score does not replace it.
  float best = 0;
  for (int c = 1; c <= file_.classCount; ++c) {
    // The prototype check runs only for a class that would become the best; a refused class leaves
    // best unchanged, so a lower-scored class can still win.
    if (scores_[c] > threshold && scores_[c] > best && (!file_.hasPrototypes || PrototypeCheck(c - 1, mean))) {
      best = scores_[c];
      winner = c;
    }
  }
  // With no winner best is still 0, so this slot holds 1.
  scores_[file_.classCount + 1] = 1 - best;
  if (!outputs.empty()) std::copy(scores_.begin(), scores_.end(), outputs.begin());
  return winner;
}

}  // namespace wendlib
