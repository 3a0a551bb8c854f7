// The platform's exception classes that the framework builds on: the root
// Exception with its message and class name, and the few kinds the run time
// raises itself (silent abort, assertion failure, input/output, conversion,
// list and stream errors).
#pragma once
#include <exception>
#include <string>

namespace fw7 {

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
#define FW7_EXCEPTION(Name, Parent)                                 \
  class Name : public Parent {                                      \
   public:                                                          \
    using Parent::Parent;                                           \
    const char* ClassName() const override { return #Name; }        \
  };

FW7_EXCEPTION(EAbort, Exception)            // the silent abort
FW7_EXCEPTION(EAssertionFailed, Exception)
FW7_EXCEPTION(EInOutError, Exception)
FW7_EXCEPTION(EConvertError, Exception)
FW7_EXCEPTION(EListError, Exception)
FW7_EXCEPTION(EStreamError, Exception)
FW7_EXCEPTION(EFOpenError, EStreamError)
FW7_EXCEPTION(EFCreateError, EStreamError)
FW7_EXCEPTION(EReadError, EStreamError)
FW7_EXCEPTION(EWriteError, EStreamError)

// Raises the silent abort.
[[noreturn]] void Abort();
// Raises EAssertionFailed with the text and, when given, the source unit.
[[noreturn]] void AssertionFailed(const std::string& text, const char* unit = nullptr);

}  // namespace fw7
