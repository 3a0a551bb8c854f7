/*
 * Tests CalculatorEngine by pressing key sequences and reading its display. It checks results of
 * chained and repeated operations. It checks that a failing key throws and leaves display,
 * operands, operator and entry state as they were. It also checks that an engine with its own
 * decimal separator never changes the process format settings.
 */
#include <gtest/gtest.h>

#include "delphi/format_settings.h"
#include "delphi/platform_exceptions.h"
#include "vcl/engines/calculator.h"

namespace vcl {
namespace {

// Presses the keys of a sequence: digits, "." for the separator, "=", "b"
// for Back, "s" for the sign, "c" for Clear, other texts are operators.
void Press(CalculatorEngine& c, std::initializer_list<std::string> keys) {
  // Only single digit characters go to Digit; multi-character keys such as "1/x" and "%" fall
  // through to Operator.
  for (const std::string& k : keys) {
    if (k.size() == 1 && std::isdigit(static_cast<unsigned char>(k[0]))) c.Digit(k[0]);
    else if (k == ".") c.Comma();
    else if (k == "=") c.Equals();
    else if (k == "b") c.Back();
    else if (k == "s") c.Sign();
    else if (k == "c") c.Clear();
    else c.Operator(k);
  }
}

TEST(Calculator, Sequences) {
  struct Case {
    std::initializer_list<std::string> keys;
    const char* display;
  };
  // Example trace: "7 + 5 = =" shows 12, and the second '=' adds 5 again to give 17.
  const Case cases[] = {
      {{"7", "+", "5", "="}, "12"},
      {{"7", "+", "5", "=", "="}, "17"},  // the result is the first operand, 5 stays
      {{"2", "^", "1", "0", "="}, "1024"},
      {{"5", "0", "%"}, "0.5"},
      {{"4", "1/x"}, "0.25"},
      {{"1", "+", "2", "*"}, "3"},  // a pending operator runs first
      {{"3", "="}, "3"},
      {{"5", "*", "="}, "25"},     // a missing second operand is the first
      {{"1", ".", "5", "+", ".", "5", "="}, "2"},
      {{".", "+", "2", "="}, "2"},  // a lone separator counts as 0
      {{"5", "s", "b", "+", "2", "="}, "2"},  // so does a lone sign
      {{"7", "+", "5", "=", "9"}, "9"},
      {{"0", "b"}, "0"},
      {{"7", "b"}, "0"},
      {{"1", "2", "b"}, "1"},
      {{"0", "s"}, "0"},
      {{"5", "s", "s", "s"}, "-5"},
      {{"1", ".", ".", "5"}, "1.5"},
      {{"1", "0", "/", "4", "="}, "2.5"},
  };
  // Each case uses a fresh engine with a '.' separator, and the keys are joined into the failure
  // message.
  for (const Case& c : cases) {
    CalculatorEngine calc('.');
    Press(calc, c.keys);
    std::string keys;
    for (const auto& k : c.keys) keys += k + " ";
    EXPECT_EQ(calc.Display(), c.display) << keys;
  }
}

TEST(Calculator, DigitsAfterAFinishedCalculationStartAnew) {
  CalculatorEngine calc('.');
  Press(calc, {"7", "+", "5", "=", "2", "="});
  EXPECT_EQ(calc.Display(), "2");  // no operator left: 2 is the first operand and the result
}

TEST(Calculator, FailuresLeaveEverythingAsItWas) {
  struct Case {
    std::initializer_list<std::string> setup;
    std::string last;
    const char* message;
  };
  const Case cases[] = {
      {{"8", "/", "0"}, "=", "Cannot divide by zero"},
      {{"0"}, "1/x", "Cannot divide by zero"},
      {{"1", "0", "^", "4", "0", "0"}, "=", "Floating point overflow"},
      {{"2", "s", "^", ".", "5"}, "=", "Invalid floating point operation"},
  };
  for (const Case& c : cases) {
    CalculatorEngine calc('.');
    Press(calc, c.setup);
    // The copy taken before the last key is the reference for every observable field after the
    // failure.
    const CalculatorEngine before = calc;
    try {
      Press(calc, {c.last});
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const EMathError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_EQ(calc.Display(), before.Display()) << c.message;
    EXPECT_EQ(calc.FirstOperand(), before.FirstOperand()) << c.message;
    EXPECT_EQ(calc.SecondOperand(), before.SecondOperand()) << c.message;
    EXPECT_EQ(calc.Operator(), before.Operator()) << c.message;
    EXPECT_EQ(calc.NewEntry(), before.NewEntry()) << c.message;
  }
}

TEST(Calculator, ItsSeparatorNeverChangesTheProcesssSettings) {
  // Captured first so both later checks compare with the value before the engine ran.
  const char processSeparator = delphi::FormatSettings().DecimalSeparator;
  CalculatorEngine calc(',');
  Press(calc, {"1", ".", "5", "+", "1", "="});
  EXPECT_EQ(calc.Display(), "2,5");
  EXPECT_EQ(delphi::FormatSettings().DecimalSeparator, processSeparator);
  // The text "1x" can't be read as a number, so the next operator throws; the settings are checked
  // again after that failing path.
  calc.SetDisplay("1x");
  EXPECT_THROW(calc.Operator("+"), delphi::EConvertError);
  EXPECT_EQ(delphi::FormatSettings().DecimalSeparator, processSeparator);
}

}  // namespace
}  // namespace vcl
