// Any key sequence on the calculator: each byte is a key; a failing step
// raises the platform's errors and changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vcl/engines/calculator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kOps[] = {"+", "-", "*", "/", "^", "%", "1/x", "?"};
  vcl::CalculatorEngine calc(size && (data[0] & 1) ? ',' : '.');
  for (std::size_t i = 0; i < size && i < 4096; ++i) {
    const std::uint8_t k = data[i];
    const vcl::CalculatorEngine before = calc;
    try {
      if (k < 100) calc.Digit(char('0' + k % 10));
      else if (k < 140) calc.Operator(kOps[k % 8]);
      else if (k < 160) calc.Equals();
      else if (k < 180) calc.Comma();
      else if (k < 200) calc.Sign();
      else if (k < 220) calc.Back();
      else if (k < 225) calc.Clear();
      else calc.SetDisplay(std::string(reinterpret_cast<const char*>(data + i), std::min<std::size_t>(size - i, 8)));
    } catch (const delphi::Exception&) {
      if (calc.Display() != before.Display() || calc.FirstOperand() != before.FirstOperand()) std::abort();
    }
  }
  return 0;
}
