// Splits a text at delimiter characters into tokens, once, after construction.
#pragma once
#include <string>

#include "delphi/platform_strings.h"
#include "framework7/rtl/platform_rtl.h"
#include "framework7/rtl/strings.h"

namespace fw7 {

class CStringTokenizer : public CInterfacedObject, public virtual IIterator {
  FW7_CLASS(CStringTokenizer, CInterfacedObject)

 public:
  CStringTokenizer(std::string text, std::string delimiters, bool returnDelimiters = false);
  ~CStringTokenizer() override;

  void AfterConstruction() override;
  void* FindInterface(const TGUID& iid) override;

  bool HasMoreTokens() const;
  // The next token with its line breaks restored; past the end raises
  // CNoSuchElementException "Element not found.".
  std::string NextToken();
  int CountTokens() const { return tokens_.Count(); }

  void Reset() override;
  bool MoveNext() override;
  TObject* Current() override { return current_; }

 private:
  void Tokenize();

  std::string text_;
  std::string delimiters_;
  bool returnDelimiters_;
  TStringList tokens_;
  int index_ = -1;
  CString* current_;
};

}  // namespace fw7
