// Tests that show a window write it to build/screenshots/<name>.png for people
// to look at; nothing compares them.
#pragma once
#include <string>

class QWidget;

namespace vcl::testing {

// Lays the widget out, shows it when hidden and writes the PNG; the path.
std::string Screenshot(QWidget& widget, const std::string& name);

}  // namespace vcl::testing
