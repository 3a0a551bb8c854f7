// The framework's exception tree. Each class carries only its message; an
// empty message becomes the class name.
#pragma once
#include <string>

#include "delphi/platform_exceptions.h"
#include "framework7/rtl/platform_rtl.h"

namespace fw7 {

// Each expansion defines a class named Name under Parent, whose message defaults to the class's
// own name: CIOException() carries "CIOException", while CIOException("bad header") keeps its
// text. ClassName returns that same stringified name, so the two agree unless a message is given.
#define FW7_FRAMEWORK_EXCEPTION(Name, Parent)                                           \
  class Name : public Parent {                                                          \
   public:                                                                              \
    explicit Name(const std::string& message = {})                                      \
        : Parent(message.empty() ? std::string(#Name) : message) {}                     \
    const char* ClassName() const override { return #Name; }                            \
  };

// CException derives from the platform's Exception and roots the tree. Every Parent must be
// defined on an earlier line, so the order of these expansions matters.
FW7_FRAMEWORK_EXCEPTION(CException, Exception)
FW7_FRAMEWORK_EXCEPTION(CSystemException, CException)
FW7_FRAMEWORK_EXCEPTION(CNotImplementedException, CSystemException)
FW7_FRAMEWORK_EXCEPTION(CConvertException, CSystemException)
FW7_FRAMEWORK_EXCEPTION(CInterfaceNotFoundException, CSystemException)
FW7_FRAMEWORK_EXCEPTION(CNoSuchElementException, CSystemException)
FW7_FRAMEWORK_EXCEPTION(CExecuteException, CSystemException)
FW7_FRAMEWORK_EXCEPTION(CIOException, CSystemException)
FW7_FRAMEWORK_EXCEPTION(CInputException, CSystemException)
FW7_FRAMEWORK_EXCEPTION(CBase64Exception, CSystemException)
FW7_FRAMEWORK_EXCEPTION(CBufferException, CSystemException)
FW7_FRAMEWORK_EXCEPTION(CCryptoException, CSystemException)

#undef FW7_FRAMEWORK_EXCEPTION

}  // namespace fw7
