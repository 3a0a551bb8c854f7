// Framework-6 text parsers on any input: version texts, the tokenizer, the
// number comparisons, the escaping list's text setter and the length parser.
// The input is split at its first NUL into two texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/measurements.h"
#include "framework6/rtl/string_list.h"
#include "framework6/rtl/strings.h"
#include "framework6/rtl/tokenizer.h"
#include "framework6/rtl/version.h"

using namespace fw6;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const auto nul = input.find('\0');
  const std::string a = input.substr(0, nul);
  const std::string b = nul == std::string::npos ? std::string() : input.substr(nul + 1);

  const int ab = CVersion::CompareTexts(a, b), ba = CVersion::CompareTexts(b, a);
  if (ab < -1 || ab > 1 || ab != -ba) std::abort();

  TOwned<CStringTokenizer> tokens(New<CStringTokenizer>(a, !b.empty() && b[0] & 1, b.empty() ? "," : b));
  while (tokens->HasMoreTokens()) tokens->NextToken();

  for (int kind : {3, 4}) {
    const int x = CString::CompareByKind(a, b, false, kind), y = CString::CompareByKind(b, a, false, kind);
    if ((x > 0) != (y < 0)) std::abort();
  }

  TOwned<CStringList> list(New<CStringList>());
  list->LineBreakEscape = "|";
  list->SetTextStr(a);
  for (int i = 0; i < list->Count(); ++i) list->Get(i);
  list->GetTextStr();

  TOwned<CMeasurementSystem> m(New<CMeasurementSystem>());
  for (std::uint8_t unit = 0; unit <= 7; ++unit) {
    m->SetMeasurement(unit);
    try {
      m->Parse(a);
    } catch (const CConvertException&) {
    }
  }
  return 0;
}
