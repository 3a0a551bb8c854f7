// What every desktop program and Qt test sets up once its QApplication exists.
#pragma once

namespace vcl {

// The form font of every form: Liberation Sans 8 pt.
void SetFormFont();

}  // namespace vcl
