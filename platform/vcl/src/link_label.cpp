/*
 * Draws a clickable, underlined label whose too-wide, path-like caption wraps after slashes. It
 * runs Clicked on a left-button release inside it. OpenInShell passes a link through
 * LinkShellTarget and opens the result with ShellExecuteA.
 */
#include "vcl/link_label.h"

#include <QMouseEvent>
#include <QPainter>
#include <cstdint>

#include "platform/process.h"
#include "platform/shell.h"
#include "vcl/engines/message_links.h"
#include "vcl/guard.h"
#include "vcl/text.h"

namespace vcl {
namespace {
constexpr int kLineGap = 4;
}

TCustomLinkLabel::TCustomLinkLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, QColor(0, 51, 153));
  setPalette(p);
  setCursor(Qt::PointingHandCursor);
}

std::string TCustomLinkLabel::Caption() const { return FromQt(text()); }
void TCustomLinkLabel::SetCaption(const std::string& caption) { setText(ToQt(caption)); }

std::vector<std::string> TCustomLinkLabel::DrawnLines() const {
  const QFontMetrics metrics(font());
  const QString caption = text();
  // Wrapping applies only when the caption is too wide and contains a slash.
  if (metrics.horizontalAdvance(caption) <= contentsRect().width() || !caption.contains('/'))
    return {FromQt(caption)};
  std::vector<std::string> lines;
  QString rest = caption;
  while (!rest.isEmpty()) {
    int fit = 0;  // characters that fit
    while (fit < rest.size() && metrics.horizontalAdvance(rest.left(fit + 1)) <= contentsRect().width()) ++fit;
    if (fit >= rest.size()) break;
    const int slash = rest.left(fit).lastIndexOf('/');
    // Cut after the last slash in the fitting part, else at the fitting length, at least one
    // character. Example: if ten characters fit, "abc/defgh/ijkl" gives "abc/defgh/" then "ijkl".
    const int cut = slash >= 0 ? slash + 1 : std::max(fit, 1);
    lines.push_back(FromQt(rest.left(cut)));
    rest = rest.mid(cut);
  }
  if (!rest.isEmpty()) lines.push_back(FromQt(rest));
  return lines;
}

void TCustomLinkLabel::paintEvent(QPaintEvent* event) {
  QFont f = font();
  f.setUnderline(isEnabled());
  // setFont is called only when the underline changes, so a paint does not reset the font each
  // time.
  if (f != font()) setFont(f);
  const std::vector<std::string> lines = DrawnLines();
  // A disabled label, or one that fits on a single line, is left to QLabel.
  if (!isEnabled() || lines.size() <= 1) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  const QFontMetrics metrics(font());
  int top = contentsRect().top();
  for (const std::string& line : lines) {
    painter.drawText(contentsRect().left(), top + metrics.ascent(), ToQt(line));
    top += metrics.height() + kLineGap;
  }
}

void TCustomLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  Guard([this] { Clicked(); });
}

bool TCustomLinkLabel::OpenInShell(const std::string& link) {
  const auto target = LinkShellTarget(link);
  if (!target) return false;
  const auto code = reinterpret_cast<std::uintptr_t>(
      win::ShellExecuteA(nullptr, "open", target->c_str(), nullptr, nullptr, win::SW_SHOWNORMAL));
  // ShellExecuteA reports success with a value above 32.
  return code > 32;
}

}  // namespace vcl
