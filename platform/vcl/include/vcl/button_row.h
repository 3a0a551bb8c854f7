// Lays a dialog's OK and Cancel out side by side, centred in the client width.
#pragma once

class QWidget;

namespace vcl {

void CenterButtons(QWidget& first, QWidget& second, int clientWidth, int gap);

}  // namespace vcl
