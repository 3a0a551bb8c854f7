#include "framework7/vcl/message_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QStyle>

#include "framework7/vcl/hyper_links.h"
#include "vcl/engines/message_links.h"
#include "vcl/text.h"

namespace fw7 {
namespace {

struct ButtonSpec {
  const char* name;
  const char* caption;
  int result;
  delphi::TBitBtnKind kind;
};
// The nine buttons in design order.
constexpr ButtonSpec kButtons[] = {
    {"btnOK", "OK", mrOk, delphi::TBitBtnKind::bkOK},
    {"btnCancel", "Cancel", mrCancel, delphi::TBitBtnKind::bkCancel},
    {"btnYes", "&Yes", mrYes, delphi::TBitBtnKind::bkYes},
    {"btnNo", "&No", mrNo, delphi::TBitBtnKind::bkCustom},
    {"btnYesToAll", "Yes to &All", mrYesToAll, delphi::TBitBtnKind::bkCustom},
    {"btnNoToAll", "N&o to All", mrNoToAll, delphi::TBitBtnKind::bkCustom},
    {"btnRetry", "&Retry", mrRetry, delphi::TBitBtnKind::bkRetry},
    {"btnIgnore", "S&kip", mrIgnore, delphi::TBitBtnKind::bkCustom},
    {"btnIgnoreAll", "Skip &All", mrIgnoreAll, delphi::TBitBtnKind::bkCustom},
};
enum { OK, Cancel, Yes, No, YesToAll, NoToAll, Retry, Ignore, IgnoreAll };

// The buttons of each set, left to right; the count is what the width allows for.
const std::vector<int>& ButtonSet(int buttons) {
  static const std::vector<int> sets[] = {{OK},
                                          {OK, Cancel},
                                          {Yes, No},
                                          {Yes, No, Cancel},
                                          {Yes, YesToAll, No, NoToAll, Cancel},
                                          {Retry, Ignore, IgnoreAll, Cancel}};
  static const std::vector<int> none;
  return buttons >= 0 && buttons <= 5 ? sets[buttons] : none;
}

int ButtonCount(int buttons) { return buttons >= 0 && buttons <= 5 ? int(ButtonSet(buttons).size()) : 1; }

constexpr QStyle::StandardPixmap kIcons[4] = {QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxQuestion,
                                              QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxWarning};

}  // namespace

TMessageForm::TMessageForm() : vcl::TForm("TMessageForm", "Information") {
  setWindowTitle(vcl::ToQt(CDialogBox::GetDefaultCaption()));
  iconPanel_ = new QWidget(this);
  iconPanel_->setObjectName("pnlIcon");
  icon_ = new QLabel(iconPanel_);
  icon_->setObjectName("imgIcon");
  messagePanel_ = new QWidget(this);
  messagePanel_->setObjectName("pnlMessage");
  checkPanel_ = new QWidget(this);
  checkPanel_->setObjectName("pnlDontShowAgain");
  dontShowAgain_ = new QCheckBox("Do not display this message in the future", checkPanel_);
  dontShowAgain_->setObjectName("cbxDontShowAgain");
  buttonPanel_ = new QWidget(this);
  buttonPanel_->setObjectName("pnlButtons");
  for (const ButtonSpec& b : kButtons) {
    auto* button = new vcl::TButton(buttonPanel_, b.name, b.caption, b.result, b.kind, true);
    button->hide();
    buttons_.push_back(button);
  }
  auto* copy = new vcl::TAction(this, "miCopy", "&Copy");
  copy->setShortcut(QKeySequence::Copy);
  copy->setShortcutContext(Qt::WindowShortcut);
  copy->SetExecuteHandler([this] { Copy(); });
  addAction(copy);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  component_.reset(New<CDialogComponent>(nullptr, *this));
}

TMessageForm::~TMessageForm() = default;

bool TMessageForm::ShowAgain() const { return !dontShowAgain_->isChecked(); }

void TMessageForm::Copy() {
  std::string text;
  for (size_t i = 0; i < Lines.size(); ++i) text += (i ? "\n" : "") + Lines[i];
  QApplication::clipboard()->setText(vcl::ToQt(text));
}

std::vector<vcl::TButton*> TMessageForm::ShownButtons() const {
  std::vector<vcl::TButton*> shown;
  for (int index : ButtonSet(Buttons)) shown.push_back(buttons_[index]);
  return shown;
}

void TMessageForm::showEvent(QShowEvent* event) {
  LayOut();
  vcl::TForm::showEvent(event);
}

void TMessageForm::LayOut() {
  const bool check = Style & 16;
  iconIndex_ = -1;
  for (int bit = 0; bit < 4 && iconIndex_ < 0; ++bit)
    if (Style & (1 << bit)) iconIndex_ = bit;
  const bool hasIcon = iconIndex_ >= 0;
  checkPanel_->setVisible(check);
  iconPanel_->setVisible(hasIcon);

  const QFontMetrics metrics(font());
  const int lineHeight = metrics.height() + 4;  // the text height of "Hg"
  int needed = ButtonCount(Buttons) * (buttons_[OK]->sizeHint().width() + 8);
  for (const std::string& line : Lines) needed = std::max(needed, metrics.horizontalAdvance(vcl::ToQt(line)) + 8);
  if (check) needed = std::max(needed, dontShowAgain_->sizeHint().width());  // the box's text is never cut
  const int iconWidth = hasIcon ? IconPanelWidth : 0;
  const int checkHeight = check ? CheckPanelHeight : 0;
  const int clientWidth = needed + 16 + iconWidth;
  const int clientHeight = int(Lines.size()) * lineHeight + ButtonPanelHeight + 48 + checkHeight;
  setFixedSize(clientWidth, clientHeight);

  const int messageHeight = clientHeight - ButtonPanelHeight - checkHeight;
  iconPanel_->setGeometry(0, 0, IconPanelWidth, messageHeight);
  messagePanel_->setGeometry(iconWidth, 0, clientWidth - iconWidth, messageHeight);
  checkPanel_->setGeometry(0, messageHeight, clientWidth, CheckPanelHeight);
  dontShowAgain_->setGeometry(8 + iconWidth, 8, clientWidth - iconWidth - 16, 18);
  buttonPanel_->setGeometry(0, clientHeight - ButtonPanelHeight, clientWidth, ButtonPanelHeight);
  if (hasIcon) {
    icon_->setPixmap(style()->standardIcon(kIcons[iconIndex_]).pixmap(32, 32));
    icon_->setGeometry((IconPanelWidth - 32) / 2, (messageHeight - 32) / 2, 32, 32);
  }
  LayOutLines(lineHeight);
  LayOutButtons();
}

void TMessageForm::LayOutLines(int lineHeight) {
  qDeleteAll(messagePanel_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
  int top = std::max(0, (messagePanel_->height() - int(Lines.size()) * lineHeight) / 2);
  const QFontMetrics metrics(font());
  auto addLabel = [&](QLabel* label, const std::string& text, int left) {
    label->setText(vcl::ToQt(text));
    label->setTextFormat(Qt::PlainText);
    label->setContextMenuPolicy(Qt::NoContextMenu);  // the form's menu shows
    label->adjustSize();
    label->move(left, top);
    label->show();
    return left + metrics.horizontalAdvance(vcl::ToQt(text));
  };
  for (const std::string& text : Lines) {
    const vcl::MessageLine line = vcl::ParseMessageLine(text);
    switch (line.kind) {
      case vcl::MessageLine::Empty: break;
      case vcl::MessageLine::Bevel: {
        auto* bevel = new QFrame(messagePanel_);
        bevel->setFrameShape(QFrame::HLine);
        bevel->setFrameShadow(QFrame::Sunken);
        bevel->setGeometry(8, top + (lineHeight - 2) / 2, messagePanel_->width() - 16, 2);
        bevel->show();
        break;
      }
      case vcl::MessageLine::Plain: addLabel(new QLabel(messagePanel_), line.before, 8); break;
      case vcl::MessageLine::Link: {
        int left = addLabel(new QLabel(messagePanel_), line.before, 8);
        CCustomHyperLink* link = line.email ? static_cast<CCustomHyperLink*>(new KuEmailLink(messagePanel_))
                                            : new KuHyperLink(messagePanel_);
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

void TMessageForm::LayOutButtons() {
  for (vcl::TButton* b : buttons_) b->hide();
  const std::vector<vcl::TButton*> shown = ShownButtons();
  int total = 0;
  for (vcl::TButton* b : shown) total += b->sizeHint().width() + (total ? 8 : 0);
  int left = (buttonPanel_->width() - total) / 2;
  for (vcl::TButton* b : shown) {
    const QSize size = b->sizeHint();
    b->setGeometry(left, (ButtonPanelHeight - size.height()) / 2, size.width(), size.height());
    b->show();
    left += size.width() + 8;
  }
  if (!shown.empty()) shown.front()->setDefault(true);
}

namespace kufmessage {

CMessageBox::CMessageBox(TComponent* owner) : CAbstractDialog(owner), form_(std::make_unique<TMessageForm>()) {}
CMessageBox::~CMessageBox() = default;

void* CMessageBox::FindInterface(const TGUID& iid) {
  if (iid == IMessageBox::IID) return static_cast<IMessageBox*>(this);
  return CAbstractDialog::FindInterface(iid);
}

std::string CMessageBox::GetCaption() { return form_->Caption(); }
void CMessageBox::SetCaption(const std::string& caption) { form_->SetCaption(caption); }

void CMessageBox::SetBounds(int left, int top, int width, int height) {
  if (left != -1) form_->SetLeft(left);
  if (top != -1) form_->SetTop(top);
  if (width != -1) form_->SetWidth(width);
  if (height != -1) form_->SetHeight(height);
}

int CMessageBox::Execute(const std::string& text) {
  form_->Lines.clear();
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    form_->Lines.push_back(line);
    start = end + 1;
  }
  return form_->ShowModal();
}

}  // namespace kufmessage
}  // namespace fw7
