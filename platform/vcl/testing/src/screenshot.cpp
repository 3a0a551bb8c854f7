#include "vcl/testing/screenshot.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace vcl::testing {

std::string Screenshot(QWidget& widget, const std::string& name) {
  QDir().mkpath(QStringLiteral(SPARLO_SCREENSHOT_DIR));
  const QString path = QStringLiteral(SPARLO_SCREENSHOT_DIR "/") + QString::fromStdString(name) + ".png";
  if (!widget.isVisible()) widget.show();
  QApplication::processEvents();
  widget.grab().save(path);
  return path.toStdString();
}

}  // namespace vcl::testing
