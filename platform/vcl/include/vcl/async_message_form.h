// The asynchronous message box of both framework generations: a short text
// shown without waiting while the program works on; the other windows take no
// input until Close.
#pragma once
#include <memory>
#include <string>

#include "vcl/form.h"
#include "vcl/task_windows.h"

class QLabel;

namespace vcl {

// What the generations' designs differ in.
struct TAsyncMessageSettings {
  const char* label = "lblMessage";
  bool boldLoweredPanel = false;  // framework-6: bold text on a lowered panel
};

class TAsyncMessageForm : public TForm {
 public:
  explicit TAsyncMessageForm(const TAsyncMessageSettings& settings = {});
  std::string Text() const;
  void SetText(const std::string& text);

 private:
  QLabel* label_;
};

class TAsyncMessageBox {
 public:
  explicit TAsyncMessageBox(const std::string& caption, const TAsyncMessageSettings& settings = {});
  // On a form that someone else frees (after this box).
  explicit TAsyncMessageBox(TAsyncMessageForm& form);
  ~TAsyncMessageBox();
  // The first Show (after construction or Close) shuts the other windows out;
  // later ones only replace the text.
  void Show(const std::string& text);
  void Close();
  TAsyncMessageForm& Form() { return form_; }
  const TTaskWindows& TaskWindows() const { return taskWindows_; }

 private:
  std::unique_ptr<TAsyncMessageForm> owned_;
  TAsyncMessageForm& form_;
  TTaskWindows taskWindows_;
};

}  // namespace vcl
