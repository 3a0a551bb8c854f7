// Printing the browser's document on target printers: the PDF that lands in
// the port folder has the laid-out pages, with ink only inside the printable
// area; the print dialog picks printer, range and copies, and its Cancel
// prints nothing; the preview shows the same pages and prints from there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextDocument>
#include <filesystem>
#include <functional>

#include "platform/spooler.h"
#include "testing/machine_root_fixture.h"
#include "testing/raster.h"
#include "vcl/document_print.h"
#include "vcl/print_preview_form.h"
#include "vcl/testing/modal_steps.h"
#include "vcl/testing/screenshot.h"
#include "vcl/web_browser.h"

namespace {

namespace fs = std::filesystem;
using vcl::TWebBrowser;

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (fs::exists(folder))
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The page count of the page tree of a PDF the printer DC wrote.
int PdfPageCount(const std::string& file) {
  const std::string pdf = testing_support::ReadFile(file);
  const std::size_t tree = pdf.find("/Type /Pages");
  const std::size_t count = pdf.find("/Count ", tree);
  return tree == std::string::npos || count == std::string::npos ? -1 : std::stoi(pdf.substr(count + 7));
}

// Release notes long enough for several pages, with a heading and a picture.
std::string Notes(int paragraphs) {
  std::string html = "<html><head><title>Release notes</title></head><body><h1>Release notes</h1>";
  for (int i = 1; i <= paragraphs; ++i)
    html += "<p>Paragraph " + std::to_string(i) + ": the update replaces the program and keeps the user's files.</p>";
  return html + "</body></html>";
}

// Runs a step once the modal form of that class is on top.
void WhenModal(const std::string& className, std::function<void(vcl::TForm&)> step) {
  vcl::testing::WhenModal<vcl::TForm>(std::move(step),
                                      [className](vcl::TForm& form) { return form.ClassName() == className; });
}

template <class T>
T& Child(QWidget& form, const char* name) {
  T* child = form.findChild<T*>(name);
  if (!child) throw std::runtime_error(std::string("no control ") + name);
  return *child;
}

class DocumentPrintTest : public testing_support::MachineRootTest {
 protected:
  std::string Folder(const std::string& printer) { return root / ("out-" + printer + "/"); }
  void AddPrinter(const std::string& name, int dpi = 300) {
    platform::AddTargetPrinter(name, Folder(name), dpi);
  }
  QWidget host;
  TWebBrowser& browser = *new TWebBrowser(&host, "WebBrowser");
};

TEST_F(DocumentPrintTest, TheDefaultPrinterGetsEveryPageInsideItsPrintableArea) {
  browser.LoadDocument(Notes(90));
  EXPECT_FALSE(browser.QueryCommandEnabled(TWebBrowser::cmdPrint));  // no printer yet
  AddPrinter("Target");
  ASSERT_TRUE(win::SetDefaultPrinterA("Target"));
  EXPECT_TRUE(browser.QueryCommandEnabled(TWebBrowser::cmdPrint));
  EXPECT_TRUE(browser.QueryCommandEnabled(TWebBrowser::cmdPrintPreview));

  vcl::TPrinterPage page;
  ASSERT_TRUE(vcl::PrinterPageOf("Target", page));
  const int pages = vcl::TDocumentPages(*browser.document(), page).Count();
  EXPECT_GE(pages, 2);
  // The pages break at the paper's height: a page twice as high needs about half as many.
  vcl::TPrinterPage tall = page;
  tall.height *= 2;
  EXPECT_LE(vcl::TDocumentPages(*browser.document(), tall).Count(), (pages + 1) / 2 + 1);

  ASSERT_TRUE(browser.PrintDocument(false));
  const auto files = FilesIn(Folder("Target"));
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(files[0].find("-Release notes.pdf"), std::string::npos) << files[0];
  const std::string pdf = Folder("Target") + files[0];
  EXPECT_EQ(PdfPageCount(pdf), pages);

  // Ink inside the printable area (a quarter inch in), none outside, on the first and the last page.
  constexpr int kDpi = 60;
  for (int number : {1, pages}) {
    SCOPED_TRACE(number);
    const testing_support::GreyRaster raster = testing_support::RasterisePage(pdf, kDpi, number);
    ASSERT_EQ(raster.width, 510);  // Letter
    if (number == 1) {
      QImage printed(raster.rgb.data(), raster.width, raster.height, raster.width * 3, QImage::Format_RGB888);
      vcl::testing::SaveScreenshot(printed, "printed_release_notes_first_page");
    }
    int inside = 0, outside = 0;
    for (int y = 0; y < raster.height; ++y)
      for (int x = 0; x < raster.width; ++x) {
        const bool margin = x < kDpi / 4 || y < kDpi / 4 || x >= raster.width - kDpi / 4 || y >= raster.height - kDpi / 4;
        const bool ink = raster.At(x, y) != 255;
        (margin ? outside : inside) += ink;
      }
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
  }
}

TEST_F(DocumentPrintTest, ThePrintDialogChoosesPrinterRangeAndCopiesAndItsCancelPrintsNothing) {
  AddPrinter("First");
  AddPrinter("Second", 600);
  ASSERT_TRUE(win::SetDefaultPrinterA("First"));
  browser.LoadDocument(Notes(90));

  WhenModal("TPrintDialog", [](vcl::TForm& dialog) { dialog.SetModalResult(vcl::mrCancel); });
  EXPECT_FALSE(browser.PrintDocument(true));
  EXPECT_TRUE(FilesIn(Folder("First")).empty());
  EXPECT_TRUE(FilesIn(Folder("Second")).empty());

  int lastPage = 0;
  WhenModal("TPrintDialog", [&](vcl::TForm& dialog) {
    lastPage = Child<QSpinBox>(dialog, "ToEdit").value();
    Child<QComboBox>(dialog, "PrinterCombo").setCurrentText("Second");
    Child<QRadioButton>(dialog, "PagesRadio").setChecked(true);
    Child<QSpinBox>(dialog, "FromEdit").setValue(2);
    Child<QSpinBox>(dialog, "ToEdit").setValue(2);
    Child<QSpinBox>(dialog, "CopiesEdit").setValue(3);
    Child<QPushButton>(dialog, "OKBtn").click();
  });
  ASSERT_TRUE(browser.PrintDocument(true));
  EXPECT_GE(lastPage, 2);  // the dialog offers the document's pages
  EXPECT_TRUE(FilesIn(Folder("First")).empty());
  const auto files = FilesIn(Folder("Second"));
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(PdfPageCount(Folder("Second") + files[0]), 3);  // page 2, three times
}

TEST_F(DocumentPrintTest, ThePreviewShowsThePrintersPagesAndPrintsFromThere) {
  AddPrinter("Target");
  ASSERT_TRUE(win::SetDefaultPrinterA("Target"));
  browser.LoadDocument(Notes(90));
  vcl::TPrinterPage page;
  ASSERT_TRUE(vcl::PrinterPageOf("Target", page));
  const int pages = vcl::TDocumentPages(*browser.document(), page).Count();

  std::vector<std::string> labels;
  bool firstEnabled = true;
  WhenModal("TPrintPreviewForm", [&](vcl::TForm& preview) {
    auto& label = Child<QLabel>(preview, "PageLabel");
    labels.push_back(label.text().toStdString());
    firstEnabled = Child<QPushButton>(preview, "PriorBtn").isEnabled();
    vcl::testing::Screenshot(preview, "print_preview_first_page");
    Child<QPushButton>(preview, "NextBtn").click();
    labels.push_back(label.text().toStdString());
    Child<QPushButton>(preview, "LastBtn").click();
    labels.push_back(label.text().toStdString());
    EXPECT_FALSE(Child<QPushButton>(preview, "NextBtn").isEnabled());
    vcl::testing::Screenshot(preview, "print_preview_last_page");
    // Print asks the print dialog, whose OK prints and closes the preview.
    WhenModal("TPrintDialog", [](vcl::TForm& dialog) { Child<QPushButton>(dialog, "OKBtn").click(); });
    Child<QPushButton>(preview, "PrintBtn").click();
  });
  browser.PreviewDocument();
  const std::string count = " of " + std::to_string(pages);
  EXPECT_EQ(labels, (std::vector<std::string>{"Page 1" + count, "Page 2" + count, "Page " + std::to_string(pages) + count}));
  EXPECT_FALSE(firstEnabled);
  const auto files = FilesIn(Folder("Target"));
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(PdfPageCount(Folder("Target") + files[0]), pages);
}

}  // namespace
