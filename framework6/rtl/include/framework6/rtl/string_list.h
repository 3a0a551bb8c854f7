// The framework's string list: items may hold line breaks, stored escaped
// (each CR LF or CR as the escape text) so that the list's text keeps one
// item per line. Registers with the debug tracker.
#pragma once
#include <string>

#include "framework6/rtl/platform.h"

namespace fw6 {

class CStringList : public TStringList {
  DELPHI_CLASS(CStringList, TStringList)

 public:
  std::string LineBreakEscape;  // empty: no escaping

  void AfterConstruction() override;
  void BeforeDestruction() override;

  // Also takes the escape text from another CStringList; items are copied as stored.
  void Assign(const TPersistent* source) override;
  int Add(const std::string& s) override;
  void Insert(int index, const std::string& s) override;
  void Put(int index, const std::string& s) override;
  // The item with its escape texts turned back into CR LF.
  std::string Get(int index) const override;
  // The stored (escaped) items, one per line.
  std::string GetTextStr() const override;
  // With "=" in the text: a line without "=" continues the item before it.
  void SetTextStr(const std::string& text) override;

 private:
  bool Escaping() const { return !LineBreakEscape.empty() && !raw_; }
  std::string Escape(const std::string& s) const;

  mutable bool raw_ = false;
};

}  // namespace fw6
