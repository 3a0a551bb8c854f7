// Steps a test runs inside the modal loop that its next call starts: after
// the current events, once a form is the active modal window, or once any
// dialog is on top (its picture, then Cancel).
#pragma once
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "vcl/form.h"
#include "vcl/testing/screenshot.h"

namespace vcl::testing {

inline void Later(std::function<void()> step) { QTimer::singleShot(0, qApp, std::move(step)); }

// Runs a step once the form is the modal window on top (a nested box has
// gone) and active (its buttons can take the focus only then).
inline void Active(QWidget& form, std::function<void()> step) {
  Later([&form, step = std::move(step)]() mutable {
    if (QApplication::activeModalWidget() != &form) return Active(form, std::move(step));
    QApplication::setActiveWindow(&form);
    step();
  });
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
  Later([name, &shot] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) return ShootWhenShown(name, shot);
    Screenshot(*w, name);
    shot.push_back(name);
    CloseModal();
  });
}

}  // namespace vcl::testing
