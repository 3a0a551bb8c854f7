#include "vcl/form.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>
#include <QScreen>
#include <QTimer>

#include "vcl/application.h"
#include "vcl/guard.h"
#include "vcl/message_box.h"
#include "vcl/owner_window.h"
#include "vcl/text.h"

namespace vcl {

namespace {
// Our control classes carry no Q_OBJECT of their own, so findChildren<TButton*>
// would match every QPushButton (a file dialog's, a button box's) and hand it
// out as ours; the C++ type decides instead.
template <class T, class QtBase>
std::vector<T*> ChildrenOf(const QObject* parent) {
  std::vector<T*> result;
  for (QtBase* child : parent->findChildren<QtBase*>())
    if (T* t = dynamic_cast<T*>(child)) result.push_back(t);
  return result;
}
std::vector<TForm*>& Forms() {
  static std::vector<TForm*> forms;
  return forms;
}
}  // namespace

int VirtualKeyOf(int key) {
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return key;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
  static const struct {
    int qt, vk;
  } keys[] = {{Qt::Key_Escape, 0x1B}, {Qt::Key_Return, 0x0D}, {Qt::Key_Enter, 0x0D},  {Qt::Key_Tab, 0x09},
              {Qt::Key_Backspace, 0x08}, {Qt::Key_Space, 0x20}, {Qt::Key_Delete, 0x2E}, {Qt::Key_Insert, 0x2D},
              {Qt::Key_Left, 0x25},   {Qt::Key_Up, 0x26},     {Qt::Key_Right, 0x27},  {Qt::Key_Down, 0x28},
              {Qt::Key_Home, 0x24},   {Qt::Key_End, 0x23},    {Qt::Key_PageUp, 0x21}, {Qt::Key_PageDown, 0x22}};
  for (const auto& k : keys)
    if (k.qt == key) return k.vk;
  return 0;
}

TForm::TForm(const std::string& className, const std::string& caption)
    : TControlOf<QDialog>(nullptr), className_(className) {
  setObjectName(ToQt(className));
  setWindowTitle(ToQt(caption));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  qApp->installEventFilter(this);
  Forms().push_back(this);
  // Only a running application answers other processes (on its GUI thread).
  if (TApplication::Instance()) {
    handle_ = win::RegisterTopLevelWindow(className, caption, [form = QPointer<TForm>(this)](HWND, UINT m, WPARAM w,
                                                                                              LPARAM l) -> LRESULT {
      // A message sent from another thread waits for the GUI thread, as on Windows.
      LRESULT result = 0;
      if (QThread::currentThread() == qApp->thread())
        result = form ? form->Perform(m, w, l) : 0;
      else
        QMetaObject::invokeMethod(
            qApp, [&] { result = form ? form->Perform(m, w, l) : 0; }, Qt::BlockingQueuedConnection);
      return result;
    });
  }
}

TForm::~TForm() {
  if (handle_) win::DestroyWindow(handle_);
  std::erase(Forms(), this);
  qApp->removeEventFilter(this);
}

std::vector<TForm*> TForm::AllForms() { return Forms(); }

bool TForm::Alive(const TForm* form) { return std::find(Forms().begin(), Forms().end(), form) != Forms().end(); }

LRESULT TForm::Perform(UINT message, WPARAM wParam, LPARAM lParam) {
  TMessage m{message, wParam, lParam, 0};
  Guard([&] {
    if (!onMessage_ || !onMessage_(m)) WndProc(m);
  });
  return m.Result;
}

void TForm::WndProc(TMessage& message) {
  switch (message.Msg) {
    case win::WM_CLOSE:
      close();
      break;
    case win::WM_QUERYENDSESSION:
      message.Result = 1;
      break;
    default:
      break;
  }
}

void TForm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::WindowTitleChange && handle_) win::SetWindowTextA(handle_, Caption().c_str());
}

std::string TForm::Caption() const { return FromQt(windowTitle()); }

void TForm::SetCaption(const std::string& caption) { setWindowTitle(ToQt(caption)); }

std::vector<delphi::IButtonHost*> TForm::Buttons() const {
  std::vector<delphi::IButtonHost*> result;
  for (TButton* b : ChildrenOf<TButton, QPushButton>(this)) result.push_back(b);
  return result;
}

std::vector<delphi::IActionHost*> TForm::Actions() const {
  std::vector<delphi::IActionHost*> result;
  for (TAction* a : ChildrenOf<TAction, QAction>(this)) result.push_back(a);
  return result;
}

int TForm::ShowModal() {
  if (inModalLoop_) return modalResult_;
  if (ApplicationTerminated()) return mrCancel;  // the program is ending: nobody answers
  modalResult_ = mrNone;
  inModalLoop_ = true;
  PlaceInFrontOfOwner(*this);
  setWindowModality(Qt::ApplicationModal);
  show();
  activateWindow();
  if (Unattended() && !(endsItself_ && endsItself_())) AnswerUnattended();
  QEventLoop loop;
  while (modalResult_ == mrNone && isVisible() && !ApplicationTerminated()) loop.processEvents(QEventLoop::WaitForMoreEvents);
  const int result = modalResult_ == mrNone ? mrCancel : modalResult_;
  hide();
  setWindowModality(Qt::NonModal);
  inModalLoop_ = false;
  return result;
}

int TForm::DefaultAnswer() const {
  for (TButton* b : ChildrenOf<TButton, QPushButton>(this))
    if (b->isDefault() && b->ModalResult() != mrNone) return b->ModalResult();
  return mrCancel;
}

// No person waits at an offscreen form: the scripted or default answer
// presses the button that gives it (so the form stores its data as a click
// would) or becomes the modal result; a form that refuses it is cancelled.
void TForm::AnswerUnattended() {
  QCoreApplication::processEvents();
  const int answer = UnattendedAnswer(Caption(), className_, DefaultAnswer());
  for (TButton* b : ChildrenOf<TButton, QPushButton>(this))
    if (b->ModalResult() == answer && b->isEnabled()) {
      b->click();
      break;
    }
  if (modalResult_ == mrNone) modalResult_ = answer == mrNone ? mrCancel : answer;
}

void TForm::CenterOnOwner() {
  QWidget* owner = QApplication::activeWindow();
  QRect area = owner && owner != this ? owner->frameGeometry()
                                      : (screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768));
  QRect frame = frameGeometry();
  frame.moveCenter(area.center());
  move(frame.topLeft());
}

void TForm::ProcessMessages() { QCoreApplication::processEvents(); }

void TForm::StartTimer(int milliseconds, std::function<void()> tick) {
  if (!timer_) {
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, [this] { RunTick(); });
  }
  tick_ = std::move(tick);
  timer_->start(milliseconds);
}

void TForm::StopTimer() {
  if (timer_) timer_->stop();
}

bool TForm::TimerActive() const { return timer_ && timer_->isActive(); }

bool TForm::FireTimer() {
  if (!TimerActive()) return false;
  RunTick();
  return true;
}

// A tick never runs inside itself: a tick whose error box is still open lets
// the following ticks pass instead of stacking boxes.
void TForm::RunTick() {
  if (inTick_ || !tick_) return;
  inTick_ = true;
  const auto tick = tick_;
  Guard(tick);
  inTick_ = false;
}

TWindowState TForm::WindowState() const {
  if (windowState() & Qt::WindowMinimized) return TWindowState::wsMinimized;
  if (windowState() & Qt::WindowMaximized) return TWindowState::wsMaximized;
  return TWindowState::wsNormal;
}

void TForm::SetWindowState(TWindowState state) {
  Qt::WindowStates s = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  if (state == TWindowState::wsMinimized) s |= Qt::WindowMinimized;
  if (state == TWindowState::wsMaximized) s |= Qt::WindowMaximized;
  setWindowState(s);
}

void TForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  showing_ = true;
  if (onShow_) Guard(onShow_);
  showing_ = false;
}

void TForm::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (!event->spontaneous() && onHide_) Guard(onHide_);
}

void TForm::closeEvent(QCloseEvent* event) {
  if (onClose_) {
    event->ignore();
    Guard(onClose_);
  } else if (inModalLoop_) {
    event->ignore();
    modalResult_ = mrCancel;
  } else {
    event->accept();
  }
}

void TForm::keyPressEvent(QKeyEvent* event) {
  if (!keyPreview_ && event != lastKey_ && onKeyDown_) {
    lastKey_ = event;
    if (const int vk = VirtualKeyOf(event->key())) Guard([&] { onKeyDown_(vk); });
  }
  if (event->key() != Qt::Key_Escape) return QDialog::keyPressEvent(event);
  for (TButton* b : ChildrenOf<TButton, QPushButton>(this))
    if (b->Cancel() && b->isVisible() && b->isEnabled()) {
      b->click();
      return;
    }
}

// Key preview: the form sees each key before the focused control does. A key
// travels up the parents as one event, seen here at each step; its release
// ends it (a later key may reuse the address).
bool TForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyRelease) lastKey_ = nullptr;
  if (keyPreview_ && event->type() == QEvent::KeyPress && event != lastKey_ && onKeyDown_ && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this) {
    lastKey_ = event;
    if (const int vk = VirtualKeyOf(static_cast<QKeyEvent*>(event)->key())) Guard([&] { onKeyDown_(vk); });
  }
  return false;
}

}  // namespace vcl
