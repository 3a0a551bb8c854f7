// The framework's exception tree. A message left empty becomes the class
// name; the classes with their own constructors build their messages from
// the objects involved.
#pragma once
#include <string>

#include "framework6/rtl/platform.h"

namespace fw6 {

#define FW6_EXCEPTION(Name, Parent)                                                 \
  class Name : public Parent {                                                      \
   public:                                                                          \
    explicit Name(const std::string& message = {})                                  \
        : Parent(message.empty() ? std::string(#Name) : message) {}                 \
    const char* ClassName() const override { return #Name; }                        \
  };

FW6_EXCEPTION(CException, Exception)
FW6_EXCEPTION(CSystemException, CException)
FW6_EXCEPTION(CRuntimeException, CException)
FW6_EXCEPTION(CNullPointerException, CRuntimeException)
FW6_EXCEPTION(CConvertException, CRuntimeException)
FW6_EXCEPTION(CSingletonException, CRuntimeException)
FW6_EXCEPTION(CNoSuchElementException, CRuntimeException)
FW6_EXCEPTION(CReadOnlyException, CRuntimeException)
FW6_EXCEPTION(CIOException, CException)
FW6_EXCEPTION(CStackEmptyException, CSystemException)
FW6_EXCEPTION(CSerializeException, CRuntimeException)
FW6_EXCEPTION(CExecuteException, CRuntimeException)
FW6_EXCEPTION(CInputException, CRuntimeException)
FW6_EXCEPTION(CCryptoException, CRuntimeException)

#undef FW6_EXCEPTION

// "CUnsupportedOperationException: <object's class>.<operation>"
class CUnsupportedOperationException : public CRuntimeException {
 public:
  CUnsupportedOperationException(const TObject* object, const std::string& operation);
  const char* ClassName() const override { return "CUnsupportedOperationException"; }
};

// "CInterfaceNotSupportedException: <manager's class>.<identifier text>"
class CInterfaceNotSupportedException : public CException {
 public:
  CInterfaceNotSupportedException(const TObject* manager, const std::string& identifier);
  const char* ClassName() const override { return "CInterfaceNotSupportedException"; }
};

// "CCreateObjectException: <class name>"
class CCreateObjectException : public CRuntimeException {
 public:
  explicit CCreateObjectException(const std::string& className);
  const char* ClassName() const override { return "CCreateObjectException"; }
};

// "Index %d is out of bounds [%d..%d]"
class CIndexOutOfBoundsException : public CRuntimeException {
 public:
  CIndexOutOfBoundsException(int index, int low, int high);
  const char* ClassName() const override { return "CIndexOutOfBoundsException"; }
};

// An exception's text for logs: class name, ": " and message.
std::string ExceptionText(const Exception& e);

}  // namespace fw6
