// The platform's exception classes that the framework builds on: the root
// Exception with its message and class name, and the few kinds the run time
// raises itself (silent abort, assertion failure, input/output, conversion,
// list and stream errors).
#pragma once
#include <exception>
#include <string>

namespace delphi {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const { return message_; }
  virtual const char* ClassName() const { return "Exception"; }

 private:
  std::string message_;
};

// Declares an exception class; with a default message when the class gives one.
#define DELPHI_EXCEPTION(Name, Parent)                                 \
  class Name : public Parent {                                      \
   public:                                                          \
    using Parent::Parent;                                           \
    const char* ClassName() const override { return #Name; }        \
  };

DELPHI_EXCEPTION(EAbort, Exception)            // the silent abort
DELPHI_EXCEPTION(EAssertionFailed, Exception)
DELPHI_EXCEPTION(EInOutError, Exception)
DELPHI_EXCEPTION(EConvertError, Exception)
DELPHI_EXCEPTION(EListError, Exception)
DELPHI_EXCEPTION(EStreamError, Exception)
DELPHI_EXCEPTION(EFOpenError, EStreamError)
DELPHI_EXCEPTION(EFCreateError, EStreamError)
DELPHI_EXCEPTION(EReadError, EStreamError)
DELPHI_EXCEPTION(EWriteError, EStreamError)

// Raises the silent abort.
[[noreturn]] void Abort();
// Raises EAssertionFailed with the text and, when given, the source unit.
[[noreturn]] void AssertionFailed(const std::string& text, const char* unit = nullptr);

}  // namespace delphi
