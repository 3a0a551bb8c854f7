/*
 * Builds two fixed-size dialogs by hand: a product-information list of component and version rows
 * that can be copied to the clipboard, and an About box filled from the application context. The
 * About constructor copies the context's texts into members, and showEvent writes them into the
 * labels on each non-spontaneous show. The Product Info button opens a modal product-info form
 * whose rows are the shown title with the file version, followed by each name=value line of the
 * context's product info. CAboutDialog owns one About form and answers IAboutDialog queries.
 */
#include "framework6/vcl/about_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QShowEvent>
#include <QStyle>
#include <QTreeWidget>

#include "delphi/text_utils.h"
#include "framework6/vcl/app_system.h"
#include "framework6/vcl/inet_links.h"
#include "vcl/text.h"

namespace fw6 {

namespace {

// Plain-text format keeps the context's strings from being taken as rich text.
QLabel* Label(QWidget* parent, const char* name, const std::string& text, QRect geometry) {
  auto* label = new QLabel(vcl::ToQt(text), parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(geometry);
  return label;
}

// Creates a link control of type Link at a fixed place; the caller sets its caption or URL
// afterwards.
template <class Link>
Link* LinkLabel(QWidget* parent, const char* name, QRect geometry) {
  auto* link = new Link(parent);
  link->setObjectName(name);
  link->setGeometry(geometry);
  return link;
}

}  // namespace

// TProductInfoForm

TProductInfoForm::TProductInfoForm(TComponent* owner) : CDialog(owner, "TProductInfoForm", "Product Information") {
  setFixedSize(420, 260);
  lsvInfo_ = new QTreeWidget(this);
  lsvInfo_->setObjectName("lsvInfo");
  lsvInfo_->setGeometry(8, 8, 404, 206);
  lsvInfo_->setHeaderLabels({"Component", "Version"});
  lsvInfo_->setRootIsDecorated(false);
  lsvInfo_->setSelectionBehavior(QAbstractItemView::SelectRows);
  lsvInfo_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lsvInfo_->header()->setSectionsClickable(false);
  lsvInfo_->setColumnWidth(0, 240);
  auto* copy = new vcl::TButton(this, "btnCopy", "Copy Info");
  copy->setGeometry(8, 224, 90, 25);
  copy->SetClickHandler([this] { CopyInfo(); });
  auto* ok = new vcl::TButton(this, "btnOk", "OK", vcl::mrOk, delphi::TBitBtnKind::bkOK, true);
  ok->setGeometry(337, 224, 75, 25);
}

void TProductInfoForm::AddRow(const std::string& name, const std::string& version) {
  std::string shown = version;
  // A leading "Version" is dropped along with the spaces around the rest: "Version 2.1" shows as
  // "2.1". rfind at position 0 matches only at the start.
  if (shown.rfind("Version", 0) == 0) shown = delphi::Trim(shown.substr(7));
  // Passing the tree as parent appends the item as a new top-level row that the tree owns.
  new QTreeWidgetItem(lsvInfo_, {vcl::ToQt(name), vcl::ToQt(shown)});
}

int TProductInfoForm::RowCount() const { return lsvInfo_->topLevelItemCount(); }

// row must be below RowCount().
std::string TProductInfoForm::RowText(int row, int column) const {
  return vcl::FromQt(lsvInfo_->topLevelItem(row)->text(column));
}

std::string TProductInfoForm::InfoText() const {
  std::string text;
  // Each row becomes a name line, a "Version:" line and a blank line, all ending in CRLF, e.g.
  // "Core\r\nVersion: 2.1\r\n\r\n". An empty list gives an empty string.
  for (int i = 0; i < RowCount(); ++i) text += RowText(i, 0) + "\r\nVersion: " + RowText(i, 1) + "\r\n\r\n";
  return text;
}

void TProductInfoForm::CopyInfo() const { QApplication::clipboard()->setText(vcl::ToQt(InfoText())); }

// TAboutForm

TAboutForm::TAboutForm(TComponent* owner) : CDialog(owner, "TAboutForm", "About") {
  SetKeyPreview(true);
  setFixedSize(400, 250);
  // The context is read once here, so a later change to it shows only in a new form.
  CAppContext* context = CAppSystem::AppContext();
  SetCaption("About " + context->ProductName);
  title_ = context->Title();
  productVersion_ = context->ProductVersion()->ToString();
  fileVersion_ = context->FileVersion()->ToString();
  versionNote_ = context->VersionNote;
  companyName_ = context->CompanyName;
  copyright_ = context->Copyright;

  auto* image = new QLabel(this);
  image->setObjectName("Image1");
  image->setAlignment(Qt::AlignCenter);
  image->setGeometry(8, 8, 64, 64);
  // Uses a standard style icon when the application has no window icon.
  const QIcon icon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon)
                                                         : QApplication::windowIcon();
  image->setPixmap(icon.pixmap(32, 32));
  auto* info = new QWidget(this);
  info->setObjectName("P_Info");
  info->setGeometry(80, 8, 312, 150);
  productName_ = Label(info, "L_ProductName", {}, QRect(0, 0, 312, 18));
  QFont bold = productName_->font();
  bold.setBold(true);
  productName_->setFont(bold);
  version_ = Label(info, "L_Version", {}, QRect(0, 22, 312, 16));
  copyrightLabel_ = Label(info, "L_Copyright", {}, QRect(0, 44, 312, 16));
  rightsLabel_ = Label(info, "L_Rights", "All rights reserved.", QRect(0, 62, 312, 16));
  homePageLabel_ = Label(info, "L_HomePage", "Home page:", QRect(0, 88, 70, 16));
  homePage_ = LinkLabel<KuInternetLink>(info, "IL_HomePage", QRect(74, 88, 238, 16));
  emailLabel_ = Label(info, "L_Email", "Email:", QRect(0, 108, 70, 16));
  email_ = LinkLabel<KuEmailLink>(info, "EL_Email", QRect(74, 108, 238, 16));
  // The support link starts on the email row; only one of the two stays visible, chosen below.
  techSupport_ = LinkLabel<KuInternetLink>(info, "lnkTechSupport", QRect(0, 108, 238, 16));
  techSupport_->SetCaption("Technical Support");
  auto* bevel = new QFrame(this);
  bevel->setObjectName("Bevel1");
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  bevel->setGeometry(8, 164, 384, 2);
  auto* warning = Label(this, "L_Warning", "", QRect(8, 170, 384, 36));
  warning->setWordWrap(true);
  auto* productInfo = new vcl::TButton(this, "btnProductInfo", "&Product Info...");
  productInfo->setGeometry(8, 216, 100, 25);
  productInfo->SetClickHandler([this] { ShowProductInfo(); });
  auto* systemInfo = new vcl::TButton(this, "btnOrbalt", "&System Info...");
  systemInfo->setGeometry(116, 216, 100, 25);
  systemInfo->SetClickHandler([] { CAppSystem::RunSystemInfo(); });
  // The system-information program is not part of this system.
  systemInfo->hide();
  auto* ok = new vcl::TButton(this, "BB_Ok", "OK", vcl::mrOk, delphi::TBitBtnKind::bkOK, true);
  ok->setGeometry(317, 216, 75, 25);

  email_->SetCaption(context->Email);
  homePage_->SetCaption(context->HomePage);
  techSupport_->URL = context->SupportUrl;
  // A support URL takes the email row: the email pair hides and the support link moves to the
  // home-page link's x. Without a URL, the email row shows only when an email address is set.
  if (!context->SupportUrl.empty()) {
    emailLabel_->hide();
    email_->hide();
    techSupport_->move(homePage_->x(), techSupport_->y());
  } else {
    techSupport_->hide();
    const bool hasEmail = !context->Email.empty();
    emailLabel_->setVisible(hasEmail);
    email_->setVisible(hasEmail);
  }
  // The Product Info button shows only when the product info holds at least one line.
  productInfo->setVisible(context->ProductInfo()->Count() > 0);
}

void TAboutForm::showEvent(QShowEvent* event) {
  // Shows made by the application rewrite the labels; spontaneous ones from the window system,
  // such as restoring a minimized window, leave them as they are.
  if (!event->spontaneous()) {
    productName_->setText(vcl::ToQt(title_));
    std::string version = "Version " + productVersion_ + " (File version " + fileVersion_ + ")";
    if (!versionNote_.empty()) version += " [" + versionNote_ + "]";
    version_->setText(vcl::ToQt(version));
    copyrightLabel_->setText(
        vcl::ToQt(copyright_.find("Copyright") == std::string::npos ? "Copyright " + copyright_ : copyright_));
    // A notice that already reserves the rights is not followed by a second one.
    rightsLabel_->setVisible(!delphi::ContainsText(copyright_, "All rights reserved"));
    // The "Home page:" caption hides along with an empty link.
    homePageLabel_->setVisible(!homePage_->IsEmpty());
  }
  CDialog::showEvent(event);
}

TProductInfoForm* TAboutForm::NewProductInfo() {
  auto* form = New<TProductInfoForm>(this);
  // The first row is the product name as shown, paired with the file version rather than the
  // product version.
  form->AddRow(vcl::FromQt(productName_->text()), fileVersion_);
  const TStrings* lines = CAppSystem::AppContext()->ProductInfo();
  // Names and ValueFromIndex split each "name=value" line into the row's two columns.
  for (int i = 0; i < lines->Count(); ++i) form->AddRow(lines->Names(i), lines->ValueFromIndex(i));
  return form;
}

void TAboutForm::ShowProductInfo() {
  // TOwned frees the form when this function returns, after the modal run ends.
  TOwned<TProductInfoForm> form(NewProductInfo());
  form->ShowModal();
}

// CAboutDialog

CAboutDialog::CAboutDialog(TComponent* owner) : CAbstractVclDialog(owner), form_(New<TAboutForm>(this)) {}

// Hands back this object for IAboutDialog and leaves every other interface to the base class.
void* CAboutDialog::FindInterface(const TGUID& iid) {
  if (iid == IAboutDialog::IID) return static_cast<IAboutDialog*>(this);
  return CAbstractVclDialog::FindInterface(iid);
}

}  // namespace fw6
