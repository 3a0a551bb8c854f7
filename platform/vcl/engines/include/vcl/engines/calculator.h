// The four-function calculator behind the calculator form: display text,
// operands, pending operator and the new-entry rule, without any widget.
#pragma once
#include <string>

#include "delphi/format_settings.h"
#include "delphi/platform_exceptions.h"

namespace vcl {

using delphi::Exception;
DELPHI_EXCEPTION(EMathError, Exception)
DELPHI_EXCEPTION(EZeroDivide, EMathError)   // "Cannot divide by zero"
DELPHI_EXCEPTION(EOverflow, EMathError)     // "Floating point overflow"
DELPHI_EXCEPTION(EInvalidOp, EMathError)    // "Invalid floating point operation"

class CalculatorEngine {
 public:
  explicit CalculatorEngine(char decimalSeparator = delphi::FormatSettings().DecimalSeparator)
      : separator_(decimalSeparator) {}

  // The text shown; the form mirrors it into its display control.
  const std::string& Display() const { return display_; }
  void SetDisplay(std::string text) { display_ = std::move(text); }
  char Separator() const { return separator_; }
  const std::string& FirstOperand() const { return first_; }
  const std::string& Operator() const { return operator_; }
  const std::string& SecondOperand() const { return second_; }
  bool NewEntry() const { return newEntry_; }

  void Clear();
  void Back();
  void Digit(char digit);
  void Sign();
  void Comma();
  // "+", "-", "*", "/", "^", "%" or "1/x" (the button's caption).
  void Operator(const std::string& op);
  void Equals();

 private:
  template <class F>
  void AllOrNothing(F step);
  void ApplyOperator(const std::string& op);
  void ApplyEquals();
  // Runs the pending operation; an error raises before anything changes.
  void Calculate();
  double ToNumber(const std::string& text) const;

  char separator_;
  std::string display_ = "0";
  std::string first_, operator_, second_;
  bool newEntry_ = true;
};

}  // namespace vcl
