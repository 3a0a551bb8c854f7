// What the keeper of a queue job's run reads from the job program (which runs
// as the job's user) and from its own record of a run's end: words come out
// bounded, in the order their bytes came, however the bytes are cut; a
// record is read back only as an end that is written to the very same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "keeper_words.h"
#include "run_end.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  using namespace cups_road;
  const std::string letters{word::kWaitsForPort, word::kRenders}, lines{word::kEnded, word::kCancelInQueue};
  WordReader whole(letters, lines), cut(letters, lines);
  const auto all = whole.Feed(bytes);
  std::vector<Word> pieces;
  const std::size_t half = size / 2;
  for (const std::string_view part : {bytes.substr(0, half), bytes.substr(half)})
    for (Word& word : cut.Feed(part)) pieces.push_back(std::move(word));
  if (all != pieces) std::abort();
  for (const Word& word : all)
    if (word.text.size() > kMostWordText || word.text.find('\n') != std::string::npos) std::abort();
  if (auto end = ParseRunEnd(bytes)) {
    if (!Recordable(*end) || RunEndText(*end) != bytes) std::abort();
  }
  return 0;
}
