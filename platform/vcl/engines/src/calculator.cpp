/*
 * Runs the calculator's keys on strings, with no widget. Digit, Sign, Comma and Back edit the
 * display text. Operator and Equals move that text into first_ or second_, and Calculate combines
 * the two operands with operator_, writing the result into first_ and the display. Operator and
 * Equals run through AllOrNothing, so a thrown math or conversion error leaves the whole engine as
 * it was. newEntry_, set after each operation, makes the next digit or separator start a fresh
 * display.
 */
#include "vcl/engines/calculator.h"

#include <cctype>
#include <cmath>

#include "delphi/conversions.h"
#include "delphi/format.h"

namespace vcl {

void CalculatorEngine::Clear() {
  display_ = "0";
  first_.clear();
  operator_.clear();
  second_.clear();
  newEntry_ = true;
}

void CalculatorEngine::Back() {
  // "0" has nothing to delete, and removing the last character shows "0" again.
  if (display_ == "0") return;
  if (!display_.empty()) display_.pop_back();
  if (display_.empty()) display_ = "0";
}

void CalculatorEngine::Digit(char digit) {
  if (display_ == "0" || newEntry_) {
    display_.clear();
    // With all three parts set (after "="), a digit starts a new calculation. After an operator
    // second_ is empty, so first_ and operator_ are kept for the next operand.
    if (newEntry_ && !first_.empty() && !operator_.empty() && !second_.empty()) {
      first_.clear();
      operator_.clear();
      second_.clear();
    }
  }
  display_ += digit;
  newEntry_ = false;
}

void CalculatorEngine::Sign() {
  // Zero and an empty display take no sign.
  if (display_.empty() || display_ == "0") return;
  if (display_[0] == '-')
    display_.erase(0, 1);
  else
    display_.insert(0, 1, '-');
}

void CalculatorEngine::Comma() {
  if (newEntry_) {
    // A lone separator counts as 0 until digits follow it (see ToNumber).
    display_ = std::string(1, separator_);
    newEntry_ = false;
  } else if (display_.find(separator_) == std::string::npos) {
    display_ += separator_;
  }
}

// A step that fails leaves every operand and the display as they were.
template <class F>
void CalculatorEngine::AllOrNothing(F step) {
  // A copy of the whole engine, restored before the error goes on to the caller.
  const CalculatorEngine before = *this;
  try {
    step();
  } catch (...) {
    *this = before;
    throw;
  }
}

void CalculatorEngine::Operator(const std::string& op) {
  AllOrNothing([&] { ApplyOperator(op); });
}

void CalculatorEngine::ApplyOperator(const std::string& op) {
  if (!operator_.empty()) {
    // Chaining: with "2 + 3" pending, pressing "*" sets second_ to "3" and calculates, giving
    // first_ "5", then makes "*" the pending operator.
    if (!first_.empty()) {
      second_ = display_;
      Calculate();
    } else {
      first_ = display_;
    }
  } else if (first_.empty()) {
    first_ = display_;
  }
  operator_ = op;
  // These act at once on the first operand. For example, display "50" then "%" gives 0.5.
  if (op == "%" || op == "1/x") Calculate();
  second_.clear();
  newEntry_ = true;
}

void CalculatorEngine::Equals() {
  AllOrNothing([&] { ApplyEquals(); });
}

void CalculatorEngine::ApplyEquals() {
  // After a result, second_ is still set, so pressing "=" again repeats the last step: "2 + 3 ="
  // gives 5, and "=" again gives 8.
  if (first_.empty()) {
    first_ = display_;
  } else if (second_.empty()) {
    second_ = display_;
  }
  // With nothing else to go on, the first operand is its own second. With no operator, Calculate
  // then changes nothing.
  if (second_.empty()) second_ = first_;
  Calculate();
}

double CalculatorEngine::ToNumber(const std::string& text) const {
  // A lone separator or sign is an entry just begun: 0.
  bool onlyMarks = true;
  for (char c : text)
    if (c != separator_ && c != '-' && c != '+' && c != ' ') onlyMarks = false;
  if (onlyMarks) return 0;
  delphi::TFormatSettings settings = delphi::FormatSettings();  // a local copy: the process's stays as it is
  settings.DecimalSeparator = separator_;
  double value = 0;
  if (!delphi::TryStrToFloat(text, value, settings))
    throw delphi::EConvertError(delphi::Format("'%s' is not a valid floating point value", text));
  return value;
}

void CalculatorEngine::Calculate() {
  const double a = ToNumber(first_), b = ToNumber(second_);
  std::string op = operator_;
  // Lower-cased, so a "1/X" caption matches too.
  for (char& c : op) c = char(std::tolower(static_cast<unsigned char>(c)));
  double result;
  if (op == "+") result = a + b;
  else if (op == "-") result = a - b;
  else if (op == "*") result = a * b;
  else if (op == "/") {
    if (b == 0) throw EZeroDivide("Cannot divide by zero");
    result = a / b;
  } else if (op == "^") result = std::pow(a, b);
  else if (op == "%") result = a / 100;
  else if (op == "1/x") {
    if (a == 0) throw EZeroDivide("Cannot divide by zero");
    result = 1 / a;
  } else {
    // Without a known operator nothing changes, and newEntry_ stays as it was.
    return;
  }
  // For example, pow(-8, 0.5) gives NaN, and a product beyond the double range gives infinity.
  if (std::isnan(result)) throw EInvalidOp("Invalid floating point operation");
  if (std::isinf(result)) throw EOverflow("Floating point overflow");
  delphi::TFormatSettings settings = delphi::FormatSettings();
  settings.DecimalSeparator = separator_;
  first_ = delphi::FloatToStr(result, settings);
  display_ = first_;
  newEntry_ = true;
}

}  // namespace vcl
