// Steps a test runs inside the modal loop that its next call starts: after
// the current events, once a window of a kind is the modal window on top,
// once a form is the active modal window, or once any dialog is on top (its
// picture, then Cancel).
#pragma once
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "vcl/form.h"
#include "vcl/testing/screenshot.h"

namespace vcl::testing {

inline void Later(std::function<void()> step) { QTimer::singleShot(0, qApp, std::move(step)); }

// Runs a step once the modal window on top is a W that `match` accepts. A
// click may show the window it opens only after some events, more of them on
// a loaded machine: each try is one more pass of the event loop, never a
// pause. The bound is a safety net only: a window that never comes ends the
// test with its name instead of hanging it.
inline constexpr int kModalWindowBoundMs = 120000;

template <class W = QWidget>
void WhenModal(std::function<void(W&)> step, std::function<bool(W&)> match = nullptr,
               QDeadlineTimer bound = QDeadlineTimer(kModalWindowBoundMs)) {
  Later([step = std::move(step), match = std::move(match), bound]() mutable {
    W* window = dynamic_cast<W*>(QApplication::activeModalWidget());
    if (window && (!match || match(*window))) return step(*window);
    if (bound.hasExpired()) {
      std::fprintf(stderr, "no modal window of type %s came\n", typeid(W).name());
      std::abort();
    }
    WhenModal<W>(std::move(step), std::move(match), bound);
  });
}

// Runs a step once the form is the modal window on top (a nested box has
// gone) and active (its buttons can take the focus only then).
inline void Active(QWidget& form, std::function<void()> step) {
  WhenModal<QWidget>(
      [&form, step = std::move(step)](QWidget&) {
        QApplication::setActiveWindow(&form);
        step();
      },
      [&form](QWidget& window) { return &window == &form; });
}

// Cancels the modal window on top, a form of ours or Qt's own dialog.
inline void CloseModal() {
  QWidget* w = QApplication::activeModalWidget();
  if (auto* form = dynamic_cast<TForm*>(w))
    form->SetModalResult(mrCancel);
  else if (auto* dialog = qobject_cast<QDialog*>(w))
    dialog->reject();
}

// Once a dialog is the modal window on top: its picture, its name in shot,
// then Cancel.
inline void ShootWhenShown(const std::string& name, std::vector<std::string>& shot) {
  WhenModal<QWidget>([name, &shot](QWidget& window) {
    Screenshot(window, name);
    shot.push_back(name);
    CloseModal();
  });
}

}  // namespace vcl::testing
