#include "framework7/vcl/about_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>

#include "delphi/text_utils.h"
#include "framework7/rtl/shell.h"
#include "framework7/rtl/vcl_environment.h"
#include "framework7/vcl/hyper_links.h"
#include "vcl/text.h"

namespace fw7 {

namespace {

// Makes a plain-text label at a fixed point and sizes it to its text, so later moves need only a
// position. Markup in the text is shown literally.
QLabel* Label(QWidget* parent, const char* name, const char* text, int left, int top) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->move(left, top);
  label->adjustSize();
  return label;
}

// Makes a link control of the given type at a fixed point. It starts hidden, and DoUpdateData
// decides whether it shows.
template <class Link>
Link* LinkControl(QWidget* parent, const char* name, int left, int top) {
  auto* link = new Link(parent);
  link->setObjectName(name);
  link->move(left, top);
  link->hide();
  return link;
}

// Re-sizes the label after each text change; without this, a longer text would be clipped at the
// old width.
void SetText(QLabel* label, const std::string& text) {
  label->setText(vcl::ToQt(text));
  label->adjustSize();
}

}  // namespace

// The box has a fixed size of 380 by 220, so every control below is placed by absolute coordinates
// inside that area.
TAboutForm::TAboutForm(TComponent* owner) : CDialog(owner, "TAboutForm", "About") {
  setFixedSize(380, 220);
  imgLogo_ = new QLabel(this);
  imgLogo_->setObjectName("imgLogo");
  imgLogo_->setGeometry(12, 12, 32, 32);
  // Falls back to the style's standard computer icon when the application has no window icon set.
  const QIcon icon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon)
                                                         : QApplication::windowIcon();
  imgLogo_->setPixmap(icon.pixmap(32, 32));
  lblWarning_ = Label(this, "lblWarning", "", 12, 170);
  lblWarning_->setText("");
  lblProductName_ = Label(this, "lblProductName", "", 60, 12);
  QFont bold = lblProductName_->font();
  bold.setBold(true);
  lblProductName_->setFont(bold);
  lblVersion_ = Label(this, "lblVersion", "", 60, 32);
  lblCopyright_ = Label(this, "lblCopyright", "", 60, 52);
  lblRights_ = Label(this, "lblRights", "All rights reserved.", 60, 70);
  lblContact_ = Label(this, "lblContact", "Contact:", 60, 100);
  lblHomePage_ = Label(this, "lblHomePage", "Home page:", 60, 120);
  lblContact_->hide();
  lblHomePage_->hide();
  lnkEmail_ = LinkControl<KuEmailLink>(this, "lnkEmail", 140, 100);
  lnkHomePage_ = LinkControl<KuHyperLink>(this, "lnkHomePage", 140, 120);
  // The support link sits where the contact line starts, in the links' column.
  lnkTechSupport_ = LinkControl<KuHyperLink>(this, "lnkTechSupport", lnkHomePage_->x(), lblContact_->y());
  lnkTechSupport_->SetCaption("Technical Support");
  lblTechSupportPhone_ = Label(this, "lblTechSupportPhone", "", 140, 100);
  lblTechSupportPhone_->hide();
  auto* ok = new vcl::TButton(this, "btnOk", "OK", mrOk, delphi::TBitBtnKind::bkOK, true);
  ok->setGeometry(290, 180, 75, 25);
  ok->setDefault(true);
  auto* sysInfo = new vcl::TButton(this, "btnSysInfo", "System Info...");
  sysInfo->setGeometry(190, 180, 92, 25);
  sysInfo->SetClickHandler([] { CShellService::Execute(CVclEnvironment::GetSystemInfoFileName()); });
  // Visibility is decided once, here. A system-info file that appears later does not bring the
  // button back.
  sysInfo->setVisible(CVclEnvironment::SystemInfoExists());
  btnSysInfo_ = sysInfo;
}

void TAboutForm::DoUpdateData(bool load) {
  // Only loading does anything, because nothing on this form is edited. The store pass returns at
  // once.
  if (!load) return;
  const CApplicationInfo& info = CVclEnvironment::GetApplicationInfo();
  SetCaption("About " + info.ProductName);
  SetText(lblProductName_, info.ProductName);
  std::string version = "Version " + info.ProductVersion + " (File version " + info.FileVersion + ")";
  if (!info.ProductVersionExt.empty()) version += " [" + info.ProductVersionExt + "]";
  SetText(lblVersion_, version);
  std::string copyright = info.Copyright;
  if (!delphi::ContainsText(copyright, "copyright")) copyright = "Copyright " + copyright;
  SetText(lblCopyright_, copyright);
  // A notice that already reserves the rights is not followed by a second one.
  lblRights_->setVisible(!delphi::ContainsText(copyright, "All rights reserved"));

  // Everything on the contact line is hidden first, so a second load never leaves a control from
  // the previous layout showing.
  lblContact_->hide();
  lnkEmail_->hide();
  lnkTechSupport_->hide();
  lblTechSupportPhone_->hide();
  // A support URL or a phone number takes over the contact line. In that case the e-mail link
  // stays hidden even when ContactEmail is set.
  if (!info.TechSupportUrl.empty() || !info.TechSupportPhone.empty()) {
    lblContact_->show();
    int left = lnkHomePage_->x();
    if (!info.TechSupportUrl.empty()) {
      lnkTechSupport_->Url = info.TechSupportUrl;
      lnkTechSupport_->move(left, lblContact_->y());
      lnkTechSupport_->adjustSize();
      lnkTechSupport_->show();
      // Moves the phone number's start past the support link's caption plus the width of "WW" as a
      // gap. For example, from x 140, a caption 110 wide and "WW" 24 wide, the phone starts at
      // 274.
      left += QFontMetrics(lnkTechSupport_->font()).horizontalAdvance(vcl::ToQt(lnkTechSupport_->Caption() + "WW"));
    }
    if (!info.TechSupportPhone.empty()) {
      SetText(lblTechSupportPhone_, info.TechSupportPhone);
      lblTechSupportPhone_->move(left, lblContact_->y());
      lblTechSupportPhone_->show();
    }
  } else {
    // Without support info, the e-mail address is both the link text and its target. An empty
    // address hides the link and the "Contact:" label together.
    lnkEmail_->SetCaption(info.ContactEmail);
    lnkEmail_->Address = info.ContactEmail;
    lnkEmail_->adjustSize();
    lnkEmail_->setVisible(!info.ContactEmail.empty());
    lblContact_->setVisible(!info.ContactEmail.empty());
  }
  // With a caption, the link shows that caption, opens HomePage and is shown even if HomePage is
  // empty. Without a caption, the URL itself is the text, and the link and the "Home page:" label
  // show only when it is non-empty.
  if (!info.HomePageCaption.empty()) {
    lnkHomePage_->SetCaption(info.HomePageCaption);
    lnkHomePage_->Url = info.HomePage;
    lnkHomePage_->show();
    lblHomePage_->hide();
  } else {
    lnkHomePage_->SetCaption(info.HomePage);
    lnkHomePage_->Url = info.HomePage;
    lnkHomePage_->setVisible(!info.HomePage.empty());
    lblHomePage_->setVisible(!info.HomePage.empty());
  }
  // Sized after both branches, because either one may have changed the caption.
  lnkHomePage_->adjustSize();
}

// The form is created with the dialog as owner, so it is freed together with the dialog.
CAboutDialog::CAboutDialog(TComponent* owner) : CAbstractVclDialog(owner), form_(New<TAboutForm>(this)) {}

void* CAboutDialog::FindInterface(const TGUID& iid) {
  if (iid == IAboutDialog::IID) return static_cast<IAboutDialog*>(this);
  return CAbstractVclDialog::FindInterface(iid);
}

}  // namespace fw7
