/*
 * Shows a Windows-style message box through QMessageBox and returns the Windows id of the chosen
 * button. The low four bits of the flags pick the button set, bits 4 to 7 the icon, and bits 8 to
 * 11 the default button. While the program is ending, no box is shown. On the offscreen platform,
 * unless SetAttended(true) was called, the call goes to win::MessageBoxA instead. UnattendedAnswer
 * logs a scripted answer, or the given default when there is none.
 */
#include "vcl/message_box.h"

#include <QGuiApplication>
#include <QMessageBox>

#include "platform/msgbox.h"
#include "vcl/application.h"
#include "vcl/owner_window.h"
#include "vcl/text.h"

namespace vcl {
namespace {

// SetAttended sets this; while true, the offscreen platform still shows real boxes.
bool attended = false;

QMessageBox::Icon IconOf(unsigned flags) {
  switch (flags & 0xF0) {
    case win::MB_ICONERROR: return QMessageBox::Critical;
    case win::MB_ICONQUESTION: return QMessageBox::Question;
    case win::MB_ICONWARNING: return QMessageBox::Warning;
    case win::MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

bool Unattended() { return !attended && QGuiApplication::platformName() == QLatin1String("offscreen"); }

void SetAttended(bool on) { attended = on; }

int UnattendedAnswer(const std::string& caption, const std::string& formClass, int defaultAnswer) {
  int answer = platform::TakeScriptedAnswer();
  // A zero from TakeScriptedAnswer is taken as no scripted answer.
  if (answer == 0) answer = defaultAnswer;
  platform::LogMessageBox(caption.c_str(), ("form " + formClass).c_str(), answer);
  return answer;
}

int MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
  struct Choice {
    QMessageBox::StandardButton button;
    int id;
  };
  static const std::vector<Choice> sets[] = {
      {{QMessageBox::Ok, win::IDOK}},
      {{QMessageBox::Ok, win::IDOK}, {QMessageBox::Cancel, win::IDCANCEL}},
      {{QMessageBox::Abort, win::IDABORT}, {QMessageBox::Retry, win::IDRETRY}, {QMessageBox::Ignore, win::IDIGNORE}},
      {{QMessageBox::Yes, win::IDYES}, {QMessageBox::No, win::IDNO}, {QMessageBox::Cancel, win::IDCANCEL}},
      {{QMessageBox::Yes, win::IDYES}, {QMessageBox::No, win::IDNO}},
      {{QMessageBox::Retry, win::IDRETRY}, {QMessageBox::Cancel, win::IDCANCEL}},
  };
  // A set index above 5 falls back to the first set, OK alone.
  const auto& set = sets[(flags & 0xF) <= 5 ? flags & 0xF : 0];
  // A closed box answers with its last button (Cancel or No), as Windows'
  // does; so does a box asked for while the program ends.
  const int closed = set.back().id;
  if (ApplicationTerminated()) return closed;
  if (Unattended()) return win::MessageBoxA(nullptr, text.c_str(), caption.c_str(), flags);
  QMessageBox box(IconOf(flags), ToQt(caption), ToQt(text));
  box.setObjectName("MessageBox");
  for (const Choice& c : set) box.addButton(c.button);
  // The default index is capped at the last button. An index of 2 with a two-button set picks the
  // second button.
  const std::size_t defaultIndex = std::min<std::size_t>((flags >> 8) & 0xF, set.size() - 1);
  box.setDefaultButton(set[defaultIndex].button);
  PlaceInFrontOfOwner(box);
  const int clicked = box.exec();
  for (const Choice& c : set)
    if (c.button == clicked) return c.id;
  // exec returns the clicked standard button. Any other result, such as closing the box, gives the
  // closed answer.
  return closed;
}

}  // namespace vcl
