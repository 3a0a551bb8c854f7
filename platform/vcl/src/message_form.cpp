/*
 * Builds and lays out the body of a message form: an optional icon, a row of labels for each
 * message line, an optional "do not display" check box, and a centred row of buttons from one of
 * six sets. The constructor makes every widget once, including nine hidden buttons. Lines, Options
 * and Buttons are set afterwards and read by LayOut. LayOut runs from the event filter each time
 * the form is shown and sizes the form to its widest line or its button row. A Copy action,
 * reached by shortcut or context menu, puts the lines on the clipboard.
 */
#include "vcl/message_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QStyle>

#include "delphi/platform_strings.h"
#include "vcl/engines/message_links.h"
#include "vcl/form.h"
#include "vcl/link_label.h"
#include "vcl/text.h"

namespace vcl {
namespace {

struct ButtonSpec {
  const char* caption;
  int result;
  delphi::TBitBtnKind kind;
};
// The nine buttons in design order, with their modal results.
constexpr ButtonSpec kButtons[] = {
    {"OK", 1, delphi::TBitBtnKind::bkOK},
    {"Cancel", 2, delphi::TBitBtnKind::bkCancel},
    {"&Yes", 6, delphi::TBitBtnKind::bkYes},
    {"&No", 7, delphi::TBitBtnKind::bkCustom},
    {"Yes to &All", 10, delphi::TBitBtnKind::bkCustom},
    {"N&o to All", 9, delphi::TBitBtnKind::bkCustom},
    {"&Retry", 4, delphi::TBitBtnKind::bkRetry},
    {"S&kip", 5, delphi::TBitBtnKind::bkCustom},
    {"Skip &All", 11, delphi::TBitBtnKind::bkCustom},
};
// These names index kButtons and buttons_ in the same order, so Ignore is the "S&kip" button and
// IgnoreAll is "Skip &All".
enum { OK, Cancel, Yes, No, YesToAll, NoToAll, Retry, Ignore, IgnoreAll };

// The buttons of each set, left to right.
const std::vector<int>& ButtonSet(int buttons) {
  static const std::vector<int> sets[] = {{OK},
                                          {OK, Cancel},
                                          {Yes, No},
                                          {Yes, No, Cancel},
                                          {Yes, YesToAll, No, NoToAll, Cancel},
                                          {Retry, Ignore, IgnoreAll, Cancel}};
  // An unknown set shows no buttons.
  static const std::vector<int> none;
  return buttons >= 0 && buttons <= 5 ? sets[buttons] : none;
}

// The buttons the width allows for: an unknown set still counts one.
int ButtonCount(int buttons) { return buttons >= 0 && buttons <= 5 ? int(ButtonSet(buttons).size()) : 1; }

// The lowest set bit among Options bits 0 to 3 picks the icon: information, question, critical or
// warning.
constexpr QStyle::StandardPixmap kIcons[4] = {QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxQuestion,
                                              QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxWarning};

}  // namespace

TMessageView::TMessageView(TForm& form, TMessageSettings settings) : form_(form), settings_(std::move(settings)) {
  const TMessageNames& n = settings_.names;
  iconPanel_ = new QWidget(&form);
  iconPanel_->setObjectName(n.iconPanel);
  icon_ = new QLabel(iconPanel_);
  icon_->setObjectName(n.icon);
  messagePanel_ = new QWidget(&form);
  messagePanel_->setObjectName(n.messagePanel);
  checkPanel_ = new QWidget(&form);
  checkPanel_->setObjectName(n.checkPanel);
  dontShowAgain_ = new QCheckBox("Do not display this message in the future", checkPanel_);
  dontShowAgain_->setObjectName(n.checkBox);
  buttonPanel_ = new QWidget(&form);
  buttonPanel_->setObjectName(n.buttonPanel);
  // All nine buttons are made here and hidden; LayOutButtons shows one set each time the form is
  // laid out.
  for (size_t i = 0; i < std::size(kButtons); ++i) {
    const ButtonSpec& b = kButtons[i];
    // n.buttons must list the names in kButtons order.
    auto* button = new TButton(buttonPanel_, n.buttons[i], b.caption, b.result, b.kind, true);
    button->hide();
    buttons_.push_back(button);
  }
  auto* copy = new TAction(&form, n.copy, "&Copy");
  copy->setShortcut(QKeySequence::Copy);
  // WindowShortcut makes the copy key work wherever the focus is in the form.
  copy->setShortcutContext(Qt::WindowShortcut);
  copy->SetExecuteHandler([this] { Copy(); });
  form.addAction(copy);
  // The form's actions become its right-click menu. The labels turn their own menus off so this
  // one shows.
  form.setContextMenuPolicy(Qt::ActionsContextMenu);
  form.installEventFilter(this);
}

TMessageView::~TMessageView() = default;

void TMessageView::SetText(const std::string& text) {
  // TStringList::SetText does the split, so line breaks are handled as a string list handles them.
  delphi::TStringList* lines = delphi::New<delphi::TStringList>();
  lines->SetText(text);
  Lines = lines->ToVector();
  delphi::Free(lines);
}

bool TMessageView::ShowAgain() const { return !dontShowAgain_->isChecked(); }

void TMessageView::Copy() {
  std::string text;
  // The lines are joined with '\n', with no break after the last.
  for (size_t i = 0; i < Lines.size(); ++i) text += (i ? "\n" : "") + Lines[i];
  QApplication::clipboard()->setText(ToQt(text));
}

bool TMessageView::eventFilter(QObject* watched, QEvent* event) {
  // Before the form's own show handling.
  if (watched == &form_ && event->type() == QEvent::Show) LayOut();
  // Returning false lets the show event still reach the form.
  return false;
}

QSize TMessageView::ButtonSize(const TButton& button) const {
  return settings_.buttonSize.isEmpty() ? button.sizeHint() : settings_.buttonSize;
}

void TMessageView::LayOut() {
  // Bit 4 shows the check box. For Options 6, the lowest of bits 0 to 3 is bit 1, which gives the
  // question icon.
  const bool check = Options & 16;
  iconIndex_ = -1;
  for (int bit = 0; bit < 4 && iconIndex_ < 0; ++bit)
    if (Options & (1 << bit)) iconIndex_ = bit;
  const bool hasIcon = iconIndex_ >= 0;
  checkPanel_->setVisible(check);
  iconPanel_->setVisible(hasIcon);

  const QFontMetrics metrics(form_.font());
  const int lineHeight = metrics.height() + 4;  // the text height of "Hg"
  // Each button is counted at OK's width plus an 8-pixel gap, so three 75-pixel buttons need 249.
  // A wider line or the check box's text can raise this.
  int needed = ButtonCount(Buttons) * (ButtonSize(*buttons_[OK]).width() + 8);
  for (const std::string& line : Lines) needed = std::max(needed, metrics.horizontalAdvance(ToQt(line)) + 8);
  if (check) needed = std::max(needed, dontShowAgain_->sizeHint().width());  // the box's text is never cut
  const int iconWidth = hasIcon ? IconPanelWidth : 0;
  const int checkHeight = check ? CheckPanelHeight : 0;
  const int clientWidth = needed + 16 + iconWidth;
  // The height is one lineHeight per line, plus the button panel, 48 pixels, and the check panel
  // when it is shown.
  const int clientHeight = int(Lines.size()) * lineHeight + ButtonPanelHeight + 48 + checkHeight;
  form_.setFixedSize(clientWidth, clientHeight);

  // The message and icon area is what remains above the check and button panels.
  const int messageHeight = clientHeight - ButtonPanelHeight - checkHeight;
  iconPanel_->setGeometry(0, 0, IconPanelWidth, messageHeight);
  messagePanel_->setGeometry(iconWidth, 0, clientWidth - iconWidth, messageHeight);
  checkPanel_->setGeometry(0, messageHeight, clientWidth, CheckPanelHeight);
  dontShowAgain_->setGeometry(8 + iconWidth, 8, clientWidth - iconWidth - 16, 18);
  buttonPanel_->setGeometry(0, clientHeight - ButtonPanelHeight, clientWidth, ButtonPanelHeight);
  if (hasIcon) {
    icon_->setPixmap(form_.style()->standardIcon(kIcons[iconIndex_]).pixmap(32, 32));
    icon_->setGeometry((IconPanelWidth - 32) / 2, (messageHeight - 32) / 2, 32, 32);
  }
  LayOutLines(lineHeight);
  LayOutButtons();
}

void TMessageView::LayOutLines(int lineHeight) {
  // Labels from an earlier showing are deleted, so showing the form again does not stack them.
  qDeleteAll(messagePanel_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
  // The block of lines is centred vertically and never starts above the top.
  int top = std::max(0, (messagePanel_->height() - int(Lines.size()) * lineHeight) / 2);
  const QFontMetrics metrics(form_.font());
  auto addLabel = [&](QLabel* label, const std::string& text, int left) {
    label->setText(ToQt(text));
    label->setTextFormat(Qt::PlainText);
    label->setContextMenuPolicy(Qt::NoContextMenu);  // the form's menu shows
    label->adjustSize();
    label->move(left, top);
    label->show();
    // The lambda returns the x where the next piece starts, from the font's advance of the text.
    // This is how a link follows the text before it on the same row.
    return left + metrics.horizontalAdvance(ToQt(text));
  };
  for (const std::string& text : Lines) {
    const MessageLine line = ParseMessageLine(text);
    switch (line.kind) {
      case MessageLine::Empty: break;
      case MessageLine::Bevel: {
        auto* bevel = new QFrame(messagePanel_);
        bevel->setFrameShape(QFrame::HLine);
        bevel->setFrameShadow(QFrame::Sunken);
        bevel->setGeometry(8, top + (lineHeight - 2) / 2, messagePanel_->width() - 16, 2);
        bevel->show();
        break;
      }
      case MessageLine::Plain: addLabel(new QLabel(messagePanel_), line.before, 8); break;
      case MessageLine::Link: {
        int left = addLabel(new QLabel(messagePanel_), line.before, 8);
        // settings_.newLink makes the link widget; the parsed email is passed to it.
        TCustomLinkLabel* link = settings_.newLink(messagePanel_, line.email);
        QPalette p = link->palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        link->setPalette(p);
        left = addLabel(link, line.link, left);
        if (!line.rest.empty()) addLabel(new QLabel(messagePanel_), line.rest, left);
        break;
      }
    }
    top += lineHeight;
  }
}

void TMessageView::LayOutButtons() {
  for (TButton* b : buttons_) b->hide();
  std::vector<TButton*> shown;
  for (int index : ButtonSet(Buttons)) shown.push_back(buttons_[index]);
  int total = 0;
  for (TButton* b : shown) total += ButtonSize(*b).width() + (total ? 8 : 0);
  int left = (buttonPanel_->width() - total) / 2;
  for (TButton* b : shown) {
    const QSize size = ButtonSize(*b);
    b->setGeometry(left, (ButtonPanelHeight - size.height()) / 2, size.width(), size.height());
    b->show();
    left += size.width() + 8;
  }
  // The first button shown becomes the default, e.g. Yes in the Yes/No/Cancel set.
  if (!shown.empty()) shown.front()->setDefault(true);
}

}  // namespace vcl
