/*
 * Drives the running program from a parsed UI script. Steps name forms and controls by object
 * name, optionally as "form.control". Find resolves those names across top-level windows,
 * preferring shown ones, and Set, Click, Mouse, Dump, Grab and Close act on the result.
 * TUiScriptDriver::Impl takes steps one at a time from a polling timer and posts each as a queued
 * call, so a modal form opened by one step does not block the next. The first failing step stops
 * the script and reports its script line, by default ending the process.
 */
#include "vcl/ui_script_driver.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QSaveFile>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "vcl/message_box.h"
#include "vcl/text.h"

namespace vcl {
namespace {

// Milliseconds between polls.
constexpr int kPollMs = 10;

using Fields = std::vector<std::pair<std::string, std::string>>;

// Field providers added by AddUiDumpFields, tried in order by FieldsOf.
std::vector<TUiDumpFields>& DumpExtensions() {
  static std::vector<TUiDumpFields> extensions;
  return extensions;
}

// Thrown errors are caught around each step and turned into a script failure at that step's line.
[[noreturn]] void Refuse(const std::string& message) { throw std::runtime_error(message); }

// Visible windows first: the active modal form, the active window, then the rest.
std::vector<QWidget*> Windows() {
  // Order matters: Find takes the first window with a matching name, so the active modal form wins
  // over another window of the same name. Hidden windows come last, and add drops duplicates.
  std::vector<QWidget*> windows;
  auto add = [&](QWidget* w) {
    if (w && std::find(windows.begin(), windows.end(), w) == windows.end()) windows.push_back(w);
  };
  add(QApplication::activeModalWidget());
  add(QApplication::activeWindow());
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) add(w);
  for (QWidget* w : QApplication::topLevelWidgets()) add(w);
  return windows;
}

// Non-widget objects such as actions count as shown whenever they exist.
bool Shown(QObject* object) {
  if (auto* w = qobject_cast<QWidget*>(object)) return w->isVisible();
  return object != nullptr;
}

// A name inside one window: the shown one of that name, else any.
QObject* FindIn(QWidget* window, const QString& name) {
  QObject* any = nullptr;
  for (QObject* o : window->findChildren<QObject*>(name)) {
    // findChildren searches all descendants; only widgets and actions count, so other objects with
    // the same name are ignored.
    if (!o->isWidgetType() && !qobject_cast<QAction*>(o)) continue;
    if (Shown(o)) return o;
    if (!any) any = o;
  }
  return any;
}

// With a dot, only windows named by the part before it are searched for the rest, e.g.
// "TFindDialog.edtFind". Without a dot, a window of that name wins, then a shown descendant in any
// window, then the first hidden one. Null when nothing matches.
QObject* Find(const std::string& fullName) {
  const QString name = ToQt(fullName);
  const qsizetype dot = name.indexOf('.');
  const QString form = dot < 0 ? name : name.left(dot);
  const auto windows = Windows();
  if (dot >= 0) {
    for (QWidget* w : windows)
      if (w->objectName() == form)
        if (QObject* o = FindIn(w, name.mid(dot + 1))) return o;
    return nullptr;
  }
  for (QWidget* w : windows)
    if (w->objectName() == name) return w;
  QObject* hidden = nullptr;
  for (QWidget* w : windows)
    if (QObject* o = FindIn(w, name)) {
      if (Shown(o)) return o;
      if (!hidden) hidden = o;
    }
  return hidden;
}

QObject& Require(const std::string& name) {
  QObject* o = Find(name);
  if (!o) Refuse("no form or control '" + name + "'");
  return *o;
}

QWidget& RequireWidget(const std::string& name) {
  auto* w = qobject_cast<QWidget*>(&Require(name));
  if (!w) Refuse("'" + name + "' is not a control");
  return *w;
}

void RequireEnabled(const QObject& o, const std::string& name) {
  const bool enabled = o.isWidgetType() ? static_cast<const QWidget&>(o).isEnabled()
                                        : static_cast<const QAction&>(o).isEnabled();
  if (!enabled) Refuse("'" + name + "' is disabled");
}

// Accepts only 1 or 0, true or false, and True or False; anything else fails the step.
bool ReadBool(const std::string& value, const std::string& name) {
  if (value == "1" || value == "true" || value == "True") return true;
  if (value == "0" || value == "false" || value == "False") return false;
  Refuse("'" + name + "' takes 1 or 0, not '" + value + "'");
}

double ReadNumber(const std::string& value, const std::string& name) {
  std::size_t used = 0;
  double number = 0;
  try {
    number = std::stod(value, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // The whole value must parse: "12" gives 12, while "12px", an empty value or an out-of-range
  // number fail the step.
  if (used == 0 || used != value.size()) Refuse("'" + name + "' takes a number, not '" + value + "'");
  return number;
}

void Set(QObject& o, const std::string& name, const std::string& value) {
  RequireEnabled(o, name);
  const QString text = ToQt(value);
  if (auto* edit = qobject_cast<QLineEdit*>(&o)) {
    if (edit->isReadOnly()) Refuse("'" + name + "' is read-only");
    edit->setText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(&o); button && button->isCheckable()) {
    // Clicked rather than set, so the button's own click and toggle handlers run; a state that
    // already matches causes no click.
    if (button->isChecked() != ReadBool(value, name)) button->click();
  } else if (auto* combo = qobject_cast<QComboBox*>(&o)) {
    // An exact item match is selected; an editable combo box otherwise takes the text as typed.
    const int index = combo->findText(text, Qt::MatchExactly);
    if (index >= 0)
      combo->setCurrentIndex(index);
    else if (combo->isEditable())
      combo->setEditText(text);
    else
      Refuse("'" + name + "' has no item '" + value + "'");
  } else if (auto* spin = qobject_cast<QSpinBox*>(&o)) {
    // The int conversion truncates toward zero: "2.7" sets 2.
    spin->setValue(int(ReadNumber(value, name)));
  } else if (auto* spin = qobject_cast<QDoubleSpinBox*>(&o)) {
    spin->setValue(ReadNumber(value, name));
  } else if (auto* slider = qobject_cast<QAbstractSlider*>(&o)) {
    slider->setValue(int(ReadNumber(value, name)));
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(&o)) {
    plain->setPlainText(text);
  } else if (auto* rich = qobject_cast<QTextEdit*>(&o)) {
    rich->setPlainText(text);
  } else if (auto* list = qobject_cast<QListWidget*>(&o)) {
    const auto found = list->findItems(text, Qt::MatchExactly);
    if (found.isEmpty()) Refuse("'" + name + "' has no item '" + value + "'");
    list->setCurrentItem(found.first());
  } else if (auto* action = qobject_cast<QAction*>(&o); action && action->isCheckable()) {
    action->setChecked(ReadBool(value, name));
  } else {
    Refuse("'" + name + "' takes no value");
  }
}

void SendMouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
  // Delivers the event to the deepest child under the point, as a real click would, with the point
  // converted into that child's coordinates.
  QWidget* target = widget.childAt(at) ? widget.childAt(at) : &widget;
  const QPointF local = target->mapFrom(&widget, at);
  QMouseEvent event(type, local, target->mapToGlobal(local), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
}

void Mouse(QWidget& w, UiMouseAction action, QPoint at) {
  switch (action) {
    case UiMouseAction::Press:
      SendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
      break;
    case UiMouseAction::Move:
      SendMouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
      break;
    case UiMouseAction::Release:
      SendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
      break;
    case UiMouseAction::DoubleClick:
      // Replays the event sequence of a real double click: press, release, double click, release.
      SendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
      SendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
      SendMouse(w, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
      SendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
      break;
    case UiMouseAction::Click:
      SendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
      SendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
      break;
  }
}

// Buttons click and actions trigger; any other control gets a left click at its centre.
void Click(QObject& o, const std::string& name) {
  RequireEnabled(o, name);
  if (auto* button = qobject_cast<QAbstractButton*>(&o))
    button->click();
  else if (auto* action = qobject_cast<QAction*>(&o))
    action->trigger();
  else
    Mouse(static_cast<QWidget&>(o), UiMouseAction::Click, static_cast<QWidget&>(o).rect().center());
}

// Items "A" and "B" give "A|B".
std::string Joined(const QStringList& items) { return FromQt(items.join('|')); }

// Extensions run first, and the first that returns true stops the rest. Built-in "text" and
// "value" fields are then inserted at the front, while "items", "checked" and "enabled" are
// appended after the extension fields.
Fields FieldsOf(QObject& o) {
  Fields f;
  auto* w = qobject_cast<QWidget*>(&o);
  if (w)
    for (const TUiDumpFields& extension : DumpExtensions())
      if (extension(*w, f)) break;
  if (auto* edit = qobject_cast<QLineEdit*>(&o)) {
    f.insert(f.begin(), {"text", FromQt(edit->text())});
  } else if (auto* button = qobject_cast<QAbstractButton*>(&o)) {
    f.insert(f.begin(), {"text", FromQt(button->text())});
    if (button->isCheckable()) f.emplace_back("checked", button->isChecked() ? "1" : "0");
  } else if (auto* label = qobject_cast<QLabel*>(&o)) {
    f.insert(f.begin(), {"text", FromQt(label->text())});
  } else if (auto* combo = qobject_cast<QComboBox*>(&o)) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    f.insert(f.begin(), {{"text", FromQt(combo->currentText())}, {"value", std::to_string(combo->currentIndex())}});
    f.emplace_back("items", Joined(items));
  } else if (auto* spin = qobject_cast<QSpinBox*>(&o)) {
    f.insert(f.begin(), {{"text", FromQt(spin->text())}, {"value", std::to_string(spin->value())}});
  } else if (auto* spin = qobject_cast<QDoubleSpinBox*>(&o)) {
    f.insert(f.begin(), {{"text", FromQt(spin->text())}, {"value", FromQt(QString::number(spin->value()))}});
  } else if (auto* slider = qobject_cast<QAbstractSlider*>(&o)) {
    f.insert(f.begin(), {"value", std::to_string(slider->value())});
  } else if (auto* bar = qobject_cast<QProgressBar*>(&o)) {
    f.insert(f.begin(), {"value", std::to_string(bar->value())});
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(&o)) {
    f.insert(f.begin(), {"text", FromQt(plain->toPlainText())});
  } else if (auto* rich = qobject_cast<QTextEdit*>(&o)) {
    f.insert(f.begin(), {"text", FromQt(rich->toPlainText())});
  } else if (auto* list = qobject_cast<QListWidget*>(&o)) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    f.insert(f.begin(), {"value", std::to_string(list->currentRow())});
    f.emplace_back("items", Joined(items));
  } else if (auto* group = qobject_cast<QGroupBox*>(&o)) {
    f.insert(f.begin(), {"text", FromQt(group->title())});
    if (group->isCheckable()) f.emplace_back("checked", group->isChecked() ? "1" : "0");
  } else if (auto* action = qobject_cast<QAction*>(&o)) {
    f.insert(f.begin(), {"text", FromQt(action->text())});
    if (action->isCheckable()) f.emplace_back("checked", action->isChecked() ? "1" : "0");
  } else if (auto* box = qobject_cast<QMessageBox*>(&o)) {
    f.insert(f.begin(), {{"text", FromQt(box->windowTitle())}, {"message", FromQt(box->text())}});
  } else if (w && w->isWindow()) {
    f.insert(f.begin(), {"text", FromQt(w->windowTitle())});
  }
  const bool enabled = w ? w->isEnabled() : static_cast<QAction&>(o).isEnabled();
  f.emplace_back("enabled", enabled ? "1" : "0");
  return f;
}

// One field a line: line breaks and backslashes are written as \n and \\.
std::string Escaped(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\\')
      out += "\\\\";
    else if (c != '\r')
      out += c;
  }
  return out;
}

// The program ends at once: the script expected something that is not there.
[[noreturn]] void FailScript(int line, const std::string& message) {
  std::fprintf(stderr, "ui-script: line %d: %s\n", line, message.c_str());
  std::fflush(stderr);
  // _Exit skips destructors and exit handlers, so nothing runs after the report that was just
  // flushed.
  std::_Exit(kUiScriptExitCode);
}

}  // namespace

// next_ indexes the next step, and queued_ is true while a step waits in the event queue. running_
// counts steps inside Run, more than one when a step's modal loop runs later steps. failed_ halts
// everything after the first failure.
class TUiScriptDriver::Impl {
 public:
  Impl(std::vector<UiStep> steps, std::string folder, TFailure failure)
      : steps_(std::move(steps)), folder_(ToQt(folder)), failure_(failure ? std::move(failure) : FailScript) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
  }

  void Start() { timer_.start(kPollMs); }
  // Done after a failure, or once every step has been taken and none is queued or still running
  // inside a modal loop.
  bool Finished() const { return failed_ || (next_ >= steps_.size() && !queued_ && running_ == 0); }

 private:
  // A step runs from its own queued call, not from the timer, so that a
  // click that opens a modal form lets the timer run the next steps inside it.
  void Poll() {
    // While a step is queued, polling waits so steps never overtake each other. A step still
    // running does not block, and that lets later steps run inside a modal form it opened.
    if (failed_ || queued_) return;
    if (next_ >= steps_.size()) {
      timer_.stop();
      return;
    }
    const UiStep& step = steps_[next_];
    // A wait lasts until its form or control shows, however long whoever
    // drives the program takes to get there: it is no timer.
    if (step.kind == UiStepKind::Wait) {
      // Checked on each tick and passed only once its target shows; no other step runs meanwhile.
      if (Shown(Find(step.name))) ++next_;
      return;
    }
    // next_ moves on before the call runs, so a poll from inside this step's modal loop takes the
    // following step.
    ++next_;
    queued_ = true;
    QMetaObject::invokeMethod(
        &timer_,
        [this, step] {
          queued_ = false;
          ++running_;
          try {
            Run(step);
          } catch (const std::exception& e) {
            // Any std::exception, Refuse's included, fails the script at this step's line.
            Fail(step, e.what());
          }
          --running_;
        },
        Qt::QueuedConnection);
  }

  QString FileOf(const std::string& name) const { return QDir(folder_).absoluteFilePath(ToQt(name)); }

  // A dump or a picture appears under its name whole, never half written:
  // whoever waits for the file reads all of it at once.
  void WriteWhole(const std::string& name, const std::function<bool(QIODevice&)>& write) const {
    const QString path = FileOf(name);
    // Missing folders on the file's path are created first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and renames it on commit; without a commit, the target
    // keeps its old content.
    if (!file.open(QIODevice::WriteOnly) || !write(file) || !file.commit()) Refuse("cannot write '" + name + "'");
  }

  void Run(const UiStep& step) {
    switch (step.kind) {
      case UiStepKind::Set:
        Set(Require(step.name), step.name, step.argument);
        break;
      case UiStepKind::Click:
        Click(Require(step.name), step.name);
        break;
      case UiStepKind::Mouse:
        Mouse(RequireWidget(step.name), step.mouse, {step.x, step.y});
        break;
      case UiStepKind::Dump: {
        std::ostringstream text;
        for (const auto& [field, value] : FieldsOf(Require(step.name)))
          text << step.name << '.' << field << '=' << Escaped(value) << '\n';
        // Dumps into one file follow each other.
        QFile before(FileOf(step.argument));
        // The earlier content is written again before the new lines, so the file grows by one dump
        // per step yet is still replaced whole; a missing file counts as empty. A dump of
        // "Form.btnOK" adds lines such as "Form.btnOK.text=OK".
        const QByteArray earlier = before.open(QIODevice::ReadOnly) ? before.readAll() : QByteArray();
        const std::string added = text.str();
        WriteWhole(step.argument, [&](QIODevice& file) {
          return file.write(earlier) == earlier.size() &&
                 file.write(added.data(), static_cast<qint64>(added.size())) == static_cast<qint64>(added.size());
        });
        break;
      }
      case UiStepKind::Grab: {
        const QPixmap picture = RequireWidget(step.name).grab();
        WriteWhole(step.argument, [&](QIODevice& file) { return picture.save(&file, "PNG"); });
        break;
      }
      case UiStepKind::Close: {
        QWidget& w = RequireWidget(step.name);
        // Only a top-level window is closed; close() sends a close event, which the form may
        // refuse.
        if (!w.isWindow()) Refuse("'" + step.name + "' is not a form");
        w.close();
        break;
      }
      case UiStepKind::Wait:
        // Waits are handled entirely in Poll.
        break;
    }
  }

  // failed_ is set and the timer stopped before the callback, so a callback that returns leaves
  // the driver finished with no more polling.
  void Fail(const UiStep& step, const std::string& message) {
    failed_ = true;
    timer_.stop();
    failure_(step.line, message);
  }

  std::vector<UiStep> steps_;
  QString folder_;
  TFailure failure_;
  QTimer timer_;
  std::size_t next_ = 0;
  bool queued_ = false;
  int running_ = 0;
  bool failed_ = false;
};

TUiScriptDriver::TUiScriptDriver(std::vector<UiStep> steps, std::string folder, TFailure failure)
    : impl_(std::make_unique<Impl>(std::move(steps), std::move(folder), std::move(failure))) {}

TUiScriptDriver::~TUiScriptDriver() = default;

void TUiScriptDriver::Start() { impl_->Start(); }

bool TUiScriptDriver::Finished() const { return impl_->Finished(); }

// Registered globally for every driver, tried in the order added.
void AddUiDumpFields(TUiDumpFields fields) { DumpExtensions().push_back(std::move(fields)); }

namespace {
std::unique_ptr<TUiScriptDriver>& Running() {
  static std::unique_ptr<TUiScriptDriver> driver;
  return driver;
}
}  // namespace

void StartUiScriptFromEnvironment() {
  const char* variable = std::getenv("SPARLO_UI_SCRIPT");
  if (!variable || !*variable) return;
  const std::string file = variable;
  std::ifstream in(file, std::ios::binary);
  // One byte beyond kUiScriptMaxBytes is read, so an over-long file still arrives longer than the
  // limit.
  std::string text(kUiScriptMaxBytes + 1, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  if (in.bad() || !in.is_open()) FailScript(0, "cannot read '" + file + "'");
  // Cut to the bytes actually read.
  text.resize(std::size_t(in.gcount()));
  // A script drives this program only: the programs it starts run unscripted.
  ::unsetenv("SPARLO_UI_SCRIPT");
  try {
    auto steps = ParseUiScript(text);
    SetAttended(true);
    // Dump and picture files are resolved against the script's own folder.
    Running() = std::make_unique<TUiScriptDriver>(std::move(steps), FromQt(QFileInfo(QString::fromStdString(file)).absolutePath()));
    Running()->Start();
  } catch (const UiScriptError& e) {
    // Parse errors end the program, reporting the script line they came from.
    FailScript(e.Line(), e.what());
  }
}

// Destroys the driver and its timer, so no further steps run.
void StopUiScript() { Running().reset(); }

}  // namespace vcl
