/*
 * Shows a document one page at a time as a scaled picture of the paper, with buttons to step
 * between pages, print and close. TDocumentPages splits the document for the given printer page
 * and renders single pages. ShowPage clamps the index, draws the rendered printable area onto a
 * white paper image at the page's offsets, and updates the page label and navigation buttons.
 * Print calls onPrint and closes the form with mrOk only when the callback returns true.
 */
#include "vcl/print_preview_form.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "delphi/format.h"
#include "vcl/text.h"
#include "vcl/tool_glyphs.h"

namespace vcl {
namespace {

// The paper is shown this many pixels high, whatever its size.
constexpr double kPaperPixelsHigh = 760.0;

}  // namespace

TPrintPreviewForm::TPrintPreviewForm(const QTextDocument& document, const TPrinterPage& page,
                                     std::function<bool()> onPrint)
    : TForm("TPrintPreviewForm", "Print Preview"), pages_(std::make_unique<TDocumentPages>(document, page)) {
  auto* bar = new QHBoxLayout;
  // Makes a named button, adds it to the bar and gives it a style icon; SP_CustomBase means no
  // style icon is set.
  auto button = [&](const char* name, const char* caption, QStyle::StandardPixmap icon, int result = mrNone) {
    auto* b = new TButton(this, name, caption, result);
    if (icon != QStyle::SP_CustomBase) b->setIcon(style()->standardIcon(icon));
    bar->addWidget(b);
    return b;
  };
  first_ = button("FirstBtn", "&First", QStyle::SP_MediaSkipBackward);
  prior_ = button("PriorBtn", "P&rior", QStyle::SP_MediaSeekBackward);
  pageLabel_ = new QLabel(this);
  pageLabel_->setObjectName("PageLabel");
  pageLabel_->setAlignment(Qt::AlignCenter);
  pageLabel_->setMinimumWidth(90);
  bar->addWidget(pageLabel_);
  next_ = button("NextBtn", "&Next", QStyle::SP_MediaSeekForward);
  last_ = button("LastBtn", "&Last", QStyle::SP_MediaSkipForward);
  bar->addStretch();
  TButton* print = button("PrintBtn", "&Print...", QStyle::SP_CustomBase);
  // Print takes its icon from ToolGlyph rather than from the style.
  print->setIcon(ToolGlyph("FilePrint", *this));
  TButton* close = button("CloseBtn", "&Close", QStyle::SP_DialogCloseButton, mrCancel);
  close->setDefault(true);

  paper_ = new QLabel;
  paper_->setObjectName("PaperView");
  paper_->setAlignment(Qt::AlignCenter);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName("PageView");
  scroll->setBackgroundRole(QPalette::Dark);
  scroll->setAlignment(Qt::AlignCenter);
  scroll->setWidget(paper_);
  scroll->setWidgetResizable(true);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(scroll, 1);
  resize(720, 880);
  // The flags give a resizable top-level window with maximize and close buttons but no minimize
  // button.
  setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

  first_->SetClickHandler([this] { ShowPage(0); });
  // Prior and Next may ask for an index past either end, and ShowPage clamps it.
  prior_->SetClickHandler([this] { ShowPage(index_ - 1); });
  next_->SetClickHandler([this] { ShowPage(index_ + 1); });
  last_->SetClickHandler([this] { ShowPage(PageCount() - 1); });
  // Print stays disabled when no callback was given.
  print->setEnabled(bool(onPrint));
  print->SetClickHandler([this, onPrint = std::move(onPrint)] {
    if (onPrint && onPrint()) SetModalResult(mrOk);
  });
  ShowPage(0);
}

TPrintPreviewForm::~TPrintPreviewForm() = default;

int TPrintPreviewForm::PageCount() const { return pages_->Count(); }

// The paper at its shape, the printable area's picture at its place on it.
void TPrintPreviewForm::ShowPage(int index) {
  // Clamping lets every navigation button pass a neighbouring index without checking the bounds
  // itself.
  index_ = std::clamp(index, 0, PageCount() - 1);
  const TPrinterPage& page = pages_->Page();
  // scale makes the paper 760 preview pixels high. A paper 6600 device pixels high gives about
  // 0.115, so a 600 dpi page renders at about 69 dpi.
  const double scale = kPaperPixelsHigh / std::max(1, page.paperHeight);  // preview pixels per device pixel
  // Rendering at the scaled resolution produces the printable area directly at preview size, so it
  // needs no further scaling.
  const QImage printable = pages_->Render(index_, page.dpiX * scale, page.dpiY * scale);
  QImage paper(std::max(1, int(page.paperWidth * scale)), std::max(1, int(page.paperHeight * scale)),
               QImage::Format_RGB32);
  paper.fill(Qt::white);
  {
    QPainter painter(&paper);
    // The printable area sits at its scaled offset from the paper edge.
    painter.drawImage(QPointF(page.offsetX * scale, page.offsetY * scale), printable);
    painter.setPen(Qt::black);
    // The border is inset by one pixel at right and bottom so those edges fall inside the image.
    painter.drawRect(paper.rect().adjusted(0, 0, -1, -1));
  }
  paper_->setPixmap(QPixmap::fromImage(paper));
  pageLabel_->setText(ToQt(delphi::Format("Page %d of %d", index_ + 1, PageCount())));
  // The navigation buttons are disabled at the first and last page.
  first_->setEnabled(index_ > 0);
  prior_->setEnabled(index_ > 0);
  next_->setEnabled(index_ + 1 < PageCount());
  last_->setEnabled(index_ + 1 < PageCount());
}

}  // namespace vcl
