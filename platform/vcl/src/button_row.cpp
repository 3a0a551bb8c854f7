/*
 * Centres two widgets side by side, with a gap between them, across a client width, keeping their
 * heights.
 */
#include "vcl/button_row.h"

#include <QWidget>

namespace vcl {

void CenterButtons(QWidget& first, QWidget& second, int clientWidth, int gap) {
  const int left = (clientWidth - first.width() - gap - second.width()) / 2;
  first.move(left, first.y());
  second.move(left + first.width() + gap, second.y());
}

}  // namespace vcl
