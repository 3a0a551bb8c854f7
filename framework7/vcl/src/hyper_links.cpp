#include "framework7/vcl/hyper_links.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/process.h"
#include "platform/shell.h"
#include "vcl/engines/message_links.h"
#include "vcl/guard.h"
#include "vcl/text.h"

namespace fw7 {
namespace {

TLinkHook& LinkHook() {
  static TLinkHook hook;
  return hook;
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

constexpr int kLineGap = 4;

}  // namespace

TLinkHook SetLinkHook(TLinkHook hook) {
  TLinkHook previous = std::move(LinkHook());
  LinkHook() = std::move(hook);
  return previous;
}

CCustomHyperLink::CCustomHyperLink(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, QColor(0, 51, 153));
  setPalette(p);
  setCursor(Qt::PointingHandCursor);
}

std::string CCustomHyperLink::Caption() const { return vcl::FromQt(text()); }
void CCustomHyperLink::SetCaption(const std::string& caption) { setText(vcl::ToQt(caption)); }

std::vector<std::string> CCustomHyperLink::DrawnLines() const {
  const QFontMetrics metrics(font());
  const QString caption = text();
  if (metrics.horizontalAdvance(caption) <= contentsRect().width() || !caption.contains('/'))
    return {vcl::FromQt(caption)};
  std::vector<std::string> lines;
  QString rest = caption;
  while (!rest.isEmpty()) {
    int fit = 0;  // characters that fit
    while (fit < rest.size() && metrics.horizontalAdvance(rest.left(fit + 1)) <= contentsRect().width()) ++fit;
    if (fit >= rest.size()) break;
    const int slash = rest.left(fit).lastIndexOf('/');
    const int cut = slash >= 0 ? slash + 1 : std::max(fit, 1);
    lines.push_back(vcl::FromQt(rest.left(cut)));
    rest = rest.mid(cut);
  }
  if (!rest.isEmpty()) lines.push_back(vcl::FromQt(rest));
  return lines;
}

void CCustomHyperLink::paintEvent(QPaintEvent* event) {
  QFont f = font();
  f.setUnderline(isEnabled());
  if (f != font()) setFont(f);
  const std::vector<std::string> lines = DrawnLines();
  if (!isEnabled() || lines.size() <= 1) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  const QFontMetrics metrics(font());
  int top = contentsRect().top();
  for (const std::string& line : lines) {
    painter.drawText(contentsRect().left(), top + metrics.ascent(), vcl::ToQt(line));
    top += metrics.height() + kLineGap;
  }
}

void CCustomHyperLink::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  vcl::Guard([this] {
    if (OnClick)
      OnClick(this);
    else
      OpenLink();
  });
}

bool CCustomHyperLink::OpenThroughShell(const std::string& link) {
  if (LinkHook() && LinkHook()(this, link)) return true;
  const auto target = vcl::LinkShellTarget(link);
  if (!target) return false;
  const auto code = reinterpret_cast<std::uintptr_t>(
      win::ShellExecuteA(nullptr, "open", target->c_str(), nullptr, nullptr, win::SW_SHOWNORMAL));
  return code > 32;
}

bool KuHyperLink::OpenLink() {
  const std::string link = vcl::NormalizeHyperLink(Url, Caption());
  if (link.empty()) return false;
  return OpenThroughShell(link);
}

bool KuEmailLink::OpenLink() {
  std::string address = Trim(Address);
  if (address.empty()) address = Trim(Caption());
  if (address.empty()) return false;
  return OpenThroughShell("mailto:" + address);
}

}  // namespace fw7
