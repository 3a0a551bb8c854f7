// The tokenizer (unit KuStrings): splits a text at delimiter characters; a
// run of one delimiter (or of line-break characters) counts once.
#pragma once
#include <string>
#include <vector>

#include "framework6/rtl/strings.h"

namespace fw6 {

class IEnumeration : public virtual IInterface {
 public:
  static constexpr TGUID IID = GuidOf("{112E082E-6EAF-43D9-9542-EFD42970A679}");
  virtual void Reset() = 0;
  virtual bool MoveNext() = 0;
  virtual CString* Current() = 0;

 protected:
  ~IEnumeration() = default;
};

class CStringTokenizer : public CObject, public virtual IEnumeration {
  DELPHI_CLASS(CStringTokenizer, CObject)

 public:
  CStringTokenizer(const std::string& text, bool keepDelimiters, const std::string& delimiters);
  ~CStringTokenizer() override;

  bool HasMoreTokens() const { return position_ + 1 < int(tokens_.size()); }
  // Raises CNoSuchElementException past the last token.
  std::string NextToken();
  int CountTokens() const { return int(tokens_.size()); }

  void* FindInterface(const TGUID& iid) override;
  void Reset() override;
  bool MoveNext() override;
  CString* Current() override { return current_; }

 private:
  std::vector<std::string> tokens_;  // line breaks stored as "\n;"
  int position_ = -1;
  CString* current_;
};

}  // namespace fw6
