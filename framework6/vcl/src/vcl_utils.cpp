/*
 * Small helpers for Qt widgets. They set the application title, raise a window, keep a counted
 * wait cursor, read a control's text and warn about a required field left blank. The wait cursor
 * uses two file-level variables shared by BeginWait and EndWait, so the two calls must be paired.
 * CVclProperties only forwards rectangle and window-placement storage to the vcl store functions.
 * Form placement uses the form's class name as the section in the application-wide properties, so
 * load and save always meet the same keys.
 */
#include "framework6/vcl/vcl_utils.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

#include "delphi/format.h"
#include "delphi/text_utils.h"
#include "framework6/rtl/dialogs.h"
#include "framework6/vcl/app_system.h"
#include "framework6/vcl/forms.h"
#include "vcl/placement_store.h"
#include "vcl/text.h"

namespace fw6 {
namespace {
// Holds the number of BeginWait calls not yet matched by EndWait; waitCursorSet records whether
// the override cursor is pushed, so it is pushed once and restored once.
int waitCount = 0;
bool waitCursorSet = false;
}  // namespace

// CVcl

void CVcl::SetApplicationTitle(const std::string& title) {
  QApplication::setApplicationDisplayName(vcl::ToQt(title));
  CDialogs::SetTitle(title);
}

void CVcl::BringToFront(QWidget* window) {
  if (window) window->raise();
}

// Only the first of nested calls pushes the cursor: three BeginWait calls leave waitCount at 3
// with one override cursor on Qt's stack.
void CVcl::BeginWait() {
  if (!waitCursorSet) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    waitCursorSet = true;
  }
  ++waitCount;
}

// An unmatched EndWait is ignored because the count never drops below zero. The cursor is restored
// only when the count reaches zero: after two BeginWait calls, the first EndWait leaves 1 and the
// cursor stays.
void CVcl::EndWait() {
  if (waitCount > 0) --waitCount;
  if (waitCount == 0 && waitCursorSet) {
    QApplication::restoreOverrideCursor();
    waitCursorSet = false;
  }
}

int CVcl::WaitCount() { return waitCount; }

// Cross-casts the interface to QWidget; anything that is not a widget yields an empty string.
// Plain and rich text editors are read as plain text first. Otherwise the first valid property
// wins, "text" before "currentText", so a combo box is read through currentText.
std::string CVcl::GetControlText(IControlHost* control) {
  auto* widget = dynamic_cast<QWidget*>(control);
  if (!widget) return {};
  if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) return vcl::FromQt(memo->toPlainText());
  if (auto* memo = qobject_cast<QTextEdit*>(widget)) return vcl::FromQt(memo->toPlainText());
  for (const char* name : {"text", "currentText"})
    if (const QVariant value = widget->property(name); value.isValid()) return vcl::FromQt(value.toString());
  return {};
}

// Empty input clears the list outright instead of passing an empty string to SetTextStr.
void CVcl::LoadStrings(TStrings& strings, const std::string& text) {
  if (text.empty())
    strings.Clear();
  else
    strings.SetTextStr(text);
}

// Text that is only blanks counts as missing. The field name loses its accelerator and marker
// characters, so "&Name*" gives "Field 'Name' may not be left blank." Any exception from focusing
// or from the warning is swallowed, and the answer is still false.
bool CVcl::RequireText(const std::string& text, const std::string& fieldName, ITabSheetHost* tabSheet,
                       IControlHost* control) {
  if (!delphi::Trim(text).empty()) return true;
  try {
    FocusControl(control, tabSheet);
    std::string name = fieldName;
    std::erase_if(name, [](char c) { return c == '&' || c == '*'; });
    CDialogs::Warning(delphi::Format("Field '%s' may not be left blank.", name));
  } catch (...) {
    // A required field answers; it never raises.
  }
  return false;
}

// Reads the control's current text; note that the tab sheet and control arguments are passed to
// RequireText in the other order.
bool CVcl::RequireControlText(const std::string& fieldName, IControlHost* control, ITabSheetHost* tabSheet) {
  return RequireText(GetControlText(control), fieldName, tabSheet, control);
}

// CVclProperties

void CVclProperties::ReadRect(IProperties& properties, const std::string& section, const std::string& key,
                              TRect& rect, const TRect& defaultRect) {
  vcl::ReadStoredRect(properties, section, key, rect, defaultRect);
}

void CVclProperties::WriteRect(IProperties& properties, const std::string& section, const std::string& key,
                               const TRect& rect) {
  vcl::WriteStoredRect(properties, section, key, rect);
}

void CVclProperties::LoadWindowPlacement(IProperties& properties, const std::string& section, CForm& form,
                                         const std::string& keyPrefix) {
  vcl::LoadStoredPlacement(properties, section, form, keyPrefix);
}

void CVclProperties::SaveWindowPlacement(IProperties& properties, const std::string& section, CForm& form,
                                         const std::string& keyPrefix) {
  vcl::SaveStoredPlacement(properties, section, form, keyPrefix);
}

// CAppSystem::Properties() is dereferenced unchecked, so it must be set before a form's placement
// is loaded or saved; the empty prefix matches SaveFormPlacement.
void CVclProperties::LoadFormPlacement(CForm& form) {
  LoadWindowPlacement(*CAppSystem::Properties(), form.FormClassName(), form, "");
}

void CVclProperties::SaveFormPlacement(CForm& form) {
  SaveWindowPlacement(*CAppSystem::Properties(), form.FormClassName(), form, "");
}

}  // namespace fw6
