// A VCL form on a parentless QDialog, created and freed by the framework
// (never WA_DeleteOnClose or deleteLater). ShowModal runs the form's own
// modal loop: a non-zero modal result closes the form once control is back in
// that loop; closing the window runs the close handler (a dialog's Cancel).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <QDialog>

#include "delphi/form_host.h"
#include "vcl/controls.h"
#include "vcl/messages.h"

class QTimer;

namespace vcl {

inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };

class TForm : public TControlOf<QDialog>, public virtual delphi::IFormHost {
 public:
  // className: the form's class name, by which the UI script finds it.
  explicit TForm(const std::string& className, const std::string& caption = {});
  ~TForm() override;

  std::string Caption() const override;
  void SetCaption(const std::string& caption) override;
  std::string ClassName() const override { return className_; }
  void SetKeyPreview(bool on) override { keyPreview_ = on; }
  bool KeyPreview() const { return keyPreview_; }
  std::vector<delphi::IButtonHost*> Buttons() const override;
  std::vector<delphi::IActionHost*> Actions() const override;

  std::function<void()> ShowHandler() const override { return onShow_; }
  void SetShowHandler(std::function<void()> handler) override { onShow_ = std::move(handler); }
  std::function<void()> HideHandler() const override { return onHide_; }
  void SetHideHandler(std::function<void()> handler) override { onHide_ = std::move(handler); }
  std::function<void(int key)> KeyDownHandler() const override { return onKeyDown_; }
  void SetKeyDownHandler(std::function<void(int key)> handler) override { onKeyDown_ = std::move(handler); }
  // Unattended, a form for which this answers true is not answered: it ends
  // itself (a progress form that runs its work when shown and then closes).
  void SetEndsItself(std::function<bool()> endsItself) { endsItself_ = std::move(endsItself); }
  // What closing the window does; without one a modal form ends with Cancel.
  void SetCloseHandler(std::function<void()> handler) { onClose_ = std::move(handler); }

  int ModalResult() const override { return modalResult_; }
  void SetModalResult(int result) override { modalResult_ = result; }
  bool IsModal() const override { return inModalLoop_; }
  bool InShowingPhase() const override { return showing_; }
  int ShowModal() override;
  void CenterOnOwner() override;
  void ProcessMessages() override;
  void StartTimer(int milliseconds, std::function<void()> tick) override;
  void StopTimer() override;
  // Runs the running timer's tick now, as its interval would (tests drive it).
  bool FireTimer();
  bool TimerActive() const;

  TWindowState WindowState() const;
  void SetWindowState(TWindowState state);

  // Window messages. A form of a running application is a top-level window
  // that other processes find by its class name (FindWindow) and send
  // numeric messages to; they arrive here on the GUI thread.
  HWND Handle() const { return handle_; }
  LRESULT Perform(UINT message, WPARAM wParam, LPARAM lParam);
  // Sees each message first; true when it handled it (its Result is the answer).
  void SetMessageHandler(std::function<bool(TMessage&)> handler) { onMessage_ = std::move(handler); }
  // Every form that exists, oldest first; whether one still exists.
  static std::vector<TForm*> AllForms();
  static bool Alive(const TForm* form);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void reject() override {}  // Escape is the key-down handler's or the Cancel button's
  // WM_CLOSE closes the form; WM_QUERYENDSESSION agrees.
  virtual void WndProc(TMessage& message);

 private:
  void RunTick();
  void AnswerUnattended();
  int DefaultAnswer() const;

  std::string className_;
  bool keyPreview_ = false;
  int modalResult_ = mrNone;
  bool inModalLoop_ = false;
  bool showing_ = false;
  bool inTick_ = false;
  const QEvent* lastKey_ = nullptr;
  QTimer* timer_ = nullptr;
  std::function<void()> tick_;
  std::function<void()> onShow_, onHide_, onClose_;
  std::function<bool()> endsItself_;
  std::function<void(int)> onKeyDown_;
  std::function<bool(TMessage&)> onMessage_;
  HWND handle_ = nullptr;
};

// The Windows virtual-key code of a Qt key (0 when it has none).
int VirtualKeyOf(int qtKey);

}  // namespace vcl
