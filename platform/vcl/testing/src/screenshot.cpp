#include "vcl/testing/screenshot.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QSaveFile>
#include <QWidget>

namespace vcl::testing {

std::string Screenshot(QWidget& widget, const std::string& name) {
  if (!widget.isVisible()) widget.show();
  QApplication::processEvents();
  return SaveScreenshot(widget.grab().toImage(), name);
}

std::string SaveScreenshot(const QImage& picture, const std::string& name) {
  QDir().mkpath(QStringLiteral(SPARLO_SCREENSHOT_DIR));
  const QString path = QStringLiteral(SPARLO_SCREENSHOT_DIR "/") + QString::fromStdString(name) + ".png";
  // Written aside and renamed: tests run in parallel, and a picture two of them
  // take is then whole, never torn.
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly) && picture.save(&file, "PNG")) file.commit();
  return path.toStdString();
}

}  // namespace vcl::testing
