/*
 * Updates a progress bar and its optional percent label, and reports whether anything changed.
 */
#include "vcl/progress_display.h"

#include <QLabel>
#include <QProgressBar>

#include "delphi/format.h"
#include "vcl/text.h"

namespace vcl {

bool ShowPercent(QProgressBar& bar, QLabel* label, int percent) {
  // A percent of 1 or less resets the range to 0..100 and is always applied. A larger value equal
  // to the bar's current value returns false without touching the bar or the label.
  if (percent <= 1)
    bar.setRange(0, 100);
  else if (bar.value() == percent)
    return false;
  bar.setValue(percent);
  if (label) label->setText(ToQt(delphi::Format("%d%%", percent)));
  return true;
}

}  // namespace vcl
