#include "platform/ipc/com_obj.h"

namespace delphi {
namespace {

std::string SysErrorMessage(win::HRESULT result) {
  std::string text = win::ErrorText(static_cast<win::DWORD>(result));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text.empty() ? "Unspecified error" : text;
}

win::VARIANT Invoke(win::IDispatch* object, const std::string& member, win::WORD flags,
                    const std::vector<win::VARIANT>& arguments) {
  // A null object raises EOleSysError for E_POINTER before anything is called.
  if (object == nullptr) OleCheck(win::E_POINTER);
  win::VARIANT result;
  win::EXCEPINFO exception;
  const win::HRESULT hr = object->Invoke(member, flags, arguments, &result, &exception);
  // The server's exception keeps its own description and source. Other failures go through
  // OleCheck and take the system's text.
  if (hr == win::DISP_E_EXCEPTION)
    throw EOleException(exception.bstrDescription, hr, exception.bstrSource);
  OleCheck(hr);
  return result;
}

}  // namespace

void OleCheck(win::HRESULT result) {
  if (win::FAILED(result)) throw EOleSysError(SysErrorMessage(result), result);
}

win::VARIANT TDispatchPtr::Call(const std::string& member, const std::vector<win::VARIANT>& arguments) const {
  return Invoke(p_, member, win::DISPATCH_METHOD, arguments);
}

win::VARIANT TDispatchPtr::Get(const std::string& property) const {
  return Invoke(p_, property, win::DISPATCH_PROPERTYGET, {});
}

TDispatchPtr CreateOleObject(const std::string& progId) {
  win::CLSID clsid{};
  OleCheck(win::CLSIDFromProgID(progId.c_str(), &clsid));
  void* object = nullptr;
  OleCheck(win::CoCreateInstance(clsid, nullptr, win::CLSCTX_LOCAL_SERVER, win::IID_IDispatch, &object));
  // The returned pointer adopts the single reference CoCreateInstance hands out.
  return TDispatchPtr(static_cast<win::IDispatch*>(object));
}

bool VariantToBool(const win::VARIANT& value) {
  if (const bool* b = std::get_if<bool>(&value)) return *b;
  if (const win::LONG* i = std::get_if<win::LONG>(&value)) return *i != 0;
  // Always throws, so the `return` is never reached.
  OleCheck(win::DISP_E_TYPEMISMATCH);
  return false;
}

std::string VariantToString(const win::VARIANT& value) {
  if (const std::string* s = std::get_if<std::string>(&value)) return *s;
  if (const win::LONG* i = std::get_if<win::LONG>(&value)) return std::to_string(*i);
  if (const bool* b = std::get_if<bool>(&value)) return *b ? "True" : "False";
  return {};  // an empty variant reads as an empty text
}

}  // namespace delphi
