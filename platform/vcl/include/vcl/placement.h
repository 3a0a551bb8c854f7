// A window's placement as the window system keeps it (WINDOWPLACEMENT): the
// restored rectangle, the show state and the minimized and maximized
// positions. Setting it never leaves the window off every screen.
#pragma once
#include "vcl/engines/rect_text.h"

namespace vcl {

class TForm;

struct TWindowPlacement {
  int flags = 0;
  int showCmd = 1;  // SW_SHOWNORMAL
  int minX = -1, minY = -1, maxX = -1, maxY = -1;
  TRect normal;
};

TWindowPlacement GetWindowPlacement(const TForm& form);
// The restored rectangle, moved onto the nearest screen when it lies off all
// of them. The show state is the caller's (the form's window state).
void SetWindowPlacement(TForm& form, const TWindowPlacement& placement);

}  // namespace vcl
