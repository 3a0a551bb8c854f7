#include "vcl/application.h"

#include <QApplication>
#include <QFont>

namespace vcl {

void SetFormFont() {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPointSize(8);
  QApplication::setFont(font);
}

}  // namespace vcl
