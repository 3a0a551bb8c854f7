// A memo's Lines: the run time's string list over the text of a Qt text
// edit, so that callers read and change the shown lines as TStrings.
#pragma once
#include <string>

#include "delphi/platform_strings.h"

class QPlainTextEdit;

namespace vcl {

class TMemoLines : public delphi::TStrings {
  DELPHI_CLASS(TMemoLines, delphi::TStrings)

 public:
  explicit TMemoLines(QPlainTextEdit& memo);
  // An empty memo has no lines (or the one empty line put there); otherwise
  // every line break starts one.
  int Count() const override;
  std::string Get(int index) const override;
  void Put(int index, const std::string& s) override;
  void Insert(int index, const std::string& s) override;
  int Add(const std::string& s) override;
  void Delete(int index) override;
  void Clear() override;
  std::string GetTextStr() const override;
  void SetTextStr(const std::string& text) override;

 private:
  std::vector<std::string> Lines() const;
  void SetLines(const std::vector<std::string>& lines);
  void CheckIndex(int index, bool allowEnd) const;
  QPlainTextEdit& memo_;
  bool oneEmptyLine_ = false;  // the memo is empty but holds one empty line
};

}  // namespace vcl
