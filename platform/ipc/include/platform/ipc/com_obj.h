// Delphi's ComObj over the COM stand-in: OLE errors as exceptions, objects
// made from a ProgID, and late-bound calls by member name.
#pragma once
#include <string>
#include <vector>

#include "delphi/platform_exceptions.h"
#include "platform/ipc/com.h"

namespace delphi {

// A failed COM result; the message is the system's text for it.
class EOleSysError : public Exception {
 public:
  EOleSysError(const std::string& message, win::HRESULT errorCode) : Exception(message), ErrorCode(errorCode) {}
  const char* ClassName() const override { return "EOleSysError"; }
  win::HRESULT ErrorCode;
};

// An exception the server raised (DISP_E_EXCEPTION); the message is its description.
class EOleException : public EOleSysError {
 public:
  EOleException(const std::string& message, win::HRESULT errorCode, std::string source)
      : EOleSysError(message, errorCode), Source(std::move(source)) {}
  const char* ClassName() const override { return "EOleException"; }
  std::string Source;
};

// Raises EOleSysError for a failed result.
void OleCheck(win::HRESULT result);

// An interface reference that releases what it holds.
class TDispatchPtr {
 public:
  TDispatchPtr() = default;
  explicit TDispatchPtr(win::IDispatch* adopted) : p_(adopted) {}
  TDispatchPtr(const TDispatchPtr&) = delete;
  TDispatchPtr& operator=(const TDispatchPtr&) = delete;
  TDispatchPtr(TDispatchPtr&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
  ~TDispatchPtr() {
    if (p_ != nullptr) p_->Release();
  }
  win::IDispatch* Get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // Late binding: a method call and a property read; EOleException or
  // EOleSysError when they fail.
  win::VARIANT Call(const std::string& member, const std::vector<win::VARIANT>& arguments) const;
  win::VARIANT Get(const std::string& property) const;

 private:
  win::IDispatch* p_ = nullptr;
};

// The local server's object of a ProgID (CreateOleObject).
TDispatchPtr CreateOleObject(const std::string& progId);

// The value as a Boolean or a text, as a variant conversion would give it;
// EOleSysError (type mismatch) otherwise.
bool VariantToBool(const win::VARIANT& value);
std::string VariantToString(const win::VARIANT& value);

}  // namespace delphi
