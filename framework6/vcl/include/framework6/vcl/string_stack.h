// A bounded stack of texts (unit KuStrClasses): pushing onto a full stack
// drops the oldest item.
#pragma once
#include <string>

#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/object.h"

namespace fw6 {

// Raised without a text (so its message is its class name, as every
// framework exception's).
class CStringStackEmptyException : public CRuntimeException {
 public:
  CStringStackEmptyException() : CRuntimeException("CStringStackEmptyException") {}
  const char* ClassName() const override { return "CStringStackEmptyException"; }
};

class CStringStack : public CObject {
  DELPHI_CLASS(CStringStack, CObject)

 public:
  explicit CStringStack(int maxSize) : maxSize_(maxSize) {}
  // A maximum size below 1 fails the assertion "Invalid stack size.".
  void Push(const std::string& text);
  // CStringStackEmptyException on an empty stack.
  void Pop(std::string& text);
  // The list's index error on an empty stack.
  void Peek(std::string& text) const;
  int Count() const { return top_ + 1; }

 private:
  int maxSize_;
  TOwned<TStringList> items_{New<TStringList>()};  // bottom first
  int top_ = -1;
};

}  // namespace fw6
