/*
 * Builds the messages of several framework exceptions from class names, operation names and
 * formatted resources.
 */
#include "framework6/rtl/exceptions.h"

#include "delphi/format.h"
#include "framework6/rtl/resources.h"

namespace fw6 {

namespace {
// A null object is named "nil", so a message such as "CUnsupportedOperationException:
// nil.SetBounds()" can still be built.
std::string ClassNameOf(const TObject* object) { return object ? object->ClassName() : "nil"; }
}  // namespace

CUnsupportedOperationException::CUnsupportedOperationException(const TObject* object, const std::string& operation)
    : CRuntimeException("CUnsupportedOperationException: " + ClassNameOf(object) + "." + operation) {}

CInterfaceNotSupportedException::CInterfaceNotSupportedException(const TObject* manager, const std::string& identifier)
    : CException("CInterfaceNotSupportedException: " + ClassNameOf(manager) + "." + identifier) {}

CCreateObjectException::CCreateObjectException(const std::string& className)
    : CRuntimeException("CCreateObjectException: " + className) {}

CIndexOutOfBoundsException::CIndexOutOfBoundsException(int index, int low, int high)
    : CRuntimeException(delphi::Format(res::SIndexOutOfBounds, index, low, high)) {}

// Gives the class name, a colon and the message, as used for event log entries and execute output.
std::string ExceptionText(const Exception& e) { return std::string(e.ClassName()) + ": " + e.Message(); }

}  // namespace fw6
