// A program's own icons: SVG pictures compiled into the program as
// resources (":/icons/<name>.svg"), drawn sharp at whatever size the window
// manager, the tray or a dialog asks for. "MAINICON" is the program's icon,
// which the application gives its windows, the About box and the tray.
#pragma once
#include <string>

#include <QIcon>

namespace vcl {

// A null icon when the program holds no picture of that name.
QIcon ProgramIcon(const std::string& name);

}  // namespace vcl
