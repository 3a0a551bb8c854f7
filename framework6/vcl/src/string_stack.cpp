/*
 * Bounded stack of strings kept on a string list: top_ is the index of the top item, -1 when
 * empty, and a push onto a full stack drops the oldest item.
 */
#include "framework6/vcl/string_stack.h"

#include "delphi/platform_exceptions.h"

namespace fw6 {

void CStringStack::Push(const std::string& text) {
  if (maxSize_ < 1) delphi::AssertionFailed("Invalid stack size.");
  if (top_ + 1 == maxSize_) {
    items_->Delete(0);
    --top_;
  }
  items_->Add(text);
  ++top_;
}

void CStringStack::Pop(std::string& text) {
  if (top_ < 0) throw CStringStackEmptyException();
  text = items_->Get(top_);
  items_->Delete(top_);
  --top_;
}

void CStringStack::Peek(std::string& text) const { text = items_->Get(top_); }

}  // namespace fw6
