// The classifier through its exports, over small networks whose scores are
// known: every weight is 0, so a class's score is sigmoid(its output bias).
#include <gtest/gtest.h>

#include <cmath>

#include "network_file.h"
#include "testing/machine_root_fixture.h"
#include "wendlib/wendlib.h"

namespace wendlib {
namespace {

constexpr int kInputs = 3;
constexpr int kHidden = 2;

// A single net with one output per class; scores[c] is the wanted score of class c + 1.
NetworkFile ScoreNetwork(const std::vector<float>& scores) {
  NetworkFile n;
  n.inputCount = kInputs;
  n.hiddenCount = kHidden;
  n.classCount = int(scores.size());
  n.gain = 1;
  n.hiddenBias.assign(kHidden, 0);
  n.hiddenWeight.assign(kHidden * kInputs, 0);
  for (float s : scores) n.outputBias.push_back(float(std::log(s / (1 - s))));
  n.outputWeight.assign(scores.size() * kHidden, 0);
  return n;
}

// Gives every class one prototype: input mean within meanTolerance of 0.5,
// hidden unit 1 (= input 1, through its weight) within 0.6 of 0.
void AddPrototypes(NetworkFile& n, float meanTolerance) {
  const std::size_t classes = n.classCount;
  n.hasPrototypes = true;
  n.prototypeScale = 1;
  n.hiddenWeight[0] = 1;  // unit 1 listens to input 1
  n.prototypeCounts.assign(classes + 1, 1);
  n.meanTolerance.assign(classes, meanTolerance);
  n.meanValue.assign(classes, 0.5f);
  n.protoHidden.assign(classes * classes * kHidden, 0);
  n.hiddenTolerance.assign(classes * kHidden, 0.6f);
  for (std::size_t c = 0; c < classes; ++c) {
    n.classRange.insert(n.classRange.end(), {int(c + 1), int(c + 1)});
    n.watchedUnits.insert(n.watchedUnits.end(), {1, 1});
  }
}

class Classifier : public testing_support::MachineRootTest {
 protected:
  void Load(const NetworkFile& n) {
    const std::string path = root / "net.dat";
    WriteNetworkFile(path, n);
    ASSERT_EQ(NN_Init(path.c_str()), 0);
  }
  int Classify(const std::vector<float>& inputs, float threshold, std::vector<float>& outputs) {
    return NN_Classify(inputs.data(), threshold, int(outputs.size()) - 2, outputs.data());
  }
  void TearDown() override { NN_Term(); }
};

TEST_F(Classifier, HighestScoreAboveTheThresholdWinsAndTheLowerClassWinsATie) {
  Load(ScoreNetwork({0.3f, 0.8f, 0.8f, 0.6f}));
  std::vector<float> out(6, -1);
  EXPECT_EQ(Classify({0, 0, 0}, 0.5f, out), 2);
  EXPECT_FLOAT_EQ(out[1], 0.3f);
  EXPECT_FLOAT_EQ(out[2], 0.8f);
  EXPECT_FLOAT_EQ(out[4], 0.6f);
  EXPECT_FLOAT_EQ(out[5], 1 - 0.8f);

  // Nothing above the threshold: no winner and 1 in the last place.
  EXPECT_EQ(Classify({0, 0, 0}, 0.9f, out), 0);
  EXPECT_FLOAT_EQ(out[5], 1);
  // Outputs may be left out.
  EXPECT_EQ(NN_Classify(std::vector<float>{0, 0, 0}.data(), 0.5f, 4, nullptr), 2);
}

TEST_F(Classifier, OneNetPerClassGivesEachClassTheOutputOfItsNet) {
  NetworkFile n = ScoreNetwork({0.2f, 0.7f, 0.9f});
  n.oneNetPerClass = true;
  n.hiddenBias.assign(3 * kHidden, 0);
  n.hiddenWeight.assign(3 * kHidden * kInputs, 0);
  n.outputWeight.assign(3 * kHidden, 0);
  Load(n);
  std::vector<float> out(5);
  EXPECT_EQ(Classify({1, 2, 3}, 0.5f, out), 3);
  EXPECT_FLOAT_EQ(out[2], 0.7f);
}

TEST_F(Classifier, PrototypesRefuseAClassWhateverItsScore) {
  NetworkFile n = ScoreNetwork({0.6f, 0.9f});
  AddPrototypes(n, 0.1f);
  // Class 2 has no prototype range: it never wins.
  n.classRange[2] = 2;
  n.classRange[3] = 1;
  Load(n);
  std::vector<float> out(4);
  EXPECT_EQ(Classify({0.5f, 0.5f, 0.5f}, 0.5f, out), 1);
  // Input mean 0.9 lies outside every prototype's tolerance.
  EXPECT_EQ(Classify({0.9f, 0.9f, 0.9f}, 0.5f, out), 0);
  EXPECT_FLOAT_EQ(out[3], 1);
  // Mean 0.5, but the watched hidden unit (input 1) is 0.9 away from the prototype.
  EXPECT_EQ(Classify({0.9f, 0.3f, 0.3f}, 0.5f, out), 0);
}

TEST_F(Classifier, PrototypeToleranceIsScaled) {
  NetworkFile n = ScoreNetwork({0.6f});
  AddPrototypes(n, 0.1f);
  n.prototypeScale = 5;  // mean tolerance 0.5, hidden tolerance 3
  Load(n);
  std::vector<float> out(3);
  EXPECT_EQ(Classify({0.9f, 0.9f, 0.9f}, 0.5f, out), 1);
}

TEST_F(Classifier, CallsItCannotServeAreRefused) {
  const std::vector<float> inputs{0, 0, 0};
  std::vector<float> out(6);
  EXPECT_EQ(NN_Classify(inputs.data(), 0.5f, 4, out.data()), -1) << "no network";
  EXPECT_NE(NN_Init((root / "missing.dat").c_str()), 0);
  EXPECT_EQ(NN_Classify(inputs.data(), 0.5f, 4, out.data()), -1) << "failed start leaves no network";

  Load(ScoreNetwork({0.3f, 0.8f, 0.8f, 0.6f}));
  EXPECT_EQ(NN_Classify(inputs.data(), 0.5f, 3, out.data()), -1) << "count differs from the network";
  EXPECT_EQ(NN_Classify(nullptr, 0.5f, 4, out.data()), -1);
  NN_Term();
  NN_Term();
  EXPECT_EQ(NN_Classify(inputs.data(), 0.5f, 4, out.data()), -1);

  testing_support::WriteFile(root / "short.dat", "\x01\x00\x00\x00");
  EXPECT_NE(NN_Init((root / "short.dat").c_str()), 0);
  EXPECT_EQ(NN_Classify(inputs.data(), 0.5f, 4, out.data()), -1);
}

}  // namespace
}  // namespace wendlib
