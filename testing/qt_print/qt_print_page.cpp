// qt_print_page PRINTER TITLE WIDTH HEIGHT: prints one page of WIDTH × HEIGHT
// points with a black box of 200 × 300 points at (100, 100) from the lower
// left corner on PRINTER, through Qt's print support, as any Qt program
// prints (the print service is libcups' choice: CUPS_SERVER). Exit status 0
// when Qt handed the job over.
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc != 5) {
    std::fprintf(stderr, "usage: qt_print_page PRINTER TITLE WIDTH HEIGHT\n");
    return 2;
  }
  const double width = std::atof(argv[3]), height = std::atof(argv[4]);
  QPrinter printer(QPrinter::HighResolution);
  printer.setPrinterName(QString::fromLocal8Bit(argv[1]));
  if (!printer.isValid() || printer.outputFormat() != QPrinter::NativeFormat) {
    std::fprintf(stderr, "qt_print_page: Qt does not know the printer %s\n", argv[1]);
    return 1;
  }
  printer.setDocName(QString::fromLocal8Bit(argv[2]));
  printer.setFullPage(true);
  if (!printer.setPageSize(QPageSize(QSizeF(width, height), QPageSize::Point))) {
    std::fprintf(stderr, "qt_print_page: %s takes no paper of %g x %g points\n", argv[1], width, height);
    return 1;
  }
  QPainter painter;
  if (!painter.begin(&printer)) {
    std::fprintf(stderr, "qt_print_page: cannot print on %s\n", argv[1]);
    return 1;
  }
  const double scale = printer.resolution() / 72.0;
  painter.scale(scale, scale);
  painter.fillRect(QRectF(100, height - 100 - 300, 200, 300), Qt::black);
  if (!painter.end() || printer.printerState() == QPrinter::Error) {
    std::fprintf(stderr, "qt_print_page: the job on %s failed\n", argv[1]);
    return 1;
  }
  return 0;
}
