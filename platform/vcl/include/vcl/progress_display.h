// How the progress windows show a percent: 0 or 1 starts the bar over on the
// range 0..100, the same percent again changes nothing (no repaint, no message
// processing); otherwise the bar takes it and the label shows "<n>%".
#pragma once

class QLabel;
class QProgressBar;

namespace vcl {

// True when the display changed (the caller then processes messages).
bool ShowPercent(QProgressBar& bar, QLabel* label, int percent);

}  // namespace vcl
