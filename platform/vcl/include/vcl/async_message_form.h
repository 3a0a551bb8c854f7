// The asynchronous message box of both framework generations: a short text
// shown without waiting while the program works on; the other windows take no
// input until Close.
#pragma once
#include <string>

#include "vcl/form.h"
#include "vcl/task_windows.h"

class QLabel;

namespace vcl {

class TAsyncMessageForm : public TForm {
 public:
  TAsyncMessageForm();
  std::string Text() const;
  void SetText(const std::string& text);

 private:
  QLabel* label_;
};

class TAsyncMessageBox {
 public:
  explicit TAsyncMessageBox(const std::string& caption);
  ~TAsyncMessageBox();
  // The first Show (after construction or Close) shuts the other windows out;
  // later ones only replace the text.
  void Show(const std::string& text);
  void Close();
  TAsyncMessageForm& Form() { return form_; }
  const TTaskWindows& TaskWindows() const { return taskWindows_; }

 private:
  TAsyncMessageForm form_;
  TTaskWindows taskWindows_;
};

}  // namespace vcl
